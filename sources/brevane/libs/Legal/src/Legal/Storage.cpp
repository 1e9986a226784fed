/*
 * Reads and replaces whole files for the compliance library, and lays a key-to-file store over
 * that. A UserStore call turns its key into a path under the root folder and passes it to the
 * FileStorage it owns, which does the system calls. Failures come back as FILE_ERROR in the
 * result, and the read and folder failures with a cause of their own are logged here.
 */
#include "Legal/Storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "Legal/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"

namespace Legal {
namespace {

constexpr StorageResult kWritten{true, SUCCESS};
constexpr StorageResult kFailed{false, FILE_ERROR};

}  // namespace

FileStorage::FileStorage(std::string rootPath) : rootPath_(std::move(rootPath)) {
  if (!rootPath_.empty() && !kiv::stream::MakePrivateFolder(rootPath_)) {
    LEGAL_LOG("[Legal] - FileStorage could not make its folder {}", rootPath_);
  }
}

std::string FileStorage::RootPath() const { return rootPath_; }

StorageText FileStorage::Read(const std::string& path) {
  StorageText result;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return result;
  // The open file itself is examined, not its path, so the checks hold for what is read below. A
  // folder can be opened for reading too, hence the regular-file test.
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return result;
  }
  const std::uint64_t cap = kiv::PlatformConfig::Instance().legalFileMaxBytes;
  if (static_cast<std::uint64_t>(info.st_size) > cap) {
    std::fclose(file);
    LEGAL_LOG("[Legal] - FileStorage::Read {} is {} bytes, more than the {} allowed", path,
              static_cast<std::int64_t>(info.st_size), cap);
    return result;
  }
  std::string text;
  char chunk[16384];
  for (;;) {
    // A short count means the end or an error, and ferror tells them apart after the loop. 20000
    // bytes arrive as 16384 and 3616; exactly 16384 take a second, empty read.
    const std::size_t got = std::fread(chunk, 1, sizeof(chunk), file);
    text.append(chunk, got);
    // The file grew past the cap while being read: refused as above.
    if (text.size() > cap) {
      std::fclose(file);
      LEGAL_LOG("[Legal] - FileStorage::Read {} grew past the {} bytes allowed", path, cap);
      return result;
    }
    if (got < sizeof(chunk)) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return result;
  result.text = std::move(text);
  result.code = SUCCESS;
  return result;
}

StorageResult FileStorage::Write(const std::string& path, const std::string& text) {
  return kiv::stream::WriteFileAtomically(path, text.data(), text.size(), 0600) ? kWritten : kFailed;
}

StorageResult FileStorage::Remove(const std::string& path) { return unlink(path.c_str()) == 0 ? kWritten : kFailed; }

bool FileStorage::Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

UserStore::UserStore(std::unique_ptr<FileStorage> storage) : storage_(std::move(storage)) {}

// Uses storage_ without a test, so callers check it first. The key is joined as it stands.
std::string UserStore::PathOf(const std::string& key) const { return storage_->RootPath() + "/" + key; }

StorageText UserStore::Get(const std::string& key) {
  if (!storage_) return StorageText{};
  return storage_->Read(PathOf(key));
}

StorageResult UserStore::Set(const std::string& key, const std::string& text) {
  if (!storage_) return kFailed;
  return storage_->Write(PathOf(key), text);
}

StorageResult UserStore::Remove(const std::string& key) {
  if (!storage_) return kFailed;
  return storage_->Remove(PathOf(key));
}

}  // namespace Legal
