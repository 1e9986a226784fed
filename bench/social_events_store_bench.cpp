// The community events' local store of 1 000 events: loaded (read, deciphered, parsed, each event's
// record made and mapped) and saved (written compactly, enciphered, written under a temporary name
// and renamed) through the manager, beside the anchor: the same bytes deciphered with sdkutils'
// XXTEA and parsed with RapidJSON directly (the store and each event's text), nothing kept.
//
// Closing note: the manager's load against the anchor is the library's overhead (the reading of
// the file with its checks, the records and the map); run
//   build/release/bench/social_events_store_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "sdkutils/Xxtea.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kEvents = 1000;

// A documents folder holding a legacy-named store of 1 000 events, and a manager (no worker) on it.
struct Stage {
  Stage() {
    kiv::PlatformConfig::Instance().documents = (dir.Path() / "documents").string();
    ios::ResetPlatformQueryCache();
    std::filesystem::create_directories(dir.Path() / "documents");
    std::vector<std::shared_ptr<SocialEvent>> events;
    for (int i = 0; i < kEvents; ++i) {
      const std::string id = "event-" + std::to_string(i);
      vtotv3::JsonDocument document;
      const std::string json = R"({"id":")" + id + R"(","name":"Community run )" + std::to_string(i) +
                               R"(","description":"Run together for the weekly prize","category":"run",)"
                               R"("start_date":"2026-12-01T00:00:00Z","end_date":"2026-12-08T00:00:00Z",)"
                               R"("status":"started","_version":)" +
                               std::to_string(i % 7) + R"(,"_batch_tag":"week","event_type":0})";
      document.Parse(json.c_str());
      events.push_back(std::make_shared<SocialEvent>(std::move(document)));
    }
    std::set<std::string> finished{"event-1", "event-2"};
    const std::string text = SocialEventsManagerImpl::StoreText(events, finished);
    sdkutils::XxteaEncrypt(text, bytes, kiv::PlatformConfig::Instance().socialEventsStoreKey.data());
    std::ofstream(dir.Path() / "documents" / "EventsConfig", std::ios::binary) << bytes;
    platform = PlatformLayer::Create();
    manager = std::make_unique<SocialEventsManagerImpl>();
    manager->SetLegacyFileName(true);
    // The handles are kept, no thread is started: the benchmark drives the load and save itself.
    manager->SetThreadStarter([](std::function<void()>) { return std::thread(); });
    manager->Initialize(platform, {}, {});
  }
  testkit::TempDir dir;
  std::string bytes;
  std::shared_ptr<PlatformLayer> platform;
  std::unique_ptr<SocialEventsManagerImpl> manager;
};

void BM_ManagerLoad(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    stage.manager->LoadLocalState();
    benchmark::DoNotOptimize(stage.manager->FindEvent("event-999"));
  }
  if (stage.manager->EventIds().size() != kEvents) state.SkipWithError("the store did not load");
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ManagerLoad)->Unit(benchmark::kMicrosecond);

void BM_ManagerSave(benchmark::State& state) {
  Stage stage;
  stage.manager->LoadLocalState();
  for (auto _ : state) stage.manager->SaveLocalState();
  std::ifstream in(stage.dir.Path() / "documents" / "EventsConfig", std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(in), {}) != stage.bytes) state.SkipWithError("the store changed");
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ManagerSave)->Unit(benchmark::kMicrosecond);

// The anchor: the same bytes deciphered and parsed with direct calls.
void BM_DirectDecipherAndParse(benchmark::State& state) {
  Stage stage;
  const std::uint32_t* key = kiv::PlatformConfig::Instance().socialEventsStoreKey.data();
  std::size_t parsed = 0;
  for (auto _ : state) {
    std::string text;
    sdkutils::XxteaDecrypt(stage.bytes, text, key);
    vtotv3::JsonDocument store;
    store.Parse(text.c_str());
    parsed = 0;
    for (const vtotv3::JsonValue& element : store["events"].GetArray()) {
      vtotv3::JsonDocument event;
      event.Parse(element["data"].GetString(), element["data"].GetStringLength());
      parsed += event.IsObject();
      benchmark::DoNotOptimize(event);
    }
  }
  if (parsed != kEvents) state.SkipWithError("the anchor did not parse");
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DirectDecipherAndParse)->Unit(benchmark::kMicrosecond);

}  // namespace
