/*
 * Presents a byte range of another stream as a stream of its own, with positions counted from 0 at
 * the window's start. The constructor chooses whether the wrapped stream is only read or also
 * written; everything else goes through one cursor and one open count. The wrapped stream must
 * outlive this object, since only its raw pointer is kept.
 */
#pragma once
// A window of another stream (not owned): reads and writes are confined to [start, start + length).
#include <cstdint>

#include "stream/Stream.h"

namespace kiv {

class SubStream : public IWritableStream {
  DECLARE_TYPE_IDENTITY(SubStream, "SubStream", IWritableStream)
 public:
  SubStream(IStream* reading, std::uint32_t start, std::uint32_t length);
  SubStream(IWritableStream* writing, std::uint32_t start, std::uint32_t length);
  ~SubStream() override = default;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  // Like the wider forms below, this answers the bytes read, so a value cut by the window's end
  // gives a short count; bytes land in memory order, unswapped.
  std::uint32_t ReadU8(std::uint8_t* value) override { return Read(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return Read(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return Read(value, 4); }
  // A position past the end stops at length_, where Read and Write answer 0.
  void Seek(std::uint32_t position) override { position_ = position < length_ ? position : length_; }
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  const std::uint8_t* Map(std::uint32_t) override { return nullptr; }
  void Unmap() override {}
  bool IsMapped() const override { return false; }
  std::uint32_t GetSize() override { return length_; }
  bool IsModified() override;
  bool IsValid() override;
  std::uint32_t Write(const void* source, std::uint32_t count) override;

 private:
  // Each constructor sets just one of the two pointers, so a writing window can be read as well.
  IStream* Wrapped() const { return reading_ ? reading_ : static_cast<IStream*>(writing_); }

  IStream* reading_ = nullptr;
  IWritableStream* writing_ = nullptr;
  std::uint32_t start_ = 0;
  std::uint32_t length_ = 0;
  std::uint32_t position_ = 0;
  std::int32_t openCount_ = 0;
};

}  // namespace kiv
