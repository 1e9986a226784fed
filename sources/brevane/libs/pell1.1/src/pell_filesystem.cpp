/*
 * Turns names into open files by joining each to the newest base directory, then trying the
 * archive list and the disk in the order archivesFirst_ sets. An archive hit gives a container
 * path and perhaps a window; the container is opened anew for that file, and a SegmentFile tracks
 * its own position inside the window. Input goes through the hooks in g_ops, which are checked for
 * null before use. Operations that change the archive list lock the file system's mutex and then
 * work through the Unlocked forms, which expect it to be held. The name hashing and path stripping
 * at the end use no shared state.
 */
#include "pell_filesystem.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "pell_archive.h"

namespace pell {
namespace {

// The hook table; replaced only while no engine thread runs, atomics keep readers clean.
struct AtomicFileOps {
  // Each slot takes its type from the matching PellFileOps field, so a changed hook signature
  // carries over. A slot is null until a table is installed.
  std::atomic<decltype(PellFileOps::PellFileRead)> read{nullptr};
  std::atomic<decltype(PellFileOps::PellFileWrite)> write{nullptr};
  std::atomic<decltype(PellFileOps::PellFileSeek)> seek{nullptr};
  std::atomic<decltype(PellFileOps::PellFileTell)> tell{nullptr};
  std::atomic<decltype(PellFileOps::PellFileOpen)> open{nullptr};
  std::atomic<decltype(PellFileOps::PellFileClose)> close{nullptr};
  std::atomic<decltype(PellFileOps::PellFileIsDirectory)> isDirectory{nullptr};
};
AtomicFileOps g_ops;

// Guards only the pointer g_file_system, that is, its creation and reset. The archives and
// directories inside the object are under the object's own mutex_.
std::mutex g_file_system_mutex;
FileSystemInterface* g_file_system = nullptr;

// The seek hook takes a 32-bit offset, so no absolute position in a container may exceed this.
constexpr std::int64_t kMaxFile = INT32_MAX;

}  // namespace

// The slots are loaded one after another, so the copy is one consistent table only if no
// PellSetFileOps runs meanwhile.
PellFileOps PellGetFileOps() {
  PellFileOps ops;
  ops.PellFileRead = g_ops.read.load();
  ops.PellFileWrite = g_ops.write.load();
  ops.PellFileSeek = g_ops.seek.load();
  ops.PellFileTell = g_ops.tell.load();
  ops.PellFileOpen = g_ops.open.load();
  ops.PellFileClose = g_ops.close.load();
  ops.PellFileIsDirectory = g_ops.isDirectory.load();
  return ops;
}

void PellSetFileOps(const PellFileOps& ops) {
  g_ops.read.store(ops.PellFileRead);
  g_ops.write.store(ops.PellFileWrite);
  g_ops.seek.store(ops.PellFileSeek);
  g_ops.tell.store(ops.PellFileTell);
  g_ops.open.store(ops.PellFileOpen);
  g_ops.close.store(ops.PellFileClose);
  g_ops.isDirectory.store(ops.PellFileIsDirectory);
}

// ---- files ----

FileInterface* FileInterface::Create(void* handle, const char* name, const PellSite& site) {
  // A null result leaves the handle open and still the caller's, because deleting the object does
  // not close it. The callers here close it themselves.
  FileInterface* file = PellNew<FileInterface>(site, handle, false);
  if (file && !file->name_.Assign(name)) {
    PellDelete(file);
    return nullptr;
  }
  return file;
}

std::int32_t FileInterface::Read(void* destination, std::int32_t elementSize, std::int32_t count) {
  // The hook is loaded once into a local, so the pointer tested is the pointer called. The other
  // methods of the class do the same.
  const auto read = g_ops.read.load();
  if (!handle_ || !destination || !read) return 0;
  return read(destination, elementSize, count, handle_);
}

// Failure is -1 here and in Tell, since 0 is a valid answer for both; Read and Write report 0
// elements instead.
std::int32_t FileInterface::Seek(std::int32_t offset, std::int32_t origin) {
  const auto seek = g_ops.seek.load();
  if (!handle_ || !seek) return -1;
  return seek(handle_, offset, origin);
}

std::int32_t FileInterface::Tell() {
  const auto tell = g_ops.tell.load();
  if (!handle_ || !tell) return -1;
  return tell(handle_);
}

std::int32_t FileInterface::Write(const void* source, std::int32_t elementSize, std::int32_t count) {
  const auto write = g_ops.write.load();
  if (!handle_ || !source || !write) return 0;
  return write(source, elementSize, count, handle_);
}

SegmentFile* SegmentFile::Create(void* handle, const char* name, std::int32_t start, std::int32_t size,
                                 const PellSite& site) {
  SegmentFile* file = PellNew<SegmentFile>(site, handle, start, size);
  if (!file) return nullptr;
  if (!file->name_.Assign(name)) {
    PellDelete(file);
    return nullptr;
  }
  // Position 0 of the window is byte `start` of the container. Read never seeks by itself, so the
  // handle has to be placed here before the first read.
  if (const auto seek = g_ops.seek.load()) seek(handle, start, 0);
  return file;
}

std::int32_t SegmentFile::Read(void* destination, std::int32_t elementSize, std::int32_t count) {
  // After a failed seek the position is unknown to the window: nothing is read until a seek lands.
  if (position_ < 0) return 0;
  // A request that crosses the window's end is cut to the whole elements that fit; the sum is
  // 64-bit so it cannot wrap. With size 100, position 90 and 5 elements of 4 bytes, 110 exceeds
  // 100, so count becomes 10 / 4 = 2 and the last 2 bytes stay unread. Without the cut, the read
  // would run into the container's next bytes.
  if (static_cast<std::int64_t>(size_) < position_ + static_cast<std::int64_t>(elementSize) * count) {
    count = elementSize > 0 ? (size_ - position_) / elementSize : 0;
    if (count < 1) return 0;
  }
  const std::int32_t result = FileInterface::Read(destination, elementSize, count);
  // A failed read (0 or less) leaves the position where it was.
  if (result > 0) position_ += elementSize * result;
  return result;
}

// Offsets are relative to the window and become absolute only in the final hook call. With start
// 1000 and size 100, offset -30 from origin 2 gives target 70 and an absolute seek to 1070.
std::int32_t SegmentFile::Seek(std::int32_t offset, std::int32_t origin) {
  std::int64_t target;
  switch (origin) {
    case 0:
    case 1:
      target = static_cast<std::int64_t>(offset) + (origin == 1 ? position_ : 0);
      // A target past the end parks the position at the end without moving the handle, so later
      // reads find no room and return 0. A target equal to the size is allowed.
      if (target > size_) {
        position_ = size_;
        return -1;
      }
      // A target before the start sets the position to -1, which makes Read return 0.
      if (target < 0) {
        position_ = -1;
        return -1;
      }
      break;
    case 2:
      // Going back further than the window is long would land before its start. Negating in 64
      // bits keeps the smallest 32-bit offset from overflowing.
      if (-static_cast<std::int64_t>(offset) > size_) {
        position_ = -1;
        return -1;
      }
      if (offset > 0) {
        position_ = size_;
        return -1;
      }
      target = static_cast<std::int64_t>(size_) + offset;
      break;
    default:
      return -1;
  }
  // The sum is 64-bit because target is, so it can be compared before the narrowing cast below. On
  // refusal, position and handle stay as they were.
  if (start_ + target > kMaxFile) return -1;
  const std::int32_t result = FileInterface::Seek(static_cast<std::int32_t>(start_ + target), 0);
  // The position follows only a seek that succeeded, so it keeps matching the handle.
  if (result == 0) position_ = static_cast<std::int32_t>(target);
  return result;
}

// ---- archives ----

bool ArchiveInterface::Find(const char* name, const char** containerPath, FileSegment* segment) {
  std::int32_t offset = 0;
  std::int32_t size = 0;
  // The outputs are written only on a hit, and either may be null if the caller does not need it.
  if (!GetFileSegment(name, &offset, &size)) return false;
  if (containerPath) *containerPath = GetContainerPath();
  if (segment) *segment = FileSegment{true, offset, size};
  return true;
}

// ---- the file system ----

FileSystemInterface::~FileSystemInterface() { RemoveAllArchives(); }

// The list owns its archives, so they are deleted before the pointers are dropped. It takes no
// lock itself: SetArchive calls it with the mutex held.
void FileSystemInterface::RemoveAllArchives() {
  for (ArchiveInterface* archive : archives_) PellDelete(archive);
  archives_.Clear();
}

// A plain join: only the newest directory counts, and the separator is already part of it, so
// "data/" and "a.wav" give "data/a.wav". The name must not be null, which the callers check
// beforehand.
bool FileSystemInterface::ComposePath(const char* name, PellText* out) const {
  const std::size_t length = std::strlen(name);
  if (directories_.Empty()) return out->Assign(name, length);
  const PellText& top = directories_[directories_.Size() - 1];
  return out->AssignConcat(top.CStr(), top.Length(), name, length);
}

FileInterface* FileSystemInterface::OpenFile(const char* path, std::int32_t mode) {
  ScopedLock lock(mutex_);
  return OpenFileUnlocked(path, mode);
}

std::int32_t FileSystemInterface::CloseFile(FileInterface* file) {
  ScopedLock lock(mutex_);
  return CloseFileUnlocked(file);
}

FileInterface* FileSystemInterface::OpenFromArchives(const char* full, std::int32_t mode, bool* opened) {
  const PellFileOps ops = PellGetFileOps();
  if (!ops.PellFileOpen) return nullptr;
  // The first archive that both knows the name and whose container opens wins. If the container
  // cannot be opened, the search goes on with the next archive.
  for (ArchiveInterface* archive : archives_) {
    const char* container = nullptr;
    FileSegment segment;
    if (!archive->Find(full, &container, &segment) || !container) continue;
    void* handle = ops.PellFileOpen(container, mode);
    if (!handle) continue;
    *opened = true;
    // The file keeps the asked name, also when its bytes come from an archive.
    FileInterface* file =
        segment.active
            ? SegmentFile::Create(handle, full, segment.start, segment.size, PELL_SITE("pell_filesystem", "_OpenFile"))
            : FileInterface::Create(handle, full, PELL_SITE("pell_filesystem", "_OpenFile"));
    // No file object took over the handle, so it must be closed here or it would leak. `opened`
    // stays true, which keeps the caller from trying another source.
    if (!file && ops.PellFileClose) ops.PellFileClose(handle);
    return file;
  }
  return nullptr;
}

FileInterface* FileSystemInterface::OpenFileUnlocked(const char* path, std::int32_t mode) {
  if (!path) return nullptr;
  PellText full;
  if (!ComposePath(path, &full)) return nullptr;
  // Records that a handle was obtained, not that a file was made. Running out of memory after a
  // successful open therefore returns null instead of falling through to a different copy of the
  // same name.
  bool opened = false;
  FileInterface* file = nullptr;
  if (!archives_.Empty() && archivesFirst_) file = OpenFromArchives(full.CStr(), mode, &opened);
  if (!opened) {
    const PellFileOps ops = PellGetFileOps();
    if (void* handle = ops.PellFileOpen ? ops.PellFileOpen(full.CStr(), mode) : nullptr) {
      opened = true;
      file = FileInterface::Create(handle, full.CStr(), PELL_SITE("pell_filesystem", "_OpenFile"));
      if (!file && ops.PellFileClose) ops.PellFileClose(handle);
    }
  }
  // With the disk preferred, archives are asked only when the disk gave no handle.
  if (!archives_.Empty() && !archivesFirst_ && !opened) file = OpenFromArchives(full.CStr(), mode, &opened);
  return file;
}

// Opens a container rather than an entry, so the archive list is not consulted.
FileInterface* FileSystemInterface::OpenArchiveFile(const char* path, const FileSegment& segment, std::int32_t mode) {
  const PellFileOps ops = PellGetFileOps();
  if (!ops.PellFileOpen) return nullptr;
  PellText full;
  if (!ComposePath(path, &full)) return nullptr;
  const char* openedAs = full.CStr();
  void* handle = ops.PellFileOpen(openedAs, mode);
  // The second try uses the path as given, for containers that lie outside the current base
  // directory. The file is named after whichever path worked.
  if (!handle) {
    openedAs = path;
    handle = ops.PellFileOpen(openedAs, mode);
  }
  if (!handle) return nullptr;
  FileInterface* file = segment.active
                            ? SegmentFile::Create(handle, openedAs, segment.start, segment.size,
                                                  PELL_SITE("pell_filesystem", "_OpenArchiveFile"))
                            : FileInterface::Create(handle, openedAs, PELL_SITE("pell_filesystem", "_OpenArchiveFile"));
  if (!file && ops.PellFileClose) ops.PellFileClose(handle);
  return file;
}

std::int32_t FileSystemInterface::CloseFileUnlocked(FileInterface* file) {
  if (!file) return -1;
  const auto close = g_ops.close.load();
  // The handle is closed first, because it is read from the object that is deleted next. The
  // result is 0 whatever the close hook returns.
  if (file->GetHandle() && close) close(file->GetHandle());
  PellDelete(file);
  return 0;
}

std::int32_t FileSystemInterface::CloseArchiveFile(FileInterface* file) { return CloseFileUnlocked(file); }

std::int32_t FileSystemInterface::RemoveArchiveUnlocked(const char* name) {
  bool removed = false;
  for (std::size_t i = 0; i < archives_.Size();) {
    // Names match without regard to case, and every match is removed. The index stays put after
    // Erase, since another element may now sit at i; advancing would skip it.
    if (PellEqualsIgnoreCase(archives_[i]->GetName(), name)) {
      PellDelete(archives_[i]);
      archives_.Erase(i);
      removed = true;
    } else {
      ++i;
    }
  }
  return removed ? 0 : -1;
}

std::int32_t FileSystemInterface::AddArchiveUnlocked(const char* path, bool lowercase, bool stripDirectories,
                                                     bool archivesFirst, const FileSegment& segment, const char* name) {
  if (!path || !name) return -1;
  FileInterface* file = OpenArchiveFile(path, segment, kPellOpenRead);
  if (!file) return -1;
  std::uint8_t header[128];
  // The archive kind is decided by content, not by file extension. All 128 bytes must be read and
  // start with the marker; anything else, including a shorter file, is handed to ZipArchive.
  const bool indexed = file->Read(header, 1, sizeof(header)) == static_cast<std::int32_t>(sizeof(header)) &&
                       std::memcmp(header, "Pelarch1", 8) == 0;
  // The probe moved the position, so it is rewound before the archive reads its table. For a
  // segment, 0 is the start of the window.
  file->Seek(0, 0);
  ArchiveInterface* archive =
      indexed ? static_cast<ArchiveInterface*>(PellNew<IndexedArchive>(PELL_SITE("pell_filesystem", "_AddArchive"),
                                                                       file, segment, !stripDirectories, name))
              : PellNew<ZipArchive>(PELL_SITE("pell_filesystem", "_AddArchive"), file, segment, lowercase,
                                    stripDirectories, name);
  // Archives keep no file open: opening an entry reopens the container by path.
  CloseArchiveFile(file);
  // One flag serves the whole list, so the latest add decides the order for all archives. It is
  // set even if the archive is then rejected.
  archivesFirst_ = archivesFirst;
  if (!archive) return -1;
  // Ownership passes to the list only when PushBack succeeds; until then the archive must be
  // deleted here.
  if (!archive->IsValid() || !archives_.PushBack(archive)) {
    PellDelete(archive);
    return -1;
  }
  return 0;
}

std::int32_t FileSystemInterface::AddFolderArchiveUnlocked(const char* folder, std::int32_t count,
                                                           const char* const* names, bool stripDirectories,
                                                           bool archivesFirst, const char* name) {
  if (!folder || !name) return -1;
  PellText full;
  if (!ComposePath(folder, &full)) return -1;
  // The archive gets the composed folder path for its files but keeps the folder name as asked,
  // which is what removal and replacement compare with.
  FolderArchive* archive = PellNew<FolderArchive>(PELL_SITE("pell_filesystem", "_AddFolderArchive"), full.CStr(), count,
                                                  names, !stripDirectories, name);
  archivesFirst_ = archivesFirst;
  if (!archive) return -1;
  if (archive->OutOfMemory() || !archives_.PushBack(archive)) {
    PellDelete(archive);
    return -1;
  }
  return 0;
}

std::int32_t FileSystemInterface::SetArchive(const char* path, bool lowercase, bool stripDirectories,
                                             bool archivesFirst) {
  ScopedLock lock(mutex_);
  // The old list is dropped before the new archive is tried, so a failed call leaves no archives
  // at all.
  RemoveAllArchives();
  return AddArchiveUnlocked(path, lowercase, stripDirectories, archivesFirst, FileSegment{}, path);
}

std::int32_t FileSystemInterface::AddArchive(const char* path, bool lowercase, bool stripDirectories,
                                             bool archivesFirst) {
  ScopedLock lock(mutex_);
  // Removing the same name first makes a repeated add a replacement. The new archive goes to the
  // end of the list and is searched last; if adding fails, the old one is already gone.
  if (path) RemoveArchiveUnlocked(path);
  return AddArchiveUnlocked(path, lowercase, stripDirectories, archivesFirst, FileSegment{}, path);
}

std::int32_t FileSystemInterface::AddArchiveSegment(const char* containerPath, std::int32_t start, std::int32_t size,
                                                    bool lowercase, bool stripDirectories, bool archivesFirst,
                                                    const char* name) {
  if (!containerPath || !name) return -1;
  ScopedLock lock(mutex_);
  // The identity is `name`, not the container path, so several windows of one container can be
  // registered side by side under different names.
  RemoveArchiveUnlocked(name);
  return AddArchiveUnlocked(containerPath, lowercase, stripDirectories, archivesFirst, FileSegment{true, start, size},
                            name);
}

std::int32_t FileSystemInterface::AddFolderArchive(const char* folder, std::int32_t count, const char* const* names,
                                                   bool stripDirectories, bool archivesFirst) {
  ScopedLock lock(mutex_);
  if (folder) RemoveArchiveUnlocked(folder);
  return AddFolderArchiveUnlocked(folder, count, names, stripDirectories, archivesFirst, folder);
}

std::int32_t FileSystemInterface::RemoveArchive(const char* name) {
  ScopedLock lock(mutex_);
  return RemoveArchiveUnlocked(name);
}

bool FileSystemInterface::FindInArchives(const char* name, const char** containerPath, FileSegment* segment) {
  // List order is search order, so an entry in an earlier archive hides one of the same name in a
  // later archive.
  for (ArchiveInterface* archive : archives_) {
    if (archive->Find(name, containerPath, segment)) return true;
  }
  return false;
}

bool FileSystemInterface::GetArchiveInfo(const char* archiveName, ArchiveInfo* info) {
  ScopedLock lock(mutex_);
  for (ArchiveInterface* archive : archives_) {
    // The first archive with this name settles the answer, even when its GetInfo returns false, as
    // the base class does.
    if (PellEqualsIgnoreCase(archive->GetName(), archiveName)) return archive->GetInfo(info);
  }
  return false;
}

bool FileSystemInterface::GetArchiveInfoAt(std::int32_t index, ArchiveInfo* info) {
  ScopedLock lock(mutex_);
  // Negative values are refused before the cast, which would turn them into huge indices.
  if (index < 0 || static_cast<std::size_t>(index) >= archives_.Size()) return false;
  return archives_[static_cast<std::size_t>(index)]->GetInfo(info);
}

std::int32_t FileSystemInterface::GetArchiveCount() { return static_cast<std::int32_t>(archives_.Size()); }

std::int32_t FileSystemInterface::PushDirectory(const char* directory) {
  if (!directory) return -1;
  ScopedLock lock(mutex_);
  const std::size_t length = std::strlen(directory);
  const bool endsWithSeparator = length > 0 && (directory[length - 1] == '/' || directory[length - 1] == '\\');
  PellText text;
  // A separator is added only if neither '/' nor '\\' ends the text, so "data" becomes "data/"
  // while "data\\" stays. ComposePath relies on this. An empty directory becomes "/".
  if (!text.AssignConcat(directory, length, "/", endsWithSeparator ? 0 : 1)) return -1;
  return directories_.PushBack(std::move(text)) ? 0 : -1;
}

std::int32_t FileSystemInterface::PopDirectory() {
  ScopedLock lock(mutex_);
  if (directories_.Empty()) return -1;
  directories_.PopBack();
  // Returns how many directories remain, so 0 means the last one was just removed and -1 means
  // there was none.
  return static_cast<std::int32_t>(directories_.Size());
}

std::int32_t FileSystemInterface::IsDirectory(const char* name, bool* isDirectory) {
  if (isDirectory) *isDirectory = false;
  const auto hook = g_ops.isDirectory.load();
  if (!hook || !name) return -1;
  PellText full;
  if (!ComposePath(name, &full)) return -1;
  // The hook always gets a valid flag to write to, even when the caller passed null for
  // isDirectory.
  bool flag = false;
  const std::int32_t result = hook(full.CStr(), &flag);
  if (isDirectory) *isDirectory = flag;
  return result;
}

FileSystemInterface* GetFileSystem() {
  std::lock_guard<std::mutex> lock(g_file_system_mutex);
  // If creation fails the pointer stays null, so the next call tries again.
  if (!g_file_system) g_file_system = PellNewFileSystem();
  return g_file_system;
}

void ResetFileSystem() {
  std::lock_guard<std::mutex> lock(g_file_system_mutex);
  // Pointers handed out earlier by GetFileSystem are dangling after this.
  PellDelete(g_file_system);
  g_file_system = nullptr;
}

// ---- names ----

NameHash PellHashName(const char* name, std::size_t length, std::uint32_t seed1, std::uint32_t seed2) {
  constexpr std::uint32_t m = 0x5BD1E995u;
  // Going through unsigned char keeps bytes of 128 and above from sign-extending into the upper
  // bits. Only 'A' to 'Z' are folded, independent of locale: 'A' (65) becomes 97.
  auto byte = [name](std::size_t i) {
    const auto c = static_cast<unsigned char>(name[i]);
    return static_cast<std::uint32_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  };
  std::uint32_t h1 = seed1 ^ static_cast<std::uint32_t>(length);
  std::uint32_t h2 = seed2 ^ static_cast<std::uint32_t>(length);
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    // The word is built byte by byte, lowest first, so the hash is the same on any byte order. It
    // is mixed once and fed to both hashes, which differ only through their seeds.
    std::uint32_t k = byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h1 = (h1 * m) ^ k;
    h2 = (h2 * m) ^ k;
  }
  // One to three bytes can be left over: a name of 7 bytes takes one round above and leaves rest
  // 3, so bytes 4, 5 and 6 are folded in here. With no rest the step is skipped, multiplication
  // included.
  const std::size_t rest = length - i;
  if (rest > 0) {
    std::uint32_t t = 0;
    if (rest == 3) t ^= byte(i + 2) << 16;
    if (rest >= 2) t ^= byte(i + 1) << 8;
    t ^= byte(i);
    h1 = (h1 ^ t) * m;
    h2 = (h2 ^ t) * m;
  }
  // The closing mix spreads the last bytes over the whole word. Any change to the folding or
  // mixing changes the hashes, so entries sorted by the old values would no longer be found.
  for (std::uint32_t* h : {&h1, &h2}) {
    *h ^= *h >> 13;
    *h *= m;
    *h ^= *h >> 15;
  }
  return NameHash{h1, h2};
}

NameHash PellHashName(const char* name, std::uint32_t seed1, std::uint32_t seed2) {
  // A null name is hashed with length 0 and so gets the same pair as an empty name.
  return PellHashName(name ? name : "", name ? std::strlen(name) : 0, seed1, seed2);
}

const char* PellStripDirectories(const char* name) {
  if (!name) return name;
  const char* last = nullptr;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\') last = p;
  }
  // The result points into `name` and lives only as long as it does. "a/b.wav" gives "b.wav",
  // "/b.wav" stays whole, and "dir/" gives an empty string.
  return last && last != name ? last + 1 : name;
}

}  // namespace pell
