/*
 * Serves files of a connected host through copies in a local cache folder. The stream layer makes
 * a RemoteFileSystem through the maker that RemoteHost installs, and its names come from the
 * host's catalog or from Refresh. CreateStream compares the listed time with that of the local
 * copy, fetches the file when they differ, and maps the copy. The host and its file systems share
 * the host's recursive mutex, so a public call may take it again inside another, and one request
 * and its reply finish before the next begins.
 */
#include "stream/editor/RemoteFileSystem.h"

#include <zlib.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "stream/MMapStream.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"

namespace kiv {
namespace {

// Has the plain function signature the stream layer stores; the result is null when the host
// refuses the location.
std::shared_ptr<IStreamFactory> MakeRemoteFileSystem(const String& location, const String& cacheFolder,
                                                     const String& pattern) {
  return RemoteHost::Instance().CreateFileSystem(location, cacheFolder, pattern);
}

// The listing extension: the text after the last '.', the whole name when it has none.
std::string_view ListingExtension(const String& name) {
  const std::string_view text = name.View();
  const std::size_t dot = text.rfind('.');
  return dot == std::string_view::npos ? text : text.substr(dot + 1);
}

bool ListsEverything(const String& pattern) { return pattern.IsEmpty() || pattern.View() == "*"; }

}  // namespace

// The pattern is a bare extension, not a wildcard: "tga" matches "Stone.TGA", "*.tga" does not,
// and a name without a dot is compared whole.
bool RemoteNameMatches(const String& name, const String& pattern) {
  // kiv::String equality ignores ASCII case.
  return ListsEverything(pattern) || pattern == String(ListingExtension(name));
}

// --- RemoteHost --------------------------------------------------------------------------------

RemoteHost& RemoteHost::Instance() {
  // Allocated once and never deleted, so file systems that are still alive during shutdown can go
  // on locking its mutex.
  static RemoteHost* host = [] {
    InstallFileSystemMaker();
    return new RemoteHost();
  }();
  return *host;
}

void RemoteHost::InstallFileSystemMaker() { stream::SetRemoteFileSystemMaker(&MakeRemoteFileSystem); }

RemoteHost::~RemoteHost() { Disconnect(); }

bool RemoteHost::Connect(const char* host, int port) {
  std::lock_guard<RecursiveMutex> lock(mutex_);
  Disconnect();
  // Takes ownership of the new connection; null means the attempt failed, and the earlier
  // connection is already gone by then.
  connection_.reset(socket_.Connect(host, port, 0));
  if (!connection_) KIV_LOG(kLogWarning, "[EditorLink] cannot connect to %s:%d", host ? host : "", port);
  return connection_ != nullptr;
}

void RemoteHost::Disconnect() {
  std::lock_guard<RecursiveMutex> lock(mutex_);
  if (!connection_) return;
  // The connection owns the descriptor the socket also names: closing it once covers both.
  connection_->Close();
  socket_.Close();
  connection_.reset();
}

// Fills the new file system from the catalog without asking the host, so a location that is not in
// the catalog starts with no names until Refresh. The host keeps a shared reference until
// UnmountAll.
std::shared_ptr<RemoteFileSystem> RemoteHost::CreateFileSystem(const String& location, const String& cacheDirectory,
                                                               const String& pattern) {
  if (!stream::IsSafeRelativeName(location)) {
    KIV_LOG(kLogError, "[EditorLink] refused remote location '%s': it would leave the cache folder", location.CStr());
    return nullptr;
  }
  std::lock_guard<RecursiveMutex> lock(mutex_);
  auto fs = std::make_shared<RemoteFileSystem>(*this, location, cacheDirectory, pattern);
  for (const CatalogDirectory& dir : catalog_) {
    if (dir.name != location) continue;
    for (const CatalogFile& f : dir.files) {
      if (RemoteNameMatches(f.name, pattern)) fs->AddName(f.name, f.time);
    }
    // SetCatalogDirectory keeps one entry per directory name, so no later entry can match.
    break;
  }
  fileSystems_.push_back(fs);
  return fs;
}

// Moves the list out under the lock, and the local copy keeps each file system alive through its
// Unmount. Callers must not hold the host's mutex either, or the lock order is reversed.
void RemoteHost::UnmountAll() {
  std::vector<std::shared_ptr<RemoteFileSystem>> list;
  {
    std::lock_guard<RecursiveMutex> lock(mutex_);
    list.swap(fileSystems_);
  }
  // The registry's lock is taken before any file system's: unmount without holding the host's.
  for (const auto& fs : list) StreamManager::Instance().Unmount(fs.get());
}

void RemoteHost::SetCatalogDirectory(const String& directory, std::vector<CatalogFile> files) {
  std::lock_guard<RecursiveMutex> lock(mutex_);
  for (CatalogDirectory& dir : catalog_) {
    if (dir.name == directory) {
      dir.files = std::move(files);
      return;
    }
  }
  catalog_.push_back({directory, std::move(files)});
}

bool RemoteHost::LoadCatalogDirectory(const String& directory) {
  std::lock_guard<RecursiveMutex> lock(mutex_);
  net::MessageBuffer request(kListDirectory);
  request.AppendString(directory.CStr());
  // This is the place where Refresh sends its pattern; catalog names are matched later, in
  // CreateFileSystem.
  request.AppendString("");
  net::Message reply;
  std::vector<CatalogFile> files;
  if (!Exchange(request, reply) || reply.code != kListDirectory || !ParseListing(reply, files)) return false;
  // Stored only after the whole reply has parsed, so a failed request leaves the earlier catalog
  // entry as it was.
  SetCatalogDirectory(directory, std::move(files));
  return true;
}

// Holds the mutex from send to receive, so another thread cannot take this reply or slip a request
// in between. It does not look at the reply's code; callers compare it with the request they sent.
bool RemoteHost::Exchange(net::MessageBuffer& request, net::Message& reply) {
  std::lock_guard<RecursiveMutex> lock(mutex_);
  if (!connection_) return false;
  if (!socket_.SendMessage(connection_.get(), request, kRequestTimeout)) return false;
  return socket_.ReadMessage(reply, connection_.get(), kRequestTimeout) >= 0;
}

bool RemoteHost::ParseListing(net::Message& reply, std::vector<CatalogFile>& files) {
  files.clear();
  const std::uint32_t count = reply.ReadU32();
  // Each entry takes at least 12 bytes; a count beyond what arrived is malformed.
  if (reply.Overrun() || std::uint64_t{count} * 12 > reply.Remaining()) {
    KIV_LOG(kLogError, "[EditorLink] malformed directory listing (%u entries in %u bytes)", count, reply.Remaining());
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string name = reply.ReadName();
    const std::uint64_t time = reply.ReadU64();
    if (reply.Overrun()) {
      KIV_LOG(kLogError, "[EditorLink] directory listing ends inside entry %u", i);
      return false;
    }
    if (!stream::IsSafeRelativeName(name.c_str(), name.size())) {
      KIV_LOG(kLogError, "[EditorLink] ignored host file name '%s': it would leave the cache folder", name.c_str());
      // Name and time have both been read by now, so skipping this entry leaves the reader at the
      // start of the next one.
      continue;
    }
    String n{std::string_view(name)};
    bool seen = false;
    // Equality ignores ASCII case, so "A.txt" and "a.txt" are one file here and the first one
    // listed keeps its time.
    for (const CatalogFile& f : files) seen = seen || f.name == n;
    if (!seen) files.push_back({n, static_cast<std::int64_t>(time)});
  }
  return true;
}

// --- RemoteFileSystem --------------------------------------------------------------------------

RemoteFileSystem::RemoteFileSystem(RemoteHost& host, const String& location, const String& cacheDirectory,
                                   const String& pattern)
    : host_(host), location_(location), cacheDirectory_(cacheDirectory), pattern_(pattern) {
  // Without a cache folder the copies would land at the file-system root.
  if (cacheDirectory_.IsEmpty()) cacheDirectory_ = String(FolderText(PlatformConfig::Instance().caches).c_str());
}

void RemoteFileSystem::AddName(const String& name, std::int64_t time) {
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  // names_ holds each name once, in order of arrival; adding a known name again only updates its
  // time.
  if (times_.find(name) == times_.end()) names_.push_back(name);
  times_[name] = time;
}

String RemoteFileSystem::LocalPath(const String& name) const {
  String path = cacheDirectory_;
  path.AppendChar('/');
  path.Append(location_);
  path.AppendChar('/');
  path.Append(name);
  return stream::NormalizePath(stream::CleanPath(path));
}

bool RemoteFileSystem::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  // Answers false while disconnected even if a cached copy is on disk, and CreateStream relies on
  // this answer.
  return host_.IsConnected() && times_.find(name) != times_.end();
}

