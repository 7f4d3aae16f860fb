// What the rest of the tool relies on of the file layer, the same on every
// system: paths are UTF-8 and may hold any letters, a replaced file is either
// the old one or the new one and keeps its marks, a failure names the path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/AtomicFileWriter.h"
#include "platform/FilePaths.h"
#include "platform/FileReading.h"
#include "platform/FolderLock.h"
#include "platform/NameLookup.h"
#include "platform/PathSeparator.h"
#include "platform/ProtectedFolders.h"
#include "support/FileCopies.h"
#include "support/RandomAccessFile.h"
#include "support/TestSupport.h"

namespace mwp {
namespace {

using platform_test::FileMarks;
using platform_test::SetFileMarks;
using testing_support::CopyFileAtomically;
using testing_support::RandomAccessFile;
using testing_support::ScratchFolder;

// A std::filesystem::path made straight from a std::string is read in the system's narrow
// encoding, which on Windows is a code page and not UTF-8. u8path states the encoding, so names
// such as "données" reach the disk as meant. The checks go to the disk through here, independently
// of the layer under test.
std::filesystem::path Native(const std::string& utf8) { return std::filesystem::u8path(utf8); }

// One byte for each char of the text and no terminating zero, so "new" gives three bytes.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads and writes without the layer under test.
std::string ReadText(const std::string& path) {
  // Binary mode keeps "\r\n" as two bytes on Windows, so contents compare byte for byte.
  std::ifstream in(Native(path), std::ios::binary);
  // An ASSERT would not compile here, as it returns without a value. A file that can't be opened
  // is therefore recorded as a failure and read as empty text.
  EXPECT_TRUE(in.is_open()) << path;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The ASSERT inside ends only this function: the calling test records the failure and goes on.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// The entries of a folder as the system lists them, sorted.
std::vector<std::string> EntriesOf(const std::string& folder) {
  // A directory iterator promises no order and leaves out "." and "..". Sorting is by byte value,
  // so capitals come before small letters ("Morvessan.CFG" before "file"), and expected lists have
  // to be written in that order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Native(folder))) {
    names.push_back(entry.path().filename().u8string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether a message names `path`; Windows shows paths with backslashes.
bool Names(const std::string& message, const std::string& path) {
  // Both sides are brought to forward slashes in copies, so either spelling matches. It is a
  // substring search: a message that names something below `path` counts as naming `path` too.
  std::string shown = message;
  std::string wanted = path;
  std::replace(shown.begin(), shown.end(), '\\', '/');
  std::replace(wanted.begin(), wanted.end(), '\\', '/');
  return shown.find(wanted) != std::string::npos;
}

// With no separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back. A path that ends in a separator gives an empty name.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }
// Keeps the trailing separator: "a/b" gives "a/". Without a separator the length wraps to 0 and
// the result is empty.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

// GoogleTest builds a new fixture object for each test, so each has a scratch folder of its own.
// That is what lets the tests compare the folder's full list of entries and so notice a file left
// behind.
class FilesContractTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return scratch_.Path(name); }

  ScratchFolder scratch_;
};

// --- Replacing a file ------------------------------------------------------

struct Replacement {
  // One way to replace a file, with the name shown when it fails. `replace` has to leave "new" in
  // the destination, either from its own bytes or from `source`, so that one test body can judge
  // them all.
  const char* name;
  std::function<Status(const std::string& source, const std::string& destination)> replace;
};

// The first entry ignores `source` and writes "new" itself; the second copies it from the source
// file, which the test fills with the same text.
const Replacement kReplacements[] = {
    {"WriteFileAtomically",
     [](const std::string&, const std::string& destination) {
       return WriteFileAtomically(destination, Bytes("new"));
     }},
    {"CopyFileAtomically",
     [](const std::string& source, const std::string& destination) {
       return CopyFileAtomically(source, destination);
     }},
};

TEST_F(FilesContractTest, ReplacedFileGetsTheNewContentsAndKeepsItsMarks) {
  const std::string source = Path("source");
  WriteText(source, "new");
  // One marking leaves the file writable and the other is read-only, so a replacement has to
  // succeed over a read-only file as well and put the mark back on the new one.
  const uint32_t markings[] = {platform_test::UnusualWritableMarks(),
                               platform_test::ReadOnlyWithOtherMarks().marked};
  int number = 0;
  for (const Replacement& replacement : kReplacements) {
    for (uint32_t marks : markings) {
      SCOPED_TRACE(std::string(replacement.name) + ", marks " + std::to_string(marks));
      // The number goes up before use, so two replacements with two markings make Morvessan1.CFG
      // to Morvessan4.CFG. A fresh name each round keeps WriteText from meeting a file that an
      // earlier round left read-only.
      const std::string destination = Path("Morvessan" + std::to_string(++number) + ".CFG");
      WriteText(destination, "old");
      SetFileMarks(destination, marks);
      // Taken once the destination exists, so the list holds the source, the destination and the
      // files of earlier rounds. A replacement must add no name to it and remove none.
      const std::vector<std::string> before = EntriesOf(scratch_.path());

      Status status = replacement.replace(source, destination);

      ASSERT_TRUE(status.ok()) << status.message();
      EXPECT_EQ(ReadText(destination), "new");
      // The marks must be those of the replaced file, not those of the source or of a newly made
      // temporary file.
      EXPECT_EQ(FileMarks(destination), marks);
      EXPECT_EQ(EntriesOf(scratch_.path()), before) << "a temporary file was left";
    }
  }
}

TEST_F(FilesContractTest, NewFileIsNotReadOnly) {
  const std::string destination = Path("Morvessan.CFG");
  Status status = WriteFileAtomically(destination, Bytes("new"));
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ReadText(destination), "new");
  // Starts at the opposite of the expected answer, so a query that succeeds without setting it is
  // caught.
  bool readOnly = true;
  ASSERT_TRUE(IsMarkedReadOnly(destination, readOnly).ok());
  EXPECT_FALSE(readOnly);
}

TEST_F(FilesContractTest, FinishedFileWaitsBesideTheDestinationUntilPublished) {
  const std::string destination = Path("Morvessan.exe");
  WriteText(destination, "old");
  // The steps go Open, Write, Finish, Publish. Finish completes the temporary file, and only
  // Publish touches the destination, so many files can be finished first and put in place together
  // later.
  AtomicFileWriter writer(destination, Durability::kRegenerable);
  ASSERT_TRUE(writer.Open().ok());
  ASSERT_TRUE(writer.Write("new", 3).ok());
  Status status = writer.Finish();
  ASSERT_TRUE(status.ok()) << status.message();

  EXPECT_TRUE(writer.finished());
  EXPECT_EQ(ReadText(destination), "old");
  const std::string temporary = writer.temporaryPath();
  // The temporary file has to be in the destination's own folder: a rename replaces a file in one
  // step only within one file system.
  EXPECT_EQ(FolderOf(temporary), FolderOf(destination));
  // The name must fit the pattern IsTemporaryName knows, or a file left by an interrupted run
  // could not be told from the user's own.
  EXPECT_TRUE(IsTemporaryName(BaseName(temporary))) << temporary;
  EXPECT_EQ(ReadText(temporary), "new");

  status = writer.Publish();
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ReadText(destination), "new");
  // The temporary name is gone after Publish: the file was moved into place, not copied.
  EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"Morvessan.exe"});
}

