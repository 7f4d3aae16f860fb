#pragma once

// Where the game keeps the files that a patch run touches, relative to the
// game folder, and the names of their backups in the backup folder.

#include <cstdint>

#include "platform/PathSeparator.h"

namespace mwp {

inline constexpr char kArchiveName[] = "data.dat";
inline constexpr char kExecutableName[] = "Morvessan.exe";
inline constexpr char kConfigName[] = "Morvessan.CFG";
inline constexpr char kBackupFolderName[] = "Backup" MWP_SEP;

inline constexpr char kHudPiecesFolder[] =
    "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP;
inline constexpr char kHudTextWindowFolder[] =
    "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP
    "Text Window" MWP_SEP;
inline constexpr char kHudTextWindowTop[] = "HUD Text Window Top.frm16";
inline constexpr char kHudTextWindowBottom[] = "HUD Text Window Bottom.frm16";
inline constexpr char kHudLayoutFolder[] =
    "data" MWP_SEP "Resources" MWP_SEP "Interface" MWP_SEP "HUD Pieces" MWP_SEP;
inline constexpr char kHudLayoutText[] = "Hud Background.txt";
inline constexpr char kHudLayoutTextWithoutLion[] = "Hud Background Without Lion.txt";
inline constexpr char kBackgroundFolder[] = "data" MWP_SEP "Cache" MWP_SEP "Resources" MWP_SEP
                                            "Main Menu" MWP_SEP "Painted Backgrounds" MWP_SEP;
inline constexpr int kBackgroundCount = 7;
inline constexpr const char* kBackgroundNames[kBackgroundCount] = {
    "Background 01.seq16", "Background 02.seq16", "Background 03.seq16", "Background 04.seq16",
    "Background 05.seq16", "Background 06.seq16", "Background 07.seq16",
};

// The record of the backups, in the backup folder (see BackupRecord.h).
inline constexpr char kBackupRecordName[] = "Backup record.txt";
// The mark of a swap in progress, in the backup folder (see SwapMark.h).
inline constexpr char kSwapMarkName[] = "Swap in progress.txt";

// No file of the backup set is anywhere near this long (the executable, the
// longest, is about 3 MiB), nor the record, a line or two for each file: a
// longer file is not the game's, or the tool's, and is refused before it is
// read.
inline constexpr uint64_t kLongestGameFile = uint64_t{16} << 20;
inline constexpr uint64_t kLongestBackupRecord = uint64_t{64} << 10;

// What a file must be to serve as the pristine copy that every run starts from.
enum class GameFileKind {
  kExecutable,  // the game's 32-bit executable, laid out as the patches expect
  kImage,       // one image record that reads without damage
  kTextWindow,  // such an image that the tool widens: a HUD text window
  // Such a text window that the tool also moves with the screen's height
  // (the bottom one): at the game's own width the move alone, two bytes,
  // tells the tool's from the game's, and nothing shows where the game's was.
  kMovedTextWindow,
  kBackground,  // a sequence header followed by such a record
  kText,        // any readable file
  kConfig,      // the configuration: any readable file; an undo puts back only
                // its screen size, since the game keeps its other settings there
};

// A game file, the bare name of its backup (the backup folder is flat), and
// what a run does with it.
struct GameFile {
  const char* folder;  // relative to the game folder, "" for the folder itself
  const char* name;
  GameFileKind kind;
  bool required;            // a run can't start without it or its backup
  bool replacedByEveryRun;  // every run writes a new one
  // Windows' copy of a game file, kept outside the game folder (`folder` and
  // `name` then name only its backup); a run handles it where Windows made one.
  bool inVirtualStore = false;
};

// Saved once each, when their backups are missing, in this order.
inline constexpr GameFile kBackupSet[] = {
    {"", kExecutableName, GameFileKind::kExecutable, true, true},
    {kHudTextWindowFolder, kHudTextWindowBottom, GameFileKind::kMovedTextWindow, true, true},
    {kHudTextWindowFolder, kHudTextWindowTop, GameFileKind::kTextWindow, true, true},
    {kHudPiecesFolder, "Hud Background.frm16", GameFileKind::kImage, false, false},
    {kHudPiecesFolder, "Hud Background Without Lion.frm16", GameFileKind::kImage, false, false},
    {kHudLayoutFolder, kHudLayoutText, GameFileKind::kText, false, true},
    {kHudLayoutFolder, kHudLayoutTextWithoutLion, GameFileKind::kText, false, true},
    {kBackgroundFolder, kBackgroundNames[0], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[1], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[2], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[3], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[4], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[5], GameFileKind::kBackground, true, true},
    {kBackgroundFolder, kBackgroundNames[6], GameFileKind::kBackground, true, true},
    // The configuration's values from before the first run, for an undo.
    {"", kConfigName, GameFileKind::kConfig, false, true},
};

// Whether a run makes the file when the game has none: the only files that
// the record of the backups may list as absent, for an undo to remove.
constexpr bool MadeWhenMissing(const GameFile& file) {
  return file.replacedByEveryRun && !file.required;
}

// Whether the backup of a file may be the game file itself under a second
// name (a hard link) rather than a copy, which costs its bytes: a file that
// every run replaces by a rename, never writing into it, so that the two part
// when the first run's swap is done; and one that the game never writes into
// either, as it does its configuration.
constexpr bool BackupMayShareTheFile(const GameFile& file) {
  return file.replacedByEveryRun && file.kind != GameFileKind::kConfig;
}

// Whether a file of this kind that a run wrote shows it (see
// PristineCopies.h), or holds the game's own bytes again, so that the game
// file can stand for the game's own where no backup of it is kept. The
// configuration shows nothing either; an undo puts back only its screen size.
constexpr bool ConversionShows(GameFileKind kind) {
  return kind != GameFileKind::kMovedTextWindow && kind != GameFileKind::kConfig;
}

// The configuration that Windows keeps for the game in the player's
// VirtualStore when the game is installed under a protected folder such as
// Program Files (see VirtualStorePath): from its first write on, the game
// reads that copy and not its own folder's, so the copy gets the screen size
// too. Handled only where Windows made one; its backup is named apart.
inline constexpr GameFile kVirtualStoreConfig = {
    "", "VirtualStore Morvessan.CFG", GameFileKind::kConfig, false, true, true};

}  // namespace mwp
