/*
 * Shares one queue of hashing jobs between a worker thread and the thread that calls Wait.
 * Whichever takes a job advances next_ under the mutex, so no job is hashed twice, and one
 * condition variable announces new jobs, finished jobs and the stop.
 */
#include "patch/BackgroundDigests.h"

#include <system_error>

namespace mwp {

BackgroundDigests::~BackgroundDigests() {
  {
    // Set under the mutex, or the worker could test the flag, miss the change and sleep through
    // the notification.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

size_t BackgroundDigests::Add(const uint8_t* data, size_t size) {
  size_t job = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Job{data, size});
    job = jobs_.size() - 1;
  }
  // Read and set outside the lock, so calls to Add must not overlap.
  if (!startTried_) {
    startTried_ = true;
    try {
      worker_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // No second thread to be had: Wait takes every job.
    }
  }
  changed_.notify_all();
  return job;
}

void BackgroundDigests::TakeNext(std::unique_lock<std::mutex>& lock) {
  Job& job = jobs_[next_++];
  lock.unlock();
  const Sha256Digest digest = ComputeSha256(job.data, job.size);
  lock.lock();
  job.digest = digest;
  job.done = true;
  changed_.notify_all();
}

void BackgroundDigests::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_ < jobs_.size(); });
    if (stopping_) return;
    TakeNext(lock);
  }
}

const Sha256Digest& BackgroundDigests::Wait(size_t job) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!jobs_[job].done) {
    // A job not yet taken is one up to `job`: taken here, in order.
    if (next_ <= job) {
      TakeNext(lock);
    } else {
      changed_.wait(lock);
    }
  }
  return jobs_[job].digest;
}

}  // namespace mwp
