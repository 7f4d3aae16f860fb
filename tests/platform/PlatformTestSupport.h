#pragma once

// What the file layer's tests need to ask of the system around the layer: the
// file marks it must keep or clear, and a second process. One implementation
// per system.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace mwp::platform_test {

// The marks of a file that its replacement must keep: the permission bits on
// POSIX, the attribute bits on Windows.
uint32_t FileMarks(const std::string& path);
void SetFileMarks(const std::string& path, uint32_t marks);

// Marks that make a file read-only together with other marks that clearing the
// read-only mark must leave alone, and the same marks without the read-only one.
struct ReadOnlyMarks {
  uint32_t marked;
  uint32_t cleared;
};
ReadOnlyMarks ReadOnlyWithOtherMarks();
// Marks of a writable file that differ from those of a new file.
uint32_t UnusualWritableMarks();

// Whether a second process running this program, while the caller holds the
// folder's lock, finds the lock busy: 1 busy, 0 free (it took it and let it
// go), -1 the attempt failed.
int TryFolderLockInOtherProcess(const std::string& folder);

// Other names for the existing folder `folder` that the system offers: a
// link to it (made beside it) on every system that has them; on Windows also
// its \\?\ form and, under Wine, the same folder through the drive that
// maps the Unix root. Each as a path the file layer takes.
std::vector<std::string> OtherSpellingsOf(const std::string& folder);

// CheckWritable as an ordinary user sees it. The superuser on POSIX may write
// any file whatever its permission bits, so there the check runs in a child
// process that has given up its privileges (as user "nobody"); the file and
// the folders above it must be readable to everyone. `message` receives the
// failure's message.
bool CheckWritableAsOrdinaryUser(const std::string& path, std::string& message);
// Whether the system refuses, to the user that CheckWritableAsOrdinaryUser
// runs as, to open a file with the read-only mark for writing. Wine run by the
// superuser does not refuse: it lets the superuser through as Unix does.
bool ReadOnlyMarkBinds(const std::string& scratchFolder);
// Lets every user reach a scratch folder, or write a scratch file, for
// CheckWritableAsOrdinaryUser.
void OpenToEveryone(const std::string& path);

// A stream on a file that the system refuses to flush to
// disk: a FIFO made in `folder` on POSIX (fsync has nothing to write), a file
// in `folder` opened for reading alone on Windows (FlushFileBuffers needs the
// right to write). For the caller to close.
FILE* OpenUnflushableStream(const std::string& folder);

// The folder where the system keeps programs' state for the user running the
// tests, found by the system's convention rather than the file layer's code:
// %LOCALAPPDATA% on Windows; elsewhere $XDG_STATE_HOME, or ~/.local/state when
// that is unset or relative.
std::string UserStateFolder();

// The system's own record of the player's Steam installation, pointed at a
// made-up one in `scratchFolder` for the life of the object, or removed when
// that is "", and put back as it was afterwards: $HOME on POSIX (the Steam
// folder is then $HOME/.local/share/Steam), the value SteamPath of
// HKEY_CURRENT_USER\Software\Valve\Steam on Windows (written, as Steam
// writes it, with forward slashes).
class SteamSettingChange {
 public:
  explicit SteamSettingChange(const std::string& scratchFolder);
  ~SteamSettingChange();
  SteamSettingChange(const SteamSettingChange&) = delete;
  SteamSettingChange& operator=(const SteamSettingChange&) = delete;

  // The Steam folder as SystemInstallPlaces must name it then; "" for none.
  const std::string& steamFolder() const { return steamFolder_; }

 private:
  std::string steamFolder_;
  std::optional<std::string> previous_;  // none: there was no setting
  // Windows: the registry keys that were made for the test, to remove again.
  bool madeSteamKey_ = false;
  bool madeValveKey_ = false;
};

}  // namespace mwp::platform_test
