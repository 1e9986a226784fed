#pragma once
// The editor link's remote file system: data files taken from a development host (the level
// editor's machine) instead of the application's own data. A remote file system lists a directory
// of the host (request 160), fetches files on demand (request 162, zlib-compressed) into a local
// cache folder, keeps each local copy's modification time equal to the host's so unchanged files
// are not fetched again, and serves the local copies as memory-mapped streams.
//
// Every remote file system shares the one remote host, which holds the link's socket and
// connection; all traffic happens under the host's recursive mutex, so a request and its reply
// are never interleaved with another. Names that come from the host (or are asked for) must stay
// inside the cache folder: absolute names, ".." components, ':' and '\' are refused.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "core/RecursiveMutex.h"
#include "stream/Stream.h"
#include "stream/editor/Socket.h"

namespace kiv {

class RemoteFileSystem;

class RemoteHost {
 public:
  // Request codes of the editor link.
  static constexpr std::uint32_t kListDirectory = 160;
  static constexpr std::uint32_t kFetchFile = 162;
  static constexpr double kRequestTimeout = 1.0;

  struct CatalogFile {
    String name;
    std::int64_t time = 0;
  };
  struct CatalogDirectory {
    String name;
    std::vector<CatalogFile> files;
  };

  // The process-wide host, created on first use (no connection, empty catalog); it also makes
  // "://" locations of the stream registry mount remote file systems.
  static RemoteHost& Instance();
  // Installs the maker of remote file systems in the stream registry: the engine start does it,
  // and so does Instance. The maker creates the process-wide host on the first remote location.
  static void InstallFileSystemMaker();

  RemoteHost() = default;  // a standalone host, for tools and tests
  RemoteHost(const RemoteHost&) = delete;
  RemoteHost& operator=(const RemoteHost&) = delete;
  ~RemoteHost();

  // Connects to the editor host (IPv4 TCP); replaces an existing connection.
  bool Connect(const char* host, int port);
  bool IsConnected() const { return connection_ != nullptr; }
  // Closes the connection (a descriptor the socket and the connection share is closed once).
  void Disconnect();
  void CloseConnection() { Disconnect(); }

  // A new remote file system seeded from the catalog, kept in the host's list. Null (with a log
  // line) for a location that would leave the cache folder.
  std::shared_ptr<RemoteFileSystem> CreateFileSystem(const String& location, const String& cacheDirectory,
                                                     const String& pattern);
  // Unmounts every remote file system of the host from the stream registry and empties the list.
  void UnmountAll();

  // The catalog that seeds new file systems: set directly, or asked of the host (request 160).
  void SetCatalogDirectory(const String& directory, std::vector<CatalogFile> files);
  bool LoadCatalogDirectory(const String& directory);

  const std::vector<std::shared_ptr<RemoteFileSystem>>& FileSystems() const { return fileSystems_; }
  RecursiveMutex& Mutex() { return mutex_; }
  net::Socket& GetSocket() { return socket_; }

  // One request and its reply, under the host's mutex; false when not connected, when the request
  // could not be sent or when no reply came.
  bool Exchange(net::MessageBuffer& request, net::Message& reply);
  // Reads a 160 reply: (name, time) pairs in order; names that would leave the cache folder and
  // repeated names are dropped with a log line. False for a malformed reply.
  static bool ParseListing(net::Message& reply, std::vector<CatalogFile>& files);

 private:
  net::Socket socket_;
  std::unique_ptr<net::Connection> connection_;
  RecursiveMutex mutex_;
  std::vector<std::shared_ptr<RemoteFileSystem>> fileSystems_;
  std::vector<CatalogDirectory> catalog_;
};

class RemoteFileSystem final : public IStreamFactory {
  DECLARE_TYPE_IDENTITY(RemoteFileSystem, "IStreamFactory", IStreamFactory)
 public:
  RemoteFileSystem(RemoteHost& host, const String& location, const String& cacheDirectory, const String& pattern);

  // The local copy, fetched first when the host's time differs from the copy's; null when the
  // name is unknown or unsafe, the host is not connected, or no local copy could be made.
  std::unique_ptr<IStream> CreateStream(const String& name) override;
  // Asks the host for the directory's files; nothing while the host is not connected.
  void Refresh() override;
  // All names for an empty pattern or "*"; otherwise those whose extension (the text after the last
  // '.', the whole name without one) equals the pattern, ignoring ASCII case.
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return location_; }
  String GetPattern() override { return pattern_; }
  // The host is connected and knows the name.
  bool Exists(const String& name) override;

  // Writes a fetched file from a 162 reply: time (u64), compressed length c (u32), uncompressed
  // length u (u32), c bytes of zlib data. The copy is replaced whole or not at all.
  bool CreateLocalFile(const String& path, net::Message& reply);
  // Where the local copy of a name lives: cache/location/name, '/' runs collapsed, the leaf
  // lower-cased.
  String LocalPath(const String& name) const;
  // Adds a name with its host time (the catalog's seed).
  void AddName(const String& name, std::int64_t time);

 private:
  RemoteHost& host_;
  String location_;
  String cacheDirectory_;
  String pattern_;
  std::vector<String> names_;
  std::unordered_map<String, std::int64_t> times_;
};

// Whether a name matches a listing pattern as the remote file system lists it.
bool RemoteNameMatches(const String& name, const String& pattern);

}  // namespace kiv
