// The online game configuration's readers of outside text: the first byte picks one; the rest is
// the text. Even: a stored configuration of the online client's config store that the
// configuration manager applies. Odd: a design database whose initial values the manager reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Online/CrmConfigMgr.h"
#include "core/PlatformConfig.h"
#include "fuzz_check.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/storage/ConfigStore.h"
#include "platform/PlatformLayer.h"

namespace {

// The key (expiry) the one stored configuration is kept under.
constexpr std::int64_t kKey = 2000000000;

std::string& Folder() {
  static std::string* folder = new std::string();
  return *folder;
}

// An online client whose config store keeps its files in a folder of its own, made once.
struct Client {
  Client() {
    char folder[] = "/tmp/crm_config_fuzz.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Folder() = folder;
    // The folder goes with the process.
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    kiv::PlatformConfig::Instance().documents = folder;
    ios::ResetPlatformQueryCache();
    platform = PlatformLayer::Create();
    nyra = Nyra::CreateInstance("fuzz", platform);
    if (!nyra) std::abort();
    store = nyra->GetServices().Get<ConfigStore>();
    if (!store) std::abort();
  }
  std::shared_ptr<PlatformLayer> platform;
  std::shared_ptr<Nyra> nyra;
  ConfigStore* store = nullptr;
};

Client& TheClient() {
  static Client* client = new Client();
  return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CrmConfigMgr config;
  config.initialCoins = 500;
  config.revivePrices = {100, 200};
  if (data[0] % 2 == 0) {
    Client& client = TheClient();
    std::vector<std::uint8_t> blob;
    fuzz::Check(ConfigStore::EncryptBlob(text, blob) == 0);
    const std::string name = "config" + std::to_string(kKey);
    fuzz::Check(client.store->WriteFile(blob, name) == 0);
    client.store->PutStoredFile(kKey, StoredConfigFile{name, "e", 0, 0.0});
    config.currentConfigUsed = true;
    config.Apply(true);
    // The application completes whatever the text: idle, applied, the timer back at its period.
    fuzz::Check(config.state == CrmConfigMgr::kIdle && config.appliedOnce);
    fuzz::Check(config.refreshTimer.duration == CrmConfigMgr::kRefreshPeriodMs);
    // One application appends at most one price, or replaces the list with one no longer than
    // the text.
    fuzz::Check(config.revivePrices.size() <= 3 || config.revivePrices.size() <= text.size());
  } else {
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    config.ReadInitialValues(document);
    // Every price comes from an element of the text.
    fuzz::Check(config.revivePrices.size() - 2 <= text.size() / 4);
  }
  return 0;
}
