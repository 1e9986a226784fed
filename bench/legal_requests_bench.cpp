// 10 000 restriction requests through the compliance facade and its worker pool (each checked,
// queued, evaluated, stored enciphered and answered through the callback), against the same users
// evaluated directly from the parsed configuration. The ratio is the cost of the facade's request
// path around the evaluation itself.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Legal/JsonManager.h"
#include "Legal/Legal.h"
#include "Legal/Storage.h"
#include "Legal/UserInfo.h"
#include "testkit/ComplianceConfigWriter.h"

namespace {

constexpr int kRequests = 10000;

// Files in memory: the benchmark measures the library, not the disk.
class MemoryStorage final : public Legal::FileStorage {
 public:
  MemoryStorage() : Legal::FileStorage("") {}
  std::string RootPath() const override { return "/bench"; }
  Legal::StorageText Read(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = files_.find(path);
    if (found == files_.end()) return Legal::StorageText{};
    return Legal::StorageText{found->second, Legal::SUCCESS};
  }
  Legal::StorageResult Write(const std::string& path, const std::string& text) override {
    std::lock_guard<std::mutex> hold(lock_);
    files_[path] = text;
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
  Legal::StorageResult Remove(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    files_.erase(path);
    return Legal::StorageResult{true, Legal::SUCCESS};
  }
  bool Exists(const std::string& path) override {
    std::lock_guard<std::mutex> hold(lock_);
    return files_.count(path) != 0;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::string> files_;
};

class TextProvider final : public Legal::ConfigProvider {
 public:
  Legal::StorageText GetConfig() override {
    return Legal::StorageText{testkit::ComplianceConfigWriter::Standard().Text(), Legal::SUCCESS};
  }
};

// The user of request i: ages 0 to 99 in turn, so every request recomputes the list.
std::int32_t AgeOf(int i) { return i % 100; }

void BM_LegalRequestsThroughTheFacade(benchmark::State& state) {
  Legal::InitParams params(std::make_unique<TextProvider>());
  params.SetStorage(std::make_unique<MemoryStorage>());
  params.SetUserStore(std::make_unique<Legal::UserStore>(std::make_unique<MemoryStorage>()));
  auto facade = params.Create();
  if (facade == nullptr || facade->Initialize("FR", 4, "apple") != Legal::SUCCESS) {
    state.SkipWithError("the facade did not start");
    return;
  }
  std::atomic<int> answered{0};
  std::atomic<std::int64_t> restrictions{0};
  const Legal::ResultCallback callback = [&](std::int32_t, const std::vector<std::int32_t>& list, const std::string&) {
    restrictions += static_cast<std::int64_t>(list.size());
    ++answered;
  };
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      // One request at a time: the next is accepted once the previous callback has returned.
      while (facade->RequestRestrictionsForUser(AgeOf(i), 1, callback) == Legal::OPERATION_ALREADY_IN_PROGRESS) {
        std::this_thread::yield();
      }
    }
    while (facade->IsRequestInProgress()) std::this_thread::yield();
  }
  benchmark::DoNotOptimize(restrictions.load());
  state.counters["answered"] = answered.load();
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_LegalRequestsThroughTheFacade)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LegalRequestsEvaluatedDirectly(benchmark::State& state) {
  std::unique_ptr<Legal::FileStorage> storage = std::make_unique<MemoryStorage>();
  Legal::JsonManager manager(storage);
  const std::unique_ptr<Legal::UserStore> noStore;
  auto user = std::make_shared<Legal::UserInfo>(noStore);
  user->SetCountry("FR");
  user->SetGameType(4);
  user->SetStoreType("apple");
  if (manager.Initialize(testkit::ComplianceConfigWriter::Standard().Text()) != Legal::SUCCESS ||
      manager.ParseConfigJson(user) != Legal::SUCCESS) {
    state.SkipWithError("the configuration did not parse");
    return;
  }
  const Legal::ComplianceConfig config = manager.Config();
  std::int64_t restrictions = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      user->SetAge(AgeOf(i));
      user->SetGender(1);
      std::vector<std::int32_t> list;
      Legal::JsonManager::ExtractRestrictionsFromJsonInfo2(config, user, list);
      restrictions += static_cast<std::int64_t>(list.size());
    }
  }
  benchmark::DoNotOptimize(restrictions);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_LegalRequestsEvaluatedDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
