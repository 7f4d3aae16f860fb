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
    if (layer.size != 0) bytes += layer.size + kRowOffsetBytes * image.H;
  }
  return bytes;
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
  if (status.ok() &&
      (std::fflush(memory.get()) != 0 || written < 0 || static_cast<size_t>(written) != expected)) {
    status = Status::Error("the rebuilt image did not come out at its expected size");
  }
  memory.Reset(nullptr);
  out.resize(status.ok() ? start + expected : start);
  return status;
}

WidenOutcome FailWidening(const std::string& name, const Status& status, RunReporter& reporter) {
  reporter.ShowMessage("Can't widen " + name + ": " + status.message());
  return WidenOutcome::kFailed;
}

WidenOutcome FinishWidening(const std::string& name, Frame16& image, std::vector<uint8_t>& out,
                            RunReporter& reporter) {
  Status status = AppendFrame16(image, out);
  if (!status.ok()) {
    out.clear();
    return FailWidening(name, status, reporter);
  }
  return WidenOutcome::kWritten;
}

WidenOutcome WidenFile(const std::string& source, const std::string& destination,
                       RunReporter& reporter, const ContentWidener& widen) {
  std::vector<uint8_t> contents;
  Status status = ReadWholeFile(source, contents);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  std::vector<uint8_t> widened;
  const WidenOutcome outcome = widen(contents, widened);
  if (outcome != WidenOutcome::kWritten && outcome != WidenOutcome::kCopiedUnchanged) {
    return outcome;
  }
  // Every run rebuilds the game's copy from the backup again.
  status = WriteFileAtomically(destination, widened, Durability::kRegenerable);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  return outcome;
}

}  // namespace mwp
