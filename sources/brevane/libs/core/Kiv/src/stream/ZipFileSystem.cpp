#include "stream/ZipFileSystem.h"

#include <sys/mman.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/Log.h"
#include "stream/FileStream.h"
#include "stream/MMapStream.h"
#include "stream/MemoryStream.h"
#include "stream/StreamUtil.h"
#include "stream/ZipStream.h"

namespace kiv {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kEndRecordSize = 22;
constexpr std::uint32_t kCentralHeaderSize = 46;
constexpr std::uint32_t kLocalHeaderSize = 30;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;
// Deflate cannot expand data more than about 1032 times; a larger declared size is corrupt.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

ZipCentralHeader ParseCentral(const std::uint8_t* p) {
  ZipCentralHeader h;
  h.signature = U32(p);
  h.versionMade = U16(p + 4);
  h.versionNeeded = U16(p + 6);
  h.flags = U16(p + 8);
  h.method = U16(p + 10);
  h.modTime = U16(p + 12);
  h.modDate = U16(p + 14);
  h.crc32 = U32(p + 16);
  h.compressedSize = U32(p + 20);
  h.uncompressedSize = U32(p + 24);
  h.nameLength = U16(p + 28);
  h.extraLength = U16(p + 30);
  h.commentLength = U16(p + 32);
  h.diskStart = U16(p + 34);
  h.internalAttributes = U16(p + 36);
  h.externalAttributes = U32(p + 38);
  h.localHeaderOffset = U32(p + 42);
  return h;
}

// '\' becomes '/' and runs of '/' become one; answers the new length.
std::uint32_t NormaliseSeparators(std::uint8_t* name, std::uint32_t length) {
  std::uint32_t out = 0;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t c = name[i] == '\\' ? '/' : name[i];
    if (c == '/' && out > 0 && name[out - 1] == '/') continue;
    name[out++] = c;
  }
  name[out] = 0;
  return out;
}

std::string DirectoryKey(std::int32_t parent, std::string_view leaf) {
  std::string key = std::to_string(parent);
  key.push_back('/');
  for (char c : leaf) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return key;
}

void CopyHeader(ZipEntry& e, const ZipCentralHeader& h) {
  e.localHeaderOffset = h.localHeaderOffset;
  e.flags = h.flags;
  e.method = h.method;
  e.modDate = h.modDate;
  e.modTime = h.modTime;
  e.crc32 = h.crc32;
  e.compressedSize = h.compressedSize;
  e.uncompressedSize = h.uncompressedSize;
}

bool Plausible(std::uint32_t compressed, std::uint32_t uncompressed) {
  return uncompressed <= static_cast<std::uint64_t>(compressed) * kMaxInflateRatio + 1024;
}

}  // namespace

// Blocks for large entries inflated at open. A fresh block costs a zero-filled page fault every 4 KiB
// while it is inflated into, which for a large entry costs about as much as inflating it; so when a
// stream goes its block waits as its archive's one spare and the next large entry reuses it (a spare
// is taken for entries of half its size or more). The spare is handed to the kernel as free-to-reclaim:
// under memory pressure its pages go, otherwise they are reused as they are.
class InflateBlockCache {
 public:
  static constexpr std::size_t kMinSize = 64 * 1024;  // smaller blocks come from the heap

  struct Block {
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
  };

  InflateBlockCache() = default;
  InflateBlockCache(const InflateBlockCache&) = delete;
  InflateBlockCache& operator=(const InflateBlockCache&) = delete;
  ~InflateBlockCache() { Unmap(spare_); }

  // A block of at least size bytes (page aligned), or an empty one when memory is exhausted.
  Block Take(std::size_t size) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (spare_.data && spare_.capacity >= size && spare_.capacity / 2 <= size) {
        Block block = spare_;
        spare_ = Block{};
        return block;
      }
    }
    const std::size_t page = 4096;
    const std::size_t capacity = (size + page - 1) / page * page;
    // Populated at once: one call fills the pages instead of a fault for each while inflating.
    void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return Block{};
    return Block{static_cast<std::uint8_t*>(p), capacity};
  }

  // Keeps the block as the spare (the one it replaces is unmapped).
  void Give(Block block) {
    if (!block.data) return;
    ::madvise(block.data, block.capacity, MADV_FREE);
    Block old;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      old = spare_;
      spare_ = block;
    }
    Unmap(old);
  }

 private:
  static void Unmap(const Block& block) {
    if (block.data) ::munmap(block.data, block.capacity);
  }

  std::mutex mutex_;
  Block spare_;
};

