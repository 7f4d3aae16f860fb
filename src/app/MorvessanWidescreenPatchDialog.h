#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "app/BackgroundGameSearch.h"
#include "app/DisplayModeList.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

namespace mwp {

// The tool's one dialog: the list of display modes, the fullscreen choice, the
// log pane and the "Quit" and "Apply" buttons. It works on the current folder,
// or, when that holds no game, on the folder the player chooses once the
// dialog is on the screen and `search` has looked for the game; "Apply" asks
// again while the folder holds no game. It works with a keyboard alone: the
// focus starts in the list, on the game's current size when the list offers
// it, Enter presses "Apply" and Escape "Quit".
class MorvessanWidescreenPatchDialog : public wxDialog {
 public:
  explicit MorvessanWidescreenPatchDialog(wxWindow* parent = nullptr,
                                          GameSearch search = SearchInstallPlaces);
  ~MorvessanWidescreenPatchDialog() override;

  // The dialog owns these windows and sizers; they live as long as it does.
  wxTextCtrl* LogTextCtrl = nullptr;  // only ever appended to
  wxBoxSizer* ButtonSizer = nullptr;
  wxButton* QuitButton = nullptr;
  wxButton* ApplyButton = nullptr;
  wxBoxSizer* MainSizer = nullptr;
  wxListBox* ModeListBox = nullptr;
  wxCheckBox* FullscreenCheckBox = nullptr;
  wxStaticText* PromptText = nullptr;

  static const long ID_STATICTEXT2;
  static const long ID_LISTBOX1;
  static const long ID_CHECKBOX1;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON2;
  static const long ID_BUTTON3;

 private:
  void OnModeListSelect(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnLockPoll(wxTimerEvent& event);
  void OnDialogInit(wxInitDialogEvent& event);
  void OnCharHook(wxKeyEvent& event);
  // Starts the run of "Apply" once it holds the game folder's lock; while
  // another run holds the lock, tries again on the timer.
  void StartWhenTheFolderIsFree();
  void EndApplyRun(bool done);
  // A run still waiting for the lock never starts.
  void AbandonWaitingRun();
  // The list and the fullscreen choice go with "Apply": a change made while a
  // run waits would not count.
  void EnableChoices(bool enable);
  // Starts the search once the dialog is on the screen; its result comes to
  // OnGameSearchDone.
  void StartLookingForTheGame();
  void OnGameSearchDone(const std::vector<std::string>& found);
  // Offers `start` in a folder chooser until the player picks a folder with
  // the game, which becomes the game folder, or cancels: false then.
  bool AskForGameFolder(const std::string& start);
  // Selects the size that the game's configuration names, when the list holds
  // it; "Apply" after a chooser keeps the player's selection instead.
  void SelectConfiguredSize();
  // Removes what interrupted runs left in the game folder and says when one
  // was cut off there.
  void TidyGameFolder();

  // What "Apply" converts, with a trailing separator.
  std::string gameFolder_;
  const GameSearch search_;
  // From the dialog's first moment on the screen until the search answers,
  // the dialog closes, or "Apply" asks for the folder without waiting for it.
  std::unique_ptr<BackgroundGameSearch> gameSearch_;
  // Where the next chooser opens; empty until the search has answered.
  std::string chooserStart_;
  // The mode of each entry of ModeListBox, by the entry's index.
  std::vector<DisplayMode> listedModes_;
  // The run that "Apply" started, from the click until it ends; it may wait
  // for another run to release the game folder, while the dialog responds.
  struct ApplyRun;
  std::unique_ptr<ApplyRun> applyRun_;
  wxTimer lockPoll_;

  wxDECLARE_EVENT_TABLE();
};

}  // namespace mwp
