// The device identity's start with everything stored: the user id loaded 1 000 times from the
// keychain store and the user defaults (six texts read, two deciphered), against reading the same
// six files with plain file reads and deciphering the same two texts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "online-client/identity/NyraDeviceId.h"
#include "ios/UserDefaults.h"
#include "keychain/ShareKeychainStore.h"

namespace {

constexpr int kStarts = 1000;

// A temporary installation with the user id stored, for the life of the benchmark.
class Installation {
 public:
  Installation() {
    char pattern[] = "/tmp/identity_bench_XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = root_ + "/keychain";
    config.preferences = root_ + "/preferences";
    config.networkInterface = "brv-none0";
    NyraDeviceId::ForgetUserIdForTesting();
    NyraDeviceId::GetUserId();
    const ShareKeychainStore& store = ShareKeychainStore::Instance();
    for (const char* key : {"VT_VTUN", "VT_PS"}) {
      for (const std::string& scope : {store.Service(), store.AccessGroup()})
        paths_.push_back(config.keychain + "/" + ShareKeychainStore::EncodeKey(scope) + "/" +
                         ShareKeychainStore::EncodeKey(key));
      paths_.push_back(ios::UserDefaultsFolder() + "/" + ios::EncodeUserDefaultsKey(key));
    }
    // A start reads what an earlier session wrote: every folder dated an hour back.
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ec))
      if (entry.is_directory()) std::filesystem::last_write_time(entry.path(), hourAgo, ec);
    std::filesystem::last_write_time(root_, hourAgo, ec);
  }
  ~Installation() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  const std::vector<std::string>& Paths() const { return paths_; }

 private:
  std::string root_;
  std::vector<std::string> paths_;
};

void BM_IdentityStart(benchmark::State& state) {
  Installation installation;
  std::size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      NyraDeviceId::ForgetUserIdForTesting();
      total += NyraDeviceId::GetUserId().password.size();
    }
  }
  if (total != static_cast<std::size_t>(state.iterations()) * kStarts * 16) state.SkipWithError("id not loaded");
  state.SetItemsProcessed(state.iterations() * kStarts);
}
BENCHMARK(BM_IdentityStart)->Unit(benchmark::kMillisecond);

void BM_PlainFileReads(benchmark::State& state) {
  Installation installation;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStarts; ++i) {
      std::string texts[6];
      for (std::size_t p = 0; p < installation.Paths().size(); ++p) {
        std::FILE* file = std::fopen(installation.Paths()[p].c_str(), "rb");
        if (!file) continue;  // the shared scope holds nothing
        char buffer[256];
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        std::fclose(file);
        texts[p].assign(buffer, n);
        bytes += n;
      }
      // The two texts the start deciphers: the id and the password of this application's scope.
      for (const std::string& text : {texts[0], texts[3]}) {
        const std::optional<std::string> plain = NyraDeviceId::DecryptUserIdRecord(text);
        bytes += plain ? plain->size() : 0;
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kStarts);
}
BENCHMARK(BM_PlainFileReads)->Unit(benchmark::kMillisecond);

}  // namespace