std::uint32_t RemoteFileSystem::Count() {
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  return static_cast<std::uint32_t>(names_.size());
}

std::vector<String> RemoteFileSystem::List(const String& pattern) {
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  std::vector<String> out;
  for (const String& n : names_) {
    if (RemoteNameMatches(n, pattern)) out.push_back(n);
  }
  return out;
}

// Without a connection the known names stay. With one they are dropped before the request, so a
// failed exchange or a malformed reply leaves the list empty.
void RemoteFileSystem::Refresh() {
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  if (!host_.IsConnected()) return;
  times_.clear();
  names_.clear();
  net::MessageBuffer request(RemoteHost::kListDirectory);
  request.AppendString(location_.CStr());
  request.AppendString(pattern_.CStr());
  net::Message reply;
  std::vector<RemoteHost::CatalogFile> files;
  if (!host_.Exchange(request, reply) || reply.code != RemoteHost::kListDirectory ||
      !RemoteHost::ParseListing(reply, files)) {
    return;
  }
  // Names are not matched again here, because the pattern went out with the request.
  for (const auto& f : files) AddName(f.name, f.time);
}

// A failed exchange falls through to whatever local copy exists, but a reply that cannot be stored
// gives null. The host's mutex is held for the whole transfer, so other requests wait.
std::unique_ptr<IStream> RemoteFileSystem::CreateStream(const String& name) {
  if (!stream::IsSafeRelativeName(name)) {
    KIV_LOG(kLogError, "[EditorLink] refused file name '%s': it would leave the cache folder", name.CStr());
    return nullptr;
  }
  std::lock_guard<RecursiveMutex> lock(host_.Mutex());
  if (!Exists(name)) return nullptr;
  const std::int64_t remoteTime = times_[name];
  const String path = LocalPath(name);
  std::uint64_t localTime = 0;
  if (!stream::GetFileTime(path, localTime)) localTime = 0;
  // Any difference causes a fetch, not only a newer remote file: remote 500 against local 700
  // replaces the local copy. Storing the remote time on the new copy makes the next call find them
  // equal.
  if (static_cast<std::uint64_t>(remoteTime) != localTime) {
    net::MessageBuffer request(RemoteHost::kFetchFile);
    request.AppendString(std::string(location_.View()) + "/" + std::string(name.View()));
    net::Message reply;
    if (host_.Exchange(request, reply) && reply.code == RemoteHost::kFetchFile && !CreateLocalFile(path, reply)) {
      return nullptr;
    }
  }
  // Without a local copy there is nothing to serve.
  if (!stream::IsFile(path)) return nullptr;
  return std::make_unique<MMapStream>(path);
}

