// Writes a synthetic but well-formed game folder holding every file that a
// patch run touches, for tests, benchmarks and for trying the tool without the
// game. The images are run-coded like the game's: fills, literals, skips and
// long skips, with a HUD image's layer 3 carrying one companion byte for each
// colour of its layer 4.
//
// The make-sample-game tool and the tests that need a whole game folder use it.

#include "SampleGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StandInExecutable.h"
#include "formats/ByteOrder.h"
#include "formats/ByteStream.h"
#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "formats/RunCoding.h"
#include "formats/Seq16.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"

namespace mwp {
namespace {

// Longer than the farthest byte that the executable patches reach.
constexpr size_t kSampleExecutableSize = 0x320000;

class SampleWriter {
 public:
  explicit SampleWriter(uint32_t seed) : random_(seed) {}

  int Below(int bound) { return static_cast<int>(random_() % static_cast<uint32_t>(bound)); }
  uint16_t Colour() { return static_cast<uint16_t>(random_()); }

  // One row of `width` pixels. When `companion` is given, one byte is added to
  // it for each colour that the row stores. Runs end exactly at `width`.
  void Row(int width, std::vector<uint8_t>& out, std::vector<uint8_t>* companion) {
    int x = 0;
    while (x < width) {
      int left = width - x;
      int kind = Below(10);
      if (kind == 0 && left >= kLongSkipBias) {
        int n = std::min(left - kLongSkipBias, Below(kMaxRunCount + 1));
        out.push_back(static_cast<uint8_t>(kRunLongSkip | n));
        x += n + kLongSkipBias;
        continue;
      }
      int n = std::min(left, 1 + Below(kMaxRunCount));
      if (kind <= 3) {
        uint16_t colour = Colour();
        out.push_back(static_cast<uint8_t>(kRunFill | n));
        AppendLE16(out, colour);
        if (companion) companion->push_back(static_cast<uint8_t>(Below(256)));
      } else if (kind <= 7) {
        out.push_back(static_cast<uint8_t>(kRunLiteral | n));
        for (int i = 0; i < n; ++i) {
          uint16_t colour = Colour();
          AppendLE16(out, colour);
          if (companion) companion->push_back(static_cast<uint8_t>(Below(256)));
        }
      } else {
        out.push_back(static_cast<uint8_t>(kRunSkip | n));
      }
      x += n;
    }
  }

  // A run-coded record; layer 4 holds colours and layer 3 either their
  // companion bytes (HUD images) or rows of its own (backgrounds), which begin
  // with a skip of one pixel as the game's do.
  void Record(Frame16& record, int width, int height, bool companionLayer3) {
    record.W = static_cast<uint16_t>(width);
    record.H = static_cast<uint16_t>(height);
    record.Type = Frame16::kTypeGameRunCoded;
    record.X = static_cast<int16_t>(Below(50));
    record.Y = static_cast<int16_t>(-Below(50));
    LayerBuilder colours;
    LayerBuilder third;
    Frame16Layer& layer4 = record.layers[4];
    Frame16Layer& layer3 = record.layers[3];
    layer4.rowOffsets.resize(height);
    layer3.rowOffsets.resize(height);
    for (int y = 0; y < height; ++y) {
      layer4.rowOffsets[y] = colours.Offset();
      layer3.rowOffsets[y] = third.Offset();
      if (companionLayer3) {
        Row(width, colours.out(), &third.out());
      } else {
        Row(width, colours.out(), nullptr);
        third.out().push_back(static_cast<uint8_t>(kRunSkip | 1));
        Row(width - 1, third.out(), nullptr);
      }
    }
    layer4.data = colours.TakeBlock(layer4.size);
    layer3.data = third.TakeBlock(layer3.size);
  }

 private:
  std::mt19937 random_;
};

// A .frm16 file, or a .seq16 file when `header` is given.
Status WriteRecord(const std::string& path, const Seq16Header* header, Frame16& record) {
  std::vector<uint8_t> bytes;
  VectorByteSink sink(bytes);
  Status status = Status::Ok();
  if (header != nullptr) status = header->Write(sink);
  if (status.ok()) status = record.WriteHeader(sink);
  if (status.ok()) status = record.WriteLayers(sink);
  if (!status.ok()) return status;
  return WriteFileAtomically(path, bytes);
}

Status WriteText(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

Status MakeSampleGame(const std::string& folderArgument, bool full) {
  const std::string game = WithTrailingSeparator(folderArgument);
  const std::string hudPieces = game + "data/Cache/Resources/Interface/HUD Pieces/";
  const std::string textWindow = hudPieces + "Text Window/";
  const std::string layout = game + "data/Resources/Interface/HUD Pieces/";
  const std::string backgrounds = game + "data/Cache/Resources/Main Menu/Painted Backgrounds/";
  for (const std::string& folder : {textWindow, layout, backgrounds}) {
    Status status = MakeDirs(folder);
    if (!status.ok()) return status;
  }
  SampleWriter sample(20261217);

  std::vector<uint8_t> executable(kSampleExecutableSize);
  for (uint8_t& byte : executable) byte = static_cast<uint8_t>(sample.Below(256));
  WriteStandInExecutableHeader(executable);
  Status status = WriteFileAtomically(game + "Morvessan.exe", executable);
  if (!status.ok()) return status;

  struct Image {
    std::string path;
    int width, height;
  };
  const Image hudImages[] = {
      {textWindow + "HUD Text Window Top.frm16", 400, 24},
      {textWindow + "HUD Text Window Bottom.frm16", 400, 110},
      {hudPieces + "Hud Background.frm16", kNativeScreenWidth, 40},
      {hudPieces + "Hud Background Without Lion.frm16", kNativeScreenWidth, 40}};
  for (const Image& image : hudImages) {
    Frame16 record;
    sample.Record(record, image.width, image.height, true);
    status = WriteRecord(image.path, nullptr, record);
    if (!status.ok()) return status;
  }

  const int backgroundWidth = full ? kNativeScreenWidth : 160;
  const int backgroundHeight = full ? kNativeScreenHeight : 120;
  for (int i = 1; i <= 7; ++i) {
    Seq16Header header;
    for (uint8_t& byte : header.bytes()) byte = static_cast<uint8_t>(sample.Below(256));
    header.SetPictureLeft(0);
    header.SetPictureTop(0);
    header.SetScreenWidth(backgroundWidth);
    header.SetScreenHeight(backgroundHeight);
    Frame16 record;
    sample.Record(record, backgroundWidth, backgroundHeight, false);
    char name[64];
    std::snprintf(name, sizeof name, "Background %02d.seq16", i);
    status = WriteRecord(backgrounds + name, &header, record);
    if (!status.ok()) return status;
  }

  const std::string layoutText =
      "CStandAloneFrame\r\n{\r\n\tRun Length Encode=1\r\n\tQuality=80\r\n}\r\n";
  for (const char* name : {"Hud Background.txt", "Hud Background Without Lion.txt"}) {
    status = WriteText(layout + name, layoutText);
    if (!status.ok()) return status;
  }
  return WriteText(game + "Morvessan.CFG",
                   "; Morvessan settings\r\n[Options]\r\nScreen Width=800\r\n"
                   "Screen Height=600\r\nMusic Volume=80\r\n\r\n[Keys]\r\nPause=P\r\n");
}

}  // namespace mwp
