// The configuration in force, 1 MiB of JSON, read through the config store (file read, deciphered,
// length and digest checked) and parsed, against the same JSON read from a plain file and parsed.
//   BM_ReadCachedConfig  the store's read, parsed with JsonCpp as the client parses it
//   BM_PlainRapidJson    the anchor: the plain file read and parsed by rapidjson::Document
//   BM_PlainJsonCpp      the plain file read and parsed by JsonCpp alone (a figure)
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "online-client/storage/ConfigStore.h"

namespace {

constexpr std::int64_t kKey = ConfigStore::kNoExpiry;

// About 1 MiB of store catalogue: items with names, prices and flags.
std::string MakeConfiguration() {
  std::string text = "{\"offline_store\":{\"items\":[";
  for (int i = 0; text.size() < (1u << 20) - 128; ++i) {
    if (i) text += ",";
    text += "{\"id\":\"item" + std::to_string(i) + "\",\"price\":" + std::to_string(i % 997) +
            ",\"currency\":\"coins\",\"enabled\":true,\"tags\":[\"a\",\"b\"]}";
  }
  return text + "]}}";
}

// A documents folder with the configuration stored, and a client to reach it through.
class StoredConfiguration {
 public:
  StoredConfiguration() : text_(MakeConfiguration()) {
    char pattern[] = "/tmp/config_store_bench_XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    kiv::PlatformConfig::Instance().documents = root_;
    ios::ResetPlatformQueryCache();
    platform_ = PlatformLayer::Create();
    nyra_ = Nyra::CreateInstance("config-store-bench", platform_);
    store_ = std::make_unique<ConfigStore>(nyra_);
    std::vector<std::uint8_t> blob;
    ConfigStore::EncryptBlob(text_, blob);
    const std::string name = "config" + std::to_string(kKey);
    store_->WriteFile(blob, name);
    store_->PutStoredFile(kKey, StoredConfigFile{name, "e", 0, 0.0});
    std::ofstream(root_ + "/plain.json", std::ios::binary) << text_;
  }
  ~StoredConfiguration() {
    store_.reset();
    nyra_.reset();
    Nyra::DispatchPendingCallbacks();
    platform_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  ConfigStore& Store() { return *store_; }
  std::string PlainPath() const { return root_ + "/plain.json"; }

 private:
  std::string text_;
  std::string root_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::unique_ptr<ConfigStore> store_;
};

bool Parse(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

void BM_ReadCachedConfig(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::string text;
    if (stored.Store().ReadCachedConfig(text) != 0) state.SkipWithError("not read");
    Json::Value root;
    if (!Parse(text, root)) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_ReadCachedConfig)->Unit(benchmark::kMillisecond);

void BM_PlainRapidJson(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::ifstream in(stored.PlainPath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    rapidjson::Document root;
    root.Parse(text.data(), text.size());
    if (root.HasParseError() || !root.IsObject()) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_PlainRapidJson)->Unit(benchmark::kMillisecond);

void BM_PlainJsonCpp(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::ifstream in(stored.PlainPath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json::Value root;
    if (!Parse(text, root)) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_PlainJsonCpp)->Unit(benchmark::kMillisecond);

}  // namespace
