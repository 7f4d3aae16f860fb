#include "patch/StagedFiles.h"

namespace mwp {

AtomicFileWriter& StagedFiles::Add(const std::string& destination, Durability durability) {
  writers_.push_back(std::make_unique<AtomicFileWriter>(destination, durability));
  return *writers_.back();
}

Status StagedFiles::PublishAll() {
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    if (!writer->finished()) {
      return Status::Error("Can't write " + writer->destination() + ": its new content is missing");
    }
  }
  for (const std::unique_ptr<AtomicFileWriter>& writer : writers_) {
    Status status = writer->Publish();
    if (!status.ok()) return status;
  }
  return Status::Ok();
}

Status StageContents(const void* contents, size_t size, AtomicFileWriter& writer) {
  Status status = writer.Open();
  if (status.ok()) status = writer.Write(contents, size);
  if (status.ok()) status = writer.Finish();
  if (!status.ok()) writer.Discard();
  return status;
}

Status NamingDestination(const Status& status, const AtomicFileWriter& writer) {
  const std::string& temporary = writer.temporaryPath();
  if (status.ok() || temporary.empty()) return status;
  std::string message = status.message();
  for (size_t at = message.find(temporary); at != std::string::npos;
       at = message.find(temporary, at + writer.destination().size())) {
    message.replace(at, temporary.size(), writer.destination());
  }
  return Status::Error(message);
}

}  // namespace mwp
