#pragma once
// A stream over a file named by a path, opened through the engine's file system (so the file may
// lie in an archive). The stream learns its size from its first cursor and keeps it; a file that
// cannot be opened, or is empty, gives no cursor, and an empty one is never opened again.
#include <cstdint>

#include "pell_filesystem.h"
#include "pell_stream.h"

namespace pell {

class StreamCFile final : public StreamInterface {
 public:
  // The size reads -2 until the first cursor has probed it.
  explicit StreamCFile(const char* path);

  StreamCursorInterface* CreateNewCursor() override;
  std::int32_t GetType() override { return kStreamTypeCFile; }

  const char* Path() const { return path_.CStr(); }
  bool HasPath() const { return hasPath_; }
  void SetProbedSize(std::int32_t size) { size_ = size; }

 private:
  PellText path_;
  bool hasPath_ = false;
};

class StreamCFileCursor final : public StreamCursorInterface {
 public:
  // Opens itself at once; check IsValid.
  explicit StreamCFileCursor(StreamCFile* stream);
  ~StreamCFileCursor() override;

  void Open() override;
  void Close() override;
  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
  bool CanSeek() override { return true; }
  std::int32_t Tell() override;
  std::int32_t Read(void* destination, std::int32_t length) override;
  bool IsEnd() override;
  std::int32_t WriteDebugInfo(JsonDebugWriter* writer, std::uint64_t flags) override;

  bool IsValid() const { return valid_; }

 private:
  // The position, taken from the file when it is unset.
  std::int32_t Position();

  FileSystemInterface* fileSystem_ = nullptr;
  FileInterface* file_ = nullptr;
  std::int32_t position_ = -1;  // -1: unset, the file's position holds
  bool valid_ = false;
};

// Stream type 1: parameters are the path text (null gives a stream that opens nothing).
PellUnique<StreamInterface> StreamCFileFactory(const void* parameters);

}  // namespace pell
