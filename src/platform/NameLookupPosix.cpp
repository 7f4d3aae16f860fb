/*
 * Resolves a relative path one name at a time on a file system that tells cases apart.
 * FindAsTheGameDoes grows `found` from `folder`, so each name is looked up inside the folder
 * already resolved, in that folder's real spelling. The exact spelling is tried first, and only
 * when it is missing does OtherSpellings list the folder. One match is taken, several are an
 * error, and none ends the search with the remaining names as given.
 */
#include <algorithm>
#include <vector>

#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/NameLookup.h"
#include "platform/PathSeparator.h"

namespace mwp {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because this form of std::equal reads as many characters from `b`
  // as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// The entries of `folder` that spell `name` in another case.
std::vector<std::string> OtherSpellings(const std::string& folder, const std::string& name) {
  std::vector<std::string> entries;
  std::vector<std::string> matches;
  if (!ListFolder(folder, entries).ok()) return matches;
  for (const std::string& entry : entries) {
    if (EqualIgnoringCase(entry, name)) matches.push_back(entry);
  }
  // Sorted so that the error names the spellings in the same order whatever order the folder lists
  // them in.
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace

Status FindAsTheGameDoes(const std::string& folder, const std::string& relative, std::string& found,
                         const std::string& reader) {
  constexpr char kSeparator = MWP_SEP[0];
  found = folder;
  size_t at = 0;
  while (at < relative.size()) {
    size_t end = relative.find(kSeparator, at);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(at, end - at);
    const std::string rest = relative.substr(end);  // from its separator on
    PathKind kind = PathKind::kMissing;
    Status status = QueryPathKind(found + name, kind);
    if (!status.ok()) return status;
    if (kind != PathKind::kMissing) {
      found += name;
    } else {
      const std::vector<std::string> matches = OtherSpellings(found, name);
      if (matches.empty()) {
        // `at` still points at the start of the missing name, so this adds that name, all later
        // ones and a trailing separator.
        found += relative.substr(at);
        return Status::Ok();
      }
      if (matches.size() > 1) {
        std::string spellings;
        for (size_t i = 0; i < matches.size(); ++i) {
          spellings += (i == 0                    ? ""
                        : i + 1 == matches.size() ? " and "
                                                  : ", ") +
                       found + matches[i];
        }
        return Status::Error(StatusKind::kAmbiguous,
                             spellings + " are " + std::to_string(matches.size()) +
                                 " spellings of " + name + ", and which one " + reader +
                                 " reads is not defined. Keep the game's own and rename or "
                                 "remove the other");
      }
      found += matches.front();
    }
    // With "data/Cache/" the last name ends at 10 of 11 characters, so its separator is kept; with
    // "data/Cache" nothing is added.
    if (end < relative.size()) found += kSeparator;
    at = end + 1;
  }
  return Status::Ok();
}

}  // namespace mwp
