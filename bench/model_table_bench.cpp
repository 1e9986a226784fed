// Device model lookups: 1 000 000 identifiers of the model table through the platform bridge,
// against the same identifiers in a plain std::unordered_map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ios/GameBridge.h"

namespace {

// The same table in a plain map, made from the bridge's model table.
const std::unordered_map<std::string, float>& PlainTable() {
  static const std::unordered_map<std::string, float> table = [] {
    std::unordered_map<std::string, float> made;
    for (const GameBridge::ModelDiagonal& known : GameBridge::KnownModelDiagonals())
      made.emplace(std::string(known.model), known.inches);
    return made;
  }();
  return table;
}

// 1 000 000 lookups spread over every identifier of the table.
const std::vector<std::string>& Identifiers() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> keys;
    for (const auto& [model, inches] : PlainTable()) keys.push_back(model);
    std::vector<std::string> out;
    out.reserve(1'000'000);
    for (std::size_t i = 0; i < 1'000'000; ++i) out.push_back(keys[(i * 7919) % keys.size()]);
    return out;
  }();
  return ids;
}

void BM_BridgeLookups(benchmark::State& state) {
  const std::vector<std::string>& ids = Identifiers();
  for (auto _ : state) {
    float sum = 0;
    for (const std::string& id : ids) sum += GameBridge::GetScreenDiagonalInches(id);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_BridgeLookups)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapLookups(benchmark::State& state) {
  const std::vector<std::string>& ids = Identifiers();
  const std::unordered_map<std::string, float>& table = PlainTable();
  for (auto _ : state) {
    float sum = 0;
    for (const std::string& id : ids) sum += table.find(id)->second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_UnorderedMapLookups)->Unit(benchmark::kMillisecond);

}  // namespace
