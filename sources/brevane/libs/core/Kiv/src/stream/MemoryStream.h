#pragma once
// Streams whose content is in memory: growable (MemoryStream), a borrowed block (MemoryViewStream)
// and a fixed aligned block (AlignedMemoryStream). The two fixed forms answer as MemoryStream.
#include <cstdint>

#include "core/Memory.h"
#include "stream/Stream.h"

namespace kiv {

class MemoryStream : public IWritableStream {
  DECLARE_TYPE_IDENTITY(MemoryStream, "MemoryStream", IWritableStream)
 public:
  // An empty growable stream.
  MemoryStream() = default;
  // A growable stream holding a copy of the bytes, positioned at 0.
  MemoryStream(const void* bytes, std::uint32_t size);
  ~MemoryStream() override = default;

  bool Open() override {
    ++openCount_;
    return true;
  }
  void Close() override {
    if (openCount_ > 0) --openCount_;
  }
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return ReadTyped(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return ReadTyped(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return ReadTyped(value, 4); }
  void Seek(std::uint32_t position) override;
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { mapped_ = false; }
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override { return static_cast<std::uint32_t>(content_.size); }
  bool IsModified() override { return false; }
  bool IsValid() override { return true; }
  // Growable form: writes at the position, growing the content (twice the needed size).
  std::uint32_t Write(const void* source, std::uint32_t count) override;

  // The content bytes (data, size, capacity; capacity 0 when the stream does not own them).
  const Buffer& Content() const { return content_; }
  std::uint8_t* Data() { return content_.data; }
  // Empties the content (owned bytes are freed) and rewinds.
  void Reset();

 protected:
  std::uint32_t ReadTyped(void* value, std::uint32_t width);
  // Fixed forms: copies into the block at the position, never past its end.
  std::uint32_t WriteInPlace(const void* source, std::uint32_t count);

  Buffer content_;
  std::uint32_t position_ = 0;
  bool mapped_ = false;
  std::int32_t openCount_ = 0;
};

// A stream over a block owned elsewhere; never grows and never frees it.
class MemoryViewStream : public MemoryStream {
 public:
  // A writable view.
  MemoryViewStream(void* bytes, std::uint32_t size);
  // A read-only view (for example of a read-only mapping): Write answers 0.
  MemoryViewStream(const void* bytes, std::uint32_t size);
  std::uint32_t Write(const void* source, std::uint32_t count) override;

 private:
  bool readOnly_ = false;
};

// A zero-filled block of a fixed size whose start is a multiple of the alignment (a power of two).
class AlignedMemoryStream : public MemoryStream {
 public:
  AlignedMemoryStream(std::uint32_t size, std::uint32_t alignment);
  ~AlignedMemoryStream() override;
  std::uint32_t Write(const void* source, std::uint32_t count) override { return WriteInPlace(source, count); }

 private:
  std::uint8_t* raw_ = nullptr;
};

}  // namespace kiv
