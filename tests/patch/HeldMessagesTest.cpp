// A message that the user must acknowledge comes only once the run's files
// are swapped or discarded: a user who ends the program at the message leaves
// no temporary file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SampleGame.h"
#include "formats/Frame16.h"
#include "formats/Seq16.h"
#include "patch/GameFiles.h"
#include "patch/PatchRun.h"
#include "patch/RunMessages.h"
#include "platform/FilePaths.h"
#include "support/TestSupport.h"
#include "widen/WidenOutcome.h"
#include "widen/WideningSteps.h"

namespace mwp {
namespace {

using testing_support::ReadBytes;
using testing_support::RecordingReporter;
using testing_support::ScratchFolder;
using testing_support::WriteBytes;

// Every file below `folder`, Backup/ included, by its path from there.
std::set<std::string> FilesBelow(const std::string& folder) {
  namespace fs = std::filesystem;
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory())
      files.insert(entry.path().lexically_relative(folder).generic_string());
  }
  return files;
}

// Notes, at each message, which files the game folder holds while the user reads it.
class FolderWatchingReporter : public RecordingReporter {
 public:
  explicit FolderWatchingReporter(std::string folder) : folder_(std::move(folder)) {}
  void ShowMessage(const std::string& message) override {
    RecordingReporter::ShowMessage(message);
    filesAtMessage.push_back(FilesBelow(folder_));
  }

  std::vector<std::set<std::string>> filesAtMessage;

 private:
  std::string folder_;
};

// Rewrites the image record that starts `prefix` bytes into the file at `path`.
template <typename Change>
void ChangeImage(const std::string& path, size_t prefix, Change change) {
  const std::vector<uint8_t> before = ReadBytes(path);
  Frame16 image;
  ASSERT_TRUE(ReadFrame16FromBytes(before.data() + prefix, before.size() - prefix, image).ok());
  change(image);
  std::vector<uint8_t> after(before.begin(), before.begin() + static_cast<ptrdiff_t>(prefix));
  ASSERT_TRUE(AppendFrame16(image, after).ok());
  WriteBytes(path, after);
}

// A Type that the game does not use: the record reads, but is not rebuilt.
void MakeAnotherType(Frame16& image) { image.Type = Frame16::kTypeGameRunCoded - 1; }

// The last row of the last layer said to start at the block's last byte:
// the record reads, but the row runs past the block's end.
void DamageARow(Frame16& image) {
  for (int slot = Frame16::kLayerCount - 1; slot >= 0; --slot) {
    if (image.layers[slot].size == 0 || image.layers[slot].rowOffsets.empty()) continue;
    image.layers[slot].rowOffsets.back() = static_cast<int32_t>(image.layers[slot].data.size() - 1);
    return;
  }
  ADD_FAILURE() << "the image has no rows to damage";
}

TEST(HeldMessagesTest, NoTemporaryFileExistsWhileAMessageIsShown) {
  const std::string hudFolder = std::string(kHudTextWindowFolder);
  const std::string top = hudFolder + kHudTextWindowTop;
  const std::string bottom = hudFolder + kHudTextWindowBottom;
  const std::string background = std::string(kBackgroundFolder) + kBackgroundNames[3];
  // Stands for the failure's message, which names the case's own folder.
  const std::string cantWidenBottom = "Can't widen the bottom window";
  struct Case {
    const char* name;
    std::vector<std::string> anotherType;
    std::vector<std::string> damaged;
    bool done;
    // Each message as it starts, in the order the user must see them.
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a text window of another type", {top}, {}, true, {kUnsupportedTypeMessage}},
      {"a text window and a background of another type",
       {top, background},
       {},
       true,
       {kUnsupportedTypeMessage, kUnsupportedTypeMessage}},
      {"a damaged text window", {}, {bottom}, false, {cantWidenBottom}},
      {"another type, then a damaged text window",
       {top},
       {bottom},
       false,
       {kUnsupportedTypeMessage, cantWidenBottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch("held");
    const std::string game = scratch.Path("game/");
    ASSERT_TRUE(MakeSampleGame(game, false).ok());
    for (const std::string& name : c.anotherType) {
      const size_t prefix = name == background ? Seq16Header::kBytes : 0;
      ChangeImage(game + name, prefix, MakeAnotherType);
    }
    for (const std::string& name : c.damaged) ChangeImage(game + name, 0, DamageARow);
    const std::set<std::string> filesBefore = FilesBelow(game);
    PatchRequest request;
    request.gameFolder = game;
    request.size = TargetResolution{1280, 720};
    FolderWatchingReporter reporter(game);

    EXPECT_EQ(RunPatch(request, reporter), c.done);

    ASSERT_EQ(reporter.messages.size(), c.messages.size());
    const std::set<std::string> filesAfter = FilesBelow(game);
    for (const std::string& file : filesAfter) {
      EXPECT_FALSE(IsTemporaryName(std::filesystem::path(file).filename().string())) << file;
    }
    if (!c.done) {
      EXPECT_EQ(filesAfter, filesBefore) << "a failed run changes nothing";
    }
    for (size_t i = 0; i < c.messages.size(); ++i) {
      const std::string expected = c.messages[i] != cantWidenBottom
                                       ? c.messages[i]
                                       : "Error! Can't widen " + game + kBackupFolderName +
                                             kHudTextWindowBottom + ": damaged image: row ";
      EXPECT_EQ(reporter.messages[i].compare(0, expected.size(), expected), 0)
          << reporter.messages[i];
      // The folder the user sees behind the message is the one the run leaves.
      EXPECT_EQ(reporter.filesAtMessage[i], filesAfter) << reporter.messages[i];
    }
    // A run that went on past an image of another type says so last.
    if (c.done) {
      ASSERT_FALSE(reporter.logs.empty());
      EXPECT_EQ(reporter.logs.back(), "Done!\n");
    }
  }
}

}  // namespace
}  // namespace mwp