namespace {

// An entry inflated at open into a block of the archive's cache, which gets the block back when the
// stream goes (the stream may outlive the archive). It answers as MemoryStream, like the heap form.
class InflatedEntryStream final : public MemoryStream {
 public:
  InflatedEntryStream(std::shared_ptr<InflateBlockCache> cache, InflateBlockCache::Block block, std::uint32_t size)
      : cache_(std::move(cache)), block_(block) {
    content_.Borrow(block_.data, size);
  }
  ~InflatedEntryStream() override {
    content_.Clear();
    cache_->Give(block_);
  }
  std::uint32_t Write(const void* source, std::uint32_t count) override { return WriteInPlace(source, count); }

 private:
  std::shared_ptr<InflateBlockCache> cache_;
  InflateBlockCache::Block block_;
};

}  // namespace

ZipFileSystem::ZipFileSystem(const String& archiveName, std::uint32_t centralSignature)
    : archiveName_(archiveName), centralSignature_(centralSignature), blocks_(std::make_shared<InflateBlockCache>()) {
  FileStream file(stream::NormalizePath(archiveName), FileStream::kRead);
  Load(&file, [](const ZipCentralHeader&) { return true; });
}

void ZipFileSystem::Load(IStream* stream, const HeaderFilter& filter) {
  entries_.clear();
  const auto started = std::chrono::steady_clock::now();
  ZipEntry root;
  root.index = 0;
  root.isDirectory = true;
  root.parent = -1;
  entries_.push_back(root);
  if (entries_.capacity() < 128) entries_.reserve(128);
  if (!stream || !stream->Open()) return;

  // Folders by (parent entry, leaf name with ASCII letters folded): the load's directory map.
  std::unordered_map<std::string, std::int32_t> directories;
  std::unordered_set<std::int32_t> implied;  // folders made for entries below them, not listed yet
  auto addEntry = [this](std::int32_t parent, const String& leaf, bool isDirectory) {
    const auto index = static_cast<std::int32_t>(entries_.size());
    entries_[static_cast<std::size_t>(parent)].children.push_back(index);
    entries_[static_cast<std::size_t>(parent)].childCount++;
    ZipEntry e;
    e.index = index;
    e.isDirectory = isDirectory;
    e.name = leaf;
    e.parent = parent;
    entries_.push_back(std::move(e));
    return index;
  };
  std::uint32_t files = 0;
  std::uint32_t folders = 0;
  const std::uint64_t size = stream->GetSize();
  bool corrupted = size < kEndRecordSize;
  std::uint32_t signature = 0;
  std::uint32_t directoryOffset = 0;
  if (!corrupted) {
    stream->Seek(static_cast<std::uint32_t>(size - kEndRecordSize));
    corrupted = stream->ReadU32(&signature) != 4 || signature != kEndSignature;
  }
  if (!corrupted) {
    stream->Skip(12);
    corrupted = stream->ReadU32(&directoryOffset) != 4 || directoryOffset >= stream->Tell();
  }
  if (corrupted) {
    KIV_LOG(kLogError, "Corrupted zip file '{%s}'", archiveName_.CStr());
  } else {
    stream->Seek(directoryOffset);
    std::vector<std::uint8_t> name(512);
    while (stream->Tell() < size) {
      std::uint8_t fixed[kCentralHeaderSize];
      const std::uint32_t got = stream->Read(fixed, kCentralHeaderSize);
      if (got < 4 || U32(fixed) != centralSignature_) break;  // normally the end record
      const std::uint64_t afterFixed = static_cast<std::uint64_t>(stream->Tell());
      const ZipCentralHeader h = got == kCentralHeaderSize ? ParseCentral(fixed) : ZipCentralHeader{};
      if (got < kCentralHeaderSize || afterFixed + h.nameLength + h.extraLength + h.commentLength > size) {
        KIV_LOG(kLogError, "Corrupted zip file '{%s}'", archiveName_.CStr());
        break;
      }
      if (!filter(h)) break;
      if (name.size() < h.nameLength + 1u) name.resize(h.nameLength + 1u);
      if (stream->Read(name.data(), h.nameLength) != h.nameLength) break;
      name[h.nameLength] = 0;
      stream->Seek(static_cast<std::uint32_t>(afterFixed + h.nameLength + h.extraLength + h.commentLength));
      const String full(std::string_view(reinterpret_cast<const char*>(name.data()), h.nameLength));
      // Windows tools separate folders with '\': read it as '/' (and runs of separators as one)
      // before the name is judged, so that only what leaves the root is refused.
      std::uint32_t length = NormaliseSeparators(name.data(), h.nameLength);
      if (!stream::IsSafeRelativeName(reinterpret_cast<const char*>(name.data()), length)) {
        KIV_LOG(kLogError, "Zip '%s': entry name '%s' is not allowed. File is ignored.", archiveName_.CStr(),
                full.CStr());
        continue;
      }
      const bool isDirectory = name[length - 1] == '/';
      if (isDirectory) name[--length] = 0;
      if (length == 0) continue;  // only reachable through a name of "/", refused above
      std::uint32_t leafStart = length;
      while (leafStart > 0 && name[leafStart - 1] != '/') --leafStart;
      const char* text = reinterpret_cast<const char*>(name.data());
      const String leaf(std::string_view(text + leafStart, length - leafStart));
      if (h.method != 0 && h.method != 8) {
        KIV_LOG(kLogError, "Zip '%s' file '%s' is compressed with an unsupported compression - %d. File ignored.",
                archiveName_.CStr(), full.CStr(), h.method);
        continue;
      }
      // The folders above the entry: listed ones are found, unlisted ones are made now, in the
      // order the entries name them (many tools list no folders at all).
      std::int32_t parent = 0;
      for (std::uint32_t piece = 0; piece < leafStart;) {
        std::uint32_t end = piece;
        while (name[end] != '/') ++end;
        const std::string key = DirectoryKey(parent, std::string_view(text + piece, end - piece));
        const auto found = directories.find(key);
        if (found != directories.end()) {
          parent = found->second;
        } else {
          const std::int32_t made = addEntry(parent, String(std::string_view(text + piece, end - piece)), true);
          directories[key] = made;
          implied.insert(made);
          ++folders;
          parent = made;
        }
        piece = end + 1;
      }
      const std::string key = isDirectory ? DirectoryKey(parent, leaf.View()) : std::string();
      if (isDirectory) {
        // A folder listed after its contents takes over the folder they implied.
        const auto found = directories.find(key);
        if (found != directories.end() && implied.erase(found->second) != 0) {
          CopyHeader(entries_[static_cast<std::size_t>(found->second)], h);
          continue;
        }
      }
      const std::int32_t index = addEntry(parent, leaf, isDirectory);
      // A later folder of an equal name (ASCII case ignored) takes over: later entries go below it.
      if (isDirectory) directories[key] = index;
      CopyHeader(entries_[static_cast<std::size_t>(index)], h);
      ++(isDirectory ? folders : files);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double kilobytes = static_cast<double>(entries_.capacity() * sizeof(ZipEntry)) / 1024.0;
    KIV_LOG(kLogInfo, "Loaded file system '%s' (%d files, %d directories): %4.2fs, %4.2fKb", archiveName_.CStr(),
            static_cast<int>(files), static_cast<int>(folders), seconds, kilobytes);
  }
  if (stream->IsOpen()) stream->Close();
}

const FileEntry& ZipFileSystem::GetEntry(std::int32_t index) {
  return InRange(index) ? entries_[static_cast<std::size_t>(index)] : invalid_;
}

const FileEntry& ZipFileSystem::GetChild(std::int32_t index, std::uint32_t n) {
  if (!InRange(index)) return invalid_;
  const ZipEntry& e = entries_[static_cast<std::size_t>(index)];
  if (n >= e.childCount || n >= e.children.size()) return invalid_;
  return GetEntry(e.children[n]);
}

const FileEntry& ZipFileSystem::FindPath(std::int32_t start, const String& path) {
  if (path.IsEmpty() || StringEqualsNoCase(path, ".")) return GetEntry(start);
  const std::vector<String> pieces = StringSplit(path, '/');
  if (!InRange(start) || pieces.empty()) return invalid_;
  std::int32_t at = start;
  for (const String& piece : pieces) {
    std::int32_t found = -1;
    for (std::int32_t child : entries_[static_cast<std::size_t>(at)].children) {
      if (entries_[static_cast<std::size_t>(child)].name == piece) {
        found = child;
        break;
      }
    }
    if (found < 0) return invalid_;
    at = found;
  }
  return entries_[static_cast<std::size_t>(at)];
}

const FileEntry& ZipFileSystem::Find(std::int32_t start, const String& name, bool recursive) {
  if (!InRange(start)) return invalid_;
  std::deque<std::int32_t> queue{start};
  while (!queue.empty()) {
    const std::int32_t at = queue.front();
    queue.pop_front();
    for (std::int32_t child : entries_[static_cast<std::size_t>(at)].children) {
      const ZipEntry& c = entries_[static_cast<std::size_t>(child)];
      if (c.name == name) return c;
      if (recursive && !c.children.empty()) queue.push_back(child);
    }
  }
  return invalid_;
}

String ZipFileSystem::GetPath(std::int32_t index) {
  if (!InRange(index)) return String();
  std::vector<const String*> names;
  // Parents always come before their children, so the walk ends; the bound guards it anyway.
  for (std::int32_t at = index; at > 0 && names.size() <= entries_.size();
       at = entries_[static_cast<std::size_t>(at)].parent)
    names.push_back(&entries_[static_cast<std::size_t>(at)].name);
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path.push_back('/');
    path.append((*it)->CStr(), (*it)->Length());
  }
  return String(std::string_view(path));
}

