// The dispatch to each kind's rules, and what the kinds share.
//
//   RunStaging::TakeWidening, UndoStaging::Relative
//   RulesFor
//   ConvertedByTheTool, PutBackTheGamesOwn

#include "patch/GameFileKinds.h"

#include "patch/RunMessages.h"

namespace mwp {

// The lines are logged before the outcome is looked at, so a failed widening leaves its log too.
// An unsupported type returns Ok with its message held, and the caller can go on.
Status RunStaging::TakeWidening(const WidenResult& widening) {
  for (const std::string& line : widening.logLines) reporter.Log(line);
  if (widening.outcome == WidenOutcome::kUnsupportedType) {
    heldMessages.push_back(kUnsupportedTypeMessage);
  }
  return widening.outcome == WidenOutcome::kFailed ? widening.failure : Status::Ok();
}

std::string UndoStaging::Relative(const CheckedFile& file) const {
  // The cut relies on file.game beginning with gameFolder, separator included: with "C:/Game/" (8
  // characters), "C:/Game/a.txt" gives "a.txt".
  return file.file->inVirtualStore ? file.game : file.game.substr(gameFolder.size());
}

const GameFileRules& RulesFor(GameFileKind kind) {
  switch (kind) {
    case GameFileKind::kExecutable:
      return kExecutableRules;
    case GameFileKind::kImage:
      return kHudImageRules;
    case GameFileKind::kTextWindow:
      return kTextWindowRules;
    case GameFileKind::kMovedTextWindow:
      return kMovedTextWindowRules;
    case GameFileKind::kBackground:
      return kBackgroundRules;
    case GameFileKind::kText:
      return kLayoutTextRules;
    case GameFileKind::kConfig:
      return kConfigRules;
  }
  // Reached only by a value that matches no case above, so a new kind without its own case would
  // be handled as layout text.
  return kLayoutTextRules;
}

Status ConvertedByTheTool(const CheckedFile& checked, const std::string& path,
                          const std::string& how) {
  // Picks the wording: a refused backup is to be replaced where it lies, while for a refused game
  // file the message adds that the backup holds no copy either.
  const bool isBackup = checked.pristine == CheckedFile::Pristine::kInBackup;
  return Status::Error(
      StatusKind::kDamaged,
      path + " was already converted by this tool (" + how + "), " +
          (isBackup ? std::string("so it is not the game's own file. ")
                    : "and " + checked.backup + " holds no copy of the game's own file. ") +
          "Put the game's own " + checked.file->name + " back" + (isBackup ? " there" : "") +
          " (for instance from the game's installer or a copy you trust) and run the tool again");
}

Status PutBackTheGamesOwn(UndoStaging& undo, const CheckedFile& file) {
  const std::string relative = undo.Relative(file);
  if (file.pristine == CheckedFile::Pristine::kNone) {
    // One the record lists, the game having had none, which the tool made
    // and which goes; or one that stays as it is.
    if (undo.checked.record.Find(file.file->name) != nullptr && file.gameExists &&
        !file.file->inVirtualStore) {
      // Removal needs all three tests: an unlisted file isn't known to be the tool's, a missing
      // one leaves nothing to remove, and Windows' copy stays.
      undo.staged.AddRemoval(file.game);
      undo.doneLines.push_back("Removed " + relative +
                               ": the game had none before this tool made it\n");
    }
    return Status::Ok();
  }
  undo.doneLines.push_back("Put back " + relative + "\n");
  // The bytes are those the checks read, so the backup isn't opened again here. A file still
  // without a backup comes this way too, and is staged with its own contents.
  return undo.staged.AddContents(file.game, file.bytes.data(), file.bytes.size());
}

}  // namespace mwp
