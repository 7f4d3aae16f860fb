// The rules of the HUD's images: the backgrounds that a run leaves as they
// are (GameFileKind::kImage), and the text windows that it widens
// (kTextWindow), the bottom one also moved with the screen's height
// (kMovedTextWindow).

#include "formats/Frame16.h"
#include "formats/GameScreen.h"
#include "patch/GameFileKinds.h"
#include "widen/HudImageWidener.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

// One image record that reads without damage; a text window no wider than
// the game's own.
Status Prove(const CheckedFile& checked, const std::string& path) {
  Frame16 image;
  Status status = ReadFrame16FromBytes(checked.bytes, image).WithContext(path + ": ");
  const int32_t ownWidth = HudTextWindowWidth(kNativeScreenWidth);
  if (status.ok() && checked.file->kind != GameFileKind::kImage && image.W > ownWidth) {
    return ConvertedByTheTool(checked, path,
                              "it is " + std::to_string(image.W) +
                                  " pixels wide; the game's own text window is " +
                                  std::to_string(ownWidth));
  }
  return status;
}

Status StageTextWindow(RunStaging& run, const CheckedFile& pristine) {
  std::vector<uint8_t> image;
  Status status =
      run.TakeWidening(WidenHudImage(pristine.bytes, run.target.width, image, pristine.backup));
  if (!status.ok()) return status;
  // At the game's own width, or for an image of another type, the game
  // keeps its own image; an earlier, wider run may have left a widened one.
  if (image.empty()) image = pristine.bytes;
  // The bottom window alone also moves with the screen's height.
  if (pristine.file->kind == GameFileKind::kMovedTextWindow) {
    status = SetBottomWindowPosition(image, pristine.game, run.target.height);
  }
  if (status.ok()) status = run.staged.AddIfChanged(pristine.game, image);
  return status;
}

}  // namespace

const GameFileRules kHudImageRules = {Prove, nullptr, PutBackTheGamesOwn};
const GameFileRules kTextWindowRules = {Prove, StageTextWindow, PutBackTheGamesOwn};
const GameFileRules kMovedTextWindowRules = {Prove, StageTextWindow, PutBackTheGamesOwn};

}  // namespace mwp
