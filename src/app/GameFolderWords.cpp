/*
 * Composes the dialog's texts about finding and choosing the game folder, with folder paths
 * inserted unchanged; the pane's own lines end in a line break, the chooser's title and the
 * refusal do not.
 */
#include "app/GameFolderWords.h"

#include "patch/GameFiles.h"

namespace mwp {

const char kChooseTheGameFolder[] =
    "Choose the game folder: the tool converts the game in the folder that holds Morvessan.exe.";

const char kLookingForTheGameLine[] = "Looking for the game folder...\n";

std::string NoGameFoundLine(const std::string& chooserStart) {
  // The full stop follows the path directly, so "/games/" reads "opens in /games/.".
  return "No game folder found; the chooser opens in " + chooserStart + ".\n";
}

const char kHiddenFoldersLine[] =
    "Hidden folders, such as .steam and .wine where games are often kept, show with Ctrl+H.\n";

std::string NoGameFolderChosenLine(const std::string& folder) {
  return std::string("No game folder chosen: \"Apply\" would change ") + folder +
         ", which holds no " + kExecutableName + ", so it asks for the game folder first.\n";
}

std::string GameStillMissingLine(const std::string& folder) {
  // Beginning with a std::string makes the first + join text even if both pieces would otherwise
  // be plain C strings.
  return std::string(kExecutableName) + " is not in " + folder +
         "; \"Apply\" asks for the game folder again.\n";
}

std::string ChosenFolderWithoutTheGameMessage(const std::string& folder) {
  return std::string("Error! ") + kExecutableName + " not found in " + folder +
         "! Choose the folder that holds " + kExecutableName + ".";
}

}  // namespace mwp
