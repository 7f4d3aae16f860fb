#pragma once

// Where this system's players have games installed, as the system's own
// settings say: the environment on Linux, the registry and the known folders
// on Windows. Only names: nothing here looks at the disk, so a place may not
// exist. The search for the game (src/locate) takes these as plain data.

#include <string>
#include <vector>

namespace mwp {

struct InstallPlaces {
  // Steam installations, each holding steamapps/ with its list of libraries.
  std::vector<std::string> steamFolders;
  // Folders each of whose subfolders may be a game's own folder: Program
  // Files, and on Linux those of the Wine prefix.
  std::vector<std::string> programFolders;
};

// Every path ends in a separator. On Linux: the native Steam
// ($HOME/.steam/steam, $HOME/.local/share/Steam), the Flatpak Steam
// ($HOME/.var/app/com.valvesoftware.Steam/.local/share/Steam), and the Wine
// prefix in $WINEPREFIX, or else $HOME/.wine: its drive_c/Program Files
// (x86), drive_c/Program Files and drive_c/GOG Games. On Windows: the value
// SteamPath of HKEY_CURRENT_USER\Software\Valve\Steam, and the known folders
// ProgramFilesX86 and ProgramFiles. A setting that is missing names nothing.
InstallPlaces SystemInstallPlaces();

}  // namespace mwp
