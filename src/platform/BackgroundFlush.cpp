// The background flush's parts that are the same on every system: the queue
// and its thread, built on each system's HoldFile, FlushAndClose and Close.
//
//   BackgroundFlush: destruction, Hand, Withdraw, Wait, Work, FlushQueued

#include "platform/BackgroundFlush.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace mwp {

BackgroundFlush::~BackgroundFlush() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Files never flushed: their writers are gone, and so is the need.
  for (const Entry& entry : entries_) {
    if (entry.state == Entry::State::kQueued) Close(entry.file);
  }
}

uint64_t BackgroundFlush::Hand(FILE* stream, std::string named) {
  intptr_t file = -1;
  if (!HoldFile(stream, file)) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  Entry entry;
  entry.ticket = ++lastTicket_;
  entry.file = file;
  entry.named = std::move(named);
  entries_.push_back(std::move(entry));
  const uint64_t ticket = lastTicket_;
  if (!thread_.joinable() && !noThread_) {
    try {
      thread_ = std::thread(&BackgroundFlush::Work, this);
    } catch (const std::system_error&) {
      noThread_ = true;  // the files wait for Wait
    }
  }
  lock.unlock();
  changed_.notify_all();
  return ticket;
}

void BackgroundFlush::Withdraw(uint64_t ticket) {
  if (ticket == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto isIt = [ticket](const Entry& entry) { return entry.ticket == ticket; };
  auto it = std::find_if(entries_.begin(), entries_.end(), isIt);
  if (it == entries_.end()) return;
  // A flush under way holds the handle: it ends before the file may go.
  changed_.wait(lock, [&it] { return it->state != Entry::State::kFlushing; });
  if (it->state == Entry::State::kQueued) Close(it->file);
  entries_.erase(it);
}

Status BackgroundFlush::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (noThread_) {
    while (FlushQueued(lock)) {
    }
  }
  changed_.wait(lock, [this] {
    return std::all_of(entries_.begin(), entries_.end(),
                       [](const Entry& entry) { return entry.state == Entry::State::kDone; });
  });
  Status first;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->status.ok()) {
      if (first.ok()) first = it->status;
      ++it;
    } else {
      it = entries_.erase(it);  // on disk: nothing more to know of it
    }
  }
  return first;
}

void BackgroundFlush::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // What is still queued at the end has no writer left to want it.
    if (stopping_) return;
    if (!FlushQueued(lock)) changed_.wait(lock);
  }
}

bool BackgroundFlush::FlushQueued(std::unique_lock<std::mutex>& lock) {
  // Entries are erased only when they are not being flushed, and a list
  // keeps its other elements where they are: the iterators stay valid.
  std::vector<std::list<Entry>::iterator> taken;
  std::vector<Flushing> batch;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->state != Entry::State::kQueued) continue;
    it->state = Entry::State::kFlushing;
    taken.push_back(it);
    batch.push_back({it->file, it->named, Status::Ok()});
  }
  if (batch.empty()) return false;
  lock.unlock();
  FlushAndClose(batch);
  lock.lock();
  for (size_t i = 0; i < taken.size(); ++i) {
    taken[i]->status = std::move(batch[i].status);
    taken[i]->state = Entry::State::kDone;
  }
  changed_.notify_all();
  return true;
}

}  // namespace mwp
