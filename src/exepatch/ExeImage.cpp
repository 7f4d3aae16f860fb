#include "exepatch/ExeImage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exepatch/ExeCodePatches.h"
#include "exepatch/ExePatchTable.h"
#include "formats/ByteOrder.h"

namespace mwp {

namespace {

// The few header fields that decide where the patched places are. The DOS
// header points at the "PE" signature, which the file header follows; then come
// the optional header and the section table.
constexpr uint64_t kPeOffsetField = 0x3C;
constexpr uint64_t kMachineField = 4;  // this and the next two from the signature on
constexpr uint64_t kSectionCountField = 6;
constexpr uint64_t kOptionalHeaderSizeField = 20;
constexpr uint64_t kOptionalHeaderOffset = 24;
constexpr uint64_t kImageBaseField = 28;  // in the optional header
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint64_t kSectionAddressField = 12;  // in a section header
constexpr uint64_t kSectionRawSizeField = 16;
constexpr uint64_t kSectionRawOffsetField = 20;
// The Windows loader's own limit: a count above it is damage, whatever bytes
// follow the headers.
constexpr uint16_t kMostSectionsWindowsLoads = 96;

static_assert(kExpectedMinimumExecutableSize >= kPeOffsetField + 4,
              "a file of the minimum size holds the whole DOS header");

constexpr uint16_t kMachineX86 = 0x14C;
constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;

// Whether `length` bytes from `offset` lie in a file of `size` bytes. Offsets
// come from the file and may be anything; no sum is formed that could wrap.
bool Inside(uint64_t offset, uint64_t length, size_t size) {
  return offset <= size && length <= size - offset;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

struct Section {
  uint32_t address;  // relative to the image base
  uint32_t rawOffset;
  uint32_t rawSize;
};

// How a run of bytes that the tool writes stands to the file's sections.
enum class Placement { kInPlace, kOutsideSections, kMoved, kPastEnd };

// The run must lie in the data of one section that is loaded where it lies in
// the file, or the write would land in other code than the tables assume.
Placement Place(const std::vector<Section>& sections, uint32_t position, uint32_t length,
                size_t size) {
  Placement placement = Placement::kOutsideSections;
  for (const Section& section : sections) {
    if (position < section.rawOffset ||
        uint64_t{position} + length > uint64_t{section.rawOffset} + section.rawSize) {
      continue;
    }
    if (section.address != section.rawOffset) {
      placement = Placement::kMoved;
    } else if (!Inside(section.rawOffset, section.rawSize, size)) {
      placement = Placement::kPastEnd;
    } else {
      return Placement::kInPlace;
    }
  }
  return placement;
}

Status CheckPlacement(const std::vector<Section>& sections, uint32_t position, uint32_t length,
                      size_t size) {
  switch (Place(sections, position, length, size)) {
    case Placement::kInPlace:
      return Status::Ok();
    case Placement::kOutsideSections:
      return Status::Error(StatusKind::kDamaged,
                           "its sections do not cover all of the code that is patched");
    case Placement::kMoved:
      return Status::Error(
          "its sections do not place the patched code at the expected file positions");
    case Placement::kPastEnd:
      return Status::Error(StatusKind::kDamaged, "its sections run past the end of the file");
  }
  return Status::Ok();
}

}  // namespace

Status CheckExecutableLength(uint64_t size) {
  if (size >= kExpectedMinimumExecutableSize) return Status::Ok();
  return Status::Error(StatusKind::kDamaged,
                       "it is " + std::to_string(size) + " bytes long, at least " +
                           std::to_string(kExpectedMinimumExecutableSize) + " expected");
}

Status CheckExecutableLayout(const uint8_t* data, size_t size) {
  Status length = CheckExecutableLength(size);
  if (!length.ok()) return length;
  if (data[0] != 'M' || data[1] != 'Z') {
    return Status::Error(StatusKind::kDamaged,
                         "it is no Windows program (it does not start with \"MZ\")");
  }
  const uint64_t pe = LoadLE32(data + kPeOffsetField);
  if (!Inside(pe, kOptionalHeaderOffset, size)) {
    return Status::Error(StatusKind::kDamaged,
                         "it is no Windows program (its header points past the end of the file)");
  }
  if (data[pe] != 'P' || data[pe + 1] != 'E' || data[pe + 2] != 0 || data[pe + 3] != 0) {
    return Status::Error(StatusKind::kDamaged,
                         "it is no 32-bit Windows program (it has no \"PE\" signature)");
  }

  const uint16_t machine = LoadLE16(data + pe + kMachineField);
  if (machine == kMachineX64) return Status::Error(StatusKind::kDamaged, "it is a 64-bit program");
  if (machine != kMachineX86) {
    return Status::Error(
        StatusKind::kDamaged,
        "it is made for another processor than x86 (machine type " + Hex(machine) + ")");
  }

  // Only the magic and the image base are read from the optional header, but
  // the section table follows all of it.
  const uint64_t optional = pe + kOptionalHeaderOffset;
  const uint16_t optionalSize = LoadLE16(data + pe + kOptionalHeaderSizeField);
  if (optionalSize < kImageBaseField + 4 || !Inside(optional, optionalSize, size)) {
    return Status::Error(StatusKind::kDamaged,
                         "its header is damaged (the optional header is cut short)");
  }
  const uint16_t magic = LoadLE16(data + optional);
  if (magic == kMagicPe32Plus) return Status::Error(StatusKind::kDamaged, "it is a 64-bit program");
  if (magic != kMagicPe32) {
    return Status::Error(
        StatusKind::kDamaged,
        "its header is of an unknown kind (optional header magic " + Hex(magic) + ")");
  }
  const uint32_t imageBase = LoadLE32(data + optional + kImageBaseField);
  if (imageBase != kExeImageBase) {
    return Status::Error(StatusKind::kDamaged,
                         "its image base is " + Hex(imageBase) + ", not " + Hex(kExeImageBase));
  }

  const uint64_t table = optional + optionalSize;
  const uint16_t sectionCount = LoadLE16(data + pe + kSectionCountField);
  if (sectionCount > kMostSectionsWindowsLoads) {
    return Status::Error(StatusKind::kDamaged,
                         "its header is damaged (it counts " + std::to_string(sectionCount) +
                             " sections; Windows loads no program with more than " +
                             std::to_string(kMostSectionsWindowsLoads) + ")");
  }
  if (!Inside(table, sectionCount * kSectionHeaderSize, size)) {
    return Status::Error(StatusKind::kDamaged, "its section table runs past the end of the file");
  }
  std::vector<Section> sections(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    const uint8_t* header = data + table + i * kSectionHeaderSize;
    sections[i] = {LoadLE32(header + kSectionAddressField),
                   LoadLE32(header + kSectionRawOffsetField),
                   LoadLE32(header + kSectionRawSizeField)};
  }

  for (const ExePatchRow& row : ExePatchTable) {
    Status status = CheckPlacement(sections, row.address - kExeImageBase, WrittenLength(row), size);
    if (!status.ok()) return status;
  }
  for (const ExeCodePatch& patch : ExeCodePatchList) {
    Status status = CheckPlacement(sections, patch.position, patch.length, size);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status ExeBytes::WriteAt(uint64_t position, const uint8_t* data, size_t size) {
  if (position > bytes_.size() || size > bytes_.size() - position) {
    return Status::Error(StatusKind::kIo, "Can't write " + name_ + ": a patch lies past its end");
  }
  std::copy(data, data + size, bytes_.begin() + static_cast<std::ptrdiff_t>(position));
  return Status::Ok();
}

}  // namespace mwp
