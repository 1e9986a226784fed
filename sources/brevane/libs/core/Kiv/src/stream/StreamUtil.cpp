/*
 * Holds the path, file and checksum helpers of the stream layer and decides which kind of file
 * system serves a location. StreamManager calls CreateFileSystemAt and CreateFileSystem when
 * mounting; they test the location from the most specific form to the most general and construct
 * the matching factory. OpenMountedPack and ReadMounted go the other way and ask the StreamManager
 * instance for what is already mounted. The one piece of shared state is the maker for remote file
 * systems, which must be set before a remote location can be mounted.
 */
#include "stream/StreamUtil.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <utime.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AssetCatalogFactory.h"
#include "stream/DirStreamFactory.h"
#include "stream/FileSystemDirStreamFactory.h"
#include "stream/PackFileStreamFactory.h"
#include "stream/StreamManager.h"
#include "stream/ZipFileSystem.h"

namespace kiv::stream {
namespace {

// Null until a maker is set; atomic, so it can be replaced while another thread is mounting.
std::atomic<RemoteFileSystemMaker> g_remote_maker{nullptr};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool StatPath(const String& path, struct stat& st) {
  std::string p(path.CStr(), path.Length());
  if (p.empty() || p.size() > 1023) return false;
  // One trailing separator is dropped, so "data/" is looked up as "data". The root "/" becomes
  // empty by this and is restored on the next line.
  if (p.back() == '/' || p.back() == '\\') p.pop_back();
  if (p.empty()) p.assign(1, '/');
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

namespace {

std::shared_ptr<IStreamFactory> MakeArchiveFileSystem(const String& location, const String& pattern) {
  return std::make_shared<ZipStreamFactory>(location, pattern);
}

std::shared_ptr<IStreamFactory> MakePackFileSystem(const String& name, const String& pattern) {
  return std::make_shared<PackFileStreamFactory>(name, pattern);
}

std::shared_ptr<IStreamFactory> MakeFileSystemInArchive(const std::shared_ptr<IFileSystem>& parent,
                                                        const String& location, const String& pattern) {
  // "/" names the archive's root, as the directory view itself reads it.
  const FileEntry& entry = parent->FindPath(0, StringEqualsNoCase(location, "/") ? String() : location);
  // Index -1 is the tree's invalid entry: the location does not exist in the archive.
  if (entry.index < 0) return nullptr;
  if (entry.isDirectory) return std::make_shared<FileSystemDirStreamFactory>(parent, location, pattern);
  if (FindNoCase(location, ".zip") >= 0) {
    KIV_LOG(kLogError, "Zips inside filesystems are not supported: '%s'", location.CStr());
    return nullptr;
  }
  return std::make_shared<PackFileStreamFactory>(parent, location, pattern);
}

}  // namespace

// Hands back the previous maker, so a caller can restore it later.
RemoteFileSystemMaker SetRemoteFileSystemMaker(RemoteFileSystemMaker maker) { return g_remote_maker.exchange(maker); }

String NormalizePath(const String& path) {
  if (path.IsEmpty()) return path;
  std::string text(path.CStr(), path.Length());
  // Lowers the leaf name and leaves the directories alone: "Data/Hero.PNG" becomes
  // "Data/hero.png". Without a slash the whole text is lowered.
  const std::size_t slash = text.rfind('/');
  for (std::size_t i = (slash == std::string::npos ? 0 : slash); i < text.size(); ++i) text[i] = LowerAscii(text[i]);
  return String(std::string_view(text));
}

String CleanPath(const String& path) {
  std::string out;
  out.reserve(path.Length());
  for (std::uint32_t i = 0; i < path.Length(); ++i) {
    char c = path.CStr()[i];
    // Converted before the repeat test, so mixed runs collapse too: "a\/b" becomes "a/b". A
    // trailing slash is kept.
    if (c == '\\') c = '/';
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return String(std::string_view(out));
}

bool IsDirectory(const String& path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsFile(const String& path) {
  struct stat st;
  // Whatever exists and is not a directory counts as a file.
  return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool RemoveFile(const String& path) {
  // The leaf name is lowered before the call, as in the two file-time functions: "saves/Slot.DAT"
  // removes "saves/slot.dat".
  const String normal = NormalizePath(path);
  return !normal.IsEmpty() && std::remove(normal.CStr()) == 0;
}

bool GetFileTime(const String& path, std::uint64_t& time) {
  const String normal = NormalizePath(path);
  struct stat st;
  if (normal.IsEmpty() || ::stat(normal.CStr(), &st) != 0) return false;
  // Whole seconds since the Unix epoch; on failure the caller's value stays untouched.
  time = static_cast<std::uint64_t>(st.st_mtime);
  return true;
}

bool SetFileTime(const String& path, std::uint64_t time) {
  const String normal = NormalizePath(path);
  struct utimbuf times;
  times.actime = static_cast<time_t>(time);
  times.modtime = static_cast<time_t>(time);
  return !normal.IsEmpty() && ::utime(normal.CStr(), &times) == 0;
}

bool MakeDirectories(const String& path) {
  String withSlash = path;
  // The added slash makes the last component end like the others, so "a/b" yields the prefixes "a"
  // and "a/b".
  withSlash.AppendChar('/');
  const String clean = CleanPath(withSlash);
  const std::string text(clean.CStr(), clean.Length());
  bool made = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Position 0 is the root slash of an absolute path, whose prefix would be empty.
    if (text[i] != '/' || i == 0) continue;
    const std::string prefix = text.substr(0, i);
    if (IsDirectory(String(std::string_view(prefix)))) continue;
    // A failed mkdir does not end the loop. The result is true if at least one directory was made,
    // so a path that already exists answers false.
    if (::mkdir(prefix.c_str(), 0777) == 0) made = true;
  }
  return made;
}

std::vector<String> ListFiles(const String& directory) {
  std::vector<String> names;
  if (directory.IsEmpty()) return names;
  DIR* dir = ::opendir(directory.CStr());
  if (!dir) return names;
  std::string base(directory.CStr(), directory.Length());
  if (base.back() != '/') base.push_back('/');
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    bool isDir = e->d_type == DT_DIR;
    // Some file systems do not report a type, and a link's type does not tell its target's, so
    // stat follows the name. A dangling link fails there and is listed as a file.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      isDir = ::stat((base + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (!isDir) names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

std::string ReadMounted(const String& name) {
  std::unique_ptr<IStream> stream = StreamManager::Instance().CreateStream(name);
  if (!stream || !stream->Open()) return std::string();
  std::string bytes(stream->GetSize(), '\0');
  // Cuts the text to the bytes actually delivered. An empty file therefore gives the same result
  // as one that cannot be opened.
  bytes.resize(bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  stream->Close();
  return bytes;
}

std::uint32_t Crc32(IStream& stream, std::uint32_t count) {
  if (count == 0) return 0;
  const std::uint32_t start = stream.Tell();
  uLong crc = ::crc32(0L, Z_NULL, 0);
  std::uint8_t chunk[16384];
  while (count > 0) {
    // Works in chunks to keep memory use fixed: 40000 bytes are read as 16384, 16384 and 7232,
    // each continuing the previous sum.
    const std::uint32_t want = count < sizeof(chunk) ? count : static_cast<std::uint32_t>(sizeof(chunk));
    const std::uint32_t got = stream.Read(chunk, want);
    if (got == 0) break;  // the stream ended early: the sum covers what was there
    crc = ::crc32(crc, chunk, got);
    count -= got;
  }
  // The sum starts at the current position, not at 0, and the position is put back there.
  stream.Seek(start);
  return static_cast<std::uint32_t>(crc);
}

String Extension(const String& name) {
  // The last dot counts: "a.tar.gz" gives "gz", without the dot, the form in which variants store
  // their extension.
  const int dot = name.FindLastOf(".");
  if (dot < 0) return String();
  return StringSubstr(name, dot + 1);
}

bool ListsAll(const String& pattern) { return pattern.IsEmpty() || StringEqualsNoCase(pattern, "*"); }

bool HasExtension(const String& name, const String& pattern) {
  const int dot = name.FindLastOf(".");
  // A name without a dot never matches, not even an empty pattern; ListsAll handles that pattern
  // separately.
  return dot >= 0 && StringEqualsNoCase(pattern, name.CStr() + dot + 1);
}

bool IsSafeRelativeName(const char* name, std::size_t length) {
  if (!name || length == 0) return false;
  if (name[0] == '/') return false;
  std::size_t piece = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    // The loop runs one step past the text so that the last piece is tested too; checking i first
    // avoids reading name[length]. "a/../b" fails at index 4, where the piece from 2 is exactly
    // two dots, while "a/..b" passes.
    if (i == length || name[i] == '/') {
      if (i - piece == 2 && name[piece] == '.' && name[piece + 1] == '.') return false;
      piece = i + 1;
      continue;
    }
    if (name[i] == ':' || name[i] == '\\' || name[i] == 0) return false;
  }
  return true;
}

std::shared_ptr<IStreamFactory> CreateFileSystemAt(const String& location, const String& pattern) {
  return CreateFileSystem(nullptr, location, pattern);
}

std::shared_ptr<IStreamFactory> CreateFileSystem(const std::shared_ptr<IFileSystem>& parent, const String& location,
                                                 const String& pattern) {
  if (location.IsEmpty()) return nullptr;
  std::shared_ptr<IStreamFactory> made;
  if (!parent) {
    const int scheme = FindNoCase(location, "://");
    if (scheme >= 0) {
      const RemoteFileSystemMaker maker = g_remote_maker.load();
      if (!maker) {
        KIV_LOG(kLogError,
                "Cannot mount remote location '%s': no remote file system is installed (the engine start "
                "installs the editor link's)",
                location.CStr());
        return nullptr;
      }
      // Skips the three characters of the separator: found at 4, the host text starts at 7.
      const String host = StringSubstr(location, scheme + 3);
      return maker(host, String(PlatformConfig::Instance().caches.c_str()), pattern);
    }
    // Tested before IsDirectory, because a catalog folder on disk would otherwise be mounted as a
    // plain directory.
    if (FindNoCase(location, ".xcassets/") >= 0) return std::make_shared<AssetCatalogFactory>(location, pattern);
    if (IsDirectory(location)) return std::make_shared<DirStreamFactory>(location, pattern);
    if (!IsFile(location)) {
      // Not on disk under this path, but it may be a file inside a file system that is already
      // mounted.
      made = OpenMountedPack(location, pattern);
    } else if (FindNoCase(location, ".zip") >= 0 || FindNoCase(location, ".kpk") >= 0) {
      return MakeArchiveFileSystem(location, pattern);
    } else {
      made = OpenMountedPack(location, pattern);
    }
  } else {
    made = MakeFileSystemInArchive(parent, location, pattern);
  }
  // Covers failed pack and in-archive lookups; the branches that return directly above do not
  // reach it.
  if (!made) KIV_LOG(kLogInfo72, "Cannot find host/file/directory '%s'", location.CStr());
  return made;
}

std::shared_ptr<IStreamFactory> OpenMountedPack(const String& location, const String& pattern) {
  const int slash = location.FindLastOf("/");
  String directory;
  String file;
  if (slash < 0) {
    directory = location;
    file = location;
  } else {
    directory = slash == 0 ? String() : StringSubstr(location, 0, slash);
    file = StringSubstr(location, slash + 1);
  }
  // "data/level.pak" needs a mounted file system named "data" that has "level.pak"; a file merely
  // present on disk is not enough.
  std::shared_ptr<IStreamFactory> owner = StreamManager::Instance().FindByName(directory);
  if (!owner || !owner->Exists(file)) return nullptr;
  return MakePackFileSystem(file, pattern);
}

}  // namespace kiv::stream
