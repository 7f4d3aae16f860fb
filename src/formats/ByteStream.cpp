#include "formats/ByteStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mwp {

namespace {
// Large enough to keep fread calls few, small enough that a lying length costs nothing.
constexpr size_t kReadChunkBytes = 64 * 1024;

// The bytes left in a seekable stream, or -1 when it cannot tell.
long RemainingBytes(FILE* stream) {
  long here = std::ftell(stream);
  if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(stream);
  if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}
}  // namespace

bool MemoryByteSource::Read(uint8_t* destination, size_t count) {
  const size_t taken = std::min(count, Left());
  if (taken > 0) std::memcpy(destination, bytes_ + position_, taken);
  position_ += taken;
  return taken == count;
}

bool MemoryByteSource::Append(size_t count, std::vector<uint8_t>& out) {
  // Refused before anything is allocated, as a seekable file is.
  if (count > Left()) return false;
  out.insert(out.end(), bytes_ + position_, bytes_ + position_ + count);
  position_ += count;
  return true;
}

bool FileByteSource::Read(uint8_t* destination, size_t count) {
  return count == 0 || std::fread(destination, 1, count, stream_) == count;
}

bool FileByteSource::Append(size_t count, std::vector<uint8_t>& out) {
  // Where the stream knows its length, a count that the file cannot hold is
  // refused before anything is allocated, and the rest is read in one go.
  long remaining = RemainingBytes(stream_);
  if (remaining >= 0) {
    if (count > static_cast<size_t>(remaining)) return false;
    size_t start = out.size();
    out.resize(start + count);
    return Read(out.data() + start, count);
  }
  // Any other stream is read in chunks that grow the buffer only as the bytes arrive.
  while (count > 0) {
    size_t chunk = std::min(count, kReadChunkBytes);
    size_t start = out.size();
    out.resize(start + chunk);
    size_t got = std::fread(out.data() + start, 1, chunk, stream_);
    if (got != chunk) {
      out.resize(start + got);
      return false;
    }
    count -= chunk;
  }
  return true;
}

int64_t FileByteSource::Position() const { return std::ftell(stream_); }

Status VectorByteSink::Write(const uint8_t* bytes, size_t count) {
  out_.insert(out_.end(), bytes, bytes + count);
  return Status::Ok();
}

}  // namespace mwp
