// The rules of the main menu's painted backgrounds (GameFileKind::kBackground).

#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "formats/Seq16.h"
#include "patch/GameFileKinds.h"
#include "widen/BackgroundWidener.h"

namespace mwp {
namespace {

std::string SizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A sequence header followed by an image record that reads without damage,
// no larger than the game's own screen.
Status Prove(const CheckedFile& checked, const std::string& path) {
  Frame16 image;
  Seq16Header header;
  Status status = ReadSeq16FromBytes(checked.bytes.data(), checked.bytes.size(), header, image)
                      .WithContext(path + ": ");
  if (status.ok() && (image.W > kNativeScreenWidth || image.H > kNativeScreenHeight)) {
    return ConvertedByTheTool(checked, path,
                              "it is " + SizeText(image.W, image.H) +
                                  " pixels, larger than the game's own screen of " +
                                  SizeText(kNativeScreenWidth, kNativeScreenHeight));
  }
  return status;
}

Status Stage(RunStaging& run, const CheckedFile& pristine) {
  std::vector<uint8_t> background;
  Status status =
      run.TakeWidening(WidenBackground(pristine.bytes, run.target, background, pristine.backup));
  // Not widened: the game keeps its own background, as at its own width.
  if (status.ok()) {
    status =
        run.staged.AddIfChanged(pristine.game, background.empty() ? pristine.bytes : background);
  }
  return status;
}

}  // namespace

const GameFileRules kBackgroundRules = {Prove, Stage, PutBackTheGamesOwn};

}  // namespace mwp
