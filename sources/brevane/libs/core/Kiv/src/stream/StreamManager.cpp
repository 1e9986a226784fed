/*
 * Turns file names into streams from three lists guarded by one lock: mounts, enciphered variants
 * and archives. Mounting delegates the choice of file system to the stream utilities and records
 * what they return. A lookup tries the plain name first and the variants' stored names afterwards,
 * wrapping a variant hit in an EncryptedStream. The archive list has its own lookups, which
 * CreateStreamOrArchived tries after the mounts. List order decides between several matches, so
 * the order of registration matters.
 */
#include "stream/StreamManager.h"

#include <atomic>
#include <mutex>

#include "stream/EncryptedStream.h"
#include "stream/StreamUtil.h"

namespace kiv {
namespace {

std::atomic<StreamManager*> g_instance{nullptr};
std::mutex g_instance_mutex;

// A variant serves a name whose extension is empty or equals the variant's extension.
bool Serves(const EncryptedVariant& variant, const String& extension) {
  // A variant for "png" serves "a.png" and "a", but not "a.jpg".
  return extension.IsEmpty() || extension == variant.extension;
}

String StoredName(const String& name, const EncryptedVariant& variant) {
  String stored = name;
  stored.Append(variant.suffix);
  return stored;
}

}  // namespace

StreamManager& StreamManager::Instance() {
  StreamManager* instance = g_instance.load(std::memory_order_acquire);
  if (instance) return *instance;
  std::lock_guard<std::mutex> guard(g_instance_mutex);
  // Looks again under the mutex: two threads can both have seen null above, and the second must
  // find the first one's registry instead of making another. Relaxed order is enough here because
  // the mutex orders the accesses.
  instance = g_instance.load(std::memory_order_relaxed);
  if (!instance) {
    instance = new StreamManager();
    // Release pairs with the acquire load above, so a thread that skips the mutex sees a fully
    // constructed registry.
    g_instance.store(instance, std::memory_order_release);
  }
  return *instance;
}

// References obtained from Instance dangle after this, so no thread may still be using one.
// Without a registry it does nothing.
void StreamManager::Destroy() {
  std::lock_guard<std::mutex> guard(g_instance_mutex);
  delete g_instance.exchange(nullptr);
}

std::shared_ptr<IStreamFactory> StreamManager::Mount(const String& location, const String& pattern) {
  // Held while the file system is made: for a pack, that work calls FindByName on the registry
  // from this same thread, which would deadlock on a plain mutex.
  std::lock_guard<RecursiveMutex> guard(lock_);
  std::shared_ptr<IStreamFactory> fs = stream::CreateFileSystemAt(location, pattern);
  if (fs) mounts_.push_back({nullptr, fs});
  return fs;
}

std::shared_ptr<IStreamFactory> StreamManager::MountIn(const std::shared_ptr<IFileSystem>& parent,
                                                       const String& location, const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  std::shared_ptr<IStreamFactory> fs = stream::CreateFileSystem(parent, location, pattern);
  // The record shares ownership of the parent tree, keeping it alive at least as long as the mount
  // is listed.
  if (fs) mounts_.push_back({parent, fs});
  return fs;
}

bool StreamManager::Unmount(const IStreamFactory* fileSystem) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (auto it = mounts_.begin(); it != mounts_.end(); ++it) {
    // Compared by address. A null argument matches nothing, since both mount methods store
    // non-null file systems.
    if (it->fileSystem.get() == fileSystem) {
      mounts_.erase(it);
      return true;
    }
  }
  return false;
}

void StreamManager::UnmountAll() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  mounts_.clear();
}

std::shared_ptr<IStreamFactory> StreamManager::FindByName(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const MountRecord& m : mounts_)
    if (m.fileSystem->GetName() == name) return m.fileSystem;
  return nullptr;
}

std::shared_ptr<IStreamFactory> StreamManager::FindMounted(const String& name, const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const MountRecord& m : mounts_)
    if (m.fileSystem->GetName() == name && m.fileSystem->GetPattern() == pattern) return m.fileSystem;
  return nullptr;
}

void StreamManager::RefreshAll() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const MountRecord& m : mounts_) m.fileSystem->Refresh();
}

