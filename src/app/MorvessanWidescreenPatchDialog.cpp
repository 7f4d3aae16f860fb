#include "app/MorvessanWidescreenPatchDialog.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/DisplayText.h"
#include "app/FolderChooser.h"
#include "app/GameFolderWords.h"
#include "base/RunReporter.h"
#include "locate/GameChooserStart.h"
#include "locate/GameFolderCheck.h"
#include "patch/ConfiguredScreenSize.h"
#include "patch/PatchRun.h"
#include "patch/RunMessages.h"
#include "patch/RunPreparation.h"
#include "platform/FilePaths.h"
#include "platform/FolderLock.h"
#include "platform/InstallPlaces.h"
#include "platform/LogLocation.h"
#include "runlog/LoggedRunReporter.h"

namespace mwp {

// Drawn in this order while the program starts, before the application object
// exists.
const long MorvessanWidescreenPatchDialog::ID_STATICTEXT2 = wxNewId();
const long MorvessanWidescreenPatchDialog::ID_LISTBOX1 = wxNewId();
const long MorvessanWidescreenPatchDialog::ID_CHECKBOX1 = wxNewId();
const long MorvessanWidescreenPatchDialog::ID_TEXTCTRL1 = wxNewId();
const long MorvessanWidescreenPatchDialog::ID_BUTTON2 = wxNewId();
const long MorvessanWidescreenPatchDialog::ID_BUTTON3 = wxNewId();

namespace {
// The ids are kept as long, the type they have always been declared with;
// wxNewId hands out window ids, so the value always fits.
wxWindowID WindowId(long id) { return static_cast<wxWindowID>(id); }

// Shows the run's progress in the log pane and its messages in message boxes.
class DialogRunReporter : public RunReporter {
 public:
  explicit DialogRunReporter(wxTextCtrl& log) : log_(log) {}

  void Log(const std::string& line) override { log_.AppendText(ToDisplayText(line)); }

  void ShowMessage(const std::string& message) override {
    wxMessageBox(ToDisplayText(message), "Message", wxOK | wxCENTRE);
  }

 private:
  wxTextCtrl& log_;
};

// What the list's selection asks for: the mode of the selected entry or, when
// it names none, the dialog's refusal of it and what the run's record says
// was chosen.
struct Selection {
  std::optional<DisplayMode> mode;
  std::string refusal;
  std::string chosen;
};

Selection ReadSelection(const wxListBox& list, const std::vector<DisplayMode>& modes) {
  const int index = list.GetSelection();
  if (index == wxNOT_FOUND) {
    return {std::nullopt, "Error!  Resolution doesn't selected!", "no size selected"};
  }
  if (static_cast<size_t>(index) < modes.size()) return {modes[static_cast<size_t>(index)], "", ""};
  // Only an entry that the dialog did not make from a mode comes here.
  const std::string entry = list.GetString(static_cast<unsigned int>(index)).utf8_string();
  return {std::nullopt, "Error! Unsupported resolution: " + entry,
          "\"" + entry + "\", which names no size"};
}

// How often a run that waits for another run's lock tries again: soon enough
// to seem immediate, rarely enough to cost nothing.
constexpr int kLockPollMilliseconds = 250;

// Where the chooser opens when the search finds no game: the folder that a
// player most likely keeps things in.
std::string ChooserStartWithoutGame() {
  const std::string start = GameChooserStartFolder(SystemInstallPlaces());
  return start.empty() ? wxGetHomeDir().utf8_string() : start;
}

void AppendLine(wxTextCtrl& log, const std::string& line) { log.AppendText(ToDisplayText(line)); }

}  // namespace

struct MorvessanWidescreenPatchDialog::ApplyRun {
  ApplyRun(const PatchRequest& asked, const Selection& read, bool noGame, wxTextCtrl& log)
      : request(asked),
        selection(read),
        gameMissing(noGame),
        shown(log),
        reporter(shown, LogFilePath(),
                 RunDescription{"dialog", MWP_VERSION, request.gameFolder,
                                selection.mode
                                    ? DescribeRequest(request)
                                    : DescribeChoice(selection.chosen, request.fullscreen)}) {}

  // Under the folder's lock: the run, or, for a selection that names no
  // mode, the run's checks that come before the size and then the dialog's
  // refusal, as the run has always ordered them.
  bool RunUnderLock() {
    if (selection.mode) return RunPatchUnderLock(request, reporter);
    if (CheckFolderBeforeTheSize(request.gameFolder, reporter)) {
      reporter.ShowMessage(selection.refusal);
    }
    return false;
  }

