#pragma once

// Every word that a run and an undo say to the player, written once: their
// refusals, how they ended, and the lines of their log that are not progress.
// The texts that players have always seen ("Error! Morvessan.exe not found!")
// stay exactly as they are.

#include <string>

#include "base/Status.h"

namespace mwp {

// A folder without the game's executable; the dialog says the same of a
// chosen folder without it. Followed in the log by GameFolderSearchedLine.
inline constexpr char kGameNotFoundMessage[] = "Error! Morvessan.exe not found!";
// The line after kGameNotFoundMessage that names the folder searched.
std::string GameFolderSearchedLine(const std::string& folder);
// The game's archive, `name` as the folder spells it, is still there.
std::string ArchiveNotExtractedMessage(const std::string& name);
// A folder where the game's executable, `path`, belongs.
std::string ExecutableIsAFolderMessage(const std::string& path);
// An undo in a folder without the backup folder `backupFolder`.
std::string NoBackupFolderMessage(const std::string& backupFolder);
// The folder's lock could not be taken.
std::string LockFailureMessage(const Status& status);
// An image that is not of a type that the tool rebuilds; the run goes on.
inline constexpr char kUnsupportedTypeMessage[] = "Error! Unsupported hud frm16 type!";
// A file that another program holds open, named `shown` as the player knows
// it: the one wording of it, whatever the step that found it.
Status InUse(const Status& status, const std::string& shown);

// What the user does again once the file that another program held is free.
enum class Retry { kPressApply, kRunTheUndo };

// The words that differ between a patch run and an undo.
struct OperationWords {
  Retry retry;
  // After a failure that left the folder half changed.
  const char* halfDone;
  // After a failure to force the swapped files to disk.
  const char* notDurable;
  // What this operation does with a swap that was cut off.
  const char* onCutOffSwap;
};
extern const OperationWords kPatchRunWords;
extern const OperationWords kUndoWords;

// "Error! <message>. Nothing was changed.": the one voice of every failure
// that leaves the game folder as it was. A message that ends in a stop (or
// an exclamation) keeps it, so nothing is said twice. By the
// failure's kind it says what to do: a file in use is to be closed and the
// run or the undo tried again (`retry`), and access denied gets the system's
// way out of a protected folder.
std::string RefusalMessage(const Status& status, Retry retry = Retry::kPressApply);
// A failure that left the folder changed, followed on its own line by
// `whatToDo`.
std::string HalfDoneMessage(const Status& status, const std::string& whatToDo);
// The same refusal as a Status, keeping the kind and the system's reason.
Status Refusal(const Status& status, Retry retry);

// The log line that says that a swap was cut off before this operation.
std::string CutOffSwapLine(const OperationWords& words);
// The same, for a front end that finds the mark when it starts.
std::string CutOffSwapAtStartLine(const std::string& whatCompletesIt);
// The text of the mark of a swap in progress, for a player who finds it.
std::string SwapMarkText();
// The log line for a file of a complete swap that could not be removed.
std::string LeftoverLine(const Status& removal);
// The closing line of an operation that succeeded, with `leftovers` files
// that could not be removed.
std::string DoneLine(size_t leftovers);

// The log line that says that Windows' copy of the configuration, saved by
// an earlier run, has gone since.
std::string VirtualStoreCopyGoneLine(const std::string& path);

}  // namespace mwp
