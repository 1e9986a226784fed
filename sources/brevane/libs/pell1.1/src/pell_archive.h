#pragma once
// The three kinds of archive the file system searches: the indexed archive ("Pelarch1", hashed
// tables of contents and an information record; the sound packs), the zip-style archive (an end
// index tagged "ZET_", or a walk over ZIP local file headers) and the folder archive (bare file
// names mapped to the full paths of loose files).
//
// Archive bytes come from outside: every offset, size and count is checked against the real
// archive in 64 bits before it is used, and an entry that runs past the archive's end is cut there.
#include <cstdint>

#include "pell_filesystem.h"
#include "pell_linear_allocator.h"
#include "pell_memory.h"

namespace pell {

constexpr std::uint32_t kFolderArchiveSeed1 = 444444444u;
constexpr std::uint32_t kFolderArchiveSeed2 = 314159265u;

class IndexedArchive final : public ArchiveInterface {
 public:
  // Reads the header and the table of contents (full paths or file names) from the file, which
  // lies at `segment` of its container.
  IndexedArchive(FileInterface* file, const FileSegment& segment, bool useFullPaths, const char* name);

  bool GetFileSegment(const char* name, std::int32_t* offset, std::int32_t* size) override;
  const char* GetContainerPath() override { return valid_ ? containerPath_.CStr() : ""; }
  const char* GetName() override { return valid_ ? name_.CStr() : ""; }
  bool IsValid() override { return valid_; }
  std::int32_t GetFileCount() override { return valid_ ? entryCount_ : 0; }
  bool IsIndexed() override { return true; }
  bool GetInfo(ArchiveInfo* info) override;

 private:
  void Load(FileInterface* file, const char* name);

  bool valid_ = false;
  bool useFullPaths_;
  PellText containerPath_;
  PellText name_;
  FileSegment segment_;
  std::int64_t length_ = 0;  // the archive's real size
  std::int32_t entryCount_ = 0;
  const std::uint8_t* entries_ = nullptr;  // entryCount_ records of 16 bytes
  std::uint32_t seed1_ = 0;
  std::uint32_t seed2_ = 0;
  bool hasInfo_ = false;
  PellText infoText_;
  std::int32_t infoA_ = -1;
  std::int32_t infoB_ = 0;
  bool infoFlag0_ = false;
  bool infoFlag1_ = false;
  LinearAllocator tables_;
};

// One entry of a zip-style archive, stored as a local header.
struct ZipEntry {
  PellText name;                    // the whole name (folded to lower case when the archive folds)
  std::uint32_t fileNameStart = 0;  // where the file-name part begins; the directory part precedes it
  std::uint32_t dataOffset = 0;     // from the archive's start
  std::uint32_t signature = 0;
  std::uint16_t version = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
};

class ZipArchive final : public ArchiveInterface {
 public:
  ZipArchive(FileInterface* file, const FileSegment& segment, bool lowercase, bool stripDirectories, const char* name);
  ~ZipArchive() override;

  // Only stored entries (method 0) can be opened.
  bool GetFileSegment(const char* name, std::int32_t* offset, std::int32_t* size) override;
  const char* GetContainerPath() override { return containerPath_.CStr(); }
  const char* GetName() override { return name_.CStr(); }
  bool IsValid() override { return valid_; }
  std::int32_t GetFileCount() override { return static_cast<std::int32_t>(entries_.Size()); }
  bool IsIndexed() override { return false; }

  // The stored entry under a key (as kept: folded and stripped as the archive does), or null.
  const ZipEntry* FindEntry(const char* key) const;
  // Whether the archive was read from its end index (else by walking local headers).
  bool UsesEndIndex() const { return endIndex_; }

 private:
  void ReadEndIndex(FileInterface* file, std::uint32_t total);
  void WalkLocalHeaders(FileInterface* file);
  // Normalises the name and keeps the entry; false without memory.
  bool Keep(ZipEntry entry, const char* rawName, std::uint32_t length);
  void SortAndMerge();
  const char* KeyOf(const ZipEntry& entry) const;
  std::int32_t Search(const char* name, bool fold) const;

  PellText containerPath_;
  PellText name_;
  FileSegment segment_;
  bool lowercase_;
  bool stripDirectories_;
  bool valid_ = false;
  bool endIndex_ = false;
  std::int64_t length_ = 0;
  PellArray<ZipEntry> entries_;  // sorted by key once built; a later entry with a key replaced the earlier
};

class FolderArchive final : public ArchiveInterface {
 public:
  FolderArchive(const char* folderPath, std::int32_t count, const char* const* names, bool useFullPaths,
                const char* name);

  bool GetFileSegment(const char*, std::int32_t*, std::int32_t*) override { return false; }
  // The loose file's full path; the segment stays inactive (the file is opened directly).
  bool Find(const char* name, const char** containerPath, FileSegment* segment) override;
  const char* GetContainerPath() override { return folderPath_.CStr(); }
  const char* GetName() override { return name_.CStr(); }
  bool IsValid() override { return true; }
  std::int32_t GetFileCount() override { return static_cast<std::int32_t>(table_.Size()); }
  bool IsIndexed() override { return false; }

  // Whether building it ran out of memory (some names may be missing then).
  bool OutOfMemory() const { return outOfMemory_; }

 private:
  struct Entry {
    std::uint32_t h1;
    std::uint32_t h2;
    std::uint32_t offset;
  };

  PellText folderPath_;
  PellText name_;
  bool useFullPaths_;
  PellArray<char> paths_;
  PellArray<Entry> table_;
  bool outOfMemory_ = false;
};

}  // namespace pell
