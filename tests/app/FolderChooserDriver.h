#pragma once

// Plays the user at the real folder chooser (wxDirDialog) and at the message
// boxes of the dialog under test. The chooser is let on the screen and
// answered through its own toolkit widget, as a user's clicks would answer it:
// wx's hook sees it open, but on wxGTK it holds no path to read or set until
// the widget itself is answered.

#include <wx/gdicmn.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class wxDirDialog;

namespace mwp {

// A timer too: the chooser is looked at again after a pause, while the event
// loop lets the toolkit do its background work.
class FolderChooserDriver : public wxModalDialogHook, private wxTimer {
 public:
  struct Chooser {
    std::string message;
    std::string startFolder;  // with a trailing "/"; "" when it never showed one
    // Where its window, frame and all, lay on the screen as it was answered,
    // as the X server had it.
    wxRect onScreen;
  };
  struct Box {
    std::string message;
    std::string caption;
    long style;
  };

  // `answers`: for each chooser in turn, the folder to choose, or "" to cancel.
  // `afterLast` runs in the dialog's own event loop once the last chooser is
  // answered and the dialog has dealt with the answer.
  FolderChooserDriver(std::vector<std::string> answers, std::function<void()> afterLast);
  ~FolderChooserDriver() override;

  // Runs `step` in the same way once chooser number `number` (from 1) is
  // answered and dealt with, for choosers before the last.
  void AfterChooser(size_t number, std::function<void()> step);

  std::vector<Chooser> choosers;
  std::vector<Box> boxes;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  void Notify() override { nextStep_(); }
  // One step of answering `chooser`, then again later until it is answered.
  void Drive(wxDirDialog* chooser, int stepsLeft);

  std::vector<std::string> answers_;
  std::function<void()> afterLast_;
  std::map<size_t, std::function<void()>> afterChooser_;
  std::function<void()> nextStep_;
  bool startSeen_ = false;
  bool answerSet_ = false;
};

}  // namespace mwp
