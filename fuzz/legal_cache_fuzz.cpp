// The compliance library's configuration cache file: arbitrary file contents, and arbitrary
// plaintexts behind a good cipher. A cache is taken only when it deciphers to a JSON object, and
// whatever it held, caching a document afresh and reading it back works.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/JsonManager.h"
#include "Legal/Log.h"
#include "core/PlatformConfig.h"
#include "text/Json.h"
#include "fuzz_check.h"

namespace {

// Lines are formatted (the listener is installed) and dropped.
class Discard final : public Legal::LogListener {
 public:
  void OnLog(const std::string& text) override { fuzz::Check(!text.empty()); }
};

// The storage in memory: the file operations themselves are the storage's tests' business, and a
// synced write per input would slow the run a hundredfold.
class MemoryStorage final : public Legal::FileStorage {
 public:
  MemoryStorage() : Legal::FileStorage("") {}
  std::string RootPath() const override { return "/fuzz"; }
  Legal::StorageText Read(const std::string& path) override {
    const auto found = files_.find(path);
    if (found == files_.end()) return Legal::StorageText{};
    return Legal::StorageText{found->second, Legal::SUCCESS};
  }
  Legal::StorageResult Write(const std::string& path, const std::string& text) override {
    files_[path] = text;
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
  Legal::StorageResult Remove(const std::string& path) override {
    return files_.erase(path) != 0 ? Legal::StorageResult{true, Legal::SUCCESS} : Legal::StorageResult{};
  }
  bool Exists(const std::string& path) override { return files_.count(path) != 0; }

 private:
  std::map<std::string, std::string> files_;
};

std::unique_ptr<Legal::FileStorage>& Storage() {
  static std::unique_ptr<Legal::FileStorage> storage = [] {
    Legal::Log::SetListener(std::make_unique<Discard>());
    return std::unique_ptr<Legal::FileStorage>(std::make_unique<MemoryStorage>());
  }();
  return storage;
}

bool IsObject(const std::string& text) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  return !document.HasParseError() && document.IsObject();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<Legal::FileStorage>& storage = Storage();
  Legal::JsonManager manager(storage);
  const std::string path = storage->RootPath() + "/" + kiv::PlatformConfig::Instance().legalCacheFileName;

  // The input as the file's content.
  fuzz::Check(storage->Write(path, input).success);
  std::string cached;
  if (manager.HasCachedConfigJson(cached)) {
    fuzz::Check(IsObject(cached));
    fuzz::Check(cached.find('\0') == std::string::npos);
  }

  // The input as the plaintext behind a well-formed cache file: taken exactly when its text up to
  // the first zero byte is a JSON object.
  std::string file;
  if (Legal::Crypto::Encrypt(input, file, Legal::Encoding::kBase64, Legal::Crypto::kXxtea, Legal::Crypto::CacheKey()) ==
          Legal::Crypto::kDone &&
      !file.empty()) {
    fuzz::Check(storage->Write(path, file).success);
    std::string text;
    const bool taken = manager.HasCachedConfigJson(text);
    const std::string plain = input.substr(0, input.find('\0'));
    fuzz::Check(taken == IsObject(plain));
    if (taken) fuzz::Check(text == plain);
  }

  // Caching the input as a document: stored exactly when it is a JSON object, and read back as
  // its compact form, which caching again leaves as it is. (Documents are not compared as values:
  // a repeated member name makes that comparison fail on equal texts.)
  const std::int32_t stored = manager.CacheConfigJson(input);
  fuzz::Check(stored == (IsObject(input) ? Legal::SUCCESS : Legal::INVALID_JSON));
  if (stored == Legal::SUCCESS) {
    std::string back;
    fuzz::Check(manager.HasCachedConfigJson(back));
    fuzz::Check(manager.CacheConfigJson(back) == Legal::SUCCESS);
    std::string again;
    fuzz::Check(manager.HasCachedConfigJson(again));
    fuzz::Check(again == back);
  }
  return 0;
}