// The executable is a copy with a few bytes written over it: every write
// must come before Finish, which alone puts the file's data on disk, so that
// no write can follow the flush that precedes the rename.
TEST_F(FilesContractTest, ACopyIsWrittenOverBeforeItIsFinishedAndNeverAfter) {
  const std::string source = Path("Backup.exe");
  const std::string destination = Path("Morvessan.exe");
  WriteText(source, "pristine bytes");
  WriteText(destination, "old");
  AtomicFileWriter writer(destination, Durability::kBatched);
  // CopyFrom is used without an Open before it: it starts the temporary file itself and leaves the
  // writer unfinished, ready for more writes.
  Status status = writer.CopyFrom(source);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_FALSE(writer.finished());
  // "pristine bytes" is 14 bytes long. Offset 0 turns "p" into "P", offset 9 covers the five bytes
  // of "bytes" up to the end, and the plain Write then adds "!" as the 15th byte, giving "Pristine
  // BYTES!".
  ASSERT_TRUE(writer.WriteAt(0, "P", 1).ok());
  ASSERT_TRUE(writer.WriteAt(9, "BYTES", 5).ok());
  ASSERT_TRUE(writer.Write("!", 1).ok()) << "a write after WriteAt goes on at the end";
  ASSERT_TRUE(writer.Finish().ok());

  status = writer.WriteAt(0, "X", 1);
  EXPECT_FALSE(status.ok()) << "a finished file is closed to writes";
  // The error must name the destination, which is the path the caller knows. The temporary name
  // would not pass for it, as its leading dot stands between the folder and "Morvessan.exe".
  EXPECT_TRUE(Names(status.message(), destination)) << status.message();
  // The refused write must have left the finished file as it was, and the writer must still be
  // able to publish it.
  EXPECT_EQ(ReadText(writer.temporaryPath()), "Pristine BYTES!");
  ASSERT_TRUE(writer.Publish().ok());
  EXPECT_EQ(ReadText(destination), "Pristine BYTES!");
  EXPECT_EQ(ReadText(source), "pristine bytes");
}

