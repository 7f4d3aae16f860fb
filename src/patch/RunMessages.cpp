#include "patch/RunMessages.h"

#include "platform/ProtectedFolders.h"

namespace mwp {

namespace {

// A sentence of its own: ends in a stop, without doubling one that is there.
std::string Sentence(std::string text) {
  const char last = text.empty() ? '.' : text.back();
  if (last != '.' && last != '!' && last != '?') text += '.';
  return text;
}

}  // namespace

std::string RefusalMessage(const Status& status, Retry retry) {
  std::string message = Sentence("Error! " + status.message());
  if (status.kind() == StatusKind::kInUse) {
    message += retry == Retry::kPressApply ? " Close the game and press Apply again."
                                           : " Close the game and run the undo again.";
  }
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

std::string VirtualStoreCopyGoneLine(const std::string& path) {
  return "Windows' copy of the configuration, " + path +
         ", is gone: the game reads the one in its folder\n";
}

}  // namespace mwp
