#include "formats/CObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "formats/ByteOrder.h"

namespace mwp {

namespace {

// The base record header: first CID word, second CID word, NumDP; 4 bytes each.
constexpr size_t kCidFirstOffset = 0;
constexpr size_t kCidSecondOffset = 4;
constexpr size_t kNumDPOffset = 8;
constexpr size_t kBaseHeaderBytes = 12;

constexpr uint32_t kDefaultCidFirst = 0x41D80000;
constexpr uint32_t kDefaultCidSecond = 0;

int32_t PositionOf(const ByteSource& source) { return static_cast<int32_t>(source.Position()); }

}  // namespace

CObject::CObject() : CID{kDefaultCidFirst, kDefaultCidSecond}, NumDP(0), Off1(0), Off2(0) {}

// The runtime's own fopen, with the path as it is: the record format needs
// nothing of the tool's file layer.
Status CObject::Load(const char* path) {
  std::FILE* opened = std::fopen(path, "rb");
  if (opened == nullptr) {
    const int error = errno;
    return Status::Error(error == ENOENT ? StatusKind::kNotFound : StatusKind::kIo,
                         "Can't open " + std::string(path) + ": " + std::strerror(error),
                         std::strerror(error));
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
  FileByteSource source(file.get());
  Status status = Read(source);
  if (!status.ok()) return status.WithContext(std::string(path) + ": ");
  return Status::Ok();
}

Status CObject::Read(ByteSource& source) {
  Off1 = PositionOf(source);
  Status status = ReadHeader(source);
  if (status.ok()) status = ReadBody(source);
  // Recorded on failure too, so that a dump shows how far the reader got.
  Off2 = PositionOf(source);
  return status;
}

Status CObject::ReadHeader(ByteSource& source) {
  uint8_t bytes[kBaseHeaderBytes];
  if (!source.Read(bytes, sizeof bytes)) {
    return Status::Error(StatusKind::kDamaged, "damaged record: file ends inside the header");
  }
  CID[0] = LoadLE32(bytes + kCidFirstOffset);
  CID[1] = LoadLE32(bytes + kCidSecondOffset);
  NumDP = static_cast<int32_t>(LoadLE32(bytes + kNumDPOffset));
  // The game's own reader takes NumDP == 1 as the sign of further header data
  // whose length it never establishes. No file this tool reads or writes carries
  // it, and nothing here writes it, so only the 12 bytes above are consumed.
  return Status::Ok();
}

Status CObject::ReadBody(ByteSource&) { return Status::Ok(); }

Status CObject::Write(ByteSink&) { return Status::Ok(); }

Status CObject::WriteHeader(ByteSink& sink) {
  uint8_t bytes[kBaseHeaderBytes];
  StoreLE32(bytes + kCidFirstOffset, CID[0]);
  StoreLE32(bytes + kCidSecondOffset, CID[1]);
  StoreLE32(bytes + kNumDPOffset, static_cast<uint32_t>(NumDP));
  return sink.Write(bytes, sizeof bytes);
}

Status CObject::WriteBody(ByteSink&) { return Status::Ok(); }

void CObject::Print() {
  PrintHeader();
  std::printf("\n");
  PrintBody();
}

void CObject::PrintHeader() {
  std::printf("CID: 0x%08x 0x%08x\n", static_cast<unsigned>(CID[0]), static_cast<unsigned>(CID[1]));
  std::printf("Num DP: %d\n", static_cast<int>(NumDP));
  std::printf("Off1, Off2: 0x%08x, 0x%08x\n", static_cast<unsigned>(Off1),
              static_cast<unsigned>(Off2));
}

void CObject::PrintBody() {}

}  // namespace mwp
