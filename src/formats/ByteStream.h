#pragma once

// Where the record code reads its bytes from and writes them to: a stdio
// stream or a buffer in memory, behind one interface, so that the same reader
// and writer serve files and bytes held in memory on every system.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/Status.h"

namespace mwp {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads exactly `count` bytes into `destination`; false when the source ends
  // first, having then consumed whatever was left.
  virtual bool Read(uint8_t* destination, size_t count) = 0;
  // Appends exactly `count` bytes to `out`; false when the source ends first.
  // A count taken from a damaged file never makes it allocate more than the
  // source holds.
  virtual bool Append(size_t count, std::vector<uint8_t>& out) = 0;
  // How far the source stands from the start of its file or buffer; -1 when
  // the stream cannot tell.
  virtual int64_t Position() const = 0;
};

// Reads `size` bytes that the caller keeps alive for the source's lifetime.
// Every read is checked against what is left, so nothing past the end is touched.
class MemoryByteSource final : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  explicit MemoryByteSource(const std::vector<uint8_t>& bytes)
      : MemoryByteSource(bytes.data(), bytes.size()) {}

  bool Read(uint8_t* destination, size_t count) override;
  bool Append(size_t count, std::vector<uint8_t>& out) override;
  int64_t Position() const override { return static_cast<int64_t>(position_); }

 private:
  size_t Left() const { return size_ - position_; }

  const uint8_t* bytes_;
  size_t size_;
  size_t position_ = 0;
};

// Reads a stdio stream from where it stands; the caller keeps it open.
class FileByteSource final : public ByteSource {
 public:
  explicit FileByteSource(FILE* stream) : stream_(stream) {}

  bool Read(uint8_t* destination, size_t count) override;
  bool Append(size_t count, std::vector<uint8_t>& out) override;
  int64_t Position() const override;

 private:
  FILE* stream_;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes `count` bytes; an error carries the reason.
  virtual Status Write(const uint8_t* bytes, size_t count) = 0;
};

// Appends to a vector that the caller owns.
class VectorByteSink final : public ByteSink {
 public:
  explicit VectorByteSink(std::vector<uint8_t>& out) : out_(out) {}
  Status Write(const uint8_t* bytes, size_t count) override;

 private:
  std::vector<uint8_t>& out_;
};

}  // namespace mwp
