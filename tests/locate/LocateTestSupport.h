#pragma once

// Made-up game folders and Steam installations for the search's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/InstallPlaces.h"
#include "platform/PathSeparator.h"

namespace mwp::locate_test {

inline std::filesystem::path Native(const std::string& utf8) {
  return std::filesystem::u8path(utf8);
}

// `folder` (ending in a separator) and `names` joined as the search joins
// them, with a trailing separator.
inline std::string FolderBelow(std::string folder, std::initializer_list<const char*> names) {
  for (const char* name : names) folder += std::string(name) + MWP_SEP;
  return folder;
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(Native(path).parent_path());
  std::ofstream out(Native(path), std::ios::binary);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// A folder holding an executable of that name; the search looks no further.
inline void MakeGame(const std::string& folder, const std::string& executable = "Morvessan.exe") {
  WriteText(folder + executable, "MZ");
}

// `text` as a quoted string of Steam's list, in Valve's quoting.
inline std::string VdfQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// Steam's list naming `libraries` in its modern form.
inline void WriteLibraryList(const std::string& steamFolder,
                             std::initializer_list<std::string> libraries) {
  std::string text = "\"libraryfolders\"\n{\n";
  int number = 0;
  for (const std::string& library : libraries) {
    text += "\t\"" + std::to_string(number++) + "\"\n\t{\n\t\t\"path\"\t\t" + VdfQuoted(library) +
            "\n\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
  }
  WriteText(steamFolder + "steamapps/libraryfolders.vdf", text + "}\n");
}

// Places with these Steam folders and program folders, and nothing else.
inline InstallPlaces Places(std::vector<std::string> steamFolders,
                            std::vector<std::string> programFolders = {}) {
  InstallPlaces places;
  places.steamFolders = std::move(steamFolders);
  places.programFolders = std::move(programFolders);
  return places;
}

}  // namespace mwp::locate_test
