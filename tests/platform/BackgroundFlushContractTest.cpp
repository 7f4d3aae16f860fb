// What a run relies on of the background flush, the same on every system:
// the files handed are on disk when Wait returns, a failure is reported there
// by the file's name, and a file withdrawn is let go, so that it and its
// folder can be removed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/AtomicFileWriter.h"
#include "platform/BackgroundFlush.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using testing_support::ScratchFolder;

// A batched writer of `destination` that hands its file to `flush`, finished
// with `text`.
Status FinishThrough(BackgroundFlush& flush, AtomicFileWriter& writer, const std::string& text) {
  writer.FlushEarlyWith(flush);
  Status status = writer.Open();
  if (status.ok()) status = writer.Write(text.data(), text.size());
  if (status.ok()) status = writer.Finish();
  return status;
}

// A writer discarded after its file went to the flush leaves nothing open:
// the file and its folder go at once, as a failed run's staging must. The
// others are whole once Wait has said so, and are published from there.
TEST(BackgroundFlushContractTest, WithdrawnFilesLetTheirFolderGoAndTheOthersArePublished) {
  ScratchFolder folder("flush");
  const std::string inner = folder.Path("inner");
  ASSERT_TRUE(MakeDirs(inner).ok());
  BackgroundFlush flush;
  AtomicFileWriter kept(folder.Path("kept"), Durability::kBatched);
  AtomicFileWriter dropped(inner + "/dropped", Durability::kBatched);
  ASSERT_TRUE(FinishThrough(flush, kept, "kept").ok());
  ASSERT_TRUE(FinishThrough(flush, dropped, "dropped").ok());
  EXPECT_TRUE(kept.handedToFlush());
  EXPECT_TRUE(dropped.handedToFlush());

  dropped.Discard();
  EXPECT_TRUE(RemoveEmptyFolder(inner).ok());
  ASSERT_TRUE(flush.Wait().ok());
  ASSERT_TRUE(kept.Publish().ok());

  std::vector<uint8_t> contents;
  ASSERT_TRUE(ReadWholeFile(folder.Path("kept"), contents, kNoLengthLimit).ok());
  EXPECT_EQ(std::string(contents.begin(), contents.end()), "kept");
  std::vector<std::string> names;
  ASSERT_TRUE(ListFolder(folder.Path(""), names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

// A file that can't be flushed fails the wait, by the name it was handed
// with, the first of several in the order handed; the failure stands until
// its file is withdrawn.
TEST(BackgroundFlushContractTest, AFailedFlushIsReportedAtTheWaitByItsName) {
  ScratchFolder first("flush");
  ScratchFolder second("flush");
  FILE* firstStream = platform_test::OpenUnflushableStream(first.Path(""));
  FILE* secondStream = platform_test::OpenUnflushableStream(second.Path(""));
  ASSERT_NE(firstStream, nullptr);
  ASSERT_NE(secondStream, nullptr);
  BackgroundFlush flush;
  AtomicFileWriter fine(first.Path("fine"), Durability::kBatched);
  const uint64_t firstTicket = flush.Hand(firstStream, "the first game file");
  ASSERT_TRUE(FinishThrough(flush, fine, "fine").ok());
  const uint64_t secondTicket = flush.Hand(secondStream, "the second game file");
  // The flush holds files of its own: the streams may go.
  std::fclose(firstStream);
  std::fclose(secondStream);
  ASSERT_NE(firstTicket, 0u);
  ASSERT_NE(secondTicket, 0u);

  const std::string firstFailure = flush.Wait().message();
  EXPECT_EQ(firstFailure.rfind("Can't write the first game file: ", 0), 0u) << firstFailure;
  EXPECT_EQ(flush.Wait().message(), firstFailure);
  flush.Withdraw(firstTicket);
  const std::string secondFailure = flush.Wait().message();
  EXPECT_EQ(secondFailure.rfind("Can't write the second game file: ", 0), 0u) << secondFailure;
  flush.Withdraw(secondTicket);
  EXPECT_TRUE(flush.Wait().ok());
}

}  // namespace
}  // namespace mwp
