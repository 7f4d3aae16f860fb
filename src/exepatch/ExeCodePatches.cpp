#include "exepatch/ExeCodePatches.h"

#include <algorithm>

#include "exepatch/ExeImage.h"
#include "formats/ByteOrder.h"

namespace mwp {

namespace {

// Where the code patches go on into the game's own code, memory-image
// addresses as the comments of the table below name them: the places a chain
// returns to, the two routines that patches 16 and 22 call, and where the short
// jumps of patches 16 and 18 land. Every relative jump and call of a patch goes
// to one of these or to an instruction of a patch; the check below the table
// holds the table to that.
constexpr std::array<uint32_t, 12> kExitAddresses = {
    0x58D293,  // end of the chain of patches 3 to 5
    0x4BA2BC,  // patches 6 to 8
    0x50BFF0,  // patches 9 and 10
    0x513999,  // patches 11 to 13
    0x5B4C10,  // called by patch 16
    0x5B4C20,  // called by patch 22
    0x61BDD8,  // patches 14 to 52, from patches 33, 35, 37 and 52
    0x61C2A3,  // the short jump of patch 16
    0x61C320,  // the short jump of patch 18
    0x4FC2A0,  // patches 53 to 56
    0x5C68F0,  // patches 57 to 60
    0x5A7B66,  // patches 64 to 67
};

}  // namespace

// Addresses in the comments are in the memory image (position + 0x400000).
constexpr ExeCodePatchArray ExeCodePatchList = {{
    // {position, length, bytes},  // patch number
    // Plain values: W-461 at 0x5877AB and W-1214 at 0x587D73.
    {0x1877AB, 4, "{W-461}"},   // 1
    {0x187D73, 4, "{W-1214}"},  // 2
    // Entered by patch 4; pushes H-600; back to 0x58D293.
    {0x18D25A, 5, "E9 C7 00 00 00"},              // 3
    {0x18D291, 2, "EB C7"},                       // 4
    {0x18D326, 10, "68 {H-600} E9 63 FF FF FF"},  // 5
    // Entered by patch 8; pushes H-600, then 0; back to 0x4BA2BC.
    {0xBA1C1, 15, "68 {H-600} 68 00 00 00 00 E9 EC 00 00 00"},  // 6
    {0xBA25A, 5, "E9 62 FF FF FF"},                             // 7
    {0xBA2BA, 2, "EB 9E"},                                      // 8
    // Entered by patch 10; pushes H-600, then 0; back to 0x50BFF0.
    {0x10BFB1, 12, "68 {H-600} 68 00 00 00 00 EB 33"},  // 9
    {0x10BFEE, 2, "EB C1"},                             // 10
    // Entered by patch 11, which also covers the four bytes that the value table
    // wrote at 0x513995; pushes H-600, then W-400; back to 0x513999.
    {0x113993, 6, "E9 0F 02 00 00 90"},           // 11
    {0x113BA7, 7, "68 {H-600} EB 56"},            // 12
    {0x113C04, 10, "68 {W-400} E9 8B FD FF FF"},  // 13
    // Entered by patch 14; calls 0x5B4C10 and 0x5B4C20; back to 0x61BDD8 from
    // patches 33, 35, 37 and 52. The short jumps that end patches 16 and 18 land
    // two bytes before the next patch (0x61C2A3, 0x61C320), on code of the game's
    // own that no patch writes; their operands are right as they are.
    {0x21BDD3, 5, "E9 4E 04 00 00"},                                 // 14
    {0x21C226, 10, "8B F0 8B 0D B4 92 7D 00 EB 21"},                 // 15
    {0x21C251, 13, "E8 BA 89 F9 FF D1 E8 89 44 24 18 EB 45"},        // 16
    {0x21C2A5, 11, "DB 44 E4 18 D9 47 24 D8 D9 EB 1A"},              // 17
    {0x21C2CA, 4, "DF E0 EB 52"},                                    // 18
    {0x21C322, 9, "9B 9E 77 52 D9 5F 24 EB 51"},                     // 19
    {0x21C378, 6, "DB 5C E4 18 EB 54"},                              // 20
    {0x21C3D2, 11, "8B 0D B4 92 7D 00 E9 89 06 00 00"},              // 21
    {0x21CA66, 10, "E8 B5 81 F9 FF E9 48 02 00 00"},                 // 22
    {0x21CCB8, 8, "D1 E8 89 44 E4 10 EB 23"},                        // 23
    {0x21CCE3, 13, "DB 44 E4 10 D9 47 28 D8 D9 DF E0 EB 32"},        // 24
    {0x21CD22, 13, "9B 9E 0F 87 1C 01 00 00 D9 5F 28 EB 3B"},        // 25
    {0x21CD6A, 5, "E9 DB 00 00 00"},                                 // 26
    {0x21CE46, 9, "DB 5C E4 10 E9 B2 00 00 00"},                     // 27
    {0x21CF01, 13, "8B 0D B4 92 7D 00 8B 01 E9 A3 00 00 00"},        // 28
    {0x21CFB1, 15, "FF 90 CC 00 00 00 8B 18 6A 00 E9 31 02 00 00"},  // 29
    {0x21D1F1, 10, "89 C1 FF 53 60 E9 D7 03 00 00"},                 // 30
    {0x21D5D2, 11, "8B 0D B4 92 7D 00 E9 54 05 00 00"},              // 31
    {0x21DB31, 14, "8B 98 18 01 00 00 83 FB FF E9 C5 03 00 00"},     // 32
    {0x21DF04, 11, "8B 47 20 0F 84 CB DE FF FF EB 65"},              // 33
    {0x21DF74, 10, "3B 99 E4 00 00 00 7D 1D EB 20"},                 // 34
    {0x21DF99, 7, "E9 3A DE FF FF EB 65"},                           // 35
    {0x21E005, 7, "85 DB E9 07 01 00 00"},                           // 36
    {0x21E113, 11, "0F 8C BF DC FF FF E9 77 01 00 00"},              // 37
    {0x21E295, 11, "8B 81 E0 00 00 00 8B 1C 98 EB 34"},              // 38
    {0x21E2D4, 12, "8B 43 48 2B 44 E4 18 E9 69 03 00 00"},           // 39
    {0x21E649, 6, "89 44 E4 18 EB 07"},                              // 40
    {0x21E656, 9, "DB 44 E4 18 E9 96 00 00 00"},                     // 41
    {0x21E6F5, 11, "D9 47 24 D8 D9 DF E0 9B 9E EB 18"},              // 42
    {0x21E718, 5, "E9 D7 00 00 00"},                                 // 43
    {0x21E7F4, 11, "0F 87 C8 00 00 00 E9 C8 00 00 00"},              // 44
    {0x21E8C2, 14, "D9 5F 24 EB 04 DB 5C E4 18 E9 E2 01 00 00"},     // 45
    {0x21EAB2, 12, "8B 43 4C 2B 44 E4 10 E9 87 01 00 00"},           // 46
    {0x21EC45, 10, "89 44 E4 10 DB 44 E4 10 EB 3F"},                 // 47
    {0x21EC8E, 2, "EB 27"},                                          // 48
    {0x21ECB7, 9, "D9 47 28 D8 D9 DF E0 EB 27"},                     // 49
    {0x21ECE7, 7, "9B 9E E9 13 06 00 00"},                           // 50
    {0x21F301, 15, "0F 87 6C 07 00 00 DB 5C E4 10 E9 66 07 00 00"},  // 51
    {0x21FA73, 11, "D9 5F 28 8B 47 20 E9 5A C3 FF FF"},              // 52
    // Entered by patch 53; pushes H/2-300, then W/2-400; back to 0x4FC2A0.
    {0xFC29E, 2, "EB 8B"},                             // 53
    {0xFC22B, 5, "E9 F3 04 00 00"},                    // 54
    {0xFC723, 12, "68 {H/2-300} 68 {W/2-400} EB CC"},  // 55
    {0xFC6FB, 5, "E9 A0 FB FF FF"},                    // 56
    // Entered by patch 57; pushes H-600, then 0; back to 0x5C68F0.
    {0x1C68EA, 6, "E9 D8 0C 00 00 90"},               // 57
    {0x1C75C7, 7, "68 {H-600} EB 7C"},                // 58
    {0x1C764A, 4, "89 F1 EB 57"},                     // 59
    {0x1C76A5, 10, "68 00 00 00 00 E9 41 F2 FF FF"},  // 60
    // Five nops each.
    {0x1B3CB8, 5, "90 90 90 90 90"},  // 61
    {0x1B269C, 5, "90 90 90 90 90"},  // 62
    {0x1B2705, 5, "90 90 90 90 90"},  // 63
    // Entered by patch 64; compares edx with W; back to 0x5A7B66.
    {0x1A7B64, 2, "EB F4"},                                    // 64
    {0x1A7B5A, 5, "E9 24 FE FF FF"},                           // 65
    {0x1A7983, 12, "B8 {W} 39 C2 E9 C3 FD FF FF"},             // 66
    {0x1A7752, 13, "72 04 89 D0 EB 02 89 C2 E9 07 04 00 00"},  // 67
}};

namespace {

constexpr size_t kLongestPatch = 15;

enum class ResolutionTerm : uint8_t { kWidth, kHeight };

struct ResolutionField {
  uint8_t offset = 0;
  ResolutionTerm term = ResolutionTerm::kWidth;
  bool halved = false;
  uint32_t subtrahend = 0;
};

// A patch's text read once, at compile time: its fixed bytes with zeros where
// the fields go, and where the fields go.
struct CodePatchLayout {
  bool valid = false;
  uint8_t length = 0;
  std::array<uint8_t, kLongestPatch> fixed{};
  std::array<ResolutionField, 2> fields{};
  uint8_t fieldCount = 0;
};

constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "W", "H", optionally followed by "/2", optionally followed by "-" and a decimal number.
constexpr bool ParseField(std::string_view text, ResolutionField& field) {
  if (text.empty() || (text[0] != 'W' && text[0] != 'H')) return false;
  field.term = text[0] == 'W' ? ResolutionTerm::kWidth : ResolutionTerm::kHeight;
  text.remove_prefix(1);
  if (text.substr(0, 2) == "/2") {
    field.halved = true;
    text.remove_prefix(2);
  }
  if (text.empty()) return true;
  if (text[0] != '-' || text.size() == 1 || text.size() > 6) return false;
  text.remove_prefix(1);
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    field.subtrahend = field.subtrahend * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

constexpr CodePatchLayout ParseCodePatch(std::string_view text) {
  CodePatchLayout layout{};
  size_t i = 0;
  while (i < text.size()) {
    if (layout.length > 0) {
      if (text[i] != ' ' || i + 1 == text.size()) return CodePatchLayout{};
      ++i;
    }
    if (text[i] == '{') {
      size_t close = text.find('}', i);
      if (close == std::string_view::npos || layout.fieldCount == layout.fields.size() ||
          layout.length + 4u > kLongestPatch) {
        return CodePatchLayout{};
      }
      ResolutionField field{};
      if (!ParseField(text.substr(i + 1, close - i - 1), field)) return CodePatchLayout{};
      field.offset = layout.length;
      layout.fields[layout.fieldCount++] = field;
      layout.length = static_cast<uint8_t>(layout.length + 4);
      i = close + 1;
    } else {
      if (i + 2 > text.size() || layout.length == kLongestPatch) return CodePatchLayout{};
      int high = HexDigitValue(text[i]);
      int low = HexDigitValue(text[i + 1]);
      if (high < 0 || low < 0) return CodePatchLayout{};
      layout.fixed[layout.length++] = static_cast<uint8_t>(high * 16 + low);
      i += 2;
    }
  }
  layout.valid = layout.length > 0;
  return layout;
}

using CodePatchLayouts = std::array<CodePatchLayout, ExeCodePatchList.size()>;

constexpr CodePatchLayouts ParseAllCodePatches(const ExeCodePatchArray& patches) {
  CodePatchLayouts layouts{};
  for (size_t i = 0; i < patches.size(); ++i) layouts[i] = ParseCodePatch(patches[i].bytes);
  return layouts;
}

constexpr CodePatchLayouts kLayouts = ParseAllCodePatches(ExeCodePatchList);

constexpr bool EveryPatchReadsAsItsLength() {
  for (size_t i = 0; i < ExeCodePatchList.size(); ++i) {
    if (!kLayouts[i].valid || kLayouts[i].length != ExeCodePatchList[i].length) return false;
  }
  return true;
}
static_assert(EveryPatchReadsAsItsLength(), "a code patch's bytes do not match its length");

// The order of writing would decide between two overlapping patches; none may
// depend on it. And no patch reaches past the size that PatchExecutableBytes insists on.
constexpr bool PatchesAreDisjointAndInsideExpectedFile() {
  for (size_t i = 0; i < ExeCodePatchList.size(); ++i) {
    const ExeCodePatch& a = ExeCodePatchList[i];
    if (a.position + a.length > kExpectedMinimumExecutableSize) return false;
    for (size_t j = i + 1; j < ExeCodePatchList.size(); ++j) {
      const ExeCodePatch& b = ExeCodePatchList[j];
      if (a.position < b.position + b.length && b.position < a.position + a.length) return false;
    }
  }
  return true;
}
static_assert(PatchesAreDisjointAndInsideExpectedFile(), "code patches overlap or overrun");

// One instruction of a code patch, as far as the jump check needs to know it.
struct Instruction {
  uint8_t length = 0;     // 0: not an instruction that the decoder knows
  bool relative = false;  // a jump or call whose operand counts from the next instruction
  int32_t displacement = 0;
};

// The bytes of a ModRM operand in 32-bit code: the ModRM byte, a SIB byte and
// a displacement, as the ModRM byte and the SIB byte call for them.
constexpr uint8_t ModRmOperandLength(const CodePatchLayout& layout, size_t at) {
  if (at >= layout.length) return 0;
  const uint8_t modRm = layout.fixed[at];
  const int mod = modRm >> 6;
  const int rm = modRm & 7;
  if (mod == 3) return 1;
  uint8_t length = 1;
  if (rm == 4) {
    if (at + 1 >= layout.length) return 0;
    length += 1;
    if (mod == 0 && (layout.fixed[at + 1] & 7) == 5) length += 4;
  } else if (mod == 0 && rm == 5) {
    length += 4;
  }
  if (mod == 1) length += 1;
  if (mod == 2) length += 4;
  return length;
}

constexpr int32_t SignedOperand(const CodePatchLayout& layout, size_t at, size_t bytes) {
  if (bytes == 1) return static_cast<int8_t>(layout.fixed[at]);
  return static_cast<int32_t>(LoadLE32(layout.fixed.data() + at));
}

// Decodes the instruction at `at`. It knows the opcodes that the patches use
// and no others, so that a patch with a new instruction fails the check below
// until the decoder learns it.
constexpr Instruction DecodeInstruction(const CodePatchLayout& layout, size_t at) {
  Instruction instruction;
  const uint8_t opcode = layout.fixed[at];
  size_t operandAt = at + 1;
  size_t relativeBytes = 0;
  size_t length = 0;
  if (opcode == 0x90 || opcode == 0x9B || opcode == 0x9E) {  // nop, wait, sahf
    length = 1;
  } else if (opcode == 0x68 || (opcode >= 0xB8 && opcode <= 0xBF)) {  // push, mov r32 imm32
    length = 5;
  } else if (opcode == 0x6A) {  // push imm8
    length = 2;
  } else if (opcode == 0xE8 || opcode == 0xE9) {  // call, jmp rel32
    relativeBytes = 4;
  } else if (opcode == 0xEB || (opcode >= 0x70 && opcode <= 0x7F)) {  // jmp, jcc rel8
    relativeBytes = 1;
  } else if (opcode == 0x0F && at + 1 < layout.length && layout.fixed[at + 1] >= 0x80 &&
             layout.fixed[at + 1] <= 0x8F) {  // jcc rel32
    operandAt = at + 2;
    relativeBytes = 4;
  } else if (opcode == 0x83) {  // arithmetic r/m32, imm8
    const uint8_t operand = ModRmOperandLength(layout, at + 1);
    length = operand == 0 ? 0 : 2u + operand;
  } else if (opcode == 0x2B || opcode == 0x39 || opcode == 0x3B || opcode == 0x85 ||
             opcode == 0x89 || opcode == 0x8B || opcode == 0xD1 || opcode == 0xD8 ||
             opcode == 0xD9 || opcode == 0xDB || opcode == 0xDF || opcode == 0xFF) {
    const uint8_t operand = ModRmOperandLength(layout, at + 1);
    length = operand == 0 ? 0 : 1u + operand;
  }
  if (relativeBytes != 0) {
    length = operandAt - at + relativeBytes;
    // A resolution field in a jump's operand would move the jump with the screen size.
    for (size_t f = 0; f < layout.fieldCount; ++f) {
      if (layout.fields[f].offset + 4u > operandAt &&
          layout.fields[f].offset < operandAt + relativeBytes) {
        return Instruction{};
      }
    }
  }
  if (length == 0 || at + length > layout.length) return Instruction{};
  instruction.length = static_cast<uint8_t>(length);
  if (relativeBytes != 0) {
    instruction.relative = true;
    instruction.displacement = SignedOperand(layout, operandAt, relativeBytes);
  }
  return instruction;
}

// Patches 1 and 2 are a number each, not code.
constexpr bool IsPlainValue(const CodePatchLayout& layout) {
  return layout.fieldCount == 1 && layout.length == 4;
}

// True when an instruction of one of the patches starts at file position `position`.
constexpr bool IsInstructionStart(const ExeCodePatchArray& patches, const CodePatchLayouts& layouts,
                                  uint32_t position) {
  for (size_t i = 0; i < patches.size(); ++i) {
    if (IsPlainValue(layouts[i])) continue;
    if (position < patches[i].position || position >= patches[i].position + layouts[i].length) {
      continue;
    }
    for (size_t at = 0; at < layouts[i].length;) {
      if (patches[i].position + at == position) return true;
      const Instruction instruction = DecodeInstruction(layouts[i], at);
      if (instruction.length == 0) return false;
      at += instruction.length;
    }
  }
  return false;
}

constexpr bool IsExit(uint32_t position) {
  for (uint32_t address : kExitAddresses) {
    if (address - kExeImageBase == position) return true;
  }
  return false;
}

// Every patch decodes into whole instructions, and every relative jump and
// call lands on an instruction of a patch or at a named exit.
constexpr bool JumpsLand(const ExeCodePatchArray& patches) {
  const CodePatchLayouts layouts = ParseAllCodePatches(patches);
  for (size_t i = 0; i < patches.size(); ++i) {
    if (!layouts[i].valid) return false;
    if (IsPlainValue(layouts[i])) continue;
    for (size_t at = 0; at < layouts[i].length;) {
      const Instruction instruction = DecodeInstruction(layouts[i], at);
      if (instruction.length == 0) return false;
      at += instruction.length;
      if (!instruction.relative) continue;
      // Wraps like the processor's own arithmetic.
      const uint32_t target = patches[i].position + static_cast<uint32_t>(at) +
                              static_cast<uint32_t>(instruction.displacement);
      if (!IsInstructionStart(patches, layouts, target) && !IsExit(target)) return false;
    }
  }
  return true;
}
static_assert(JumpsLand(ExeCodePatchList),
              "a jump or call of a code patch lands neither on an instruction of a patch nor at "
              "a named exit");

// Signed 32-bit arithmetic done unsigned, so that any size wraps as two's
// complement instead of overflowing; the halving is signed and truncates
// toward zero (601 / 2 = 300).
uint32_t FieldValue(const ResolutionField& field, int32_t width, int32_t height) {
  int32_t value = field.term == ResolutionTerm::kWidth ? width : height;
  if (field.halved) value /= 2;
  return static_cast<uint32_t>(value) - field.subtrahend;
}

// True when byte `at` of the patch belongs to one of its resolution fields.
bool IsFieldByte(const CodePatchLayout& layout, size_t at) {
  for (size_t f = 0; f < layout.fieldCount; ++f) {
    if (at >= layout.fields[f].offset && at < layout.fields[f].offset + 4u) return true;
  }
  return false;
}

}  // namespace

bool JumpsLandOnPatchesOrExits(const ExeCodePatchArray& patches) { return JumpsLand(patches); }

Status WriteExeCodePatches(ExeBytes& exe, int32_t width, int32_t height) {
  // Cleared before every patch so that nothing of one patch carries into the next.
  std::array<uint8_t, 30> scratch{};
  for (size_t i = 0; i < ExeCodePatchList.size(); ++i) {
    const CodePatchLayout& layout = kLayouts[i];
    scratch.fill(0);
    std::copy_n(layout.fixed.begin(), layout.length, scratch.begin());
    for (size_t f = 0; f < layout.fieldCount; ++f) {
      const ResolutionField& field = layout.fields[f];
      StoreLE32(scratch.data() + field.offset, FieldValue(field, width, height));
    }
    Status status = exe.WriteAt(ExeCodePatchList[i].position, scratch.data(), layout.length);
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

// The same parsed patches as the writing above, so that what counts as
// converted can never drift from what a conversion writes.
bool HoldsAnyCodePatch(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < ExeCodePatchList.size(); ++i) {
    const CodePatchLayout& layout = kLayouts[i];
    const size_t position = ExeCodePatchList[i].position;
    bool anyFixed = false;
    bool allInPlace = true;
    for (size_t at = 0; at < layout.length && allInPlace; ++at) {
      if (IsFieldByte(layout, at)) continue;
      anyFixed = true;
      allInPlace = position + at < size && data[position + at] == layout.fixed[at];
    }
    if (anyFixed && allInPlace) return true;
  }
  return false;
}

}  // namespace mwp