TEST_F(FilesContractTest, DiscardedOrDroppedWriterLeavesTheDestinationAsItWas) {
  const std::string destination = Path("Morvessan.exe");
  WriteText(destination, "old");
  {
    // Two ways to give up are tried in this block: a finished writer discarded explicitly, and an
    // unfinished one that merely goes out of scope. The first is also destroyed after its Discard,
    // which must do no further harm.
    AtomicFileWriter finished(destination, Durability::kRegenerable);
    ASSERT_TRUE(finished.Open().ok());
    ASSERT_TRUE(finished.Write("new", 3).ok());
    ASSERT_TRUE(finished.Finish().ok());
    finished.Discard();
    EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"Morvessan.exe"});

    // Neither Finish nor Discard is called, so the closing brace alone has to remove the temporary
    // file with its half-written contents.
    AtomicFileWriter dropped(destination, Durability::kRegenerable);
    ASSERT_TRUE(dropped.Open().ok());
    ASSERT_TRUE(dropped.Write("half", 4).ok());
  }
  EXPECT_EQ(ReadText(destination), "old");
  EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"Morvessan.exe"});
}

TEST_F(FilesContractTest, WriterInAMissingFolderNamesTheDestination) {
  const std::string destination = Path("missing/Morvessan.CFG");
  AtomicFileWriter writer(destination, Durability::kRegenerable);
  // The failure comes at Open, because the temporary file belongs in the same missing folder. The
  // writer does not make folders; callers use MakeDirs first.
  Status status = writer.Open();
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), destination)) << status.message();
}

// --- Paths that are not what they should be ---------------------------------

