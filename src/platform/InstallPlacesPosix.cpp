#include <cstdlib>

#include "platform/FilePaths.h"
#include "platform/InstallPlaces.h"

namespace mwp {
namespace {

// An empty variable is as good as none: "" + ".wine" would be a relative path.
std::string FolderFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? "" : WithTrailingSeparator(value);
}

// What the launchers that keep games below the home folder make there.
void AddLauncherPlaces(const std::string& home, InstallPlaces& places) {
  places.steamFolders = {
      home + ".steam/steam/",
      home + ".local/share/Steam/",
      home + ".var/app/com.valvesoftware.Steam/.local/share/Steam/",
      home + "snap/steam/common/.local/share/Steam/",
  };
  places.steamLibrariesHoldProtonPrefixes = true;
  places.gamesFolder = home + "Games/";
  places.homeFolder = home;
  // The Flatpak Heroic has kept its games and prefixes inside its own data.
  const std::string heroicFolders[] = {home + "Games/Heroic/",
                                       home + ".var/app/com.heroicgameslauncher.hgl/Games/Heroic/"};
  places.programFolders.push_back(places.gamesFolder);
  for (const std::string& heroic : heroicFolders) places.programFolders.push_back(heroic);
  // Heroic has made a prefix a game in Prefixes/ and, later, in Prefixes/default/.
  for (const std::string& heroic : heroicFolders) {
    places.winePrefixFolders.push_back(heroic + "Prefixes/");
    places.winePrefixFolders.push_back(heroic + "Prefixes/default/");
  }
  places.winePrefixFolders.push_back(places.gamesFolder);
  places.winePrefixFolders.push_back(home + ".local/share/bottles/bottles/");
  places.winePrefixFolders.push_back(home +
                                     ".var/app/com.usebottles.bottles/data/bottles/bottles/");
}

}  // namespace

InstallPlaces SystemInstallPlaces() {
  InstallPlaces places;
  const std::string home = FolderFromEnvironment("HOME");
  if (!home.empty()) AddLauncherPlaces(home, places);
  std::string winePrefix = FolderFromEnvironment("WINEPREFIX");
  if (winePrefix.empty() && !home.empty()) winePrefix = home + ".wine/";
  if (!winePrefix.empty()) places.winePrefixes.push_back(winePrefix);
  return places;
}

}  // namespace mwp
