// The rules of the HUD's layout texts (GameFileKind::kText): a run gives both
// the tool's own layout, which frames the HUD at any width.

#include <algorithm>

#include "patch/GameFileKinds.h"
#include "widen/HudLayoutText.h"

namespace mwp {
namespace {

// Any readable file but the tool's own layout text.
Status Prove(const CheckedFile& checked, const std::string& path) {
  if (std::equal(checked.bytes.begin(), checked.bytes.end(), StandAloneFrameText.begin(),
                 StandAloneFrameText.end())) {
    return ConvertedByTheTool(checked, path, "it holds the tool's own layout text");
  }
  return Status::Ok();
}

Status Stage(RunStaging& run, const CheckedFile& file) {
  return run.staged.AddIfChanged(
      file.game, std::vector<uint8_t>(StandAloneFrameText.begin(), StandAloneFrameText.end()));
}

}  // namespace

const GameFileRules kLayoutTextRules = {Prove, Stage, PutBackTheGamesOwn};

}  // namespace mwp