TEST_F(FilesContractTest, FolderWhereAFileShouldBeIsAnErrorNamingIt) {
  const std::string folder = Path("Morvessan.CFG");
  ASSERT_TRUE(std::filesystem::create_directory(Native(folder)));
  // Gives the folder something to lose: an operation that replaced or emptied the folder would
  // show in this file.
  WriteText(folder + "/inside", "kept");
  WriteText(Path("file"), "file");

  // The lambdas capture the test's locals by reference, which holds because they run before the
  // test returns. For the copies, the folder is once the destination and once the source, and
  // either way the message must name the folder and not the other path.
  const std::vector<std::pair<const char*, std::function<Status()>>> operations = {
      {"WriteFileAtomically", [&] { return WriteFileAtomically(folder, Bytes("new")); }},
      {"CopyFileAtomically onto it", [&] { return CopyFileAtomically(Path("file"), folder); }},
      {"CopyFileAtomically from it", [&] { return CopyFileAtomically(folder, Path("copy")); }},
      {"ReadWholeFile",
       [&] {
         std::vector<uint8_t> contents;
         return ReadWholeFile(folder, contents);
       }},
      {"OpenForReading",
       [&] {
         StdioFile file;
         return OpenForReading(folder, file);
       }},
      {"RandomAccessFile::Open",
       [&] {
         RandomAccessFile file;
         return file.Open(folder);
       }},
      {"AppendToFile", [&] { return AppendToFile(folder, "line\n"); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    Status status = operation();
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(Names(status.message(), folder)) << status.message();
    // The exact list shows that no temporary file stayed and that the copy from the folder did not
    // leave an empty "copy" behind.
    EXPECT_EQ(EntriesOf(scratch_.path()), (std::vector<std::string>{"Morvessan.CFG", "file"}));
    EXPECT_EQ(ReadText(folder + "/inside"), "kept");
  }
  EXPECT_FALSE(FileExists(folder));
  EXPECT_TRUE(DirExists(folder));
  // A trailing separator must not change the answer, since folders are often passed in that form.
  EXPECT_TRUE(DirExists(folder + "/"));
}

TEST_F(FilesContractTest, QueryPathKindTellsFilesFromFoldersAndMissingPaths) {
  WriteText(Path("file"), "x");
  ASSERT_TRUE(std::filesystem::create_directory(Native(Path("folder"))));
  // A missing path is an answer and not a failure, so the status is ok in each case. That includes
  // "file/below", where a parent is a file: POSIX systems report that with an error of its own,
  // which has to be taken as missing too.
  const std::pair<std::string, PathKind> cases[] = {
      {Path("file"), PathKind::kFile},
      {Path("folder"), PathKind::kFolder},
      {Path("folder/"), PathKind::kFolder},
      {Path("missing"), PathKind::kMissing},
      {Path("missing/below"), PathKind::kMissing},
      {Path("file/below"), PathKind::kMissing},
#ifndef _WIN32
      {"/dev/null", PathKind::kOther},
#endif
  };
  for (const auto& [path, expected] : cases) {
    PathKind kind = PathKind::kOther;
    Status status = QueryPathKind(path, kind);
    ASSERT_TRUE(status.ok()) << path << ": " << status.message();
    EXPECT_EQ(kind, expected) << path;
  }
}

// --- Names -----------------------------------------------------------------

TEST_F(FilesContractTest, NonAsciiNamesWorkThroughTheWholeLayer) {
  // Both the folder and its parent are missing and hold accented letters, so each level that
  // MakeDirs creates is tested for its encoding.
  const std::string folder = Path("Morvessan Édition/données");
  const std::string file = folder + "/Ünïcödé.frm16";
  Status status = MakeDirs(folder);
  ASSERT_TRUE(status.ok()) << status.message();
  status = WriteFileAtomically(file, Bytes("pixels"));
  ASSERT_TRUE(status.ok()) << status.message();

  // Stored under exactly that name, not a re-encoding of its bytes.
  EXPECT_EQ(EntriesOf(Path("Morvessan Édition")), std::vector<std::string>{"données"});
  EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"Ünïcödé.frm16"});
  std::vector<std::string> listed;
  ASSERT_TRUE(ListFolder(folder, listed).ok());
  EXPECT_EQ(listed, std::vector<std::string>{"Ünïcödé.frm16"});
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DirExists(folder));

  std::vector<uint8_t> contents;
  ASSERT_TRUE(ReadWholeFile(file, contents).ok());
  EXPECT_EQ(contents, Bytes("pixels"));

  const std::string copy = folder + "/Çopie.frm16";
  status = CopyFileAtomically(file, copy);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ReadText(copy), "pixels");

  RandomAccessFile patched;
  ASSERT_TRUE(patched.Open(copy).ok());
  // Overwrites two bytes from offset 1: "pixels" becomes "pIXels" and the size stays 6.
  ASSERT_TRUE(patched.WriteAt(1, reinterpret_cast<const uint8_t*>("IX"), 2).ok());
  uint64_t size = 0;
  ASSERT_TRUE(patched.Size(size).ok());
  EXPECT_EQ(size, 6u);
  // Closed before the file is read back through another stream, so that nothing written is still
  // waiting in this one.
  ASSERT_TRUE(patched.Close().ok());
  EXPECT_EQ(ReadText(copy), "pIXels");

  bool same = false;
  ASSERT_TRUE(IsSameFile(file, copy, same).ok());
  EXPECT_FALSE(same);
  // The detour through "./" spells the path differently but leads to the same file, so comparing
  // the strings would give the wrong answer.
  ASSERT_TRUE(IsSameFile(file, Path("Morvessan Édition/./données/Ünïcödé.frm16"), same).ok());
  EXPECT_TRUE(same);

  status = CheckWritable(file);
  EXPECT_TRUE(status.ok()) << status.message();
  FolderLock lock;
  status = lock.Acquire(folder);
  EXPECT_TRUE(status.ok()) << status.message();

  // A failure names the path in UTF-8 as it was given.
  const std::string missing = folder + "/Éé-manquant.frm16";
  status = ReadWholeFile(missing, contents);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), missing)) << status.message();
}

TEST_F(FilesContractTest, ListFolderNamesEveryEntryOnce) {
  WriteText(Path("a"), "");
  WriteText(Path(".hidden"), "");
  WriteText(Path("Ünï"), "");
  ASSERT_TRUE(std::filesystem::create_directory(Native(Path("sub"))));
  // An entry one level down, which must not be listed: ListFolder does not go into subfolders.
  WriteText(Path("sub/below"), "");

  std::vector<std::string> names;
  Status status = ListFolder(Path(""), names);
  ASSERT_TRUE(status.ok()) << status.message();
  // ListFolder's order is not part of the contract, so it is sorted here. "Ünï" comes last because
  // its first UTF-8 byte, 0xC3, is above every ASCII letter.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "sub", "Ünï"}));

  status = ListFolder(Path("missing"), names);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), Path("missing"))) << status.message();
}

// --- Folders ----------------------------------------------------------------

