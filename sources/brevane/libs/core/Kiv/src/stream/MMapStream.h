#pragma once
// A read-only memory-mapped view of a file or of a byte range of it; what directory file systems
// and stored archive entries hand out. The mapping is made at the first access and the descriptor
// closed at once, so many open mapped files hold no descriptors. A large read that comes before any
// mapping is read through the descriptor instead: the kernel then copies from its page cache as
// read(2) does, where copying out of a fresh mapping would take a page fault every few pages.
//
// A view can also read from a file mapped once and shared (MappedFile): it then maps nothing and
// holds no descriptor of its own; large reads before its first mapped access go through the shared
// descriptor.
#include <cstdint>
#include <memory>

#include "stream/MappedFile.h"
#include "stream/Stream.h"

namespace kiv {

class MMapStream : public IStream {
  DECLARE_TYPE_IDENTITY(MMapStream, "MMapStream", IStream)
 public:
  // Reads of at least this many bytes before the first mapping go through the descriptor.
  static constexpr std::uint32_t kDirectReadMin = 64 * 1024;

  // The whole file.
  explicit MMapStream(const String& name);
  // size bytes from offset; size 0 means up to the end of the file.
  MMapStream(const String& name, std::uint64_t offset, std::uint32_t size);
  // size bytes from offset of a shared mapping (size 0: up to its end); the name is the file's.
  MMapStream(std::shared_ptr<const MappedFile> file, std::uint64_t offset, std::uint32_t size);
  ~MMapStream() override;

  const String& GetName() const { return name_; }

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return openCount_ != 0; }
  std::uint32_t Read(void* destination, std::uint32_t count) override;
  std::uint32_t ReadU8(std::uint8_t* value) override { return ReadTyped(value, 1); }
  std::uint32_t ReadU16(std::uint16_t* value) override { return ReadTyped(value, 2); }
  std::uint32_t ReadU32(std::uint32_t* value) override { return ReadTyped(value, 4); }
  void Seek(std::uint32_t position) override { position_ = position < length_ ? position : length_; }
  void Skip(std::int32_t delta) override;
  std::uint32_t Tell() override { return position_; }
  const std::uint8_t* Map(std::uint32_t count) override;
  void Unmap() override { mapped_ = false; }
  bool IsMapped() const override { return mapped_; }
  std::uint32_t GetSize() override { return length_; }
  bool IsModified() override;
  bool IsValid() override { return true; }

 private:
  bool PrepareMapping();
  bool MapFile();
  std::uint32_t ReadDirect(void* destination, std::uint32_t count);
  std::uint32_t ReadTyped(void* value, std::uint32_t width);
  // The descriptor large reads go through, or -1.
  int ReadDescriptor() const { return shared_ ? (open_ ? shared_->Descriptor() : -1) : descriptor_; }

  std::shared_ptr<const MappedFile> shared_;
  // The first byte of the view once mapped (null before).
  const std::uint8_t* view_ = nullptr;
  std::uint64_t modificationTime_ = 0;
  String name_;
  std::uint64_t offset_ = 0;
  std::uint64_t alignedOffset_ = 0;
  std::uint32_t requestedSize_ = 0;
  std::uint32_t delta_ = 0;
  std::uint8_t* address_ = nullptr;
  std::uint32_t length_ = 0;
  std::uint32_t position_ = 0;
  bool mapped_ = false;
  bool open_ = false;
  std::int32_t openCount_ = 0;
  int descriptor_ = -1;
  std::uint64_t mappedLength_ = 0;
};

}  // namespace kiv
