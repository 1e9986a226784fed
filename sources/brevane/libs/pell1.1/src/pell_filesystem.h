#pragma once
// The engine's file system: one process-wide FileSystemInterface that resolves a name against a
// stack of base directories and a list of archives and hands back a FileInterface to read from.
// Every actual input goes through the hook table PellFileOps (POSIX hooks by default; the
// embedding program may install its own).
#include <cstddef>
#include <cstdint>

#include "pell_memory.h"
#include "pell_mutex_pthread.h"

namespace pell {

// The file hooks. Seek origins at this level: 0 from the start, 1 from the current position, 2
// from the end with the offset added (so it is 0 or negative). Handles are opaque to the engine.
struct PellFileOps {
  // Elements read; 0 or less on failure.
  std::int32_t (*PellFileRead)(void* destination, std::int32_t elementSize, std::int32_t count, void* handle) = nullptr;
  // Elements written; the engine never writes.
  std::int32_t (*PellFileWrite)(const void* source, std::int32_t elementSize, std::int32_t count,
                                void* handle) = nullptr;
  // 0 on success, else negative.
  std::int32_t (*PellFileSeek)(void* handle, std::int32_t offset, std::int32_t origin) = nullptr;
  // The position, -1 without a handle.
  std::int32_t (*PellFileTell)(void* handle) = nullptr;
  // A handle, or null.
  void* (*PellFileOpen)(const char* path, std::int32_t mode) = nullptr;
  // 0 or negative.
  std::int32_t (*PellFileClose)(void* handle) = nullptr;
  // 0 when the path exists (the flag tells whether it is a directory), else negative; may be absent.
  std::int32_t (*PellFileIsDirectory)(const char* path, bool* isDirectory) = nullptr;
};

// The process-wide hook table. Replaced before the engine's threads start (or by a test while none
// runs).
PellFileOps PellGetFileOps();
void PellSetFileOps(const PellFileOps& ops);

// The mode every engine open uses.
constexpr std::int32_t kPellOpenRead = 6;

// A window of a container file.
struct FileSegment {
  bool active = false;
  std::int32_t start = 0;
  std::int32_t size = 0;
};

// An open file. The plain kind reads through the hooks; the segment kind confines reads and seeks
// to a window of its container. Destroying a file frees it but does not close its handle (the file
// system's CloseFile does both).
class FileInterface : public PellAllocated {
 public:
  // A plain file over an open handle; null when the name cannot be copied.
  static FileInterface* Create(void* handle, const char* name, const PellSite& site);
  virtual ~FileInterface() = default;

  virtual std::int32_t Read(void* destination, std::int32_t elementSize, std::int32_t count);
  virtual std::int32_t Seek(std::int32_t offset, std::int32_t origin);
  virtual std::int32_t Tell();
  virtual std::int32_t Write(const void* source, std::int32_t elementSize, std::int32_t count);
  virtual const char* GetName() const { return name_.CStr(); }
  virtual void* GetHandle() const { return handle_; }
  bool IsSegment() const { return segment_; }

  // Made through Create (the name is set there).
  FileInterface(void* handle, bool segment) : handle_(handle), segment_(segment) {}

 protected:
  PellText name_;
  void* handle_;
  bool segment_;
};

// A file inside a container: the bytes [start, start + size) of the handle's file.
class SegmentFile final : public FileInterface {
 public:
  // Seeks the handle to the segment's start; null when the name cannot be copied.
  static SegmentFile* Create(void* handle, const char* name, std::int32_t start, std::int32_t size,
                             const PellSite& site);

  std::int32_t Read(void* destination, std::int32_t elementSize, std::int32_t count) override;
  std::int32_t Seek(std::int32_t offset, std::int32_t origin) override;
  std::int32_t Tell() override { return position_; }
  std::int32_t Write(const void*, std::int32_t, std::int32_t) override { return 0; }

  std::int32_t Start() const { return start_; }
  std::int32_t Size() const { return size_; }

  // Made through Create.
  SegmentFile(void* handle, std::int32_t start, std::int32_t size)
      : FileInterface(handle, true), start_(start), size_(size) {}

 private:
  std::int32_t start_;
  std::int32_t size_;
  std::int32_t position_ = 0;
};

// The information record of an indexed archive; the descriptor manager gives the fields their
// meaning.
struct ArchiveInfo {
  const char* text = "";
  std::int32_t valueA = -1;
  bool flag0 = false;
  bool flag1 = false;
  std::int32_t valueB = 0;
};

// What every archive answers. Archives keep no file open: they read their table of contents when
// they are built and later only say where an entry lies.
class ArchiveInterface : public PellAllocated {
 public:
  virtual ~ArchiveInterface() = default;
  // Where the entry lies in the container (offset and size), or false.
  virtual bool GetFileSegment(const char* name, std::int32_t* offset, std::int32_t* size) = 0;
  // The container to open and the window to read; the base answers the container path and the
  // entry's window (active).
  virtual bool Find(const char* name, const char** containerPath, FileSegment* segment);
  virtual const char* GetContainerPath() = 0;
  virtual const char* GetName() { return GetContainerPath(); }
  virtual bool IsValid() = 0;
  virtual std::int32_t GetFileCount() = 0;
  virtual bool IsIndexed() = 0;
  virtual bool GetInfo(ArchiveInfo*) { return false; }
};

class FileSystemInterface : public PellAllocated {
 public:
  FileSystemInterface() = default;
  // Destroys every archive; files still open are not closed.
  virtual ~FileSystemInterface();
  FileSystemInterface(const FileSystemInterface&) = delete;
  FileSystemInterface& operator=(const FileSystemInterface&) = delete;

