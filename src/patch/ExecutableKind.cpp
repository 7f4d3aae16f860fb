// The rules of the game's executable (GameFileKind::kExecutable).

#include "exepatch/ExeImage.h"
#include "exepatch/ExePatcher.h"
#include "patch/GameFileKinds.h"

namespace mwp {
namespace {

// The game's 32-bit executable, laid out as the patches expect, and none of
// the tool's code patches in it.
Status Prove(const CheckedFile& checked, const std::string& path) {
  const std::vector<uint8_t>& bytes = checked.bytes;
  Status status = CheckExecutableLayout(bytes.data(), bytes.size());
  if (!status.ok()) {
    return Status::Error(StatusKind::kDamaged, path + " is not the Morvessan.exe that this tool " +
                                                   "converts: " + status.message());
  }
  if (HoldsAnyCodePatch(bytes.data(), bytes.size())) {
    return ConvertedByTheTool(checked, path, "it holds the tool's code patches");
  }
  return Status::Ok();
}

// Every run patches the pristine executable again, in memory; the new file
// is a copy of its backup with only the bytes that differ written over it.
Status Stage(RunStaging& run, const CheckedFile& pristine) {
  run.reporter.Log("Patching EXE...\n");
  std::vector<uint8_t> patched = pristine.bytes;
  Status status = PatchExecutableBytes(patched, pristine.game, run.target, run.fullscreen);
  // On a first run the backup is still to be published; the game's own file
  // is the same bytes.
  const std::string& source =
      pristine.pristine == CheckedFile::Pristine::kInBackup ? pristine.backup : pristine.game;
  if (status.ok()) {
    status = run.staged.AddPatchedCopy(pristine.game, source, pristine.bytes, patched);
  }
  return status;
}

}  // namespace

const GameFileRules kExecutableRules = {Prove, Stage, PutBackTheGamesOwn};

}  // namespace mwp
