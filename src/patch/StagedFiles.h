#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Status.h"

namespace mwp {

// The new versions of several game files. Each is written in full under a
// temporary name beside its game file; only when every one is complete are
// they renamed into place, one after another. Until then no game file has
// changed, and whatever has not been published when this object goes away is
// removed again.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  // A writer for the new content of `destination`, owned by this object. The
  // caller opens and finishes it (directly or through a copy or a widening).
  AtomicFileWriter& Add(const std::string& destination,
                        Durability durability = Durability::kRegenerable);

  // Renames every finished file over its destination, in the order added.
  // Stops at the first failure; the files published before it stay.
  Status PublishAll();

 private:
  std::vector<std::unique_ptr<AtomicFileWriter>> writers_;
};

// Opens `writer`, writes `contents` and finishes it.
Status StageContents(const void* contents, size_t size, AtomicFileWriter& writer);

// `status` with the temporary name of `writer` shown as its destination, for
// steps that work on the staged file by its name but whose messages should
// name the game file.
Status NamingDestination(const Status& status, const AtomicFileWriter& writer);

}  // namespace mwp
