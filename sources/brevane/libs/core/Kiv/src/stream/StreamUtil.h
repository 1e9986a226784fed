#pragma once
// Path helpers of the stream module and the factory that turns a location text into a file system.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/KivString.h"
#include "stream/Stream.h"

namespace kiv::stream {

// Creates the file system for a location: a remote host ("://"), an asset catalog (".xcassets/"),
// a directory, a zip archive (".zip", ".kpk"), or a pack file reached through a mounted file system.
// With a parent entry tree the location is looked up inside it instead.
std::shared_ptr<IStreamFactory> CreateFileSystem(const std::shared_ptr<IFileSystem>& parent, const String& location,
                                                 const String& pattern);
std::shared_ptr<IStreamFactory> CreateFileSystemAt(const String& location, const String& pattern);
// A pack file held by a mounted file system: "<mounted name>/<file>".
std::shared_ptr<IStreamFactory> OpenMountedPack(const String& location, const String& pattern);

// The remote file system is provided by the editor link, which installs its maker here (the engine
// start does, so that "://" locations mount remote file systems); without one, a "://" location is
// refused with a log line. The maker receives the text after the first "://", the local cache
// folder and the pattern.
using RemoteFileSystemMaker = std::shared_ptr<IStreamFactory> (*)(const String& host, const String& cache_folder,
                                                                  const String& pattern);
// Installs the maker and answers the one it replaces.
RemoteFileSystemMaker SetRemoteFileSystemMaker(RemoteFileSystemMaker maker);

// Lower-cases (ASCII) the text after the last '/', or the whole path without one.
String NormalizePath(const String& path);
// '\' becomes '/', runs of '/' collapse into one.
String CleanPath(const String& path);
// stat() of the path without one trailing '/' or '\'; paths over 1023 bytes answer false.
bool IsDirectory(const String& path);
bool IsFile(const String& path);
bool RemoveFile(const String& path);
bool GetFileTime(const String& path, std::uint64_t& time);
bool SetFileTime(const String& path, std::uint64_t time);
// Creates every missing directory of the path (mode 0777); true when at least one was created.
bool MakeDirectories(const String& path);
// Names of the entries of a directory except ".", ".." and subdirectories.
std::vector<String> ListFiles(const String& directory);
// The whole content of a stream of the mounted file systems; empty when it is missing or empty.
std::string ReadMounted(const String& name);
// Standard CRC-32 (IEEE 802.3, as zlib) of the next count bytes; the position is restored.
std::uint32_t Crc32(IStream& stream, std::uint32_t count);

// The extension of a name: the text after its last '.', empty without one.
String Extension(const String& name);
// Whether List with this pattern answers every name ("*" or empty).
bool ListsAll(const String& pattern);
// Whether the text after the name's last '.' equals the pattern, ignoring ASCII case (a name
// without '.' never matches).
bool HasExtension(const String& name, const String& pattern);
// The names of a file system's index that List answers (room for 5000 names is reserved). The
// index holds names, or (name, value) pairs.
inline const String& IndexName(const String& name) { return name; }
template <class Value>
const String& IndexName(const std::pair<const String, Value>& item) {
  return item.first;
}
template <class Index>
std::vector<String> ListIndex(const Index& index, const String& pattern) {
  std::vector<String> out;
  out.reserve(5000);
  for (const auto& item : index)
    if (ListsAll(pattern) || HasExtension(IndexName(item), pattern)) out.push_back(IndexName(item));
  return out;
}

// Whether a name that came from data stays inside the root it is looked up in: no empty name, no
// absolute path, no ".." component, no ':' and no '\'.
bool IsSafeRelativeName(const char* name, std::size_t length);
inline bool IsSafeRelativeName(const String& name) { return IsSafeRelativeName(name.CStr(), name.Length()); }

}  // namespace kiv::stream
