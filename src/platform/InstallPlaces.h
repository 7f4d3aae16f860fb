#pragma once

// Where this system's players have games installed, as the system's own
// settings and its launchers' habits say: the environment and the launchers'
// default folders on Linux, the registry and the known folders on Windows.
// Only names: nothing here looks at the disk, so a place may not exist. The
// search for the game (src/locate) takes these as plain data.

#include <string>
#include <vector>

namespace mwp {

struct InstallPlaces {
  // Steam installations, each holding steamapps/ with its list of libraries.
  std::vector<std::string> steamFolders;
  // Folders each of whose subfolders may be a game's own folder: Program
  // Files; on Linux the player's folder of games and Heroic's.
  std::vector<std::string> programFolders;
  // Wine prefixes, each holding drive_c/ (or pfx/drive_c/, as Proton makes them).
  std::vector<std::string> winePrefixes;
  // Folders each of whose subfolders may be a Wine prefix: Heroic's
  // prefixes, Lutris's games (each its own prefix), Bottles' bottles.
  std::vector<std::string> winePrefixFolders;
  // Whether each Steam library holds Proton's prefixes, one a game, in
  // steamapps/compatdata/*/pfx/: Steam runs Windows games so on Linux only.
  bool steamLibrariesHoldProtonPrefixes = false;
  // The player's own folder of games ("" where the system has no such
  // habit) and home folder, where a folder chooser falls back to starting.
  std::string gamesFolder;
  std::string homeFolder;
};

// Every path ends in a separator. Home is $HOME on Linux, the known folder
// Profile on Windows. On Linux:
// - Steam: the native one (~/.steam/steam, ~/.local/share/Steam), the
//   Flatpak one (~/.var/app/com.valvesoftware.Steam/.local/share/Steam) and
//   the snap one (~/snap/steam/common/.local/share/Steam), with their Proton
//   prefixes;
// - program folders: ~/Games (a plain folder of games, and Lutris's), Heroic's
//   ~/Games/Heroic and its Flatpak's
//   ~/.var/app/com.heroicgameslauncher.hgl/Games/Heroic;
// - Wine prefixes: $WINEPREFIX, or else ~/.wine;
// - folders of Wine prefixes: Heroic's Prefixes/ and Prefixes/default/ below
//   each of its two folders, ~/Games (Lutris), ~/.local/share/bottles/bottles
//   and the Bottles Flatpak's
//   ~/.var/app/com.usebottles.bottles/data/bottles/bottles;
// - the folder of games: ~/Games.
// On Windows: the value SteamPath of HKEY_CURRENT_USER\Software\Valve\Steam,
// and the known folders ProgramFilesX86 and ProgramFiles. A setting that is
// missing names nothing.
InstallPlaces SystemInstallPlaces();

}  // namespace mwp