// A log's lines: each added at the end, the file made by the first, whatever
// letters its name holds.
TEST_F(FilesContractTest, AppendToFileMakesTheFileThenAddsAtItsEnd) {
  const std::string log = Path("Journal für Läufe.log");
  // The empty string in the middle must succeed and add nothing, neither a byte nor a line end:
  // the caller supplies the "\n".
  for (const char* line : {"first\n", "", "second\n"}) {
    const Status status = AppendToFile(log, line);
    ASSERT_TRUE(status.ok()) << status.message();
  }
  EXPECT_EQ(ReadText(log), "first\nsecond\n");
  EXPECT_EQ(EntriesOf(scratch_.path()), std::vector<std::string>{"Journal für Läufe.log"});

  // Appending creates the file but not its folder.
  const Status missingFolder = AppendToFile(Path("missing/patch.log"), "line\n");
  ASSERT_FALSE(missingFolder.ok());
  EXPECT_TRUE(Names(missingFolder.message(), Path("missing/patch.log"))) << missingFolder.message();
}

// A log's end: the last bytes and where they start, never more than asked.
TEST_F(FilesContractTest, ReadFileEndReadsTheLastBytesAndSaysWhereTheyStart) {
  const std::string log = Path("Journal für Läufe.log");
  WriteText(log, "0123456789");
  // The file is 10 bytes long. Asking for 3 gives start 10 - 3 = 7, asking for 0 gives the end
  // itself, 10, and asking for 20 is cut to the whole file, with start 0 and not a wrapped
  // negative number.
  const struct {
    uint64_t length;
    const char* contents;
    uint64_t start;
  } cases[] = {{0, "", 10}, {3, "789", 7}, {10, "0123456789", 0}, {20, "0123456789", 0}};
  for (const auto& c : cases) {
    // Filled beforehand so that the result must replace what the vector held and not be added to
    // it; 99 likewise is no expected start.
    std::vector<uint8_t> contents = Bytes("left from before");
    uint64_t start = 99;
    const Status status = ReadFileEnd(log, c.length, contents, start);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(std::string(contents.begin(), contents.end()), c.contents) << c.length;
    EXPECT_EQ(start, c.start) << c.length;
  }
  // A missing file and a folder (the scratch folder itself) both have to fail by name, not pass
  // for an empty log.
  for (const std::string& unreadable : {Path("missing.log"), Path("")}) {
    std::vector<uint8_t> contents;
    uint64_t start = 0;
    const Status status = ReadFileEnd(unreadable, 3, contents, start);
    ASSERT_FALSE(status.ok()) << unreadable;
    EXPECT_TRUE(Names(status.message(), unreadable)) << status.message();
  }
}

// The file at the end of links, so that it can be replaced where it is; a
// file that is no link is itself.
TEST_F(FilesContractTest, FollowLinksEndsAtTheFileItself) {
  namespace fs = std::filesystem;
  fs::create_directories(Native(Path("elsewhere")));
  WriteText(Path("elsewhere/Läufe.log"), "records");
  std::vector<std::string> paths = {Path("elsewhere/Läufe.log")};
#ifndef _WIN32
  // A link takes a privilege on Windows that a player's account lacks.
  fs::create_symlink("elsewhere/Läufe.log", Native(Path("link.log")));
  // The targets are relative, so they must be resolved from the folder that holds the link and not
  // from the working directory. This one takes two steps: link-to-link.log to link.log, then to
  // the file in "elsewhere".
  fs::create_symlink("link.log", Native(Path("link-to-link.log")));
  paths.push_back(Path("link.log"));
  paths.push_back(Path("link-to-link.log"));
#endif
  for (const std::string& path : paths) {
    std::string target;
    const Status status = FollowLinks(path, target);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_FALSE(fs::is_symlink(Native(target))) << target;
    EXPECT_EQ(BaseName(target), "Läufe.log") << path;
    // Compared by identity and not as text, since the returned path may be spelled differently
    // from the one built here.
    bool same = false;
    ASSERT_TRUE(IsSameFile(target, Path("elsewhere/Läufe.log"), same).ok());
    EXPECT_TRUE(same) << path << " led to " << target;
  }
  std::string target;
  const Status missing = FollowLinks(Path("missing.log"), target);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(Names(missing.message(), Path("missing.log"))) << missing.message();
}

