/*
 * Answers name lookups for one directory of an entry tree from a map that Refresh fills with
 * copies of the child entries' heads. CreateStream and Exists first ask a small bit filter without
 * locking, then take the lock and search the map. A directory_ index below 0 means that nothing is
 * mounted, and lookups then find nothing.
 */
#include "stream/FileSystemDirStreamFactory.h"

#include "core/Log.h"

namespace kiv {

FileSystemDirStreamFactory::FileSystemDirStreamFactory(std::shared_ptr<IFileSystem> fileSystem, const String& path,
                                                       const String& pattern)
    : fileSystem_(std::move(fileSystem)), pattern_(pattern.IsEmpty() ? String("*") : pattern) {
  // Refresh takes this lock again while it is held here, so the mutex has to be recursive.
  std::lock_guard<RecursiveMutex> guard(lock_);
  if (!fileSystem_) {
    KIV_LOG(kLogError, "Null filesystem");
    return;
  }
  name_ = path;
  if (name_.Length() > 0 && name_.CStr()[name_.Length() - 1] == '/')
    name_ = StringSubstr(name_, 0, static_cast<int>(name_.Length()) - 1);
  directory_ = HeadOf(fileSystem_->FindPath(0, name_));
  if (directory_.index < 0) {
    KIV_LOG(kLogError, "Cannot find directory '%s'", name_.CStr());
    return;
  }
  if (!directory_.isDirectory) {
    KIV_LOG(kLogError, "'%s' is not a directory", name_.CStr());
    // Back to index -1, so that the other methods treat this mount as having no directory.
    directory_ = EntryHead();
    return;
  }
  Refresh();
}

namespace {

// The filter's two bit numbers of a name hash (2048 bits: 32 words of 64).
std::uint32_t FirstFilterBit(std::uint32_t hash) { return hash & 2047u; }
std::uint32_t SecondFilterBit(std::uint32_t hash) { return (hash >> 16) & 2047u; }

}  // namespace

// False is final; true may come from other names that set the same bits, so callers still search
// index_. The bit number splits into word and bit: hash 0x00050046 gives bits 70 and 5, which are
// bit 6 of word 1 and bit 5 of word 0.
bool FileSystemDirStreamFactory::MayHold(const String& name) const {
  const std::uint32_t hash = name.GetHash();
  const std::uint32_t a = FirstFilterBit(hash), b = SecondFilterBit(hash);
  return (filter_[a >> 6].load(std::memory_order_acquire) >> (a & 63) & 1u) != 0 &&
         (filter_[b >> 6].load(std::memory_order_acquire) >> (b & 63) & 1u) != 0;
}

void FileSystemDirStreamFactory::AddToFilter(const String& name) {
  const std::uint32_t hash = name.GetHash();
  const std::uint32_t a = FirstFilterBit(hash), b = SecondFilterBit(hash);
  filter_[a >> 6].fetch_or(std::uint64_t{1} << (a & 63), std::memory_order_release);
  filter_[b >> 6].fetch_or(std::uint64_t{1} << (b & 63), std::memory_order_release);
}

void FileSystemDirStreamFactory::Refresh() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  // The filter is not cleared with the index: a name that has gone still passes it and is then
  // turned down by the index search.
  index_.clear();
  if (directory_.index < 0 || !fileSystem_) return;
  for (std::uint32_t i = 0; i < directory_.childCount; ++i) {
    const FileEntry& child = fileSystem_->GetChild(directory_.index, i);
    if (child.index < 0) continue;
    AddToFilter(child.name);
    index_[child.name] = HeadOf(child);  // a later equal name replaces an earlier one
  }
}

std::unique_ptr<IStream> FileSystemDirStreamFactory::CreateStream(const String& name) {
  if (!MayHold(name)) return nullptr;
  std::lock_guard<RecursiveMutex> guard(lock_);
  if (directory_.index < 0) return nullptr;
  const auto it = index_.find(name);
  if (it == index_.end()) return nullptr;
  // The map holds only the head of an entry; its index is what the file system opens the file by.
  return fileSystem_->OpenEntry(it->second.index);
}

std::vector<String> FileSystemDirStreamFactory::List(const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  std::vector<String> out;
  out.reserve(5000);
  // A null pattern or "*" lists everything. Otherwise the text after the last dot is compared
  // without regard to case, so "PNG" finds "hud.png" but ".png" does not.
  const bool all = pattern.IsNull() || StringEqualsNoCase(pattern, "*");
  for (const auto& [name, head] : index_) {
    const int dot = name.FindLastOf(".");
    if (all || StringEqualsNoCase(pattern, name.CStr() + (dot < 0 ? 0 : dot + 1))) out.push_back(name);
  }
  return out;
}

std::uint32_t FileSystemDirStreamFactory::Count() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return static_cast<std::uint32_t>(index_.size());
}

bool FileSystemDirStreamFactory::Exists(const String& name) {
  if (!MayHold(name)) return false;
  std::lock_guard<RecursiveMutex> guard(lock_);
  return directory_.index >= 0 && index_.count(name) != 0;
}

}  // namespace kiv
