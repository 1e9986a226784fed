#pragma once
// Archives in the zip layout, read as read-only entry trees.
//
// ZipFileSystem reads the central directory once into an entry table and opens entries as streams:
// stored entries as mapped ranges of the archive, deflated ones inflated at once into an aligned
// block (or on demand). The block of a large entry goes back to its archive when the stream goes,
// and the next large entry reuses it. Folders an archive does not list (many tools list none) are
// made when the first entry below them names them; a folder listed later takes over the one made
// for it. In entry names '\' is a folder separator. Archives are outside bytes: every offset and
// size is checked against the real file before use, and entry names that could leave a root
// (absolute, ".." or ':') are refused.
//
// ZipStreamFactory mounts a ".zip" or ".kpk" file by location and exposes its top-level entries.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/RecursiveMutex.h"
#include "stream/MappedFile.h"
#include "stream/Stream.h"

namespace kiv {

class InflateBlockCache;

// The entry record of a zip archive: the tree fields and the central directory's values.
struct ZipEntry : FileEntry {
  std::uint32_t localHeaderOffset = 0;  // replaced by the data offset when first opened
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t modDate = 0;
  std::uint16_t modTime = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  bool resolved = false;
  bool broken = false;  // the local header or the data lies outside the archive
};

// The fixed fields of a central directory file header.
struct ZipCentralHeader {
  std::uint32_t signature = 0;
  std::uint16_t versionMade = 0;
  std::uint16_t versionNeeded = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t modTime = 0;
  std::uint16_t modDate = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t uncompressedSize = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t extraLength = 0;
  std::uint16_t commentLength = 0;
  std::uint16_t diskStart = 0;
  std::uint16_t internalAttributes = 0;
  std::uint32_t externalAttributes = 0;
  std::uint32_t localHeaderOffset = 0;
};

class ZipFileSystem : public IFileSystem {
  DECLARE_TYPE_IDENTITY(ZipFileSystem, "ZipFileSystem", IFileSystem)
 public:
  static constexpr std::uint32_t kCentralSignature = 0x02014B50;
  // Answers whether to read on after a central header.
  using HeaderFilter = std::function<bool(const ZipCentralHeader&)>;

  // Loads the archive's directory (NormalizePath of the name is what is opened).
  explicit ZipFileSystem(const String& archiveName, std::uint32_t centralSignature = kCentralSignature);

  // Rebuilds the entry table from a stream over the archive.
  void Load(IStream* stream, const HeaderFilter& filter);

  const FileEntry& GetRoot() override { return GetEntry(0); }
  const FileEntry& GetEntry(std::int32_t index) override;
  const FileEntry& GetChild(std::int32_t index, std::uint32_t n) override;
  const FileEntry& FindPath(std::int32_t start, const String& path) override;
  const FileEntry& Find(std::int32_t start, const String& name, bool recursive) override;
  String GetPath(std::int32_t index) override;
  bool IsFile(std::int32_t index) override;
  std::unique_ptr<IStream> OpenEntry(std::int32_t index) override;

  // Deflated entries become inflate-on-demand streams instead of being inflated at once.
  void SetInflateOnDemand(bool on) { inflateOnDemand_ = on; }
  std::size_t EntryCount() const { return entries_.size(); }
  const ZipEntry& Record(std::int32_t index) const { return entries_[static_cast<std::size_t>(index)]; }

 private:
  bool InRange(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < entries_.size(); }
  bool Resolve(ZipEntry& entry);
  // The archive mapped once for the entries' streams (mapped afresh when the file changed in
  // place), or null when it cannot be mapped.
  std::shared_ptr<const MappedFile> Mapping();

  String archiveName_;
  std::uint32_t centralSignature_;
  FileEntry invalid_;
  std::vector<ZipEntry> entries_;
  bool inflateOnDemand_ = false;
  std::mutex resolveMutex_;                    // the first open of an entry writes its resolved fields
  std::shared_ptr<InflateBlockCache> blocks_;  // shared with the streams that hold a block
  std::mutex mappingMutex_;
  std::shared_ptr<const MappedFile> mapping_;
};

class ZipStreamFactory : public IStreamFactory {
  DECLARE_TYPE_IDENTITY(ZipStreamFactory, "ZipStreamFactory", IStreamFactory)
 public:
  ZipStreamFactory(const String& location, const String& pattern);

  std::unique_ptr<IStream> CreateStream(const String& name) override;
  void Refresh() override;
  std::vector<String> List(const String& pattern) override;
  std::uint32_t Count() override;
  String GetName() override { return location_; }
  String GetPattern() override { return pattern_; }
  bool Exists(const String& name) override;

  const std::shared_ptr<ZipFileSystem>& Archive() const { return archive_; }

 private:
  String location_;
  String pattern_;
  std::shared_ptr<ZipFileSystem> archive_;
  std::unordered_map<String, std::uint32_t> index_;
  RecursiveMutex lock_;
};

}  // namespace kiv
