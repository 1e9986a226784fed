/*
 * Serves the files of one directory through a set of their names, filled by Refresh and consulted
 * by every lookup. A file that appears on disk later stays unknown until the next Refresh. The
 * index is read and rebuilt under one lock, so a lookup never meets a half-built set.
 */
#include "stream/DirStreamFactory.h"

#include "core/Log.h"
#include "stream/MMapStream.h"
#include "stream/StreamManager.h"
#include "stream/StreamUtil.h"

namespace kiv {

DirStreamFactory::DirStreamFactory(const String& location, const String& pattern)
    : location_(location), pattern_(pattern.IsEmpty() ? String("*") : pattern) {
  // A folder mounted for the extension of an enciphered variant also lists the stored copies.
  for (const EncryptedVariant& v : StreamManager::Instance().Variants()) {
    if (v.extension == pattern && !pattern.IsEmpty()) {
      // The leading dot goes and a star is added: for a variant whose extension is ".dat", the
      // pattern ".dat" becomes "dat*".
      String p = pattern.CStr()[0] == '.' ? StringSubstr(pattern, 1) : pattern;
      p.AppendChar('*');
      pattern_ = p;
      break;
    }
  }
  directory_ = location;
  // CreateStream and the log line append the bare file name to directory_, so a non-empty location
  // must end in a slash.
  if (!location.IsEmpty() && location.CStr()[location.Length() - 1] != '/') directory_.AppendChar('/');
  Refresh();
}

void DirStreamFactory::Refresh() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  index_.clear();
  for (const String& name : stream::ListFiles(directory_)) {
    for (std::uint32_t i = 0; i < name.Length(); ++i) {
      const char c = name.CStr()[i];
      if (c >= 'A' && c <= 'Z') {
        KIV_LOG(kLogInfo, "File '%s%s' is not lowercase. It will not load in POSIX devices", directory_.CStr(),
                name.CStr());
        // One upper-case letter is enough for the message; the name is still indexed, exactly as
        // it is spelt.
        break;
      }
    }
    index_.insert(name);
  }
}

std::unique_ptr<IStream> DirStreamFactory::CreateStream(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  if (index_.find(name) == index_.end()) return nullptr;
  String path = directory_;
  path.Append(name);
  return std::make_unique<MMapStream>(path);
}

std::vector<String> DirStreamFactory::List(const String& pattern) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return stream::ListIndex(index_, pattern);
}

std::uint32_t DirStreamFactory::Count() {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return static_cast<std::uint32_t>(index_.size());
}

bool DirStreamFactory::Exists(const String& name) {
  std::lock_guard<RecursiveMutex> guard(lock_);
  return index_.find(name) != index_.end();
}

}  // namespace kiv
