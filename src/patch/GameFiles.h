#pragma once

// Where the game keeps the files that a patch run touches, relative to the
// game folder, and the names of their backups in the backup folder.

#include "platform/PathSeparator.h"

namespace mwp {

constexpr const char kArchiveName[] = "data.dat";
constexpr const char kExecutableName[] = "Morvessan.exe";
constexpr const char kConfigName[] = "Morvessan.CFG";
constexpr const char kBackupFolderName[] = "Backup" MWP_SEP;

constexpr const char kHudPiecesFolder[] =
    "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP;
constexpr const char kHudTextWindowFolder[] =
    "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP
    "Text Window" MWP_SEP;
constexpr const char kHudTextWindowTop[] = "HUD Text Window Top.frm16";
constexpr const char kHudTextWindowBottom[] = "HUD Text Window Bottom.frm16";
constexpr const char kHudLayoutFolder[] =
    "data" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP;
constexpr const char kHudLayoutText[] = "Hud Background.txt";
constexpr const char kHudLayoutTextWithoutLion[] = "Hud Background Without Lion.txt";
constexpr const char kBackgroundFolder[] = "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP
                                           "Main Menu" MWP_SEP "Painted Backgrounds" MWP_SEP;
constexpr int kBackgroundCount = 7;
constexpr const char* kBackgroundNames[kBackgroundCount] = {
    "Background 01.seq16", "Background 02.seq16", "Background 03.seq16", "Background 04.seq16",
    "Background 05.seq16", "Background 06.seq16", "Background 07.seq16",
};

// What a file must be to serve as the pristine copy that every run starts from.
enum class GameFileKind {
  kExecutable,  // at least as long as the executable that the patches fit
  kImage,       // one image record that reads without damage
  kBackground,  // a sequence header followed by such a record
  kText,        // any readable file
};

// A game file, the bare name of its backup (the backup folder is flat), and
// its kind.
struct GameFile {
  const char* folder;  // relative to the game folder, "" for the folder itself
  const char* name;
  GameFileKind kind;
};

// Saved once each, when their backups are missing, in this order.
constexpr GameFile kBackupSet[] = {
    {"", kExecutableName, GameFileKind::kExecutable},
    {kHudTextWindowFolder, kHudTextWindowBottom, GameFileKind::kImage},
    {kHudTextWindowFolder, kHudTextWindowTop, GameFileKind::kImage},
    {kHudPiecesFolder, "Hud Background.frm16", GameFileKind::kImage},
    {kHudPiecesFolder, "Hud Background Without Lion.frm16", GameFileKind::kImage},
    {kHudLayoutFolder, kHudLayoutText, GameFileKind::kText},
    {kHudLayoutFolder, kHudLayoutTextWithoutLion, GameFileKind::kText},
    {kBackgroundFolder, kBackgroundNames[0], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[1], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[2], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[3], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[4], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[5], GameFileKind::kBackground},
    {kBackgroundFolder, kBackgroundNames[6], GameFileKind::kBackground},
    // The configuration's values from before the first run, for an undo.
    {"", kConfigName, GameFileKind::kText},
};

}  // namespace mwp
