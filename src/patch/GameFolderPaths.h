#pragma once

// Where the files of a run are in one game folder. Each is found as the game's
// system finds it (see platform/NameLookup.h): a folder whose names are spelt
// in other cases ("Data/", "MORVESSAN.EXE", "morvessan.cfg") is worked on
// under the spellings it has, so that a run replaces, stages and backs up the
// very files that the game reads and never makes a second spelling beside one.
// A file that the folder has no spelling for is made under the game's own.
//
// Found once, under the folder's lock, before anything is read or changed;
// every step of a run and of an undo takes its paths from here.

#include <string>
#include <vector>

#include "base/Status.h"
#include "patch/GameFiles.h"

namespace mwp {

struct GameFolderPaths {
  // A game file and its backup.
  struct Pair {
    const GameFile* file = nullptr;
    std::string game;
    std::string backup;
  };

  std::string gameFolder;    // as given; ends in a separator
  std::string archive;       // the archive that must be extracted first
  std::string backupFolder;  // ends in a separator
  std::string record;        // the record of the backups
  std::string swapMark;      // the mark of a swap in progress
  // The rows of kBackupSet in their order, then Windows' copy of the
  // configuration where the system keeps one for the game.
  std::vector<Pair> files;

  // The pair of the game file `name`, one of kBackupSet's names.
  const Pair& Of(const char* name) const;
};

// Finds every path of a run below `gameFolder` (which ends in a separator).
// Fails, naming the files, when two spellings of one name answer and the
// game's choice between them is not defined; nothing has changed then.
Status FindGameFolderPaths(const std::string& gameFolder, GameFolderPaths& paths);

}  // namespace mwp
