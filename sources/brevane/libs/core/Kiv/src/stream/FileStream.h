#pragma once
// A stream over a file descriptor: what saves and archives are read and written through.
//
// Reads, writes and Map use positioned I/O at the stream's own position, so Map never moves the
// position and the descriptor's offset never drifts from it. An appending stream (mode 8) writes
// at the end of the file, where its position starts, and its position follows the end it wrote.
#include <cstdint>

#include "stream/Stream.h"

namespace kiv {

class FileStream : public IWritableStream {
  DECLARE_TYPE_IDENTITY(FileStream, "FileStream", IWritableStream)
 public:
  // Open-mode bits. Mode 2 saves a file (create, truncate); 0x20 creates without truncating.
  enum Mode : std::uint32_t { kRead = 1, kWrite = 2, kAppend = 8, kTruncate = 0x10, kCreate = 0x20 };

  FileStream() = default;
  // Records the name and mode; nothing is opened until Open.
  explicit FileStream(const String& name, std::uint32_t mode = kRead, bool normalise = true);
  ~FileStream() override;

  // Records the name (normalised when asked) and mode, releases a held descriptor and opens the file.
  bool OpenFile(const String& name, std::uint32_t mode, bool normalise = true);
  const String& GetName() const { return name_; }

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return Read(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return Read(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return Read(value, 4); }
  // Not clamped: a position past the end is kept and reads there answer 0.
  void Seek(std::uint32_t position) override { position_ = position; }
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  // Reads count bytes at the position into a block of the stream's own.
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override;
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override;
  bool IsModified() override;
  bool IsValid() override { return true; }
  std::uint32_t Write(const void* source, std::uint32_t count) override;

 private:
  void Release();
  // Positioned reads of count bytes at offset until done, the end or an error.
  std::uint32_t ReadAt(std::uint8_t* destination, std::uint32_t count, std::uint32_t offset);

  std::uint64_t modificationTime_ = 0;
  bool normalise_ = true;
  String name_;
  bool mapped_ = false;
  bool open_ = false;  // descriptor acquired
  std::uint8_t* mapCopy_ = nullptr;
  std::int32_t openCount_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t mode_ = kRead;
  int descriptor_ = -1;
  std::int64_t cachedSize_ = -1;
};

}  // namespace kiv
