// The compliance configuration from arbitrary text: parsed for users of several countries, store
// types and game types, then both evaluations. A parse never fails for text it took, except with
// the codes it may give; the evaluations list base ids only, each once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Legal/JsonManager.h"
#include "Legal/Log.h"
#include "Legal/Restrictions.h"
#include "Legal/UserInfo.h"
#include "fuzz_check.h"

namespace {

class Discard final : public Legal::LogListener {
 public:
  void OnLog(const std::string& text) override { fuzz::Check(!text.empty()); }
};

// Caching is the cache fuzz target's business: this storage stores nothing, so every manager takes
// the text it is given.
class NoStorage final : public Legal::FileStorage {
 public:
  NoStorage() : Legal::FileStorage("") {}
  std::string RootPath() const override { return "/fuzz"; }
  Legal::StorageText Read(const std::string&) override { return Legal::StorageText{}; }
  Legal::StorageResult Write(const std::string&, const std::string&) override {
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
};

std::unique_ptr<Legal::FileStorage>& Storage() {
  static std::unique_ptr<Legal::FileStorage> storage = [] {
    Legal::Log::SetListener(std::make_unique<Discard>());
    return std::unique_ptr<Legal::FileStorage>(std::make_unique<NoStorage>());
  }();
  return storage;
}

void CheckList(const std::vector<std::int32_t>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    fuzz::Check(Legal::GetRestrictionBaseId(list[i]) == list[i]);
    for (std::size_t j = i + 1; j < list.size(); ++j) fuzz::Check(list[i] != list[j]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  Legal::JsonManager manager(Storage());
  if (manager.Initialize(input) != Legal::SUCCESS) return 0;
  const std::unique_ptr<Legal::UserStore> noStore;
  const char* countries[] = {"FR", "CN", "US"};
  const char* stores[] = {"", "apple"};
  for (int variant = 0; variant < 12; ++variant) {
    auto user = std::make_shared<Legal::UserInfo>(noStore);
    user->SetCountry(countries[variant % 3]);
    user->SetStoreType(stores[variant % 2]);
    user->SetGameType(variant % 6 + 1);
    user->SetAge(variant * 3);
    user->SetRegistered(variant % 4 == 0);
    user->SetParentalConsentExt(variant % 4 - 1);
    user->SetNightTime(variant % 5 == 0);
    user->SetExceededDailyTimeLimit(variant % 3 == 0);
    manager.ClearConfig();
    const std::int32_t code = manager.ParseConfigJson(user);
    fuzz::Check(code == Legal::SUCCESS || code == Legal::INVALID_JSON || code == Legal::INVALID_STORE_TYPE);
    const Legal::ComplianceConfig config = manager.Config();
    if (code != Legal::SUCCESS) {
      fuzz::Check(config.restrictions.empty());
      continue;
    }
    fuzz::Check(!config.legislation.empty());
    for (const auto& entry : config.restrictions) {
      fuzz::Check(entry.first >= 0 && entry.first <= Legal::kNoRestriction);
    }
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> second;
    const std::int32_t a = Legal::JsonManager::ExtractRestrictionsFromJsonInfo(config, user, first);
    const std::int32_t b = Legal::JsonManager::ExtractRestrictionsFromJsonInfo2(config, user, second);
    const std::int32_t expected = config.restrictions.empty() ? Legal::INVALID_JSON : Legal::SUCCESS;
    fuzz::Check(a == expected && b == expected);
    CheckList(first);
    CheckList(second);
  }
  return 0;
}
