// A 1 000-pack "reward_packs" section of the online configuration (three reward logics a pack:
// a fixed reward, a pool draw and a booster) parsed and applied to the rewards manager, once onto
// an empty manager (every pack appended) and once onto a manager that holds the same packs under
// other letter case (every pack found by name and replaced), against the same text parsed by
// JsonCpp alone.
#include <benchmark/benchmark.h>

#include <json/reader.h>

#include <memory>
#include <string>

#include "GameLevel/RunScreens.h"
#include "Rewards/RewardsManager.h"

namespace {

constexpr int kPacks = 1000;

const std::string& Section() {
  static const std::string text = [] {
    std::string out = "[";
    for (int i = 0; i < kPacks; ++i) {
      if (i) out += ",";
      out += R"({"name":"pack_)" + std::to_string(i) + R"(","items":[)" +
             R"({"logic":"Value","type":"SoftCurrency","amount":)" + std::to_string(100 + i) + "}," +
             R"({"logic":"Pool","param":"pool_)" + std::to_string(i % 10) + R"("},)" +
             R"({"logic":"Value","type":"Booster","param":"Magnet","amount":2}]})";
    }
    return out + "]";
  }();
  return text;
}

Json::Value Parse(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  return value;
}

void BM_ApplyToEmptyManager(benchmark::State& state) {
  const std::string& text = Section();
  for (auto _ : state) {
    NullRunScreens screens;  // the notices are never shown
    RewardsManager rewards(screens);
    rewards.LoadPacksJson(Parse(text));
    if (rewards.Packs().size() != kPacks) state.SkipWithError("packs missing");
    benchmark::DoNotOptimize(rewards.Packs().data());
  }
}
BENCHMARK(BM_ApplyToEmptyManager)->Unit(benchmark::kMicrosecond);

void BM_ReplaceEveryPack(benchmark::State& state) {
  const std::string& text = Section();
  std::string upper = text;
  for (std::size_t at = upper.find("pack_"); at != std::string::npos; at = upper.find("pack_", at + 5))
    upper.replace(at, 5, "PACK_");
  NullRunScreens screens;  // the notices are never shown
  RewardsManager rewards(screens);
  rewards.LoadPacksJson(Parse(upper));
  for (auto _ : state) {
    rewards.LoadPacksJson(Parse(text));
    if (rewards.Packs().size() != kPacks) state.SkipWithError("a pack was appended instead of replaced");
  }
}
BENCHMARK(BM_ReplaceEveryPack)->Unit(benchmark::kMicrosecond);

void BM_JsonCppParseOnly(benchmark::State& state) {
  const std::string& text = Section();
  for (auto _ : state) {
    Json::Value value = Parse(text);
    if (value.size() != kPacks) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_JsonCppParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
