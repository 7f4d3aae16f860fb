#include "formats/StreamIO.h"

#include <algorithm>
#include <cerrno>

#include "platform/Files.h"

namespace mwp {

namespace {
// Large enough to keep fread calls few, small enough that a lying length costs nothing.
constexpr size_t kReadChunkBytes = 64 * 1024;
}  // namespace

bool ReadExactly(FILE* stream, uint8_t* destination, size_t count) {
  return count == 0 || std::fread(destination, 1, count, stream) == count;
}

namespace {
// The bytes left in a seekable stream, or -1 when it cannot tell.
long RemainingBytes(FILE* stream) {
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream);
  if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}
}  // namespace

bool AppendExactly(FILE* stream, size_t count, std::vector<uint8_t>& out) {
  // Where the stream knows its length, a count that the file cannot hold is
  // refused before anything is allocated, and the rest is read in one go.
  long remaining = RemainingBytes(stream);
  if (remaining >= 0) {
    if (count > static_cast<size_t>(remaining)) return false;
    size_t start = out.size();
    out.resize(start + count);
    return ReadExactly(stream, out.data() + start, count);
  }
  while (count > 0) {
    size_t chunk = std::min(count, kReadChunkBytes);
    size_t start = out.size();
    out.resize(start + chunk);
    size_t got = std::fread(out.data() + start, 1, chunk, stream);
    if (got != chunk) {
      out.resize(start + got);
      return false;
    }
    count -= chunk;
  }
  return true;
}

Status WriteAll(FILE* stream, const uint8_t* bytes, size_t count) {
  if (count == 0) return Status::Ok();
  errno = 0;
  if (std::fwrite(bytes, 1, count, stream) != count) {
    int saved = errno;
    return Status::Error("write failed: " + (saved != 0 ? SystemReason(saved) : "short write"));
  }
  return Status::Ok();
}

}  // namespace mwp
