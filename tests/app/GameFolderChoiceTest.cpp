// The dialog started outside a game folder: it looks for the game where
// Steam and Wine keep games (HOME and WINEPREFIX made up here), off its own
// thread, offers the first it finds in the real folder chooser, whole on the
// screen, and works on the folder chosen. While the folder holds no game,
// "Apply" asks for it again.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FolderChooserDriver.h"
#include "app/MorvessanWidescreenPatchDialog.h"
#include "platform/LogLocation.h"
#include "support/EnvironmentChange.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "support/XrandrSizes.h"

namespace mwp {
namespace {

using testing_support::EnvironmentChange;

class GameFolderChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X server: DISPLAY is unset";
    ASSERT_FALSE(scratch_.path().empty());
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(elsewhere_);
  }

  static void MakeSampleGame(const std::string& folder) {
    const pid_t maker = StartProcess(MWP_SAMPLE_GAME_PATH, {folder});
    ASSERT_GT(maker, 0);
    const int status = WaitForProcess(maker, 120);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "make-sample-game failed";
  }

  testing_support::ScratchFolder scratch_{"choice"};
  const std::string home_ = scratch_.Path("home/");
  const std::string elsewhere_ = scratch_.Path("Downloads/");
  EnvironmentChange home_variable_{"HOME", home_.c_str()};
  EnvironmentChange prefix_variable_{"WINEPREFIX", scratch_.Path("prefix").c_str()};
  // The runs' log goes into the made-up home too.
  EnvironmentChange state_variable_{"XDG_STATE_HOME", nullptr};
};

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Pane(const MorvessanWidescreenPatchDialog& dialog) {
  return dialog.LogTextCtrl->GetValue().utf8_string();
}

// Every chooser lay wholly on the screen (the test's X server has one).
void ExpectWhollyOnTheScreen(const std::vector<FolderChooserDriver::Chooser>& choosers) {
  const wxRect screen = wxDisplay(0u).GetGeometry();
  for (const FolderChooserDriver::Chooser& chooser : choosers) {
    EXPECT_FALSE(chooser.onScreen.IsEmpty()) << "never measured";
    EXPECT_TRUE(screen.Contains(chooser.onScreen))
        << "the chooser at " << chooser.onScreen.x << "," << chooser.onScreen.y << " measures "
        << chooser.onScreen.width << "x" << chooser.onScreen.height << " on a screen of "
        << screen.width << "x" << screen.height;
  }
}

constexpr char kPromptLine[] =
    "Choose the game folder: the tool converts the game in the folder that holds "
    "Morvessan.exe.\n";

// The game chosen, the list shows the size that the game has now, and "Apply"
// converts it at that size.
TEST_F(GameFolderChoiceTest, OpensTheChooserInTheGameFoundAndAppliesToTheFolderChosen) {
  const std::string game = home_ + ".local/share/Steam/steamapps/common/Morvessan/";
  MakeSampleGame(game);
  const std::vector<std::string> offered = ExpectedEntries(SizesReportedByXrandr());
  ASSERT_FALSE(offered.empty()) << "no display mode to pick";
  const std::string current = offered.back();
  std::ofstream(game + "Morvessan.CFG")
      << "[Options]\r\nScreen Width=" << current.substr(0, current.find('x'))
      << "\r\nScreen Height=" << current.substr(current.find('x') + 1) << "\r\n";
  CurrentDirectoryChange outside(elsewhere_);
  MorvessanWidescreenPatchDialog dialog;
  int selection = wxNOT_FOUND;
  std::string entry;
  std::string log;
  FolderChooserDriver driver({game}, [&] {
    selection = dialog.ModeListBox->GetSelection();
    if (selection != wxNOT_FOUND) {
      entry = dialog.ModeListBox->GetString(static_cast<unsigned int>(selection)).utf8_string();
      Click(*dialog.ApplyButton);
    }
    log = dialog.LogTextCtrl->GetValue().utf8_string();
    dialog.EndModal(wxID_OK);
  });
  dialog.ShowModal();

  ASSERT_EQ(driver.choosers.size(), 1u);
  EXPECT_EQ(driver.choosers[0].startFolder, game);
  EXPECT_NE(driver.choosers[0].message.find("Morvessan.exe"), std::string::npos);
  ExpectWhollyOnTheScreen(driver.choosers);
  for (const FolderChooserDriver::Box& box : driver.boxes) ADD_FAILURE() << box.message;
  EXPECT_EQ(selection, static_cast<int>(offered.size()) - 1);
  ASSERT_EQ(entry, current);
  EXPECT_EQ(log, std::string("Looking for the game folder...\n") + kPromptLine +
                     "Game folder: " + game + "\nPatching resources...\nPatching EXE...\nDone!\n");
  const std::string config = FileText(game + "Morvessan.CFG");
  EXPECT_NE(config.find("Screen Width=" + entry.substr(0, entry.find('x'))), std::string::npos)
      << config;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere_)) << "the current folder stays as it was";
}