  const PatchRequest request;  // its size counts only when the selection names a mode
  const Selection selection;
  // The player was asked for the game folder and cancelled: the run's own
  // refusal is followed by a line that names the folder.
  const bool gameMissing;
  DialogRunReporter shown;
  LoggedRunReporter reporter;
  GameFolderLockTries lockTries;
  FolderLock lock;  // held from the try that takes it until the run ends
};

MorvessanWidescreenPatchDialog::MorvessanWidescreenPatchDialog(wxWindow* parent, GameSearch search)
    : gameFolder_(CurrentDirectoryWithSeparator()), search_(std::move(search)), lockPoll_(this) {
  Create(parent, wxID_ANY, wxGetTranslation("Morvessan Widescreen Patch by Orvantes"),
         wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
#ifdef __WXMSW__
  // The program's icon, from its resources, for the title bar and the task
  // bar; elsewhere the desktop finds it through the menu entry.
  SetIcon(wxICON(AAAA));
#endif

  MainSizer = new wxBoxSizer(wxHORIZONTAL);
  auto* leftColumn = new wxBoxSizer(wxVERTICAL);
  PromptText = new wxStaticText(this, WindowId(ID_STATICTEXT2),
                                wxGetTranslation("Select resolution(16-bit modes):"),
                                wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT2");
  leftColumn->Add(PromptText, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  ModeListBox = new wxListBox(this, WindowId(ID_LISTBOX1), wxDefaultPosition, wxSize(185, 224), 0,
                              nullptr, wxLB_SINGLE, wxDefaultValidator, "ID_LISTBOX1");
  leftColumn->Add(ModeListBox, 1, wxALL | wxEXPAND, 5);
  FullscreenCheckBox =
      new wxCheckBox(this, WindowId(ID_CHECKBOX1), wxGetTranslation("Fullscreen mode"),
                     wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKBOX1");
  FullscreenCheckBox->SetValue(true);
  leftColumn->Add(FullscreenCheckBox, 0, wxALL | wxEXPAND, 5);
  MainSizer->Add(leftColumn, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);

  auto* rightColumn = new wxBoxSizer(wxVERTICAL);
  LogTextCtrl = new wxTextCtrl(this, WindowId(ID_TEXTCTRL1), wxEmptyString, wxDefaultPosition,
                               wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP,
                               wxDefaultValidator, "ID_TEXTCTRL1");
  rightColumn->Add(LogTextCtrl, 1, wxALL | wxEXPAND, 5);
  ButtonSizer = new wxBoxSizer(wxHORIZONTAL);
  QuitButton = new wxButton(this, WindowId(ID_BUTTON2), wxGetTranslation("Quit"), wxDefaultPosition,
                            wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2");
  ButtonSizer->Add(QuitButton, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
  ApplyButton = new wxButton(this, WindowId(ID_BUTTON3), wxGetTranslation("Apply"),
                             wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON3");
  ButtonSizer->Add(ApplyButton, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  rightColumn->Add(ButtonSizer, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  MainSizer->Add(rightColumn, 1, wxALL | wxEXPAND, 5);

  // What Enter presses (OnCharHook), marked as such.
  ApplyButton->SetDefault();

  SetSizer(MainSizer);
  MainSizer->Fit(this);
  // The fitted size becomes the minimum size too: the dialog cannot shrink.
  MainSizer->SetSizeHints(this);

  Bind(wxEVT_COMMAND_LISTBOX_SELECTED, &MorvessanWidescreenPatchDialog::OnModeListSelect, this,
       WindowId(ID_LISTBOX1));
  Bind(wxEVT_COMMAND_BUTTON_CLICKED, &MorvessanWidescreenPatchDialog::OnQuit, this,
       WindowId(ID_BUTTON2));
  Bind(wxEVT_COMMAND_BUTTON_CLICKED, &MorvessanWidescreenPatchDialog::OnApply, this,
       WindowId(ID_BUTTON3));
  Bind(wxEVT_INIT_DIALOG, &MorvessanWidescreenPatchDialog::OnDialogInit, this, wxID_ANY);
  Bind(wxEVT_CLOSE_WINDOW, &MorvessanWidescreenPatchDialog::OnClose, this, wxID_ANY);
  Bind(wxEVT_CHAR_HOOK, &MorvessanWidescreenPatchDialog::OnCharHook, this, wxID_ANY);
  Bind(wxEVT_TIMER, &MorvessanWidescreenPatchDialog::OnLockPoll, this, lockPoll_.GetId());
}

MorvessanWidescreenPatchDialog::~MorvessanWidescreenPatchDialog() { AbandonWaitingRun(); }

// A selection only counts once "Apply" is pressed.
void MorvessanWidescreenPatchDialog::OnModeListSelect(wxCommandEvent&) {}

// Not forced: the default close handling of a modal dialog ends the modal
// loop, after OnClose.
void MorvessanWidescreenPatchDialog::OnQuit(wxCommandEvent&) { Close(); }

// The run itself happens on the GUI thread, before the dialog responds again;
// only the wait for another run's lock leaves the dialog responsive.
void MorvessanWidescreenPatchDialog::OnApply(wxCommandEvent&) {
  // One run at a time: a run that waits keeps "Apply" until it ends.
  if (applyRun_) return;
  // A folder without the game is asked for first, as the pane said after a
  // cancelled chooser; the search, if it is still looking, is not waited for.
  bool gameMissing = false;
  if (IsShown() && !HoldsTheGame(gameFolder_)) {
    gameSearch_.reset();
    gameMissing =
        !AskForGameFolder(chooserStart_.empty() ? ChooserStartWithoutGame() : chooserStart_);
  }
  PatchRequest request;
  request.gameFolder = gameFolder_;
  // Read once, here, by the entry's index.
  const Selection selection = ReadSelection(*ModeListBox, listedModes_);
  if (selection.mode)
    request.size = TargetResolution{selection.mode->width, selection.mode->height};
  request.fullscreen = FullscreenCheckBox->IsChecked();
  applyRun_ = std::make_unique<ApplyRun>(request, selection, gameMissing, *LogTextCtrl);
  StartWhenTheFolderIsFree();
}

void MorvessanWidescreenPatchDialog::OnLockPoll(wxTimerEvent&) {
  if (applyRun_) StartWhenTheFolderIsFree();
}

void MorvessanWidescreenPatchDialog::StartWhenTheFolderIsFree() {
  ApplyRun& run = *applyRun_;
  switch (run.lockTries.TryOnce(run.lock, run.request.gameFolder, run.reporter)) {
    case GameFolderLockTries::Result::kBusy:
      EnableChoices(false);
      if (!lockPoll_.IsRunning()) lockPoll_.Start(kLockPollMilliseconds);
      return;
    case GameFolderLockTries::Result::kTaken:
      lockPoll_.Stop();
      EndApplyRun(run.RunUnderLock());
      return;
    case GameFolderLockTries::Result::kFailed:
      lockPoll_.Stop();
      EndApplyRun(false);
      return;
  }
}

void MorvessanWidescreenPatchDialog::EndApplyRun(bool done) {
  if (!done && applyRun_->gameMissing) {
    applyRun_->reporter.Log(GameStillMissingLine(applyRun_->request.gameFolder));
  }
  applyRun_->reporter.RecordOutcome(done);
  // The pane's last line points to the record to attach to a bug report.
  if (!done) LogTextCtrl->AppendText(ToDisplayText(applyRun_->reporter.DetailsLine()));
  // The folder's lock goes with the run.
  applyRun_.reset();
  EnableChoices(true);
}

void MorvessanWidescreenPatchDialog::EnableChoices(bool enable) {
  ApplyButton->Enable(enable);
  ModeListBox->Enable(enable);
  FullscreenCheckBox->Enable(enable);
  // A control that was disabled with the focus in it may have let it go; the
  // keyboard then finds it in the list again.
  if (enable && FindFocus() == nullptr && IsShown()) ModeListBox->SetFocus();
}

// Escape presses "Quit". Enter presses "Apply" wherever the focus is, except
// on "Quit", where it presses that button as usual; the list would otherwise
// take it for itself. The dialog's own Escape handling is not used: it would
// turn the close that "Quit" asks for back into a press of "Quit".
void MorvessanWidescreenPatchDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  wxButton* pressed = nullptr;
  if (!event.HasAnyModifiers()) {
    if (key == WXK_ESCAPE) {
      pressed = QuitButton;
    } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && FindFocus() != QuitButton) {
      pressed = ApplyButton;
    }
  }
  if (pressed == nullptr) {
    event.Skip();
    return;
  }
  if (!pressed->IsEnabled()) return;
  wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
  click.SetEventObject(pressed);
  pressed->ProcessWindowEvent(click);
}

// Quit, the close box and the end of the program alike: a run that still
// waits for the folder has changed nothing, and now never will.
void MorvessanWidescreenPatchDialog::OnClose(wxCloseEvent& event) {
  AbandonWaitingRun();
  // The search may go on for a while; its result is no longer wanted.
  gameSearch_.reset();
  // The default handling ends the modal loop.
  event.Skip();
}

void MorvessanWidescreenPatchDialog::AbandonWaitingRun() {
  lockPoll_.Stop();
  if (!applyRun_) return;
  applyRun_->reporter.RecordOutcome(false);
  applyRun_.reset();
  EnableChoices(true);
}

void MorvessanWidescreenPatchDialog::OnDialogInit(wxInitDialogEvent&) {
  // Without modes the list stays empty; the dialog shows no message for it.
  DisplayModeList collected;
  (void)CollectReportedDisplayModes(collected);
  const std::vector<DisplayMode> modes = ListedModes(collected);
  wxArrayString entries;
  for (const DisplayMode& mode : modes) entries.Add(wxString::FromUTF8(DisplayModeText(mode)));
  // At the top of the list, the modes at the front of listedModes_: each
  // entry's index stays its mode's.
  if (!entries.IsEmpty()) ModeListBox->InsertItems(entries, 0);
  listedModes_.insert(listedModes_.begin(), modes.begin(), modes.end());
  // Only the game's own size is chosen for the user, as what Enter keeps.
  ModeListBox->SetSelection(wxNOT_FOUND);
  ModeListBox->SetFocus();
  // Looked for once the dialog is on the screen, for the chooser to stand
  // over it.
  if (!HoldsTheGame(gameFolder_)) {
    CallAfter(&MorvessanWidescreenPatchDialog::StartLookingForTheGame);
  } else {
    SelectConfiguredSize();
    TidyGameFolder();
  }
}

void MorvessanWidescreenPatchDialog::SelectConfiguredSize() {
  const std::optional<TargetResolution> size = ConfiguredScreenSize(gameFolder_);
  if (!size) return;
  for (size_t index = 0; index < listedModes_.size(); ++index) {
    if (listedModes_[index].width == size->width && listedModes_[index].height == size->height) {
      ModeListBox->SetSelection(static_cast<int>(index));
      ModeListBox->EnsureVisible(static_cast<int>(index));
      return;
    }
  }
}

// What a run cut off in the game folder left behind goes, and the player
// learns that "Apply" completes it.
void MorvessanWidescreenPatchDialog::TidyGameFolder() {
  DialogRunReporter reporter(*LogTextCtrl);
  TidyGameFolderAtStart(gameFolder_, "Press Apply to complete it.", reporter);
}

void MorvessanWidescreenPatchDialog::StartLookingForTheGame() {
  // A dialog closed before the search began has nothing left to look for.
  if (!IsShown()) return;
  AppendLine(*LogTextCtrl, kLookingForTheGameLine);
  gameSearch_ = std::make_unique<BackgroundGameSearch>(
      *this, search_, [this](const std::vector<std::string>& found) { OnGameSearchDone(found); });
}

void MorvessanWidescreenPatchDialog::OnGameSearchDone(const std::vector<std::string>& found) {
  gameSearch_.reset();
  if (!IsShown()) return;
  if (found.empty()) {
    chooserStart_ = ChooserStartWithoutGame();
    AppendLine(*LogTextCtrl, NoGameFoundLine(chooserStart_));
#ifdef __WXGTK__
    AppendLine(*LogTextCtrl, kHiddenFoldersLine);
#endif
  } else {
    chooserStart_ = found.front();
  }
  if (AskForGameFolder(chooserStart_)) {
    // Whatever the list held before was picked without knowing the game;
    // GTK's list even selects its first entry itself as it takes the focus.
    SelectConfiguredSize();
  } else {
    AppendLine(*LogTextCtrl, NoGameFolderChosenLine(gameFolder_));
  }
}

bool MorvessanWidescreenPatchDialog::AskForGameFolder(const std::string& start) {
  AppendLine(*LogTextCtrl, std::string(kChooseTheGameFolder) + "\n");
  wxString startFolder = wxString::FromUTF8(start);
  for (;;) {
    FolderChooser chooser(this, wxGetTranslation(kChooseTheGameFolder), startFolder);
    if (chooser.ShowModal() != wxID_OK) return false;
    const std::string chosen = WithTrailingSeparator(chooser.GetPath().utf8_string());
    if (HoldsTheGame(chosen)) {
      gameFolder_ = chosen;
      break;
    }
    wxMessageBox(ToDisplayText(ChosenFolderWithoutTheGameMessage(chosen)), "Message",
                 wxOK | wxCENTRE);
    startFolder = chooser.GetPath();
  }
  // The player sees which folder "Apply" will change.
  bool current = false;
  if (!IsSameFile(gameFolder_, CurrentDirectoryWithSeparator(), current).ok() || !current) {
    AppendLine(*LogTextCtrl, "Game folder: " + gameFolder_ + "\n");
  }
  TidyGameFolder();
  return true;
}

// Every handler is bound at run time; the table stays empty.
// clang-format off
wxBEGIN_EVENT_TABLE(MorvessanWidescreenPatchDialog, wxDialog)
wxEND_EVENT_TABLE()

}  // namespace mwp
// clang-format on
