// The compliance library's configuration cache file: arbitrary file contents, and arbitrary
// plaintexts behind a good cipher. A cache is taken only when it deciphers to a JSON object, and
// whatever it held, caching a document afresh and reading it back works.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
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

std::unique_ptr<Legal::FileStorage>& Storage() {
  static std::unique_ptr<Legal::FileStorage> storage = [] {
    char folder[] = "/tmp/legal_cache_fuzz_XXXXXX";
    fuzz::Check(mkdtemp(folder) != nullptr);
    Legal::Log::SetListener(std::make_unique<Discard>());
    return std::make_unique<Legal::FileStorage>(std::string(folder) + "/root");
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
  // its compact form, which is the same document.
  const std::int32_t stored = manager.CacheConfigJson(input);
  if (stored == Legal::SUCCESS) {
    std::string back;
    fuzz::Check(manager.HasCachedConfigJson(back));
    fuzz::Check(IsObject(back));
    rapidjson::Document before;
    rapidjson::Document after;
    before.Parse<rapidjson::kParseIterativeFlag>(input.data(), input.size());
    after.Parse<rapidjson::kParseIterativeFlag>(back.data(), back.size());
    fuzz::Check(before == after);
  } else {
    fuzz::Check(stored == Legal::INVALID_JSON);
  }
  return 0;
}
