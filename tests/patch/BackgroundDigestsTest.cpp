#include <gtest/gtest.h>

#include <vector>

#include "patch/BackgroundDigests.h"

namespace mwp {
namespace {

// Whichever thread takes a job, and in whatever order the digests are asked
// for, each is the digest of its own bytes: asked last first, the calling
// thread waits for jobs the worker holds; asked first first, it takes those
// not yet taken.
TEST(BackgroundDigestsTest, EachDigestIsOfItsOwnBytesInEitherOrderOfAsking) {
  std::vector<std::vector<uint8_t>> pieces;
  for (size_t i = 0; i < 12; ++i) {
    pieces.emplace_back(size_t{1} << (8 + i % 6), static_cast<uint8_t>(i));
  }
  pieces.emplace_back();  // an empty file has a digest too
  for (bool lastFirst : {true, false}) {
    SCOPED_TRACE(lastFirst ? "last first" : "first first");
    BackgroundDigests digests;
    std::vector<size_t> jobs;
    for (const std::vector<uint8_t>& piece : pieces) {
      jobs.push_back(digests.Add(piece.data(), piece.size()));
    }
    for (size_t n = 0; n < pieces.size(); ++n) {
      const size_t i = lastFirst ? pieces.size() - 1 - n : n;
      EXPECT_EQ(digests.Wait(jobs[i]), ComputeSha256(pieces[i].data(), pieces[i].size())) << i;
    }
  }
}

}  // namespace
}  // namespace mwp