  // The operations that lock take the file system's mutex.
  virtual FileInterface* OpenFile(const char* path, std::int32_t mode);
  virtual std::int32_t CloseFile(FileInterface* file);
  virtual std::int32_t SetArchive(const char* path, bool lowercase, bool stripDirectories, bool archivesFirst);
  virtual std::int32_t AddArchive(const char* path, bool lowercase, bool stripDirectories, bool archivesFirst);
  virtual std::int32_t AddArchiveSegment(const char* containerPath, std::int32_t start, std::int32_t size,
                                         bool lowercase, bool stripDirectories, bool archivesFirst, const char* name);
  virtual std::int32_t AddFolderArchive(const char* folder, std::int32_t count, const char* const* names,
                                        bool stripDirectories, bool archivesFirst);
  virtual std::int32_t RemoveArchive(const char* name);
  // Does not lock: must not run while another thread changes the archive list.
  virtual bool FindInArchives(const char* name, const char** containerPath, FileSegment* segment);
  virtual bool GetArchiveInfo(const char* archiveName, ArchiveInfo* info);
  virtual bool GetArchiveInfoAt(std::int32_t index, ArchiveInfo* info);
  virtual std::int32_t GetArchiveCount();
  virtual std::int32_t PushDirectory(const char* directory);
  virtual std::int32_t PopDirectory();
  // Does not lock. The hook's answer for top directory + name; -1 and false without the hook.
  virtual std::int32_t IsDirectory(const char* name, bool* isDirectory);

  bool ArchivesFirst() const { return archivesFirst_; }

 protected:
  // The same operations without the lock (the caller holds it).
  virtual FileInterface* OpenFileUnlocked(const char* path, std::int32_t mode);
  virtual FileInterface* OpenArchiveFile(const char* path, const FileSegment& segment, std::int32_t mode);
  virtual std::int32_t CloseFileUnlocked(FileInterface* file);
  virtual std::int32_t CloseArchiveFile(FileInterface* file);
  virtual std::int32_t RemoveArchiveUnlocked(const char* name);
  virtual std::int32_t AddArchiveUnlocked(const char* path, bool lowercase, bool stripDirectories, bool archivesFirst,
                                          const FileSegment& segment, const char* name);
  virtual std::int32_t AddFolderArchiveUnlocked(const char* folder, std::int32_t count, const char* const* names,
                                                bool stripDirectories, bool archivesFirst, const char* name);

 private:
  // Top directory + name (the name alone when the stack is empty); false without memory.
  bool ComposePath(const char* name, PellText* out) const;
  FileInterface* OpenFromArchives(const char* full, std::int32_t mode, bool* tried);
  void RemoveAllArchives();

  bool archivesFirst_ = false;
  PellArray<PellText> directories_;  // each ends in '/'
  PellArray<ArchiveInterface*> archives_;
  Mutex mutex_;
};

// The process-wide file system, made on first use by PellNewFileSystem.
FileSystemInterface* GetFileSystem();
// A new POSIX file system; building it installs the POSIX hooks. Null without memory.
FileSystemInterface* PellNewFileSystem();
// Destroys the process-wide file system, so the next GetFileSystem makes a fresh one. For tests,
// while nothing of the engine holds a file.
void ResetFileSystem();

// The name hash of the indexed and folder archives and the descriptor sheets: two MurmurHash2
// values of the name's bytes with ASCII letters folded to lower case, one per seed.
struct NameHash {
  std::uint32_t h1;
  std::uint32_t h2;
};
NameHash PellHashName(const char* name, std::size_t length, std::uint32_t seed1, std::uint32_t seed2);
NameHash PellHashName(const char* name, std::uint32_t seed1, std::uint32_t seed2);

// Binary search of `count` entries sorted by (hash 1, hash 2); `entry(i)` gives entry i's pair.
// The index found, or -1.
template <class EntryHash>
std::int32_t PellFindHash(std::int32_t count, NameHash key, EntryHash entry) {
  std::int32_t lo = 0;
  std::int32_t hi = count;
  while (lo != hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    const NameHash e = entry(mid);
    if (key.h1 < e.h1 || (key.h1 == e.h1 && key.h2 < e.h2)) {
      hi = mid;
    } else if (key.h1 > e.h1 || key.h2 > e.h2) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return -1;
}

// The part of a name after its last '/' or '\\'; a name with no separator, or whose only
// separator is its first character, whole.
const char* PellStripDirectories(const char* name);

}  // namespace pell