std::unique_ptr<IStream> StreamManager::CreateStream(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  // The first mount to deliver a stream wins, so an earlier mount hides a same-named file in a
  // later one.
  for (const MountRecord& m : mounts_)
    if (std::unique_ptr<IStream> s = m.fileSystem->CreateStream(name)) return s;
  const String extension = stream::Extension(name);
  for (const EncryptedVariant& v : variants_) {
    if (!Serves(v, extension)) continue;
    const String stored = StoredName(name, v);
    // Mounts are the inner loop: an earlier variant wins even if a later variant's file lies in an
    // earlier mount. For "a.dat" and suffix ".xtea" each mount is asked for "a.dat.xtea".
    for (const MountRecord& m : mounts_)
      if (std::unique_ptr<IStream> s = m.fileSystem->CreateStream(stored))
        return std::make_unique<EncryptedStream>(std::move(s), v);
  }
  return nullptr;
}

std::vector<std::unique_ptr<IStream>> StreamManager::CreateAllStreams(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  std::vector<std::unique_ptr<IStream>> all;
  // Nothing is hidden here: a name found plainly in two mounts and enciphered in one gives three
  // streams, the enciphered one last.
  for (const MountRecord& m : mounts_) {
    if (!m.fileSystem->Exists(name)) continue;
    if (std::unique_ptr<IStream> s = m.fileSystem->CreateStream(name)) all.push_back(std::move(s));
  }
  const String extension = stream::Extension(name);
  for (const EncryptedVariant& v : variants_) {
    if (!Serves(v, extension)) continue;
    const String stored = StoredName(name, v);
    for (const MountRecord& m : mounts_) {
      if (!m.fileSystem->Exists(stored)) continue;
      if (std::unique_ptr<IStream> s = m.fileSystem->CreateStream(stored))
        all.push_back(std::make_unique<EncryptedStream>(std::move(s), v));
    }
  }
  return all;
}

bool StreamManager::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const MountRecord& m : mounts_)
    if (m.fileSystem->Exists(name)) return true;
  const String extension = stream::Extension(name);
  for (const EncryptedVariant& v : variants_) {
    if (!Serves(v, extension)) continue;
    const String stored = StoredName(name, v);
    for (const MountRecord& m : mounts_)
      if (m.fileSystem->Exists(stored)) return true;
  }
  return false;
}

void StreamManager::AddEncryptedVariant(const String& extension, const String& suffix, const String& key) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  // The record's field order (key, suffix, extension) is the reverse of the parameters. All three
  // are Strings, so a mix-up would still compile.
  variants_.push_back({key, suffix, extension});
}

std::vector<EncryptedVariant> StreamManager::Variants() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  // A copy, so the caller can walk it without the lock and does not see later registrations.
  return variants_;
}

void StreamManager::AddArchive(const std::shared_ptr<IFileSystem>& archive) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  // Null is dropped here because the archive lookups dereference the entries without a test.
  if (archive) archives_.push_back(archive);
}

std::unique_ptr<IStream> StreamManager::CreateStreamOrArchived(const String& name) {
  std::unique_ptr<IStream> stream = CreateStream(name);
  // Reached when neither a mounted file nor a mounted enciphered variant exists, so both take
  // precedence over archive entries.
  if (!stream) stream = CreateStreamOrVariant(name);
  return stream;
}

std::unique_ptr<IStream> StreamManager::CreateStreamOrVariant(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const auto& archive : archives_) {
    const FileEntry& e = archive->Find(0, name, true);
    // Find also returns directories and marks a miss with index -1, so both conditions are needed
    // before opening.
    if (e.index >= 0 && archive->IsFile(e.index)) return archive->OpenEntry(e.index);
  }
  for (const EncryptedVariant& v : variants_) {
    // The name's extension is not consulted here, unlike in CreateStream: each variant's suffix is
    // tried on the name.
    const String stored = StoredName(name, v);
    for (const auto& archive : archives_) {
      const FileEntry& e = archive->Find(0, stored, true);
      if (e.index < 0 || !archive->IsFile(e.index)) continue;
      if (std::unique_ptr<IStream> s = archive->OpenEntry(e.index))
        return std::make_unique<EncryptedStream>(std::move(s), v);
    }
  }
  return nullptr;
}

bool StreamManager::ExistsAny(const String& name) {
  // False says nothing about the mounts, which Exists covers.
  std::lock_guard<RecursiveMutex> guard(lock_);
  for (const auto& archive : archives_) {
    const FileEntry& e = archive->Find(0, name, true);
    if (e.index >= 0 && archive->IsFile(e.index)) return true;
  }
  for (const EncryptedVariant& v : variants_) {
    const String stored = StoredName(name, v);
    for (const auto& archive : archives_) {
      const FileEntry& e = archive->Find(0, stored, true);
      if (e.index >= 0 && archive->IsFile(e.index)) return true;
    }
  }
  return false;
}

std::size_t StreamManager::MountCount() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return mounts_.size();
}

}  // namespace kiv