TEST_F(FilesContractTest, MakeDirsCreatesEveryMissingFolderAndAcceptsExistingOnes) {
  // The order matters: the first call makes three levels, the second finds them all there, the
  // third adds a trailing separator, and the last makes only "d" beside the existing "b".
  for (const std::string& path : {Path("a/b/c"), Path("a/b/c"), Path("a/b/c/"), Path("a/d")}) {
    Status status = MakeDirs(path);
    ASSERT_TRUE(status.ok()) << path << ": " << status.message();
    EXPECT_TRUE(DirExists(path)) << path;
  }
  EXPECT_EQ(EntriesOf(Path("a")), (std::vector<std::string>{"b", "d"}));
}

TEST_F(FilesContractTest, MakeDirsThroughAFileIsAnErrorNamingIt) {
  WriteText(Path("Backup"), "a file");
  Status status = MakeDirs(Path("Backup/old/deeper"));
  ASSERT_FALSE(status.ok());
  // Accepts a message that names "Backup" or a path below it, because Names looks for a substring.
  EXPECT_TRUE(Names(status.message(), Path("Backup"))) << status.message();
  EXPECT_EQ(ReadText(Path("Backup")), "a file");
}

// --- The read-only mark -------------------------------------------------------

TEST_F(FilesContractTest, ClearingTheReadOnlyMarkChangesNothingElse) {
  const std::string path = Path("Morvessan.CFG");
  WriteText(path, "[Options]\r\n");
  // The pair belongs together: `marked` is what the file is given, and `cleared` is what must
  // remain once only the read-only mark is gone.
  const platform_test::ReadOnlyMarks marks = platform_test::ReadOnlyWithOtherMarks();
  SetFileMarks(path, marks.marked);

  bool readOnly = false;
  ASSERT_TRUE(IsMarkedReadOnly(path, readOnly).ok());
  EXPECT_TRUE(readOnly);
  Status status = SetReadOnlyMark(path, false);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(FileMarks(path), marks.cleared);
  ASSERT_TRUE(IsMarkedReadOnly(path, readOnly).ok());
  EXPECT_FALSE(readOnly);

  // A file without the mark is left alone.
  ASSERT_TRUE(SetReadOnlyMark(path, false).ok());
  EXPECT_EQ(FileMarks(path), marks.cleared);
  EXPECT_EQ(ReadText(path), "[Options]\r\n");
}

TEST_F(FilesContractTest, ReadOnlyMarkOfAMissingFileIsAnErrorNamingIt) {
  const std::string missing = Path("Morvessan.CFG");
  bool readOnly = false;
  Status status = IsMarkedReadOnly(missing, readOnly);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), missing)) << status.message();
  // Clearing a mark that isn't there succeeds on an existing file, but a missing file must still
  // fail and must not be created.
  status = SetReadOnlyMark(missing, false);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), missing)) << status.message();
  EXPECT_FALSE(std::filesystem::exists(Native(missing)));
}

// --- Identity and writability ---------------------------------------------------

TEST_F(FilesContractTest, IsSameFileFollowsIdentityNotContents) {
  WriteText(Path("Morvessan.exe"), "same bytes");
  // A hard link is a second name for one file, while the copy is another file with equal bytes.
  // Comparing contents or comparing paths would each get one of these cases wrong.
  std::filesystem::create_hard_link(Native(Path("Morvessan.exe")), Native(Path("linked.exe")));
  std::filesystem::copy_file(Native(Path("Morvessan.exe")), Native(Path("copied.exe")));
  const std::tuple<std::string, std::string, bool> cases[] = {
      {Path("Morvessan.exe"), Path("Morvessan.exe"), true},
      {Path("Morvessan.exe"), Path("linked.exe"), true},
      {Path("Morvessan.exe"), Path("copied.exe"), false},
      {Path("Morvessan.exe"), Path("missing.exe"), false},
      {Path("missing.exe"), Path("missing.exe"), false},
  };
  for (const auto& [first, second, expected] : cases) {
    // Set to the wrong answer first, so IsSameFile has to write its result each time. A missing
    // file is no error here, but it is the same as nothing, not even itself.
    bool same = !expected;
    Status status = IsSameFile(first, second, same);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(same, expected) << first << " and " << second;
  }
}

