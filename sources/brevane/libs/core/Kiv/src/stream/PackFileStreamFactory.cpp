/*
 * Reads the index at the head of a pack and serves its entries as read-only views into the mapped
 * pack. The constructors all end in ReadIndex, which opens and maps the stream and fills index_
 * with the position of each accepted record in offsets_ and sizes_. Lookups then use these tables
 * under the lock without reading the stream again. A pack that cannot be opened simply has no
 * entries.
 */
#include "stream/PackFileStreamFactory.h"

#include "core/Log.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"

namespace kiv {

PackFileStreamFactory::PackFileStreamFactory(const String& name, const String& pattern)
    : PackFileStreamFactory(name, StreamManager::Instance().CreateStream(name), pattern) {}

PackFileStreamFactory::PackFileStreamFactory(const std::shared_ptr<IFileSystem>& parent, const String& path,
                                             const String& pattern)
    : PackFileStreamFactory(path, parent ? parent->OpenEntry(parent->FindPath(0, path).index) : nullptr, pattern) {}

PackFileStreamFactory::PackFileStreamFactory(const String& name, std::unique_ptr<IStream> stream, const String& pattern)
    : name_(name), pattern_(pattern), stream_(std::move(stream)) {
  ReadIndex();
}

PackFileStreamFactory::~PackFileStreamFactory() {
  if (!stream_) return;
  if (stream_->IsOpen()) {
    // This ends the life of base_, and with it the bytes behind every view handed out by
    // CreateStream.
    stream_->Unmap();
    stream_->Close();
  }
}

void PackFileStreamFactory::ReadIndex() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  if (!stream_ || !stream_->Open()) return;
  const std::uint32_t size = stream_->GetSize();
  // Map answers the address of the current position, so it is called before the first read, while
  // that is still the start of the pack.
  base_ = stream_->Map(size);
  if (!base_) return;
  std::uint32_t count = 0;
  if (stream_->ReadU32(&count) != 4 || count == 0) return;
  // Every record takes at least 10 bytes after the 8-byte head.
  if (count >= size || static_cast<std::uint64_t>(count) * 10 + 8 > size) {
    stream_->Unmap();
    base_ = nullptr;
    return;
  }
  std::uint32_t unused = 0;
  stream_->ReadU32(&unused);
  offsets_.assign(count, 0);
  sizes_.assign(count, 0);
  const bool filtering = !pattern_.IsNull() && !StringEqualsNoCase(pattern_, "*");
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint16_t nameLength = 0;
    const std::uint32_t recordStart = stream_->Tell();
    if (stream_->ReadU32(&offsets_[i]) != 4 || stream_->ReadU32(&sizes_[i]) != 4 ||
        stream_->ReadU16(&nameLength) != 2 || size - stream_->Tell() < nameLength) {
      KIV_LOG(kLogError, "Pack '%s' is truncated: %u of %u records read.", name_.CStr(), i, count);
      // Records read before the damage stay usable.
      count = i;
      break;
    }
    // Goes back over the name length, already read for the bounds check, because ReadString starts
    // at it.
    stream_->Seek(recordStart + 8);
    const String name = ReadString(*stream_);
    // The sum is widened to 64 bits: offset 4294967295 with size 2 would otherwise wrap to 1 and
    // pass. A refused record keeps its slot in the tables but gets no name in index_.
    if (static_cast<std::uint64_t>(offsets_[i]) + sizes_[i] > size || !stream::IsSafeRelativeName(name)) {
      KIV_LOG(kLogError, "Pack '%s': record '%s' is refused (it points outside the file or has an unsafe name).",
              name_.CStr(), name.CStr());
      continue;
    }
    // When a name occurs twice, the later record wins.
    if (!filtering || stream::HasExtension(name, pattern_)) index_[name] = i;
  }
  count_ = count;
}

std::unique_ptr<IStream> PackFileStreamFactory::CreateStream(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  const auto it = index_.find(name);
  // An entry of size 0 gives no stream, and Exists answers false for it too, although Count
  // includes it.
  if (it == index_.end() || sizes_[it->second] == 0 || !base_) return nullptr;
  return std::make_unique<MemoryViewStream>(static_cast<const void*>(base_ + offsets_[it->second]), sizes_[it->second]);
}

std::vector<String> PackFileStreamFactory::List(const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return stream::ListIndex(index_, pattern);
}

std::uint32_t PackFileStreamFactory::Count() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return static_cast<std::uint32_t>(index_.size());
}

bool PackFileStreamFactory::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  const auto it = index_.find(name);
  return it != index_.end() && sizes_[it->second] != 0;
}

}  // namespace kiv
