/*
 * Turns the outcome of a widening into the bytes of a new file. TakeNewFile copies the source or
 * joins the prefix and the serialized image. A record that fails to serialize leaves no bytes
 * behind and its reason in the result.
 */
#include "widen/WideningSteps.h"

#include <utility>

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
  // Successful writes are not enough: the number of bytes added must also match FileBytes().
  if (status.ok() && out.size() - start != expected) {
    status = Status::Error("the rebuilt image did not come out at its expected size");
  }
  // Drops only this record's bytes; what the caller had before `start` stays.
  if (!status.ok()) out.resize(start);
  return status;
}

WidenOutcome FailWidening(const std::string& name, const Status& status, WidenResult& result) {
  result.failure = status.WithContext("Can't widen " + name + ": ");
  result.outcome = WidenOutcome::kFailed;
  return result.outcome;
}

Status CheckSourceNotEmpty(const std::vector<uint8_t>& source) {
  if (!source.empty()) return Status::Ok();
  return Status::Error(StatusKind::kDamaged, "damaged image: the file is empty");
}

void TakeNewFile(const std::string& name, const std::vector<uint8_t>& source, WidenedImage& widened,
                 WidenResult& result, std::vector<uint8_t>& out) {
  out.clear();
  if (result.outcome == WidenOutcome::kCopiedUnchanged) out = source;
  if (result.outcome != WidenOutcome::kWritten) return;
  // The prefix is moved out, so `widened` serves for one call.
  out = std::move(widened.prefix);
  Status status = AppendFrame16(widened.image, out);
  if (!status.ok()) {
    out.clear();
    FailWidening(name, status, result);
  }
}

}  // namespace mwp
