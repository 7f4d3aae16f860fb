#pragma once

// What the checks, a run and an undo do with a game file, one room a kind of
// file (GameFileKind):
// - its proof: the bytes that serve as the game's own file are a whole file
//   of the kind, and not one this tool converted where the kind can show it;
// - its staging: the new file that a run at a size makes of them;
// - its undo: what the undo makes of the game file.
// The checks, the run and the undo dispatch to the rules of each file's kind
// (RulesFor), and know no kind by name.
//
// A new game file is a row in kBackupSet (GameFiles.h). A new kind of game
// file is also an enumerator of GameFileKind, its rules in a file of its own
// beside the others (ExecutableKind.cpp, HudImageKinds.cpp, BackgroundKind.cpp,
// LayoutTextKind.cpp, and GameConfig.cpp for the configuration), a case in
// RulesFor (GameFileKinds.cpp) and its place in kRunStagingOrder.

#include <string>
#include <vector>

#include "base/RunReporter.h"
#include "base/Status.h"
#include "formats/GameScreen.h"
#include "patch/CheckedFolder.h"
#include "patch/GameFiles.h"
#include "patch/StagedFiles.h"
#include "widen/WidenOutcome.h"

namespace mwp {

// What a run gives the staging of each file.
struct RunStaging {
  TargetResolution target;
  bool fullscreen;
  const CheckedFolder& checked;
  StagedFiles& staged;
  RunReporter& reporter;
  // Messages for the user, shown once the run has ended.
  std::vector<std::string>& heldMessages;

  // Logs what a widening has to say and holds back the message about an
  // image of another type; a failure ends the run.
  Status TakeWidening(const WidenResult& widening);
};

// What an undo gives the undo of each file.
struct UndoStaging {
  const std::string& gameFolder;
  const CheckedFolder& checked;
  StagedFiles& staged;
  // What the undo did, logged before "Done!".
  std::vector<std::string>& doneLines;

  // `file`'s name as the folder spells it; Windows' copy of the
  // configuration, which lies outside the game folder, by its whole path.
  std::string Relative(const CheckedFile& file) const;
};

struct GameFileRules {
  // Whether the checked bytes of `checked`, read from `path`, are the game's
  // own file of the kind; a refusal names `path`.
  Status (*prove)(const CheckedFile& checked, const std::string& path);
  // Stages the new game file of a run; nullptr where a run leaves the files
  // of the kind as they are.
  Status (*stage)(RunStaging& run, const CheckedFile& file);
  // Stages what the undo makes of the game file, and says it in a done line.
  Status (*undo)(UndoStaging& undo, const CheckedFile& file);
};

const GameFileRules& RulesFor(GameFileKind kind);

// The order in which a run stages the kinds: the executable last, after the
// log's "Patching EXE...". Files of one kind follow kBackupSet.
inline constexpr GameFileKind kRunStagingOrder[] = {
    GameFileKind::kImage,           GameFileKind::kText,       GameFileKind::kTextWindow,
    GameFileKind::kMovedTextWindow, GameFileKind::kBackground, GameFileKind::kConfig,
    GameFileKind::kExecutable};

// Each kind's rules, in the file of its own.
extern const GameFileRules kExecutableRules;
extern const GameFileRules kHudImageRules;
extern const GameFileRules kTextWindowRules;
extern const GameFileRules kMovedTextWindowRules;
extern const GameFileRules kBackgroundRules;
extern const GameFileRules kLayoutTextRules;
extern const GameFileRules kConfigRules;

// Shared by the kinds' rules.
//
// The refusal of a file of the backup set that this tool wrote, found where
// the game's own belongs, at `path`: the game's own file is then nowhere.
// `how` says what shows it.
Status ConvertedByTheTool(const CheckedFile& checked, const std::string& path,
                          const std::string& how);
// The undo of most kinds: the game's own file put back whole from its backup;
// a file that the game did not have, which the record lists, removed.
Status PutBackTheGamesOwn(UndoStaging& undo, const CheckedFile& file);

}  // namespace mwp
