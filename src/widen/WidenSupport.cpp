/*
 * Runs a widening callback on a source image, held in memory or in a file, and stores what it
 * yields. WidenBytes and WidenFile both open a stream, pass it to the callback with a fresh
 * WidenedImage and act on the outcome: kWritten stores the prefix followed by the image record,
 * kCopiedUnchanged stores the source as it is, and other outcomes store nothing. WidenFile stops
 * once the writer is finished; PublishWidened, given its outcome, does the last step. A failure
 * met here is shown through the reporter and becomes kFailed.
 */
#include "widen/WidenSupport.h"

#include <cstdio>

#include "platform/Files.h"

namespace mwp {
namespace {

constexpr size_t kRowOffsetBytes = 4;

// The bytes that WriteHeader and WriteLayers put into a file for `image`.
size_t RecordBytes(const Frame16& image) {
  size_t bytes = Frame16::kHeaderBytes;
  for (const Frame16Layer& layer : image.layers) {
    // An empty layer takes no space, not even a row table. With H 600 and two layers of 1000 and
    // 500 bytes, the record is the header plus 3400 plus 2900 bytes.
    if (layer.size != 0) bytes += layer.size + kRowOffsetBytes * image.H;
  }
  return bytes;
}

// Copies the whole of `in` to the writer.
Status CopyStream(FILE* in, const std::string& source, AtomicFileWriter& writer) {
  // The widening callback has already read from this stream, so the copy must go back to the
  // start.
  if (std::fseek(in, 0, SEEK_SET) != 0) return ErrnoStatus("Can't read", source);
  std::vector<uint8_t> chunk(1 << 16);
  for (;;) {
    size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
    if (got > 0) {
      Status status = writer.Write(chunk.data(), got);
      if (!status.ok()) return status;
    }
    // A short read means the end or an error. A source of exactly 131072 bytes takes two full
    // reads and a third of 0 bytes to end.
    if (got < chunk.size()) {
      if (std::ferror(in)) return ErrnoStatus("Can't read", source);
      return Status::Ok();
    }
  }
}

}  // namespace

Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out) {
  // The record is written straight into `out`, sized in advance, so that a
  // large image is neither copied nor grown piecewise. The one spare byte is
  // for the terminating zero that a memory stream may add when it is closed.
  const size_t start = out.size();
  const size_t expected = RecordBytes(image);
  out.resize(start + expected + 1);
  StdioFile memory(fmemopen(out.data() + start, expected + 1, "wb"));
  if (!memory) {
    out.resize(start);
    return Status::Error("can't keep the rebuilt image in memory");
  }
  Status status = image.WriteHeader(memory.get());
  if (status.ok()) status = image.WriteLayers(memory.get());
  const long written = status.ok() ? std::ftell(memory.get()) : -1;
  // The flush moves buffered bytes into `out` and brings a late write error to light before the
  // size is accepted.
  if (status.ok() &&
      (std::fflush(memory.get()) != 0 || written < 0 || static_cast<size_t>(written) != expected)) {
    status = Status::Error("the rebuilt image did not come out at its expected size");
  }
  // The stream points into `out` and may still write on closing, so it must be closed before the
  // resize. On failure the resize leaves just what `out` held before the call.
  memory.Reset(nullptr);
  out.resize(status.ok() ? start + expected : start);
  return status;
}

WidenOutcome FailWidening(const std::string& name, const Status& status, RunReporter& reporter) {
  reporter.ShowMessage("Can't widen " + name + ": " + status.message());
  return WidenOutcome::kFailed;
}

WidenOutcome WidenBytes(const std::string& name, const std::vector<uint8_t>& source,
                        std::vector<uint8_t>& out, RunReporter& reporter,
                        const ContentWidener& widen) {
  // `source` and `out` must be different vectors, or this would erase the input.
  out.clear();
  // fmemopen refuses an empty buffer.
  if (source.empty()) {
    return FailWidening(name, Status::Error("damaged image: the file is empty"), reporter);
  }
  // A stream opened for reading never writes to its buffer, so dropping const is safe.
  StdioFile stream(fmemopen(const_cast<uint8_t*>(source.data()), source.size(), "rb"));
  if (!stream) return FailWidening(name, Status::Error("can't read it from memory"), reporter);
  WidenedImage widened;
  const WidenOutcome outcome = widen(stream.get(), widened);
  if (outcome == WidenOutcome::kCopiedUnchanged) out = source;
  if (outcome != WidenOutcome::kWritten) return outcome;
  out = std::move(widened.prefix);
  Status status = AppendFrame16(widened.image, out);
  if (!status.ok()) {
    out.clear();
    return FailWidening(name, status, reporter);
  }
  return outcome;
}

WidenOutcome WidenFile(const std::string& source, AtomicFileWriter& writer, RunReporter& reporter,
                       const ContentWidener& widen) {
  StdioFile stream;
  Status status = OpenForReading(source, stream);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  WidenedImage widened;
  const WidenOutcome outcome = widen(stream.get(), widened);
  // The writer is opened only below this check, so an outcome without new content leaves it
  // untouched.
  if (outcome != WidenOutcome::kWritten && outcome != WidenOutcome::kCopiedUnchanged) {
    return outcome;
  }
  status = writer.Open();
  if (status.ok() && outcome == WidenOutcome::kCopiedUnchanged) {
    status = CopyStream(stream.get(), source, writer);
  } else if (status.ok()) {
    status = writer.Write(widened.prefix.data(), widened.prefix.size());
    if (status.ok()) status = widened.image.WriteHeader(writer.stream());
    if (status.ok()) status = widened.image.WriteLayers(writer.stream());
    if (!status.ok()) {
      status = Status::Error("Can't write " + writer.destination() + ": " + status.message());
    }
  }
  if (status.ok()) status = writer.Finish();
  if (!status.ok()) {
    writer.Discard();
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  return outcome;
}

// Outcomes without new content pass through, so WidenFile's result can be handed over unchecked.
WidenOutcome PublishWidened(AtomicFileWriter& writer, WidenOutcome outcome, RunReporter& reporter) {
  if (outcome != WidenOutcome::kWritten && outcome != WidenOutcome::kCopiedUnchanged) {
    return outcome;
  }
  Status published = writer.Publish();
  if (!published.ok()) {
    reporter.ShowMessage(published.message());
    return WidenOutcome::kFailed;
  }
  return outcome;
}

}  // namespace mwp
