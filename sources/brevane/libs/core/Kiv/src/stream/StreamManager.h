#pragma once
// The process-wide registry through which the system opens files by name.
//
// File systems are mounted in order; a name is looked up in every mounted file system in mount
// order, then as each registered enciphered variant (name + suffix), which is handed out wrapped in
// a deciphering stream. Every operation holds the registry's recursive lock for its whole run,
// including the file systems' own work (the registry lock is always taken before a file system's).
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/RecursiveMutex.h"
#include "stream/Stream.h"

namespace kiv {

struct MountRecord {
  std::shared_ptr<IFileSystem> parent;  // the entry tree the file system was made from, or null
  std::shared_ptr<IStreamFactory> fileSystem;
};

struct EncryptedVariant {
  String key;        // the cipher key given by the registering caller
  String suffix;     // appended to a requested name to form the stored name (".xtea")
  String extension;  // extension of the names served (without the dot); empty: names without one
};

class StreamManager {
 public:
  // The registry, created on first use.
  static StreamManager& Instance();
  // Deletes the registry (releasing every record); the next Instance makes a new, empty one.
  static void Destroy();

  StreamManager() = default;
  StreamManager(const StreamManager&) = delete;
  StreamManager& operator=(const StreamManager&) = delete;

  std::shared_ptr<IStreamFactory> Mount(const String& location, const String& pattern);
  std::shared_ptr<IStreamFactory> MountIn(const std::shared_ptr<IFileSystem>& parent, const String& location,
                                          const String& pattern);
  // Removes the first record holding the file system; false when none does.
  bool Unmount(const IStreamFactory* fileSystem);
  void UnmountAll();
  std::shared_ptr<IStreamFactory> FindByName(const String& name);
  std::shared_ptr<IStreamFactory> FindMounted(const String& name, const String& pattern);
  void RefreshAll();

  // A new stream for the name (the caller owns it), or null. Nothing is logged.
  std::unique_ptr<IStream> CreateStream(const String& name);
  // Every copy of the name in every mounted file system, then every enciphered copy.
  std::vector<std::unique_ptr<IStream>> CreateAllStreams(const String& name);
  bool Exists(const String& name);
  void AddEncryptedVariant(const String& extension, const String& suffix, const String& key);
  std::vector<EncryptedVariant> Variants();

  // Lookups over the archive list (entry trees searched by leaf name).
  void AddArchive(const std::shared_ptr<IFileSystem>& archive);
  std::unique_ptr<IStream> CreateStreamOrVariant(const String& name);
  // The lookup order every loader uses: a mounted file of that name, else an archive entry.
  std::unique_ptr<IStream> CreateStreamOrArchived(const String& name);
  bool ExistsAny(const String& name);

  std::size_t MountCount();

 private:
  RecursiveMutex lock_;
  std::vector<MountRecord> mounts_;
  std::vector<EncryptedVariant> variants_;
  std::vector<std::shared_ptr<IFileSystem>> archives_;
};

}  // namespace kiv
