/*
 * Holds the sequence header as raw bytes and converts a field only on access, so Read and Write
 * move the array whole.
 */
#include "formats/Seq16.h"

#include "formats/ByteOrder.h"

namespace mwp {

// The four bytes must fit in the array, so offset can be at most 91 (95 - 4).
int32_t Seq16Header::Field(size_t offset) const {
  return static_cast<int32_t>(LoadLE32(bytes_.data() + offset));
}

void Seq16Header::SetField(size_t offset, int32_t value) {
  StoreLE32(bytes_.data() + offset, static_cast<uint32_t>(value));
}

Status Seq16Header::Read(ByteSource& source) {
  if (!source.Read(bytes_.data(), bytes_.size())) {
    return Status::Error(StatusKind::kDamaged,
                         "damaged image: file ends inside the sequence header");
  }
  return Status::Ok();
}

Status Seq16Header::Write(ByteSink& sink) const { return sink.Write(bytes_.data(), bytes_.size()); }

Status ReadSeq16FromBytes(const uint8_t* bytes, size_t size, Seq16Header& header, Frame16& image) {
  MemoryByteSource source(bytes, size);
  Status status = header.Read(source);
  // The record starts at byte 95, exactly where the header read left the source.
  if (status.ok()) status = image.Read(source);
  return status;
}

}  // namespace mwp
