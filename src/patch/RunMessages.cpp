/*
 * Turns a Status, a path or a count into the finished text for a message box or the log. Failures
 * are built around RefusalMessage, whose advice follows the status's kind, so a step that rewords
 * a failure has to keep that kind. Refusal stores the finished text in a new Status: its message()
 * is then shown as it is, since a second pass would repeat "Error!" and the ending. The rest are
 * fixed sentences, with the words that differ between a run and an undo taken from an
 * OperationWords.
 */
#include "patch/RunMessages.h"

#include "platform/ProtectedFolders.h"

namespace mwp {

namespace {

// A sentence of its own: ends in a stop, without doubling one that is there.
std::string Sentence(std::string text) {
  // An empty text counts as ended and comes back empty; back() on an empty string would be
  // undefined.
  const char last = text.empty() ? '.' : text.back();
  if (last != '.' && last != '!' && last != '?') text += '.';
  return text;
}

}  // namespace

std::string GameFolderSearchedLine(const std::string& folder) {
  return "The folder searched for it: " + folder + "\n";
}

std::string ArchiveNotExtractedMessage(const std::string& name) {
  return "Error! File " + name + " must be extracted and renamed/deleted!";
}

std::string ExecutableIsAFolderMessage(const std::string& path) {
  return "Error! " + path + " is a folder, not the game's Morvessan.exe!";
}

std::string NoBackupFolderMessage(const std::string& backupFolder) {
  return "Error! " + backupFolder + " not found: there are no original game files to put back!";
}

std::string LockFailureMessage(const Status& status) { return "Error! " + status.message(); }

// Other kinds pass through untouched, so a caller can wrap a result without testing it first. The
// new text has no final stop: RefusalMessage adds it before its advice.
Status InUse(const Status& status, const std::string& shown) {
  if (status.kind() != StatusKind::kInUse) return status;
  return Status::Error(StatusKind::kInUse, shown + " is in use by another program",
                       status.reason());
}

std::string RefusalMessage(const Status& status, Retry retry) {
  std::string message = Sentence("Error! " + status.message());
  if (status.kind() == StatusKind::kInUse) {
    message += retry == Retry::kPressApply ? " Close the game and press Apply again."
                                           : " Close the game and run the undo again.";
  }
  // The hint can be empty, and testing for that avoids a stray space before the last sentence.
  if (status.kind() == StatusKind::kDenied && !AccessDeniedHint().empty()) {
    message += " " + AccessDeniedHint();
  }
  return message + " Nothing was changed.";
}

std::string HalfDoneMessage(const Status& status, const std::string& whatToDo) {
  return Sentence("Error! " + status.message()) + "\n" + whatToDo;
}

Status Refusal(const Status& status, Retry retry) {
  return Status::Error(status.kind(), RefusalMessage(status, retry), status.reason());
}

// Filled by position, in the order of OperationWords: three of the fields are plain strings, so
// two swapped by mistake would still compile. The last is a fragment without capital or stop,
// because CutOffSwapLine sets it between "; " and ".".
const OperationWords kPatchRunWords = {
    Retry::kPressApply,
    "The game folder is half converted; run the tool again.",
    "The game files are converted, but the change may not survive a power cut; run the tool "
    "again to be sure of it.",
    "this run completes it",
};

const OperationWords kUndoWords = {
    Retry::kRunTheUndo,
    "The game folder is half restored; run the restore again.",
    "The game's own files are back, but the change may not survive a power cut; run the undo "
    "again to be sure of it.",
    "this undo puts the game's own files back",
};

namespace {

// Left without a final stop, as one caller goes on with a semicolon and the other with a new
// sentence.
constexpr char kCutOffSwap[] =
    "A run of this tool was cut off here before it finished: some game files are new and "
    "others not";

}  // namespace

std::string CutOffSwapLine(const OperationWords& words) {
  return std::string(kCutOffSwap) + "; " + words.onCutOffSwap + ".\n";
}

std::string CutOffSwapAtStartLine(const std::string& whatCompletesIt) {
  return std::string(kCutOffSwap) + ". " + whatCompletesIt + "\n";
}

std::string SwapMarkText() {
  return "Morvessan Widescreen Patch is replacing the game's files with their new versions.\n"
         "If this file is still here while the tool is not running, a run or an undo was cut\n"
         "off before it finished, and some game files are new and others not. Run the tool\n"
         "again (\"Apply\", or the same command) to complete it, or undo it; either removes\n"
         "this file.\n";
}

std::string LeftoverLine(const Status& removal) {
  return Sentence(removal.message()) + " It takes room but does no harm; the tool removes it " +
         "when it next starts.\n";
}

// 0 gives "Done!", 1 gives "a leftover file" and 3 gives "3 leftover files".
std::string DoneLine(size_t leftovers) {
  if (leftovers == 0) return "Done!\n";
  return "Done, but " +
         (leftovers == 1 ? std::string("a leftover file")
                         : std::to_string(leftovers) + " leftover files") +
         " could not be removed (see above).\n";
}

std::string VirtualStoreCopyGoneLine(const std::string& path) {
  return "Windows' copy of the configuration, " + path +
         ", is gone: the game reads the one in its folder\n";
}

}  // namespace mwp
