#include "widen/WidenSupport.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/Files.h"

namespace mwp {
namespace {

// Collects what a stdio stream writes, for the record writer that only knows
// streams. Owns the stream and the buffer that open_memstream allocates.
class MemoryOutputStream {
 public:
  MemoryOutputStream() : stream_(open_memstream(&buffer_, &size_)) {}
  ~MemoryOutputStream() {
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(buffer_);
  }
  MemoryOutputStream(const MemoryOutputStream&) = delete;
  MemoryOutputStream& operator=(const MemoryOutputStream&) = delete;

  FILE* stream() const { return stream_; }

  // Closes the stream and appends everything written to it to `out`.
  Status AppendTo(std::vector<uint8_t>& out) {
    FILE* stream = std::exchange(stream_, nullptr);
    if (stream == nullptr || std::fclose(stream) != 0) {
      return Status::Error("can't keep the rebuilt image in memory");
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(buffer_);
    out.insert(out.end(), bytes, bytes + size_);
    return Status::Ok();
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  FILE* stream_ = nullptr;
};

}  // namespace

Status ReadFrame16FromMemory(const uint8_t* bytes, size_t size, Frame16& image) {
  // fmemopen refuses an empty buffer, and an empty record is damaged anyway.
  if (size == 0) return Status::Error("damaged image: file ends inside the header");
  // A stream opened for reading never writes to its buffer, so dropping const is safe.
  StdioFile stream(fmemopen(const_cast<uint8_t*>(bytes), size, "rb"));
  if (!stream) return Status::Error("can't read the image from memory");
  Status status = image.ReadHeader(stream.get());
  if (status.ok()) status = image.ReadBody(stream.get());
  return status;
}

Status AppendFrame16(Frame16& image, std::vector<uint8_t>& out) {
  MemoryOutputStream memory;
  if (memory.stream() == nullptr) return Status::Error("can't keep the rebuilt image in memory");
  Status status = image.WriteHeader(memory.stream());
  if (status.ok()) status = image.WriteLayers(memory.stream());
  if (!status.ok()) return status;
  return memory.AppendTo(out);
}

std::string WideningFailure(const std::string& name, const std::string& reason) {
  return "Can't widen " + name + ": " + reason;
}

WidenOutcome WidenFile(const std::string& source, const std::string& destination,
                       RunReporter& reporter, const ContentWidener& widen) {
  std::vector<uint8_t> contents;
  Status status = ReadWholeFile(source, contents);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  std::vector<uint8_t> widened;
  const WidenOutcome outcome = widen(contents, widened);
  if (outcome != WidenOutcome::kWritten && outcome != WidenOutcome::kCopiedUnchanged) {
    return outcome;
  }
  status = WriteFileAtomically(destination, widened);
  if (!status.ok()) {
    reporter.ShowMessage(status.message());
    return WidenOutcome::kFailed;
  }
  return outcome;
}

}  // namespace mwp