bool ZipFileSystem::IsFile(std::int32_t index) {
  return InRange(index) && !entries_[static_cast<std::size_t>(index)].isDirectory;
}

bool ZipFileSystem::Resolve(ZipEntry& e) {
  std::lock_guard<std::mutex> guard(resolveMutex_);
  if (e.resolved) return !e.broken;
  FileStream file(stream::NormalizePath(archiveName_), FileStream::kRead);
  std::uint8_t local[kLocalHeaderSize];
  bool ok = file.Open();
  const std::uint64_t size = ok ? file.GetSize() : 0;
  ok = ok && static_cast<std::uint64_t>(e.localHeaderOffset) + kLocalHeaderSize <= size;
  if (ok) {
    file.Seek(e.localHeaderOffset);
    ok = file.Read(local, kLocalHeaderSize) == kLocalHeaderSize;
  }
  if (ok) {
    const std::uint32_t localCompressed = U32(local + 18);
    const std::uint32_t localUncompressed = U32(local + 22);
    const std::uint64_t data =
        static_cast<std::uint64_t>(e.localHeaderOffset) + kLocalHeaderSize + U16(local + 26) + U16(local + 28);
    // An entry written with a data descriptor carries its sizes only in the central directory.
    const bool described = (e.flags & kDataDescriptorFlag) != 0 && localCompressed == 0 && localUncompressed == 0;
    if (!described) {
      e.compressedSize = localCompressed;
      e.uncompressedSize = localUncompressed;
    }
    ok = data + e.compressedSize <= size && data <= UINT32_MAX;
    if (ok) e.localHeaderOffset = static_cast<std::uint32_t>(data);
  }
  if (file.IsOpen()) file.Close();
  e.resolved = true;
  e.broken = !ok;
  if (!ok)
    KIV_LOG(kLogError, "Zip '%s': entry '%s' lies outside the archive. File ignored.", archiveName_.CStr(),
            e.name.CStr());
  return ok;
}

