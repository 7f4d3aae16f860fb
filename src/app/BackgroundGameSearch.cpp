#include "app/BackgroundGameSearch.h"

#include <wx/event.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "locate/GameFolderSearch.h"
#include "platform/InstallPlaces.h"

namespace mwp {

std::vector<std::string> SearchInstallPlaces() { return FindGameFolders(SystemInstallPlaces()); }

struct BackgroundGameSearch::Handoff {
  std::mutex mutex;
  // Null once the result is no longer wanted. Under the mutex, the searching
  // thread queues the result only while the receiver is still there.
  wxEvtHandler* receiver = nullptr;
  Done done;

  bool Wanted() {
    std::lock_guard<std::mutex> hold(mutex);
    return receiver != nullptr;
  }
};

BackgroundGameSearch::BackgroundGameSearch(wxEvtHandler& receiver, GameSearch search, Done done)
    : handoff_(std::make_shared<Handoff>()) {
  handoff_->receiver = &receiver;
  handoff_->done = std::move(done);
  auto searchAndHandOver = [handoff = handoff_, search = std::move(search)] {
    std::vector<std::string> found = search();
    std::lock_guard<std::mutex> hold(handoff->mutex);
    if (handoff->receiver == nullptr) return;
    // Queued from this thread, run on the GUI thread; by then the search may
    // have been given up, and the result is dropped there.
    handoff->receiver->CallAfter([handoff, found = std::move(found)]() mutable {
      if (handoff->Wanted()) handoff->done(std::move(found));
    });
  };
  try {
    std::thread(searchAndHandOver).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the search then holds the dialog up, as it once
    // always did, rather than never coming.
    searchAndHandOver();
  }
}

BackgroundGameSearch::~BackgroundGameSearch() {
  std::lock_guard<std::mutex> hold(handoff_->mutex);
  handoff_->receiver = nullptr;
}

}  // namespace mwp