// The reply holds a 64-bit time, the compressed and the full size in 32 bits each, then the
// compressed bytes. A compressed size of 0 skips decompression and writes an empty file.
bool RemoteFileSystem::CreateLocalFile(const String& path, net::Message& reply) {
  const std::uint64_t time = reply.ReadU64();
  const std::uint32_t compressed = reply.ReadU32();
  const std::uint32_t size = reply.ReadU32();
  if (reply.Overrun() || compressed > reply.Remaining()) {
    KIV_LOG(kLogError, "[EditorLink] malformed file reply for '%s'", path.CStr());
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (compressed > 0) {
    // The declared size is the peer's word: keep it within the link's message cap.
    if (size > host_.GetSocket().MaxMessageSize()) {
      KIV_LOG(kLogError, "[EditorLink] refused '%s': %u bytes is over the limit", path.CStr(), size);
      return false;
    }
    bytes.resize(size);
    // Passed in as the room in the buffer and returned as the bytes written, so output shorter
    // than declared is caught by the comparison below, while longer output makes zlib report an
    // error.
    uLongf outLength = size;
    const std::uint8_t* in = reply.Take(compressed);
    const int z = ::uncompress(bytes.data(), &outLength, in, compressed);
    if (z != Z_OK || outLength != size) {
      // The old copy (if any) stays as it was.
      KIV_LOG(kLogError, "[EditorLink] cannot decompress '%s' (zlib %d, %lu of %u bytes)", path.CStr(), z,
              static_cast<unsigned long>(outLength), size);
      return false;
    }
  }
  const std::string text(path.View());
  const std::size_t slash = text.rfind('/');
  // A path with no folder part, or directly under the root, needs no directory made.
  if (slash != std::string::npos && slash > 0) {
    const String directory{std::string_view(text).substr(0, slash)};
    stream::MakeDirectories(directory);
    // Tests the outcome rather than the call, so a folder that already existed passes too.
    if (!stream::IsDirectory(directory)) {
      std::printf("CreateLocalFile: Can't make directory: %s\n", directory.CStr());
      return false;
    }
  }
  // Written beside the old copy and renamed over it: a shorter file replaces it whole, and a
  // failure leaves no half-written copy.
  if (!stream::WriteFileAtomically(text, bytes.data(), bytes.size())) {
    std::printf("CreateLocalFile: Can't create file : %s\n", text.c_str());
    return false;
  }
  // Comes after the write, which would otherwise replace the time. If it fails, the new copy stays
  // on disk with a time that normally differs from the host's, so the next CreateStream fetches it
  // again.
  if (!stream::SetFileTime(path, time)) {
    std::printf("CreateLocalFile: Can't set file time : %s\n", text.c_str());
    return false;
  }
  return true;
}

}  // namespace kiv
