// The dialog started outside a game folder: it looks for the game where
// Steam and Wine keep games (HOME and WINEPREFIX made up here), offers the
// first it finds in the real folder chooser, and works on the folder chosen.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FolderChooserDriver.h"
#include "app/MorvessanWidescreenPatchDialog.h"
#include "platform/LogLocation.h"
#include "support/EnvironmentChange.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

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

TEST_F(GameFolderChoiceTest, OpensTheChooserInTheGameFoundAndAppliesToTheFolderChosen) {
  const std::string game = home_ + ".local/share/Steam/steamapps/common/Morvessan/";
  MakeSampleGame(game);
  CurrentDirectoryChange outside(elsewhere_);
  MorvessanWidescreenPatchDialog dialog;
  std::string entry;
  std::string log;
  FolderChooserDriver driver({game}, [&] {
    if (!dialog.ModeListBox->IsEmpty()) {
      dialog.ModeListBox->SetSelection(0);
      entry = dialog.ModeListBox->GetString(0).utf8_string();
      Click(*dialog.ApplyButton);
    }
    log = dialog.LogTextCtrl->GetValue().utf8_string();
    dialog.EndModal(wxID_OK);
  });
  dialog.ShowModal();

  ASSERT_EQ(driver.choosers.size(), 1u);
  EXPECT_EQ(driver.choosers[0].startFolder, game);
  EXPECT_NE(driver.choosers[0].message.find("Morvessan.exe"), std::string::npos);
  for (const FolderChooserDriver::Box& box : driver.boxes) ADD_FAILURE() << box.message;
  ASSERT_FALSE(entry.empty()) << "no display mode to pick";
  EXPECT_EQ(log, "Game folder: " + game + "\nPatching resources...\nPatching EXE...\nDone!\n");
  const std::string config = FileText(game + "Morvessan.CFG");
  EXPECT_NE(config.find("Screen Width=" + entry.substr(0, entry.find('x'))), std::string::npos)
      << config;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere_)) << "the current folder stays as it was";
}

TEST_F(GameFolderChoiceTest, AFolderWithoutTheGameIsRefusedAndCancelKeepsTheCurrentFolder) {
  const std::string noGame = scratch_.Path("not a game/");
  std::filesystem::create_directories(noGame + "data");
  CurrentDirectoryChange outside(elsewhere_);
  MorvessanWidescreenPatchDialog dialog;
  std::string logBeforeApply;
  std::string log;
  FolderChooserDriver driver({noGame, ""}, [&] {
    logBeforeApply = dialog.LogTextCtrl->GetValue().utf8_string();
    if (!dialog.ModeListBox->IsEmpty()) dialog.ModeListBox->SetSelection(0);
    Click(*dialog.ApplyButton);
    log = dialog.LogTextCtrl->GetValue().utf8_string();
    dialog.EndModal(wxID_OK);
  });
  dialog.ShowModal();

  ASSERT_EQ(driver.choosers.size(), 2u) << "the chooser comes again after a refusal";
  EXPECT_EQ(driver.choosers[0].startFolder, home_) << "no game found: the home folder";
  EXPECT_EQ(driver.choosers[1].startFolder, noGame);
  // The refusal, then "Apply" on the current folder, which holds no game either.
  ASSERT_EQ(driver.boxes.size(), 2u);
  for (const FolderChooserDriver::Box& box : driver.boxes) {
    EXPECT_EQ(box.message, "Error! Morvessan.exe not found!");
    EXPECT_EQ(box.caption, "Message");
    EXPECT_EQ(box.style & (wxOK | wxCANCEL | wxYES_NO | wxCENTRE), wxOK | wxCENTRE);
  }
  EXPECT_EQ(logBeforeApply, "") << "no other game folder to name";
  EXPECT_EQ(log, "The details are in " + LogFilePath() + "\n");
}

}  // namespace
}  // namespace mwp