// A chosen folder without the game is refused, naming it, and the chooser
// comes again; after Cancel the pane says what "Apply" would change, and
// "Apply" asks once more before its run refuses the folder.
TEST_F(GameFolderChoiceTest, AFolderWithoutTheGameIsRefusedAndApplyAsksAgainAfterCancel) {
  const std::string noGame = scratch_.Path("not a game/");
  std::filesystem::create_directories(noGame + "data");
  CurrentDirectoryChange outside(elsewhere_);
  MorvessanWidescreenPatchDialog dialog;
  std::string paneAfterCancel;
  std::string pane;
  FolderChooserDriver driver({noGame, "", ""}, [&] {
    pane = Pane(dialog);
    dialog.EndModal(wxID_OK);
  });
  driver.AfterChooser(2, [&] {
    paneAfterCancel = Pane(dialog);
    if (!dialog.ModeListBox->IsEmpty()) dialog.ModeListBox->SetSelection(0);
    Click(*dialog.ApplyButton);
  });
  dialog.ShowModal();

  ASSERT_EQ(driver.choosers.size(), 3u) << "again after a refusal, and again for \"Apply\"";
  EXPECT_EQ(driver.choosers[0].startFolder, home_) << "no game found: the home folder";
  EXPECT_EQ(driver.choosers[1].startFolder, noGame);
  EXPECT_EQ(driver.choosers[2].startFolder, home_);
  ExpectWhollyOnTheScreen(driver.choosers);
  // The refusal of the folder chosen, then "Apply" on the current folder,
  // which holds no game either.
  ASSERT_EQ(driver.boxes.size(), 2u);
  EXPECT_EQ(driver.boxes[0].message, "Error! Morvessan.exe not found in " + noGame +
                                         "! Choose the folder that holds Morvessan.exe.");
  EXPECT_EQ(driver.boxes[1].message, "Error! Morvessan.exe not found!");
  for (const FolderChooserDriver::Box& box : driver.boxes) {
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(box.style & (wxOK | wxCANCEL | wxYES_NO | wxCENTRE), wxOK | wxCENTRE);
  }
  EXPECT_EQ(paneAfterCancel,
            "Looking for the game folder...\n"
            "No game folder found; the chooser opens in " +
                home_ +
                ".\n"
                "Hidden folders, such as .steam and .wine where games are often "
                "kept, show with Ctrl+H.\n" +
                kPromptLine + "No game folder chosen: \"Apply\" would change " + elsewhere_ +
                ", which holds no Morvessan.exe, so it asks for the game folder "
                "first.\n");
  // The run names the folder it searched; the dialog says what "Apply" does next.
  EXPECT_EQ(pane, paneAfterCancel + kPromptLine + "The folder searched for it: " + elsewhere_ +
                      "\nMorvessan.exe is not in " + elsewhere_ +
                      "; \"Apply\" asks for the game folder again.\nThe details are in " +
                      LogFilePath() + "\n");
}

// However long the search takes, the dialog draws itself and "Quit" ends it at
// once; what the search finds afterwards is dropped.
TEST_F(GameFolderChoiceTest, QuitEndsTheDialogWhileTheSearchIsStillLooking) {
  const std::string game = home_ + ".local/share/Steam/steamapps/common/Morvessan/";
  MakeSampleGame(game);
  CurrentDirectoryChange outside(elsewhere_);
  // Shared with the search's thread, which outlives the test when it fails.
  const auto searchMayEnd = std::make_shared<std::promise<void>>();
  const std::shared_future<void> ended = searchMayEnd->get_future().share();
  MorvessanWidescreenPatchDialog dialog(nullptr, [ended, game] {
    ended.wait();
    return std::vector<std::string>{game};
  });
  // Any chooser or message box would fail the test.
  FolderChooserDriver driver({}, [] {});
  std::string paneWhileLooking;
  // Once the pane says it is looking, which a loaded machine may take a while
  // to show: "Quit" is pressed while the search still runs.
  wxTimer poll;
  int waited = 0;
  poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    waited += 100;
    if (Pane(dialog).empty() && waited < 20000) return;
    poll.Stop();
    paneWhileLooking = Pane(dialog);
    Click(*dialog.QuitButton);
  });
  poll.Start(100);
  dialog.ShowModal();
  searchMayEnd->set_value();
  HandleEventsFor(500);

  EXPECT_EQ(paneWhileLooking, "Looking for the game folder...\n");
  EXPECT_EQ(Pane(dialog), paneWhileLooking);
  EXPECT_TRUE(driver.choosers.empty());
  for (const FolderChooserDriver::Box& box : driver.boxes) ADD_FAILURE() << box.message;
}

}  // namespace
}  // namespace mwp