std::shared_ptr<const MappedFile> ZipFileSystem::Mapping() {
  std::lock_guard<std::mutex> guard(mappingMutex_);
  if (!mapping_ || !mapping_->IsCurrent()) mapping_ = MappedFile::Open(stream::NormalizePath(archiveName_));
  return mapping_;
}

std::unique_ptr<IStream> ZipFileSystem::OpenEntry(std::int32_t index) {
  if (!IsFile(index)) return nullptr;
  ZipEntry& e = entries_[static_cast<std::size_t>(index)];
  if (!Resolve(e)) return nullptr;
  const std::uint32_t data = e.localHeaderOffset;
  if (e.method == 0) {
    if (e.compressedSize == 0) return std::make_unique<MemoryStream>();
    // Stored bytes are read from the archive mapped once; opening maps nothing.
    if (std::shared_ptr<const MappedFile> archive = Mapping())
      return std::make_unique<MMapStream>(std::move(archive), data, e.compressedSize);
    return std::make_unique<MMapStream>(archiveName_, data, e.compressedSize);
  }
  if (e.method != 8) {
    KIV_LOG(kLogError, "Error while decompressing file '%s' from fs '%s': Compression method %d not supported.",
            e.name.CStr(), archiveName_.CStr(), e.method);
    return nullptr;
  }
  if (e.uncompressedSize == 0) {
    if (inflateOnDemand_) return std::make_unique<MemoryStream>();
    return std::make_unique<AlignedMemoryStream>(0u, 16u);
  }
  if (e.compressedSize == 0 || !Plausible(e.compressedSize, e.uncompressedSize)) {
    KIV_LOG(kLogError, "Error while decompressing file '%s' from fs '%s'", e.name.CStr(), archiveName_.CStr());
    return nullptr;
  }
  if (inflateOnDemand_) return std::make_unique<ZipStream>(archiveName_, data, e.compressedSize, e.uncompressedSize);

  std::unique_ptr<MemoryStream> out;
  if (e.uncompressedSize >= InflateBlockCache::kMinSize) {
    const InflateBlockCache::Block block = blocks_->Take(e.uncompressedSize);
    if (!block.data) {
      KIV_LOG(kLogError, "Error while decompressing file '%s' from fs '%s': out of memory", e.name.CStr(),
              archiveName_.CStr());
      return nullptr;
    }
    out = std::make_unique<InflatedEntryStream>(blocks_, block, e.uncompressedSize);
  } else {
    out = std::make_unique<AlignedMemoryStream>(e.uncompressedSize, 16u);
  }
  if (e.uncompressedSize > 32000)
    KIV_LOG(kLogInfo, "Decompressing '%s' file from '%s' fs: %dK -> %dK.", e.name.CStr(), archiveName_.CStr(),
            static_cast<int>(e.compressedSize / 1024), static_cast<int>(e.uncompressedSize / 1024));
  const std::shared_ptr<const MappedFile> archive = Mapping();
  MMapStream view =
      archive ? MMapStream(archive, data, e.compressedSize) : MMapStream(archiveName_, data, e.compressedSize);
  const std::uint8_t* in = view.Open() ? view.Map(e.compressedSize) : nullptr;
  bool ok = false;
  if (in) {
    z_stream z;
    std::memset(&z, 0, sizeof(z));
    if (inflateInit2(&z, -15) == Z_OK) {
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = e.compressedSize;
      z.next_out = out->Data();
      z.avail_out = e.uncompressedSize;
      const int result = inflate(&z, Z_FINISH);
      // The block must be filled: a shorter stream would leave zeros where data was promised.
      ok = (result == Z_OK || result == Z_STREAM_END) && z.total_out == e.uncompressedSize;
      inflateEnd(&z);
    }
    view.Unmap();
  }
  if (view.IsOpen()) view.Close();
  if (!ok) {
    KIV_LOG(kLogError, "Error while decompressing file '%s' from fs '%s'", e.name.CStr(), archiveName_.CStr());
    return nullptr;
  }
  return out;
}

