// The stored user record from arbitrary bytes: as the stored value itself, and as the plaintext
// behind a well-formed value. Loading never fails; whatever it took is saved and loads back the
// same, and the saved text is a JSON object.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/Log.h"
#include "Legal/Restrictions.h"
#include "Legal/UserInfo.h"
#include "core/PlatformConfig.h"
#include "text/Json.h"
#include "fuzz_check.h"

namespace {

class Discard final : public Legal::LogListener {
 public:
  void OnLog(const std::string& text) override { fuzz::Check(!text.empty()); }
};

// The store in memory: synced file writes per input would slow the run a hundredfold.
class MemoryStore final : public Legal::UserStore {
 public:
  MemoryStore() : Legal::UserStore(nullptr) {}
  Legal::StorageText Get(const std::string& key) override {
    const auto found = values_.find(key);
    if (found == values_.end()) return Legal::StorageText{};
    return Legal::StorageText{found->second, Legal::SUCCESS};
  }
  Legal::StorageResult Set(const std::string& key, const std::string& text) override {
    values_[key] = text;
    return Legal::StorageResult{true, Legal::SUCCESS};
  }

 private:
  std::map<std::string, std::string> values_;
};

std::unique_ptr<Legal::UserStore>& Store() {
  static std::unique_ptr<Legal::UserStore> store = [] {
    Legal::Log::SetListener(std::make_unique<Discard>());
    return std::unique_ptr<Legal::UserStore>(std::make_unique<MemoryStore>());
  }();
  return store;
}

std::string StoredPlaintext() {
  const Legal::StorageText stored = Store()->Get(kiv::PlatformConfig::Instance().legalUserRecordKey);
  fuzz::Check(stored.code == Legal::SUCCESS);
  std::string plain;
  fuzz::Check(Legal::Crypto::Decrypt(stored.text, plain, Legal::Encoding::kBase64, Legal::Crypto::kXxtea,
                                     Legal::Crypto::CacheKey()) == Legal::Crypto::kDone);
  return plain.substr(0, plain.find('\0'));
}

// Loads what is stored, saves it, and checks that the saved record loads back unchanged.
void LoadSaveLoad() {
  Legal::UserInfo user(Store());
  user.Load();
  user.Save();
  const std::string saved = StoredPlaintext();
  rapidjson::Document document;
  document.Parse(saved.data(), saved.size());
  fuzz::Check(!document.HasParseError() && document.IsObject());
  for (const std::int32_t id : user.GetRestrictionList()) {
    fuzz::Check(Legal::GetRestrictionBaseId(id) == id);
  }
  Legal::UserInfo again(Store());
  again.Load();
  again.Save();
  fuzz::Check(StoredPlaintext() == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string& key = kiv::PlatformConfig::Instance().legalUserRecordKey;
  fuzz::Check(Store()->Set(key, input).success);
  LoadSaveLoad();
  std::string value;
  if (Legal::Crypto::Encrypt(input, value, Legal::Encoding::kBase64, Legal::Crypto::kXxtea,
                             Legal::Crypto::CacheKey()) == Legal::Crypto::kDone) {
    fuzz::Check(Store()->Set(key, value).success);
    LoadSaveLoad();
  }
  return 0;
}
