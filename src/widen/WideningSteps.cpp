#include "widen/WideningSteps.h"

#include <cstdio>

#include "platform/Files.h"

namespace mwp {
namespace {

// Copies the whole of `in` to the writer.
Status CopyStream(FILE* in, const std::string& source, AtomicFileWriter& writer) {
  if (std::fseek(in, 0, SEEK_SET) != 0) return ErrnoStatus("Can't read", source);
  std::vector<uint8_t> chunk(1 << 16);
  for (;;) {
    size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
    if (got > 0) {
      Status status = writer.Write(chunk.data(), got);
      if (!status.ok()) return status;
    }
    if (got < chunk.size()) {
      if (std::ferror(in)) return ErrnoStatus("Can't read", source);
      return Status::Ok();
    }
  }
}

}  // namespace

Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out) {
  // Room for the whole record up front, so that a large image is written
  // straight into `out` without growing it piecewise.
  const size_t start = out.size();
  const size_t expected = image.FileBytes();
  out.reserve(start + expected);
  VectorByteSink sink(out);
  Status status = image.WriteHeader(sink);
  if (status.ok()) status = image.WriteLayers(sink);
  if (status.ok() && out.size() - start != expected) {
    status = Status::Error("the rebuilt image did not come out at its expected size");
  }
  if (!status.ok()) out.resize(start);
  return status;
}

WidenOutcome FailWidening(const std::string& name, const Status& status, RunReporter& reporter) {
  reporter.ShowMessage("Can't widen " + name + ": " + status.message());
  return WidenOutcome::kFailed;
}

WidenOutcome WidenBytes(const std::string& name, const std::vector<uint8_t>& source,
                        std::vector<uint8_t>& out, RunReporter& reporter,
                        const ContentWidener& widen) {
  out.clear();
  if (source.empty()) {
    return FailWidening(name, Status::Error("damaged image: the file is empty"), reporter);
  }
  MemoryByteSource contents(source);
  WidenedImage widened;
  const WidenOutcome outcome = widen(contents, widened);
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
  FileByteSource contents(stream.get());
  WidenedImage widened;
  const WidenOutcome outcome = widen(contents, widened);
  if (outcome != WidenOutcome::kWritten && outcome != WidenOutcome::kCopiedUnchanged) {
    return outcome;
  }
  status = writer.Open();
  if (status.ok() && outcome == WidenOutcome::kCopiedUnchanged) {
    status = CopyStream(stream.get(), source, writer);
  } else if (status.ok()) {
    status = writer.Write(widened.prefix.data(), widened.prefix.size());
    FileByteSink sink(writer.stream());
    if (status.ok()) status = widened.image.WriteHeader(sink);
    if (status.ok()) status = widened.image.WriteLayers(sink);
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
