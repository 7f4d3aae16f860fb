#pragma once

// The search for installed copies of the game, on a thread of its own: over
// thousands of folders on a slow disk it takes a minute, and the dialog must
// keep drawing itself and answering "Quit" meanwhile.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxEvtHandler;

namespace mwp {

// The game folders found, each with a trailing separator, in the order in
// which the chooser should offer them. Runs off the GUI thread: it may touch
// nothing of the GUI.
using GameSearch = std::function<std::vector<std::string>()>;

// The system's own install places, searched as --list-games does.
std::vector<std::string> SearchInstallPlaces();

// One search in progress. Its result comes to `done` on the GUI thread, from
// `receiver`'s event queue, unless this object is gone by then: the search is
// never waited for, so that nothing, not even the end of the program, hangs
// on a slow disk. `receiver` must outlive this object.
class BackgroundGameSearch {
 public:
  using Done = std::function<void(std::vector<std::string> found)>;

  BackgroundGameSearch(wxEvtHandler& receiver, GameSearch search, Done done);
  // The search runs on to its end; its result is dropped.
  ~BackgroundGameSearch();
  BackgroundGameSearch(const BackgroundGameSearch&) = delete;
  BackgroundGameSearch& operator=(const BackgroundGameSearch&) = delete;

 private:
  // Shared with the searching thread, which may outlive this object.
  struct Handoff;
  std::shared_ptr<Handoff> handoff_;
};

}  // namespace mwp
