#pragma once

// SHA-256 digests taken on a second thread while the caller reads and proves
// the next files: hashing the pristine copies is the largest part of the
// checks, and the second processor is otherwise idle while they read.
//
// The calling sequence:
//   BackgroundDigests digests;
//   size_t job = digests.Add(bytes.data(), bytes.size());  // the bytes stay put
//   ...                                                     // and unchanged
//   const Sha256Digest& digest = digests.Wait(job);
// Wait takes the jobs still waiting on the calling thread, in the order
// added, so that both threads hash until the one asked for is done. Where no
// thread can be started, Wait takes every job itself. The destructor waits for
// the job in hand and leaves the others; nothing outlives the object.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "base/Sha256.h"

namespace mwp {

class BackgroundDigests {
 public:
  BackgroundDigests() = default;
  ~BackgroundDigests();
  BackgroundDigests(const BackgroundDigests&) = delete;
  BackgroundDigests& operator=(const BackgroundDigests&) = delete;

  // The digest of `size` bytes at `data`, which must stay where they are, and
  // unchanged, until Wait has given it or this object has gone. Returns the
  // job's number, counted from 0.
  size_t Add(const uint8_t* data, size_t size);
  // The digest of job `job`, once taken.
  const Sha256Digest& Wait(size_t job);

 private:
  struct Job {
    const uint8_t* data;
    size_t size;
    Sha256Digest digest{};
    bool done = false;
  };

  void Work();
  // Takes the next job waiting, with `lock` held, and hashes it unlocked.
  void TakeNext(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;  // a deque: a job stays where it is as others are added
  size_t next_ = 0;       // the first job that no thread has taken
  bool stopping_ = false;
  bool startTried_ = false;
  std::thread worker_;  // last: it starts after the members it uses
};

}  // namespace mwp
