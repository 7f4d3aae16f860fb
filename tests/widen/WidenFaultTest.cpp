// What a widening call leaves behind when its source or destination fails:
// the destination keeps its previous bytes and one message names the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "WidenTestSupport.h"
#include "platform/Files.h"
#include "support/SystemReasons.h"
#include "widen/BackgroundWidener.h"
#include "widen/HudImageWidener.h"

namespace mwp {
namespace {

using testing_support::ReasonForMissing;
using widen_testing::Bytes;
using widen_testing::Cat;
using widen_testing::Encode;
using widen_testing::FakeReporter;
using widen_testing::LayerOfRows;
using widen_testing::ReadBytes;
using widen_testing::ScratchFolder;
using widen_testing::Skip;
using widen_testing::TestImage;

const Bytes kPreviousContent = {'o', 'l', 'd'};

// One widening under test, with sources made for it. The std::function hides that one call takes a
// single number and the other a pair, so the same tests run both.
struct Widening {
  const char* name;
  std::function<WidenOutcome(const std::string& source, const std::string& destination,
                             RunReporter& reporter)>
      widen;
  Bytes good;           // a source that widens
  Bytes runsPastBlock;  // a source whose only row ends before the image's width
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const Widening& c, std::ostream* os) { *os << c.name; }

// Puts the row in layer slot 4 and leaves the other slots empty. The row is not checked against
// `w`, which lets a caller build one that is too short.
TestImage OneRow(uint16_t w, const Bytes& row) {
  TestImage image;
  image.w = w;
  image.h = 1;
  image.layers[4] = LayerOfRows({row});
  return image;
}

// A background source has 95 bytes ahead of its image record; zeros are enough for these tests.
Bytes SequenceOf(const TestImage& image) { return Cat({Bytes(95, 0), Encode(image)}); }

// Skip(400) fills the row with runs of 127 + 127 + 127 + 19 columns; Skip(100) is one run that
// stops 300 columns short of the declared width.
Widening HudWidening() {
  return {"Hud",
          [](const std::string& source, const std::string& destination, RunReporter& reporter) {
            return WidenHudImage(source, destination, 1024, reporter);
          },
          Encode(OneRow(400, Skip(400))), Encode(OneRow(400, Skip(100)))};
}

Widening BackgroundWidening() {
  return {"Background",
          [](const std::string& source, const std::string& destination, RunReporter& reporter) {
            return WidenBackground(source, destination, {1024, 768}, reporter);
          },
          SequenceOf(OneRow(4, Skip(4))), SequenceOf(OneRow(4, Skip(2)))};
}

class WidenFaultTest : public ::testing::TestWithParam<Widening> {
 protected:
  // Widens `source` over `destination` and expects a failure shown once, naming `named`.
  void ExpectFailure(const std::string& source, const std::string& destination,
                     const std::string& named, const std::string& reason) {
    FakeReporter reporter;
    EXPECT_EQ(GetParam().widen(source, destination, reporter), WidenOutcome::kFailed);
    // Keeps messages[0] from being read when nothing was reported. An ASSERT leaves only this
    // helper, so the calling test still goes on to its own checks.
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_NE(reporter.messages[0].find(named), std::string::npos) << reporter.messages[0];
    EXPECT_NE(reporter.messages[0].find(reason), std::string::npos) << reporter.messages[0];
  }

  // The folder holds exactly `names`: no temporary file was left behind.
  void ExpectFolderHolds(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path(""))) {
      found.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }

  ScratchFolder folder_;
};

// Shows that the good source does widen, so the tests that pair it with a bad destination fail
// because of that destination. Only a change of content is checked, not the pixels.
TEST_P(WidenFaultTest, GoodSourceReplacesTheDestination) {
  const std::string source = folder_.Write("source", GetParam().good);
  const std::string destination = folder_.Write("destination", kPreviousContent);
  FakeReporter reporter;
  EXPECT_EQ(GetParam().widen(source, destination, reporter), WidenOutcome::kWritten);
  EXPECT_NE(ReadBytes(destination), kPreviousContent);
  ExpectFolderHolds({"source", "destination"});
}

TEST_P(WidenFaultTest, MissingSourceLeavesTheDestination) {
  const std::string destination = folder_.Write("destination", kPreviousContent);
  ExpectFailure(folder_.Path("missing"), destination, folder_.Path("missing"),
                ReasonForMissing(folder_.Path("missing")));
  EXPECT_EQ(ReadBytes(destination), kPreviousContent);
}

TEST_P(WidenFaultTest, DamagedSourceLeavesTheDestination) {
  const Bytes& good = GetParam().good;
  // Cuts the 4-byte row offset at the end and the 2 bytes before it: the last two run bytes of the
  // Hud source, or the only run byte and the last block-size byte of the Background source.
  const Bytes truncated(good.begin(), good.end() - 6);
  for (const Bytes& damaged : {truncated, GetParam().runsPastBlock}) {
    const std::string source = folder_.Write("source", damaged);
    const std::string destination = folder_.Write("destination", kPreviousContent);
    ExpectFailure(source, destination, source, "damaged image");
    EXPECT_EQ(ReadBytes(destination), kPreviousContent);
    ExpectFolderHolds({"source", "destination"});
  }
}

TEST_P(WidenFaultTest, DestinationInAMissingFolderIsReported) {
  const std::string source = folder_.Write("source", GetParam().good);
  const std::string destination = folder_.Path("no such folder/destination");
  ExpectFailure(source, destination, destination, ReasonForMissing(destination));
  // Also shows that the missing folder was not created.
  ExpectFolderHolds({"source"});
}

TEST_P(WidenFaultTest, DirectoryInPlaceOfTheDestinationIsReportedAndKept) {
  const std::string source = folder_.Write("source", GetParam().good);
  const std::string destination = folder_.Path("destination");
  ASSERT_TRUE(MakeDirs(destination).ok());
  ExpectFailure(source, destination, destination, "directory");
  // The folder listing compares names only, so this check tells a kept directory from a file put
  // in its place.
  EXPECT_TRUE(DirExists(destination));
  ExpectFolderHolds({"source", "destination"});
}

// Runs each test above once per widening. The name ends the test's full name, so it must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Widenings, WidenFaultTest,
                         ::testing::Values(HudWidening(), BackgroundWidening()),
                         [](const ::testing::TestParamInfo<Widening>& widening) {
                           return widening.param.name;
                         });

}  // namespace
}  // namespace mwp
