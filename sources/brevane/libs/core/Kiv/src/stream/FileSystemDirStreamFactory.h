#pragma once
// Mounts one directory of an entry tree (a folder of an archive): its direct children are indexed
// by leaf name and opened through the entry tree, which this file system keeps alive.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/RecursiveMutex.h"
#include "stream/Stream.h"

namespace kiv {

class FileSystemDirStreamFactory : public IStreamFactory {
 public:
  FileSystemDirStreamFactory(std::shared_ptr<IFileSystem> fileSystem, const String& path, const String& pattern);

  std::unique_ptr<IStream> CreateStream(const String& name) override;
  void Refresh() override;
  // Names whose extension equals the pattern; a name without '.' counts as all extension.
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return name_; }
  String GetPattern() override { return pattern_; }
  bool Exists(const String& name) override;

 private:
  // The first five fields of an entry (no children list).
  struct EntryHead {
    std::int32_t index = -1;
    bool isDirectory = true;
    String name;
    std::int32_t parent = -1;
    std::uint32_t childCount = 0;
  };
  static EntryHead HeadOf(const FileEntry& e) { return {e.index, e.isDirectory, e.name, e.parent, e.childCount}; }

  // The registry asks its mounts in turn, so most questions a mount gets are for names it does not
  // hold. Two bits of each indexed name's hash are set here, and a name with either bit clear is
  // answered without the lock or the index. Bits are only ever added (a refresh sets the new
  // names' bits before it indexes them), so a name in the index always passes.
  static constexpr std::size_t kFilterWords = 32;
  bool MayHold(const String& name) const;
  void AddToFilter(const String& name);
  std::array<std::atomic<std::uint64_t>, kFilterWords> filter_{};

  String name_;
  EntryHead directory_;
  std::shared_ptr<IFileSystem> fileSystem_;
  String pattern_;
  std::unordered_map<String, EntryHead> index_;
  RecursiveMutex lock_;
};

}  // namespace kiv
