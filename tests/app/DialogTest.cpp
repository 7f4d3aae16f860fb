// The real dialog, opened in this process on the X server in DISPLAY.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/MorvessanWidescreenPatchApp.h"
#include "app/MorvessanWidescreenPatchDialog.h"
#include "platform/FolderLock.h"
#include "support/GuiTestSupport.h"
#include "support/RunLogRecord.h"
#include "support/TestSupport.h"
#include "support/XrandrSizes.h"

namespace mwp {
namespace {

using Dialog = MorvessanWidescreenPatchDialog;

// Points XDG_STATE_HOME at a scratch folder for the length of one test. The variable belongs to
// the whole process, which the tests share, so TearDown puts back what SetUp found.
class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
    // The runs keep their log in the test's own folder, never the user's.
    const char* previous = std::getenv("XDG_STATE_HOME");
    // Copied into a string because the setenv below may invalidate the pointer that getenv gave.
    if (previous != nullptr) previousStateHome_ = previous;
    ASSERT_FALSE(state_.path().empty());
    ASSERT_EQ(setenv("XDG_STATE_HOME", state_.path().c_str(), 1), 0);
  }
  void TearDown() override {
    if (previousStateHome_) {
      setenv("XDG_STATE_HOME", previousStateHome_->c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
  }

  // The folder's path is joined without a separator here, so it has to end in a slash already.
  std::string LogPath() const { return state_.path() + "morvessan-widescreen-patch/patch.log"; }

  // gtest builds a new fixture object for each test, so a test doesn't find the records of another
  // one in its log.
  testing_support::ScratchFolder state_{"app-state"};

 private:
  // Empty when the variable was not set at all, which TearDown restores with unsetenv; a variable
  // set to an empty text is a different case and is set again.
  std::optional<std::string> previousStateHome_;
};

// Answers every message box in place of the user and keeps what it said.
class MessageBoxRecorder : public wxModalDialogHook {
 public:
  struct Box {
    std::string message;
    std::string caption;
    long style;
  };

  // The hook works from construction to destruction. Tests declare the recorder before the dialog,
  // so that it is still registered while the dialog is being destroyed.
  MessageBoxRecorder() { Register(); }
  ~MessageBoxRecorder() override { Unregister(); }

  std::vector<Box> boxes;

 protected:
  // wxWidgets asks this before it shows a modal dialog: wxID_NONE lets the dialog appear, and any
  // other value becomes the result of ShowModal without anything being shown. Message boxes
  // therefore never block a test.
  int Enter(wxDialog* dialog) override {
    // The tool's own dialog, shown modally by a test, is shown as it is.
    if (dynamic_cast<Dialog*>(dialog) != nullptr) return wxID_NONE;
    const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (box == nullptr) {
      // A dialog of another kind fails the test, but is still answered, so that the test doesn't
      // wait for a user.
      ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
      return wxID_CANCEL;
    }
    // Taken as UTF-8 so that the tests can compare the texts byte for byte with std::string.
    boxes.push_back({box->GetMessage().utf8_string(), box->GetCaption().utf8_string(),
                     box->GetMessageDialogStyle()});
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

TEST_F(DialogTest, ControlsHaveTheirIdsLabelsAndNamesInNavigationOrder) {
  // InitDialog is not called here: the constructor alone has to create the controls and set their
  // labels.
  Dialog dialog;
  EXPECT_EQ(dialog.GetTitle(), "Morvessan Widescreen Patch by Orvantes");
  EXPECT_EQ(dialog.GetName(), "wxID_ANY");
  EXPECT_EQ(dialog.GetParent(), nullptr);

  struct Control {
    wxWindow* window;
    long id;
    const char* name;
    const char* label;  // nullptr: none to check
  };
  // The order of the rows is itself part of the check: row n is compared with the dialog's child
  // n.
  const Control controls[] = {
      {dialog.PromptText, Dialog::ID_STATICTEXT2, "ID_STATICTEXT2",
       "Select resolution(16-bit modes):"},
      {dialog.ModeListBox, Dialog::ID_LISTBOX1, "ID_LISTBOX1", nullptr},
      {dialog.FullscreenCheckBox, Dialog::ID_CHECKBOX1, "ID_CHECKBOX1", "Fullscreen mode"},
      {dialog.LogTextCtrl, Dialog::ID_TEXTCTRL1, "ID_TEXTCTRL1", nullptr},
      {dialog.QuitButton, Dialog::ID_BUTTON2, "ID_BUTTON2", "Quit"},
      {dialog.ApplyButton, Dialog::ID_BUTTON3, "ID_BUTTON3", "Apply"},
  };
  // The children in the order of creation, which is the keyboard order.
  const wxWindowList& children = dialog.GetChildren();
  // Has to stop the test on a mismatch, because the loop advances `child` once per row and would
  // run past the end of a shorter list.
  ASSERT_EQ(children.size(), std::size(controls));
  auto child = children.begin();
  long previousId = 0;
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    ASSERT_NE(control.window, nullptr);
    EXPECT_EQ(*child++, control.window);
    EXPECT_EQ(control.window->GetId(), control.id);
    EXPECT_EQ(control.window->GetName(), control.name);
    EXPECT_EQ(wxWindow::FindWindowByName(control.name, &dialog), control.window);
    if (control.label != nullptr) {
      EXPECT_EQ(control.window->GetLabel(), control.label);
    }
    // The prompt's own id is not compared with the one before it, but it still becomes
    // `previousId`, so the list's id has to be above the prompt's.
    if (control.window != dialog.PromptText) {
      EXPECT_GT(control.id, previousId) << "drawn in order";
    }
    previousId = control.id;
  }
}

// Checks the dialog in two stages: as the constructor leaves it, with an empty list, and after
// InitDialog, which fills the list but selects nothing.
TEST_F(DialogTest, StartsTickedWithTheServersSizesListedAndNoneSelected) {
  Dialog dialog;
  EXPECT_TRUE(dialog.FullscreenCheckBox->IsChecked());
  EXPECT_FALSE(dialog.FullscreenCheckBox->Is3State());
  EXPECT_FALSE(dialog.ModeListBox->HasMultipleSelection());
  // Sorting as text would put 1024x768 before 800x600; the entries have to stay in the order in
  // which they were added.
  EXPECT_FALSE(dialog.ModeListBox->HasFlag(wxLB_SORT));
  EXPECT_TRUE(dialog.ModeListBox->IsEmpty());
  EXPECT_TRUE(dialog.LogTextCtrl->IsMultiLine());
  EXPECT_FALSE(dialog.LogTextCtrl->IsEditable());
  EXPECT_TRUE(dialog.LogTextCtrl->HasFlag(wxTE_WORDWRAP));
  EXPECT_TRUE(dialog.LogTextCtrl->IsEmpty());

  dialog.InitDialog();
  const std::vector<std::string> expected = ExpectedEntries(SizesReportedByXrandr());
  // With nothing expected, the comparison below would also pass for a list that was never filled.
  ASSERT_FALSE(expected.empty()) << "the X server offers no size of at least 800x600";
  EXPECT_EQ(Entries(*dialog.ModeListBox), expected);
  EXPECT_EQ(dialog.ModeListBox->GetSelection(), wxNOT_FOUND);
  EXPECT_TRUE(dialog.FullscreenCheckBox->IsChecked());
}

TEST_F(DialogTest, IsFittedToItsLayoutAndCannotBeResized) {
  Dialog dialog;
  EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
  EXPECT_FALSE(dialog.HasFlag(wxMINIMIZE_BOX));
  EXPECT_FALSE(dialog.HasFlag(wxMAXIMIZE_BOX));
  EXPECT_TRUE(dialog.HasFlag(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
  // A minimum size equal to the current size shows that the window was fitted, and the client area
  // has to match what the main sizer asks for.
  EXPECT_EQ(dialog.GetMinSize(), dialog.GetSize());
  EXPECT_EQ(dialog.GetClientSize(), dialog.MainSizer->GetMinSize());
  EXPECT_EQ(dialog.ModeListBox->GetMinSize(), wxSize(185, 224));

  ASSERT_EQ(dialog.GetSizer(), dialog.MainSizer);
  ASSERT_EQ(dialog.MainSizer->GetItemCount(), 2u);
  // The index is spelled as size_t because GetItem also takes window and sizer pointers, and a
  // plain 0 would be ambiguous between them.
  wxSizer* left = dialog.MainSizer->GetItem(size_t{0})->GetSizer();
  wxSizer* right = dialog.MainSizer->GetItem(size_t{1})->GetSizer();
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // The counts are asserted before the table below fetches items by index, since the loop
  // dereferences each item without a check.
  ASSERT_EQ(left->GetItemCount(), 3u);
  ASSERT_EQ(right->GetItemCount(), 2u);
  ASSERT_EQ(right->GetItem(size_t{1})->GetSizer(), dialog.ButtonSizer);
  ASSERT_EQ(dialog.ButtonSizer->GetItemCount(), 2u);
  EXPECT_EQ(dialog.MainSizer->GetOrientation(), wxHORIZONTAL);
  // GetOrientation belongs to wxBoxSizer, while an item hands out its sizer as a plain wxSizer,
  // hence the casts.
  EXPECT_EQ(static_cast<wxBoxSizer*>(left)->GetOrientation(), wxVERTICAL);
  EXPECT_EQ(static_cast<wxBoxSizer*>(right)->GetOrientation(), wxVERTICAL);
  EXPECT_EQ(dialog.ButtonSizer->GetOrientation(), wxHORIZONTAL);

  struct Placement {
    const char* what;
    wxSizerItem* item;
    wxWindow* window;  // nullptr for a sizer
    int proportion;
    int border;
    int flags;
  };
  const Placement placements[] = {
      {"left column", dialog.MainSizer->GetItem(size_t{0}), nullptr, 1, 5,
       wxALL | wxALIGN_CENTER_VERTICAL},
      {"right column", dialog.MainSizer->GetItem(size_t{1}), nullptr, 1, 5, wxALL | wxEXPAND},
      {"prompt", left->GetItem(size_t{0}), dialog.PromptText, 0, 5,
       wxALL | wxALIGN_CENTER_HORIZONTAL},
      {"list", left->GetItem(size_t{1}), dialog.ModeListBox, 1, 5, wxALL | wxEXPAND},
      {"check box", left->GetItem(size_t{2}), dialog.FullscreenCheckBox, 0, 5, wxALL | wxEXPAND},
      {"log", right->GetItem(size_t{0}), dialog.LogTextCtrl, 1, 5, wxALL | wxEXPAND},
      {"buttons", right->GetItem(size_t{1}), nullptr, 0, 0, wxALIGN_CENTER_HORIZONTAL},
      {"quit", dialog.ButtonSizer->GetItem(size_t{0}), dialog.QuitButton, 1, 4,
       wxALL | wxALIGN_CENTER_VERTICAL},
      {"apply", dialog.ButtonSizer->GetItem(size_t{1}), dialog.ApplyButton, 1, 5,
       wxALL | wxALIGN_CENTER_VERTICAL},
  };
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.what);
    // Rows for nested sizers carry no window and are checked for their proportion, border and
    // flags alone.
    if (placement.window != nullptr) {
      EXPECT_EQ(placement.item->GetWindow(), placement.window);
    }
    EXPECT_EQ(placement.item->GetProportion(), placement.proportion);
    EXPECT_EQ(placement.item->GetBorder(), placement.border);
    // Compares the whole flag value, so an additional flag fails the test just as a missing one
    // does.
    EXPECT_EQ(placement.item->GetFlag(), placement.flags);
  }
}

// OnInit blocks in the dialog's modal loop, so the observations are made by a callback queued
// beforehand, which stores them in `seen` and then presses Quit. The checks follow once OnInit has
// returned.
TEST_F(DialogTest, OnInitShowsTheDialogModallyAndReturnsFalseWhenQuitIsPressed) {
  auto* app = dynamic_cast<MorvessanWidescreenPatchApp*>(wxTheApp);
  ASSERT_NE(app, nullptr);
  // Filled inside the modal loop and read after the dialog is gone, so it holds copies and not
  // references into the dialog.
  struct Seen {
    bool found = false;
    bool modal = false;
    std::vector<std::string> entries;
    int selection = 0;
    bool ticked = false;
    wxWindow* focus = nullptr;
  } seen;
  // Runs inside the modal loop, as the user's click would.
  app->CallAfter([&seen] {
    auto* dialog = dynamic_cast<Dialog*>(wxTheApp->GetTopWindow());
    if (dialog == nullptr) return;  // the test then hangs and times out
    seen.found = true;
    seen.modal = dialog->IsModal();
    seen.entries = Entries(*dialog->ModeListBox);
    seen.selection = dialog->ModeListBox->GetSelection();
    seen.ticked = dialog->FullscreenCheckBox->IsChecked();
    seen.focus = wxWindow::FindFocus();
    // Reduces the pointer to a yes or no: null unless the list had the focus. The window no longer
    // exists when the test looks at it, so it may only be compared with nullptr there.
    if (seen.focus != dialog->ModeListBox) seen.focus = nullptr;
    // Ends the modal loop in which OnInit is waiting; without it OnInit would not return.
    Click(*dialog->QuitButton);
  });
  EXPECT_FALSE(app->OnInit());
  // Switched on whatever state OnInit leaves it in, because later tests run in this same process.
  wxLog::EnableLogging(true);

  // Checked first, since the other members only hold their defaults if the callback found no
  // dialog.
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(seen.entries, ExpectedEntries(SizesReportedByXrandr()));
  // Started outside a game folder, the dialog selects nothing itself; GTK's
  // list selects its first entry as it takes the focus.
  EXPECT_TRUE(seen.selection == wxNOT_FOUND || seen.selection == 0) << seen.selection;
  EXPECT_TRUE(seen.ticked);
  EXPECT_NE(seen.focus, nullptr) << "the focus starts in the list";
  EXPECT_EQ(wxTheApp->GetTopWindow(), nullptr) << "the dialog is gone";
}

// Binary mode keeps line ends as they are. A file that can't be opened gives an empty string,
// which then fails the caller's search for its content.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What Enter keeps: the size that the game's configuration names, when the
// list offers it; otherwise the player picks.
TEST_F(DialogTest, SelectsTheGamesCurrentSizeWhenTheListOffersIt) {
  const std::vector<std::string> offered = ExpectedEntries(SizesReportedByXrandr());
  ASSERT_FALSE(offered.empty()) << "the X server offers no size of at least 800x600";
  // The last entry is used so that a selection which merely falls on the first one doesn't pass,
  // as long as more than one size is offered.
  const std::string listed = offered.back();
  // Splits the entry at the 'x': "1024x768" gives the width "1024" and here below the height
  // "768".
  const std::string width = listed.substr(0, listed.find('x'));
  const std::string height = listed.substr(listed.find('x') + 1);
  const struct {
    const char* name;
    std::string config;  // "": none
    int selection;
  } cases[] = {
      {"a listed size",
       "[Options]\r\nScreen Width=" + width + "\r\nScreen Height=" + height + "\r\n",
       static_cast<int>(offered.size()) - 1},
      {"a size the list lacks", "[Options]\r\nScreen Width=640\r\nScreen Height=480\r\n",
       wxNOT_FOUND},
      {"no configuration", "", wxNOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, so that the configuration of one can't reach the next.
    testing_support::ScratchFolder game("app");
    ASSERT_FALSE(game.path().empty());
    std::ofstream(game.Path("Morvessan.exe")) << "MZ";
    // The empty text stands for a missing file: no configuration is created, rather than an empty
    // one.
    if (!c.config.empty()) std::ofstream(game.Path("Morvessan.CFG")) << c.config;
    // The dialog finds the game through the current directory, so the change comes before
    // InitDialog. At the end of each pass the objects go in reverse order: the dialog first, the
    // folder last.
    CurrentDirectoryChange inGame(game.path());
    Dialog dialog;
    dialog.InitDialog();
    EXPECT_EQ(dialog.ModeListBox->GetSelection(), c.selection);
  }
}

// InitDialog selects nothing in a folder without a configuration, so the click reaches the run
// with no size chosen.
TEST_F(DialogTest, ApplyWithoutASelectionIsRefusedInAMessageBox) {
  testing_support::ScratchFolder game("app");
  ASSERT_FALSE(game.path().empty());
  CurrentDirectoryChange inGame(game.path());
  MessageBoxRecorder recorder;
  Dialog dialog;
  dialog.InitDialog();

  Click(*dialog.ApplyButton);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const MessageBoxRecorder::Box& box = recorder.boxes[0];
  EXPECT_EQ(box.message, "Error!  Resolution doesn't selected!");
  EXPECT_EQ(box.caption, "Message");
  // The mask covers only the button and centring bits: it proves that there is an OK button
  // without Cancel or Yes and No, and leaves other bits, such as an icon, out of the comparison.
  EXPECT_EQ(box.style & (wxOK | wxCANCEL | wxYES_NO | wxCENTRE), wxOK | wxCENTRE);
  // Nothing of the run but the pointer to its record.
  EXPECT_EQ(dialog.LogTextCtrl->GetValue().utf8_string(), "The details are in " + LogPath() + "\n");
}

// A selection that names no mode is the dialog's to refuse, where the run has
// always refused it: after the folder's lock and the unextracted archive, and
// before the game's executable is looked for. Nothing is written but the run's
// record, which says what was chosen.
TEST_F(DialogTest, ASelectionThatNamesNoModeIsRefusedAfterTheArchiveAndBeforeTheExecutable) {
  // Each row tells two refusals apart by their order. Without an executable, the message about the
  // selection shows that it comes before the search for the executable; with data.dat present, the
  // archive's message has to win over a bad selection.
  const struct {
    const char* name;
    bool dataDat;
    bool executable;
    const char* entry;  // appended to the list and selected; nullptr: nothing selected
    // Expected twice: as the text of the message box and after "Message: " in the run's record.
    const char* message;
    // What follows "Asked for: " in the record. It ends in "fullscreen" in every row because the
    // check box starts ticked and no case changes it.
    const char* asked;
  } cases[] = {
      {"no selection", false, false, nullptr, "Error!  Resolution doesn't selected!",
       "no size selected, fullscreen"},
      {"no selection beside the executable", false, true, nullptr,
       "Error!  Resolution doesn't selected!", "no size selected, fullscreen"},
      {"no selection and data.dat", true, false, nullptr,
       "Error! File data.dat must be extracted and renamed/deleted!",
       "no size selected, fullscreen"},
      {"an entry that is no mode", false, false, "Huge", "Error! Unsupported resolution: Huge",
       "\"Huge\", which names no size, fullscreen"},
      {"an entry that is no mode and data.dat", true, true, "Huge",
       "Error! File data.dat must be extracted and renamed/deleted!",
       "\"Huge\", which names no size, fullscreen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::ScratchFolder game("app");
    ASSERT_FALSE(game.path().empty());
    if (c.dataDat) std::ofstream(game.Path("data.dat")) << "x";
    if (c.executable) std::ofstream(game.Path("Morvessan.exe")) << "MZ";
    CurrentDirectoryChange inGame(game.path());
    MessageBoxRecorder recorder;
    Dialog dialog;
    dialog.InitDialog();
    if (c.entry != nullptr) {
      // Append returns the index of the new entry, which is then selected. This has to follow
      // InitDialog, which fills the list.
      dialog.ModeListBox->SetSelection(dialog.ModeListBox->Append(c.entry));
    }

    Click(*dialog.ApplyButton);

    // Exactly one box: the run stops at its first refusal and doesn't report a second reason.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].message, c.message);
    const testing_support::LogReading log = testing_support::ReadLog(FileText(LogPath()));
    EXPECT_TRUE(log.strays.empty()) << testing_support::ShownStrays(log);
    // The log lives in the fixture's folder and grows by a record with each case, so the current
    // run is the last one and the earlier ones are not looked at.
    ASSERT_FALSE(log.records.empty());
    const std::string& record = log.records.back().body;
    // For the first row this is "Asked for: no size selected, fullscreen", then the message, then
    // the outcome, each on its own line. Comparing the end of the record also shows that nothing
    // follows the outcome.
    const std::string end = "Asked for: " + std::string(c.asked) + "\nMessage: " + c.message +
                            "\nOutcome: refused or failed\n";
    // Guards the subtraction below: with a shorter record the unsigned difference would wrap
    // around and substr would throw.
    ASSERT_GE(record.size(), end.size()) << record;
    EXPECT_EQ(record.substr(record.size() - end.size()), end);
    struct stat info;
    // stat gives 0 for a path that exists, so any other result means that no Backup was made.
    EXPECT_NE(stat(game.Path("Backup").c_str(), &info), 0) << "nothing may be created";
  }
}

// A folder name that is not valid UTF-8 (Latin-1 here) used to empty the whole
// message; now only its bad bytes show as U+FFFD.
TEST_F(DialogTest, AMessageNamingAFolderThatIsNotUtf8StillShowsTheFile) {
  testing_support::ScratchFolder parent("app");
  ASSERT_FALSE(parent.path().empty());
  // The byte E4 is an a with umlaut in Latin-1. In UTF-8 it would have to be followed by two more
  // bytes, so here it is invalid.
  const std::string game = parent.path() + "Spiele \xE4";
  ASSERT_EQ(mkdir(game.c_str(), 0755), 0);
  // A two-byte executable and nothing else: the run refuses it and names it.
  std::ofstream(game + "/Morvessan.exe") << "MZ";
  CurrentDirectoryChange inGame(game);
  MessageBoxRecorder recorder;
  Dialog dialog;
  dialog.InitDialog();
  // An entry has to exist before it is selected; without a valid size the run would be refused for
  // the selection and never name the file.
  ASSERT_FALSE(dialog.ModeListBox->IsEmpty());
  dialog.ModeListBox->SetSelection(0);

  Click(*dialog.ApplyButton);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const std::string& message = recorder.boxes[0].message;
  // EF BF BD is U+FFFD in UTF-8: the single byte E4 becomes this one character, while the text
  // before it and the slash after it stay as they are.
  const std::string shownFolder = parent.path() + "Spiele \xEF\xBF\xBD/";
  EXPECT_NE(message.find(shownFolder), std::string::npos) << message;
  EXPECT_NE(message.find("Morvessan.exe"), std::string::npos) << message;
}

// Runs the tool twice on a complete sample game with the same dialog, to show that a run leaves no
// state behind that changes the next one's output.
TEST_F(DialogTest, TwoRunsOfApplyLogOneAfterTheOtherAndPatchForTheSelectedEntry) {
  testing_support::ScratchFolder game("app");
  ASSERT_FALSE(game.path().empty());
  const pid_t maker = StartProcess(MWP_SAMPLE_GAME_PATH, {game.path()});
  ASSERT_GT(maker, 0);
  const int status = WaitForProcess(maker, 120);
  // The exit status means something only if the process ended by itself, so WIFEXITED is asked
  // first.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make-sample-game failed";
  CurrentDirectoryChange inGame(game.path());
  MessageBoxRecorder recorder;
  Dialog dialog;
  dialog.InitDialog();
  ASSERT_FALSE(dialog.ModeListBox->IsEmpty());
  dialog.ModeListBox->SetSelection(0);
  // Read back from the list so that the test fits whatever sizes the X server offers; "800x600"
  // gives "800" and "600".
  const std::string entry = dialog.ModeListBox->GetString(0).utf8_string();
  const std::string width = entry.substr(0, entry.find('x'));
  const std::string height = entry.substr(entry.find('x') + 1);

  Click(*dialog.ApplyButton);
  // Nobody else holds the folder, so the run is complete when Click returns and the pane can be
  // read at once.
  const std::string firstRun = dialog.LogTextCtrl->GetValue().utf8_string();
  Click(*dialog.ApplyButton);
  const std::string bothRuns = dialog.LogTextCtrl->GetValue().utf8_string();

  // A successful run shows no message box, so each one recorded is reported as a failure with its
  // text.
  for (const MessageBoxRecorder::Box& box : recorder.boxes) ADD_FAILURE() << box.message;
  // With a start position of 0, rfind can only match at the very beginning, which makes this a
  // test for a prefix.
  EXPECT_EQ(firstRun.rfind("Patching resources...\n", 0), 0u) << firstRun;
  ASSERT_GE(firstRun.size(), 6u);
  // "Done!" and its newline are the 6 characters compared here; the assertion above keeps the
  // subtraction from wrapping.
  EXPECT_EQ(firstRun.substr(firstRun.size() - 6), "Done!\n");
  EXPECT_EQ(bothRuns.substr(0, firstRun.size()), firstRun) << "the pane is never cleared";
  // What the second run added has to equal the whole first run, without any leftover or missing
  // line.
  EXPECT_EQ(bothRuns.substr(firstRun.size()), firstRun) << "each run starts afresh";
  const std::string config = FileText(game.Path("Morvessan.CFG"));
  EXPECT_NE(config.find("Screen Width=" + width), std::string::npos) << config;
  EXPECT_NE(config.find("Screen Height=" + height), std::string::npos) << config;
}

// After a failure the pane ends with the log that holds the run's record, to
// attach to a bug report; when the log cannot be written, it names none.
TEST_F(DialogTest, AfterAFailureThePanesLastLineNamesTheLogThatHoldsTheRun) {
  testing_support::ScratchFolder game("app");
  ASSERT_FALSE(game.path().empty());
  // A two-byte executable: the run refuses it.
  std::ofstream(game.Path("Morvessan.exe")) << "MZ";
  CurrentDirectoryChange inGame(game.path());
  // A plain file used as the state folder: no folder can be created below it, so the log can't be
  // written there.
  const std::string fileInTheWay = state_.Path("file");
  std::ofstream(fileInTheWay) << "in the way";
  // The writable pass has to come first, because the second one redirects the variable and it
  // stays so until TearDown.
  for (const bool logWritable : {true, false}) {
    SCOPED_TRACE(logWritable ? "log written" : "log out of reach");
    if (!logWritable) {
      ASSERT_EQ(setenv("XDG_STATE_HOME", fileInTheWay.c_str(), 1), 0);
    }
    MessageBoxRecorder recorder;
    Dialog dialog;
    dialog.InitDialog();
    ASSERT_FALSE(dialog.ModeListBox->IsEmpty());
    dialog.ModeListBox->SetSelection(0);

    Click(*dialog.ApplyButton);

    ASSERT_EQ(recorder.boxes.size(), 1u);
    const std::string pane = dialog.LogTextCtrl->GetValue().utf8_string();
    // LogPath is built from the scratch folder and not from the variable, so it still names the
    // usual log in the second pass.
    const std::string pointer = "The details are in " + LogPath() + "\n";
    if (logWritable) {
      ASSERT_GE(pane.size(), pointer.size());
      EXPECT_EQ(pane.substr(pane.size() - pointer.size()), pointer) << pane;
      const std::string text = FileText(LogPath());
      const testing_support::LogReading log = testing_support::ReadLog(text);
      EXPECT_TRUE(log.strays.empty()) << testing_support::ShownStrays(log);
      // Only the first pass gets here, and it has made a single run in this test's own log.
      ASSERT_EQ(log.records.size(), 1u) << text;
      const std::string& record = log.records[0].body;
      EXPECT_NE(record.find("Program: dialog\nGame folder: " + game.path() + "\n"),
                std::string::npos)
          << record;
      EXPECT_NE(record.find("Message: " + recorder.boxes[0].message + "\n"), std::string::npos)
          << record;
      // In the raw file a space stands before the line's text, whereas in the body that ReadLog
      // returns the line begins with "Outcome".
      const std::string outcome = " Outcome: refused or failed\n";
      ASSERT_GE(text.size(), outcome.size());
      EXPECT_EQ(text.substr(text.size() - outcome.size()), outcome) << text;
    } else {
      EXPECT_EQ(pane.find("The details are in"), std::string::npos) << pane;
    }
  }
}

// Fills `folder` with the sample game, by the tool that makes it.
void MakeSampleGameIn(const testing_support::ScratchFolder& folder) {
  // The ASSERT macros return from the function they stand in, so this helper has to be void, and a
  // failure ends the helper while its caller goes on with the failure recorded.
  ASSERT_FALSE(folder.path().empty());
  const pid_t maker = StartProcess(MWP_SAMPLE_GAME_PATH, {folder.path()});
  ASSERT_GT(maker, 0);
  const int status = WaitForProcess(maker, 120);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make-sample-game failed";
}

// Every file below `folder` and its bytes, by its path from there.
std::map<std::string, std::string> FilesAndContents(const std::string& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) continue;
    // Keys are relative to the folder and use forward slashes, so a file directly inside it is
    // just "Morvessan.CFG" and two readings of the folder can be compared as maps.
    files[entry.path().lexically_relative(folder).generic_string()] =
        FileText(entry.path().string());
  }
  return files;
}

// Takes the lock of `folder` as a run of another copy of the tool would.
void TakeAsAnotherRun(FolderLock& lock, const std::string& folder) {
  // Starts as true, so that the check below fails if TryAcquire doesn't set it. A good status and
  // a free folder are separate answers, and both are needed.
  bool busy = true;
  ASSERT_TRUE(lock.TryAcquire(folder, busy).ok());
  ASSERT_FALSE(busy);
}

// The tests compare this with the entire pane, so the line may appear only once, however often the
// waiting run tries again.
constexpr char kWaitingLine[] =
    "Another run is working on this game folder; waiting for it to finish...\n";

std::string Pane(const Dialog& dialog) { return dialog.LogTextCtrl->GetValue().utf8_string(); }

// While another run holds the game folder's lock, "Apply" returns at once: the
// pane shows that the run waits, the dialog keeps handling events, and Quit
// ends it. The waiting run never starts, not even once the lock is free. While
// it waits, the choices that it has read already can't be changed; given up,
// it gives them back.
TEST_F(DialogTest, WhileAnotherRunHoldsTheFolderItWaitsAndQuitChangesNothing) {
  testing_support::ScratchFolder game("app");
  MakeSampleGameIn(game);
  // Taken before the lock and the dialog, so that whatever either of them leaves behind shows up
  // in the comparison at the end.
  const std::map<std::string, std::string> before = FilesAndContents(game.path());
  CurrentDirectoryChange inGame(game.path());
  // The lock is held by this very process, yet the dialog's run has to find the folder busy.
  FolderLock otherRun;
  TakeAsAnotherRun(otherRun, game.path());
  MessageBoxRecorder recorder;
  Dialog dialog;
  std::string paneAfterApply;
  std::string paneWhileWaiting;
  // These three start as true, the opposite of what is expected, so the test can't pass if the
  // step that reads them doesn't run.
  bool applyEnabledWhileWaiting = true;
  bool listEnabledWhileWaiting = true;
  bool fullscreenEnabledWhileWaiting = true;
  LaterSteps steps;
  steps.Then(0, [&] {
    ASSERT_FALSE(dialog.ModeListBox->IsEmpty());
    dialog.ModeListBox->SetSelection(0);
    Click(*dialog.ApplyButton);
    // Read within the same step as the click, which shows that Apply returned with the line
    // already in the pane.
    paneAfterApply = Pane(dialog);
  });
  // Several tries of the waiting run later.
  steps.Then(1000, [&] {
    paneWhileWaiting = Pane(dialog);
    applyEnabledWhileWaiting = dialog.ApplyButton->IsEnabled();
    listEnabledWhileWaiting = dialog.ModeListBox->IsEnabled();
    fullscreenEnabledWhileWaiting = dialog.FullscreenCheckBox->IsEnabled();
    // Gives up the waiting run and closes the dialog, which lets ShowModal return to the test.
    Click(*dialog.QuitButton);
  });
  // The steps have to be started first, because ShowModal blocks until one of them presses Quit.
  steps.Start();
  dialog.ShowModal();
  EXPECT_FALSE(dialog.IsShown());

  // Released only after Quit: a run that was still trying would now get the folder and start
  // patching.
  otherRun.Release();
  // Long enough for several more tries, had the run not been given up.
  HandleEventsFor(1000);

  EXPECT_EQ(paneAfterApply, kWaitingLine);
  EXPECT_EQ(paneWhileWaiting, kWaitingLine);
  EXPECT_FALSE(applyEnabledWhileWaiting) << "one run at a time";
  EXPECT_FALSE(listEnabledWhileWaiting);
  EXPECT_FALSE(fullscreenEnabledWhileWaiting);
  // The dialog object outlives its modal loop, so its controls can still be examined after it was
  // closed.
  for (const wxWindow* choice :
       {static_cast<wxWindow*>(dialog.ApplyButton), static_cast<wxWindow*>(dialog.ModeListBox),
        static_cast<wxWindow*>(dialog.FullscreenCheckBox)}) {
    EXPECT_TRUE(choice->IsEnabled()) << choice->GetName() << " once the run is given up";
  }
  EXPECT_EQ(Pane(dialog), kWaitingLine);
  for (const MessageBoxRecorder::Box& box : recorder.boxes) ADD_FAILURE() << box.message;
  // Compares names and bytes of the files, so a changed, added or removed file fails the test.
  EXPECT_EQ(FilesAndContents(game.path()), before) << "nothing may be written";
}

// Once the other run lets go of the folder, the waiting run goes ahead and
// completes, and "Apply", the list and "Fullscreen mode" are there again.
TEST_F(DialogTest, AWaitingRunCompletesOnceTheOtherRunReleasesTheFolder) {
  testing_support::ScratchFolder game("app");
  MakeSampleGameIn(game);
  CurrentDirectoryChange inGame(game.path());
  // Declared outside the steps because the lock has to last until the second step releases it from
  // within the modal loop.
  FolderLock otherRun;
  TakeAsAnotherRun(otherRun, game.path());
  MessageBoxRecorder recorder;
  Dialog dialog;
  std::string entry;
  std::string paneWhileWaiting;
  LaterSteps steps;
  steps.Then(0, [&] {
    ASSERT_FALSE(dialog.ModeListBox->IsEmpty());
    dialog.ModeListBox->SetSelection(0);
    // Kept for the check of the configuration at the end, which has to name the size chosen before
    // the wait.
    entry = dialog.ModeListBox->GetString(0).utf8_string();
    Click(*dialog.ApplyButton);
  });
  steps.Then(600, [&] {
    // Read before the release, so that it can hold nothing but the waiting line.
    paneWhileWaiting = Pane(dialog);
    otherRun.Release();
  });
  // The run, once started, holds the GUI thread until it ends: the next step
  // comes after it.
  steps.Then(600, [&] { Click(*dialog.QuitButton); });
  steps.Start();
  dialog.ShowModal();

  for (const MessageBoxRecorder::Box& box : recorder.boxes) ADD_FAILURE() << box.message;
  EXPECT_EQ(paneWhileWaiting, kWaitingLine);
  const std::string pane = Pane(dialog);
  // The waiting line stays in the pane and the run's first line follows it directly, without a
  // second waiting line between them.
  const std::string started = std::string(kWaitingLine) + "Patching resources...\n";
  // compare cuts the range to the pane's length, so a pane that is too short simply differs and no
  // length check is needed.
  EXPECT_EQ(pane.compare(0, started.size(), started), 0) << pane;
  ASSERT_GE(pane.size(), 6u);
  EXPECT_EQ(pane.substr(pane.size() - 6), "Done!\n");
  // The choices were locked during the wait, and have to come back after a completed run just as
  // after one that was given up.
  EXPECT_TRUE(dialog.ApplyButton->IsEnabled());
  EXPECT_TRUE(dialog.ModeListBox->IsEnabled());
  EXPECT_TRUE(dialog.FullscreenCheckBox->IsEnabled());
  const std::string config = FileText(game.Path("Morvessan.CFG"));
  // The width in the file shows that the delayed run used the entry selected before it had to
  // wait.
  EXPECT_NE(config.find("Screen Width=" + entry.substr(0, entry.find('x'))), std::string::npos)
      << config;
}

}  // namespace
}  // namespace mwp
