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

}  // namespace

InstallPlaces SystemInstallPlaces() {
  InstallPlaces places;
  const std::string home = FolderFromEnvironment("HOME");
  if (!home.empty()) {
    places.steamFolders = {
        home + ".steam/steam/",
        home + ".local/share/Steam/",
        home + ".var/app/com.valvesoftware.Steam/.local/share/Steam/",
    };
  }
  std::string winePrefix = FolderFromEnvironment("WINEPREFIX");
  if (winePrefix.empty() && !home.empty()) winePrefix = home + ".wine/";
  if (!winePrefix.empty()) {
    for (const char* folder : {"Program Files (x86)", "Program Files", "GOG Games"}) {
      places.programFolders.push_back(winePrefix + "drive_c/" + folder + "/");
    }
  }
  return places;
}

}  // namespace mwp