TEST_F(FilesContractTest, CheckWritableRefusesAReadOnlyFileAndChangesNothing) {
  const std::string path = Path("Morvessan.exe");
  WriteText(path, "contents");
  // The check runs as an ordinary user, who may not be the one that made these files, so the
  // folder and the file are opened first. Otherwise a refusal could come from ownership and not
  // from the read-only mark.
  platform_test::OpenToEveryone(scratch_.path());
  platform_test::OpenToEveryone(path);
  std::string message;
  EXPECT_TRUE(platform_test::CheckWritableAsOrdinaryUser(path, message)) << message;

  Status status = CheckWritable(Path("missing"));
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), Path("missing"))) << status.message();
  // Asking whether a file can be written must not create it, as opening it in a creating mode
  // would.
  EXPECT_FALSE(std::filesystem::exists(Native(Path("missing"))));

  // Where the mark does not stop writes, a refusal can't be expected. The checks above have
  // already run by then; only the read-only part is skipped.
  if (!platform_test::ReadOnlyMarkBinds(scratch_.path())) {
    GTEST_SKIP() << "the system lets this user write read-only files (Wine run by root)";
  }
  const uint32_t readOnly = platform_test::ReadOnlyWithOtherMarks().marked;
  SetFileMarks(path, readOnly);
  EXPECT_FALSE(platform_test::CheckWritableAsOrdinaryUser(path, message));
  EXPECT_TRUE(Names(message, path)) << message;
  EXPECT_EQ(FileMarks(path), readOnly);
  EXPECT_EQ(ReadText(path), "contents");
}

// --- The folder lock ------------------------------------------------------------

TEST_F(FilesContractTest, FolderLockShutsOutOtherProcessesAndLeavesNothingBehind) {
  const std::string folder = Path("game");
  ASSERT_TRUE(std::filesystem::create_directory(Native(folder)));
  WriteText(folder + "/Morvessan.exe", "exe");
  const std::vector<std::string> before = EntriesOf(folder);

  {
    FolderLock lock;
    // Starts as true, so TryAcquire has to report the lock as obtained. An ok status alone does
    // not mean that: a lock held elsewhere is reported through `busy`.
    bool busy = true;
    Status status = lock.TryAcquire(folder, busy);
    ASSERT_TRUE(status.ok()) << status.message();
    ASSERT_FALSE(busy);
    // The helper's 1 means the other process found the folder locked, and 0 that it could take the
    // lock. The question is put from another process because that is whom the lock has to keep
    // out.
    EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(folder), 1);
    // Checked while the lock is held, so no lock file may show among the game's files even for
    // that time.
    EXPECT_EQ(EntriesOf(folder), before);
    lock.Release();
    EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(folder), 0);

    // The same object must be usable again after Release. This time nothing releases it
    // explicitly, so the end of the block has to.
    status = lock.Acquire(folder);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(folder), 1);
  }
  EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(folder), 0);
  EXPECT_EQ(EntriesOf(folder), before);
}

// However the folder is named (a link to it, another path to it), it is one
// lock: two runs never work on one folder at once.
TEST_F(FilesContractTest, FolderLockIsTheFoldersWhateverItsSpelling) {
  const std::string folder = Path("game");
  ASSERT_TRUE(std::filesystem::create_directory(Native(folder)));
  const std::vector<std::string> spellings = platform_test::OtherSpellingsOf(folder);
  // With no other spelling the loops below would run zero times and pass without testing anything.
  ASSERT_FALSE(spellings.empty());

  FolderLock lock;
  Status status = lock.Acquire(folder);
  ASSERT_TRUE(status.ok()) << status.message();
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(spelling), 1) << spelling;
  }
  lock.Release();
  for (const std::string& spelling : spellings) {
    EXPECT_EQ(platform_test::TryFolderLockInOtherProcess(spelling), 0) << spelling;
  }
}

// Windows keeps one copy of a file that an old program writes under a
// protected folder, however the program named the folder; other systems keep
// none.
TEST_F(FilesContractTest, VirtualStorePathIsTheFoldersWhateverItsSpelling) {
  const std::string folder = Path("game");
  ASSERT_TRUE(std::filesystem::create_directory(Native(folder)));
  // The store's location depends on the system and the user, so no fixed path is expected. The
  // plain spelling's answer is the measure for the others.
  const std::string store = VirtualStorePath(folder + MWP_SEP "Morvessan.CFG");
  for (const std::string& spelling : platform_test::OtherSpellingsOf(folder)) {
    EXPECT_EQ(VirtualStorePath(WithTrailingSeparator(spelling) + "Morvessan.CFG"), store)
        << spelling;
  }
}

TEST_F(FilesContractTest, FolderLockOnAMissingFolderIsAnErrorNamingIt) {
  FolderLock lock;
  bool busy = false;
  Status status = lock.TryAcquire(Path("missing"), busy);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(Names(status.message(), Path("missing"))) << status.message();
  // Locking must not bring the folder into being.
  EXPECT_FALSE(std::filesystem::exists(Native(Path("missing"))));
}

// --- Names as the game finds them -------------------------------------------

