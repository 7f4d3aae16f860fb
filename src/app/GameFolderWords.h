#pragma once

// What the dialog tells the player while it looks for the game folder and
// asks for it. Each folder is named as the file system gave it; the pane
// shows it through ToDisplayText.

#include <string>

namespace mwp {

// What to choose: the chooser's title, and the pane's line as it opens, since
// a title is easily overlooked.
extern const char kChooseTheGameFolder[];

// Lines of the log pane, each with its line break.
extern const char kLookingForTheGameLine[];
std::string NoGameFoundLine(const std::string& chooserStart);
// On GTK the chooser hides folders whose names start with a dot, such as
// those where Steam and Wine keep games.
extern const char kHiddenFoldersLine[];
// After the chooser was cancelled: what "Apply" would change, and that it
// asks first.
std::string NoGameFolderChosenLine(const std::string& folder);
// After a run on that folder, which holds no game.
std::string GameStillMissingLine(const std::string& folder);

// The refusal of a chosen folder without the game.
std::string ChosenFolderWithoutTheGameMessage(const std::string& folder);

}  // namespace mwp
