#pragma once

// Hand edits of a game folder's Backup/ after a first run: of the record
// "Backup/Backup record.txt" (lines dropped, doubled or reordered, a digit of
// a length or digest changed, other line ends, emptied, files said absent)
// and of the files beside it (removed, swapped, replaced by another game
// file's bytes, made a folder or a named pipe).

#include <random>
#include <string>
#include <vector>

namespace mwp::sweep_test {

struct BackupMutation {
  enum class Kind {
    kDropLine,
    kDuplicateLine,
    kSwapLines,
    kChangeDigit,
    kCarriageReturnsOnly,
    kNoLineEnds,
    kEmptyRecord,
    kAbsentAdded,    // "# absent NAME" after the file's lines
    kAbsentInstead,  // in place of the file's lines
    kRemoveFile,
    kSwapFiles,
    kReplaceFile,  // by the bytes of the game file `other` (relative to the game folder)
    kFolderInstead,
    kPipeInstead,
  };
  Kind kind;
  size_t line = 0;   // of the record, counting from 0
  size_t other = 0;  // a second line, or the digit's place in the line
  std::string name;  // a file in Backup/, or the name in an absent line
  std::string otherName;

  std::string Describe() const;
};

// What a first run left, to choose mutations from.
struct BackupFolderView {
  std::vector<std::string> recordLines;  // without their line ends
  std::vector<std::string> files;        // in Backup/, the record included
  std::vector<std::string> names;        // of the game files the record is about
  std::vector<std::string> gameFiles;    // relative to the game folder, outside Backup/
};

BackupFolderView ViewBackupFolder(const std::string& game);

// Each mutation of each kind once, in a fixed order; where a kind has more
// choices than are worth making (a digit to change), `random` picks one.
std::vector<BackupMutation> EveryMutation(const BackupFolderView& view, std::mt19937& random);
// One mutation of any kind, its choices picked by `random`.
BackupMutation RandomMutation(const BackupFolderView& view, std::mt19937& random);

// Makes the change in `game`; false when it could not be made.
bool Apply(const BackupMutation& mutation, const std::string& game);

}  // namespace mwp::sweep_test
