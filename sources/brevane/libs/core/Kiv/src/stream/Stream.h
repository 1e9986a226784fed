#pragma once
// The byte stream and file-system interfaces through which every byte the system reads or writes
// passes.
//
// A stream is opened (nested Open/Close pairs are counted), read with Read or the little-endian
// typed reads, positioned with Seek/Skip/Tell, and may hand out a read-only view of its content with
// Map (which never moves the position). Sizes and positions are unsigned 32-bit: a stream holds at
// most 4 GiB minus one byte. Streams are not locked: one thread uses a stream at a time.
//
// A file system (IStreamFactory) is something the stream registry mounts and asks for streams by
// name: a directory, an asset catalog, a folder of an archive, a pack file, a remote host. An entry
// tree (IFileSystem) is the read-only directory tree of an archive, parts of which are mounted.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

namespace kiv {

class IStream {
  DECLARE_ROOT_TYPE_IDENTITY(IStream, "IStream")
 public:
  IStream() = default;
  IStream(const IStream&) = delete;
  IStream& operator=(const IStream&) = delete;
  virtual ~IStream() = default;

  // Raises the open count; the first call acquires the source. Answers whether the stream is open.
  virtual bool Open() = 0;
  // Lowers the open count; the call that brings it to 0 releases the source.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Copies up to count bytes from the position and advances by the bytes copied; 0 at the end.
  virtual std::uint32_t Read(void* destination, std::uint32_t count) = 0;
  // Raw bytes in memory order (the platform and every format are little-endian); answer the bytes
  // read. Memory-backed streams answer 0 and leave the position when fewer bytes than the width
  // remain; file-like streams deliver what remains.
  virtual std::uint32_t ReadU8(std::uint8_t* value) = 0;
  virtual std::uint32_t ReadU16(std::uint16_t* value) = 0;
  virtual std::uint32_t ReadU32(std::uint32_t* value) = 0;
  virtual void Seek(std::uint32_t position) = 0;
  // Position + delta clamped to 0 .. size; 0 does nothing.
  virtual void Skip(std::int32_t delta) = 0;
  virtual std::uint32_t Tell() = 0;
  // Read-only view of the content at the position, at least count bytes, without moving the
  // position; valid until Unmap, Close or destruction. Null when there is nothing to show.
  virtual const std::uint8_t* Map(std::uint32_t count) = 0;
  virtual void Unmap() = 0;
  virtual bool IsMapped() const = 0;
  virtual std::uint32_t GetSize() = 0;
  // Streams over named files: the file's modification time cannot be read or differs from the
  // recorded one. Memory streams: false.
  virtual bool IsModified() = 0;
  virtual bool IsValid() = 0;
};

class IWritableStream : public IStream {
  DECLARE_TYPE_IDENTITY(IWritableStream, "WritableStream", IStream)
 public:
  // Writes at the position and advances by the bytes written.
  virtual std::uint32_t Write(const void* source, std::uint32_t count) = 0;
};

// The string form used by many file formats: a 16-bit byte count n (the length modulo 65 536), then
// n bytes of text, no terminator.
void WriteString(IWritableStream& stream, const String& text);
void WriteCStr(IWritableStream& stream, const char* text);
void WriteStdString(IWritableStream& stream, const std::string& text);
// Reads the string form; the value ends at its first zero byte. Bytes the stream does not have are
// treated as absent (the value is cut at the last byte read).
String ReadString(IStream& stream);
std::string ReadStdString(IStream& stream);

// A mountable file system: answers streams by name from an index of its names.
class IStreamFactory {
  DECLARE_ROOT_TYPE_IDENTITY(IStreamFactory, "IStreamFactory")
 public:
  IStreamFactory() = default;
  IStreamFactory(const IStreamFactory&) = delete;
  IStreamFactory& operator=(const IStreamFactory&) = delete;
  virtual ~IStreamFactory() = default;

  // A new, not yet opened stream over the named file; null when the name is not here.
  virtual std::unique_ptr<IStream> CreateStream(const String& name) = 0;
  // Rebuilds the name index from the source.
  virtual void Refresh() = 0;
  // Every indexed name for "*" or an empty pattern; otherwise the names whose extension equals the
  // pattern, ignoring ASCII case.
  virtual std::vector<String> List(const String& pattern) = 0;
  virtual std::uint32_t Count() = 0;
  // The name under which the registry finds this file system (a directory: its location).
  virtual String GetName() = 0;
  virtual String GetPattern() = 0;
  virtual bool Exists(const String& name) = 0;
};

// One record of an entry tree. Index 0 is the root; index -1 marks the invalid entry.
struct FileEntry {
  std::int32_t index = -1;
  bool isDirectory = true;
  String name;  // leaf name; empty for the root
  std::int32_t parent = -1;
  std::uint32_t childCount = 0;
  std::vector<std::int32_t> children;
};

// The read-only entry tree of an archive. Lookups ignore ASCII case.
class IFileSystem {
  DECLARE_ROOT_TYPE_IDENTITY(IFileSystem, "FileSystem")
 public:
  IFileSystem() = default;
  IFileSystem(const IFileSystem&) = delete;
  IFileSystem& operator=(const IFileSystem&) = delete;
  virtual ~IFileSystem() = default;

  virtual const FileEntry& GetRoot() = 0;
  // The entry, or the invalid entry for an index out of range.
  virtual const FileEntry& GetEntry(std::int32_t index) = 0;
  // The n-th child of an entry, or the invalid entry.
  virtual const FileEntry& GetChild(std::int32_t index, std::uint32_t n) = 0;
  // The entry reached from start by a relative path ("" and "." give start itself).
  virtual const FileEntry& FindPath(std::int32_t start, const String& path) = 0;
  // The first entry below start with the leaf name, breadth-first when recursive.
  virtual const FileEntry& Find(std::int32_t start, const String& name, bool recursive) = 0;
  // Full path of an entry; empty for the root and for indexes out of range.
  virtual String GetPath(std::int32_t index) = 0;
  virtual bool IsFile(std::int32_t index) = 0;
  // A new stream over a file entry (the caller owns it), or null.
  virtual std::unique_ptr<IStream> OpenEntry(std::int32_t index) = 0;
};

// Reads from a block of size bytes at a position, for the memory-backed streams: up to count bytes
// (fewer at the end), advancing the position by what was copied.
inline std::uint32_t ReadFromBlock(const std::uint8_t* data, std::uint32_t size, std::uint32_t& position,
                                   void* destination, std::uint32_t count) {
  if (size == 0 || position >= size) return 0;
  const std::uint32_t n = count < size - position ? count : size - position;
  std::memcpy(destination, data + position, n);
  position += n;
  return n;
}
// A typed read from a block: the whole width or nothing (never past the end).
inline std::uint32_t ReadTypedFromBlock(const std::uint8_t* data, std::uint32_t size, std::uint32_t& position,
                                        void* value, std::uint32_t width) {
  if (size == 0 || position > size || size - position < width) return 0;
  std::memcpy(value, data + position, width);
  position += width;
  return width;
}

// position + delta clamped to 0 .. size, in 64 bits.
inline std::uint32_t ClampedSkip(std::uint32_t position, std::int32_t delta, std::uint32_t size) {
  const std::int64_t target = static_cast<std::int64_t>(position) + delta;
  if (target < 0) return 0;
  if (target > static_cast<std::int64_t>(size)) return size;
  return static_cast<std::uint32_t>(target);
}

}  // namespace kiv
