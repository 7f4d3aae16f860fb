// Writes a synthetic but well-formed game folder holding every file that a
// patch run touches, for tests, benchmarks and for trying the tool without the
// game.
//
//   make-sample-game [--full] FOLDER
//
// --full makes backgrounds of 800 x 600 (the game's size); without it they are
// small so that tests run quickly. The folder is created when missing.

#include <cstdio>
#include <cstring>
#include <string>

#include "SampleGame.h"

int main(int argc, char** argv) {
  bool full = false;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else if (folder.empty() && argv[i][0] != '-') {
      folder = argv[i];
    } else {
      folder.clear();
      break;
    }
  }
  if (folder.empty()) {
    std::fprintf(stderr, "usage: make-sample-game [--full] FOLDER\n");
    return 2;
  }
  mwp::Status status = mwp::MakeSampleGame(folder, full);
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.message().c_str());
    return 1;
  }
  return 0;
}
