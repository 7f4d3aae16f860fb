#include "widen/WideningSteps.h"

namespace mwp {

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

}  // namespace mwp