ZipStreamFactory::ZipStreamFactory(const String& location, const String& pattern)
    : location_(location), pattern_(pattern.IsEmpty() ? String("*") : pattern) {
  archive_ = std::make_shared<ZipFileSystem>(location, ZipFileSystem::kCentralSignature);
  Refresh();
}

void ZipStreamFactory::Refresh() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  index_.clear();
  const std::uint32_t count = archive_->GetRoot().childCount;
  for (std::uint32_t i = 0; i < count; ++i) {
    const FileEntry& child = archive_->GetChild(0, i);
    if (child.index > 0) index_.emplace(child.name, static_cast<std::uint32_t>(child.index));
  }
}

std::unique_ptr<IStream> ZipStreamFactory::CreateStream(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  const auto it = index_.find(name);
  if (it == index_.end() || it->second == 0) return nullptr;
  return archive_->OpenEntry(static_cast<std::int32_t>(it->second));
}

std::vector<String> ZipStreamFactory::List(const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return stream::ListIndex(index_, pattern);
}

std::uint32_t ZipStreamFactory::Count() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return static_cast<std::uint32_t>(index_.size());
}

bool ZipStreamFactory::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  const auto it = index_.find(name);
  return it != index_.end() && it->second != 0 && archive_->IsFile(static_cast<std::int32_t>(it->second));
}

}  // namespace kiv
