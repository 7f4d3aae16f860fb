#pragma once

// Finished files made durable by a thread of their own while the caller goes
// on, so that the disk's time for them passes while the run still computes.
//
//   BackgroundFlush: Hand, Withdraw, Wait
//
// BackgroundFlush.cpp holds the queue and its thread, the same on every
// system; BackgroundFlushPosix.cpp and BackgroundFlushWin32.cpp each system's
// own way to hold an open file and flush the files queued together (syncfs
// on Linux, fsync elsewhere, FlushFileBuffers).

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Status.h"

namespace mwp {

// The files handed to it are flushed by one thread that it starts with the
// first and stops when it goes away, all the files queued at once together:
// whoever owns it must outlive the writers that hand it files. Where no
// thread can be started, Wait flushes them itself. Each file is held by a
// handle of its own, so the writer may close its stream at once; the handle
// is closed as soon as the file is flushed, or withdrawn. It is used from
// one thread, its owner's.
class BackgroundFlush {
 public:
  BackgroundFlush() = default;
  ~BackgroundFlush();
  BackgroundFlush(const BackgroundFlush&) = delete;
  BackgroundFlush& operator=(const BackgroundFlush&) = delete;

  // Takes the file of `stream`, flushed already, to be made durable; an
  // error names it `named`. Returns the ticket that Withdraw takes, or 0
  // when the file can't be held (no handle to be had): then it is not taken,
  // and the caller makes it durable by other means.
  uint64_t Hand(FILE* stream, std::string named);
  // The file of `ticket` is to be removed, or written again: its handle is
  // closed, after its flush if that has begun, and what the flush met is
  // forgotten. A removed file must not stay open here: Windows would keep
  // its name, and its folder, until the handle is closed.
  void Withdraw(uint64_t ticket);
  // Waits until every file handed and not withdrawn is flushed, and returns
  // the failure of the first in the order handed ("Can't write <name>:
  // <reason>"). A failure stays until its file is withdrawn: the file is not
  // on disk, whoever asks.
  Status Wait();

 private:
  struct Entry {
    enum class State { kQueued, kFlushing, kDone };
    uint64_t ticket = 0;
    intptr_t file = -1;  // a descriptor or a handle, by system
    std::string named;
    State state = State::kQueued;
    Status status;
  };

  // A file of a batch being flushed.
  struct Flushing {
    intptr_t file;
    std::string named;
    Status status;
  };

  // The thread's work: flushes queued entries until told to stop.
  void Work();
  // Flushes every queued entry, the lock released meanwhile; false when none
  // is queued.
  bool FlushQueued(std::unique_lock<std::mutex>& lock);

  // Each system's own: a handle of the file of `stream`, for this object to
  // close; the flush of a batch and the close of its files, each given its
  // status; and a close alone.
  static bool HoldFile(FILE* stream, intptr_t& file);
  static void FlushAndClose(std::vector<Flushing>& batch);
  static void Close(intptr_t file);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::list<Entry> entries_;  // in the order handed
  uint64_t lastTicket_ = 0;
  bool stopping_ = false;
  bool noThread_ = false;  // a thread could not be started: Wait does the work
  std::thread thread_;
};

}  // namespace mwp