TEST_F(FilesContractTest, ANameIsFoundWhateverTheCaseOfItsLetters) {
  std::filesystem::create_directories(Native(Path("DATA/cache")));
  WriteText(Path("DATA/cache/Thing.FRM16"), "the game's");

  std::string found;
  // Each of the three parts differs in case from what is on disk, so the lookup has to match level
  // by level and not just the last name.
  ASSERT_TRUE(
      FindAsTheGameDoes(scratch_.path(), "data" MWP_SEP "Cache" MWP_SEP "thing.frm16", found).ok());

  EXPECT_EQ(ReadText(found), "the game's");
  // Where the file system ignores case, the path returned may keep either spelling and still be
  // right, so the file's identity is compared.
  bool same = false;
  ASSERT_TRUE(IsSameFile(found, Path("DATA/cache/Thing.FRM16"), same).ok());
  EXPECT_TRUE(same) << found;
}

TEST_F(FilesContractTest, TheExactSpellingWinsAndAMissingNameKeepsItsOwn) {
  WriteText(Path("MORVESSAN.EXE"), "another spelling");
  // On a file system that ignores case this writes into the file made just above, so "exact" is
  // the expected text there as well.
  WriteText(Path("Morvessan.exe"), "exact");
  std::filesystem::create_directories(Native(Path("Backup")));

  std::string exe;
  std::string made;
  ASSERT_TRUE(FindAsTheGameDoes(scratch_.path(), "Morvessan.exe", exe).ok());
  // The existing part is resolved, "BACKUP" to "Backup", while the missing last part keeps the
  // caller's spelling and the lookup still succeeds. The path can then be used to create the file.
  ASSERT_TRUE(FindAsTheGameDoes(scratch_.path(), "BACKUP" MWP_SEP "New Name.CFG", made).ok());

  EXPECT_EQ(ReadText(exe), "exact");
  EXPECT_EQ(BaseName(made), "New Name.CFG");
  ASSERT_TRUE(WriteFileAtomically(made, Bytes("made")).ok());
  // Shows that the new file landed in the existing "Backup", where a folder that differs only in
  // case would have been missed or doubled.
  EXPECT_EQ(EntriesOf(Path("Backup")), std::vector<std::string>{"New Name.CFG"});
}

// Which of two spellings the game would read is not defined, where the file
// system can hold both.
TEST_F(FilesContractTest, TwoOtherSpellingsOfANameAreRefusedNamingBoth) {
  WriteText(Path("MORVESSAN.CFG"), "one");
  WriteText(Path("morvessan.cfg"), "two");
  // Two entries mean that the file system tells case apart. Otherwise the second write went into
  // the first file, there is just one candidate, and the lookup must simply succeed.
  const bool bothExist = EntriesOf(scratch_.path()).size() == 2;

  std::string found;
  Status status = FindAsTheGameDoes(scratch_.path(), "Morvessan.CFG", found);

  if (!bothExist) {
    EXPECT_TRUE(status.ok()) << status.message();
    return;
  }
  ASSERT_FALSE(status.ok());
  // The kind lets a caller tell this refusal from a failed read, and naming both files lets the
  // user decide which one to remove.
  EXPECT_EQ(status.kind(), StatusKind::kAmbiguous);
  EXPECT_TRUE(Names(status.message(), Path("MORVESSAN.CFG"))) << status.message();
  EXPECT_TRUE(Names(status.message(), Path("morvessan.cfg"))) << status.message();
}

// --- Temporary names -------------------------------------------------------------

TEST(TemporaryNameTest, OnlyTheWritersPatternIsTemporary) {
  // The whole name has to fit: a dot, at least one character, ".mwp-tmp" in small letters, then
  // exactly six digits at the very end. Anything looser could take a user's own file for a
  // leftover.
  const std::pair<const char*, bool> cases[] = {
      {".Morvessan.CFG.mwp-tmp000000", true},
      {".x.mwp-tmp123456", true},
      {".Ünïcödé.frm16.mwp-tmp987654", true},
      {"Morvessan.CFG.mwp-tmp000000", false},  // no leading dot
      {".mwp-tmp123456", false},               // no name at all
      {".x.mwp-tmp12345", false},              // five digits
      {".x.mwp-tmp1234567", false},            // seven digits
      {".x.mwp-tmp12345a", false},
      {".x.mwp-tmp123456.bak", false},
      {".x.MWP-TMP123456", false},
      {"Morvessan.CFG", false},
      {"", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsTemporaryName(name), expected) << name;
}

}  // namespace
}  // namespace mwp
