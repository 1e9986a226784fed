// Device model lookups: 1 000 000 identifiers of the model table through the platform bridge,
// against the same identifiers in a plain std::unordered_map.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ios/GameBridge.h"

namespace {

const std::unordered_map<std::string, float>& PlainTable() {
  static const std::unordered_map<std::string, float> table = {
      {"iPod4,1", 3.5f},    {"iPhone3,1", 3.5f},  {"iPhone3,2", 3.5f},  {"iPhone3,3", 3.5f},  {"iPhone4,1", 3.5f},
      {"iPod5,1", 4.0f},    {"iPod7,1", 4.0f},    {"iPhone5,1", 4.0f},  {"iPhone5,2", 4.0f},  {"iPhone5,3", 4.0f},
      {"iPhone5,4", 4.0f},  {"iPhone6,1", 4.0f},  {"iPhone6,2", 4.0f},  {"iPhone8,4", 4.0f},  {"iPhone7,2", 4.7f},
      {"iPhone8,1", 4.7f},  {"iPhone9,1", 4.7f},  {"iPhone9,3", 4.7f},  {"iPhone10,1", 4.7f}, {"iPhone10,4", 4.7f},
      {"iPhone7,1", 5.5f},  {"iPhone8,2", 5.5f},  {"iPhone9,2", 5.5f},  {"iPhone9,4", 5.5f},  {"iPhone10,2", 5.5f},
      {"iPhone10,5", 5.5f}, {"iPhone10,3", 5.8f}, {"iPhone10,6", 5.8f}, {"iPad2,5", 7.9f},    {"iPad2,6", 7.9f},
      {"iPad2,7", 7.9f},    {"iPad4,4", 7.9f},    {"iPad4,5", 7.9f},    {"iPad4,6", 7.9f},    {"iPad4,7", 7.9f},
      {"iPad4,8", 7.9f},    {"iPad4,9", 7.9f},    {"iPad5,1", 7.9f},    {"iPad5,2", 7.9f},    {"iPad2,1", 9.7f},
      {"iPad2,2", 9.7f},    {"iPad2,3", 9.7f},    {"iPad2,4", 9.7f},    {"iPad3,1", 9.7f},    {"iPad3,2", 9.7f},
      {"iPad3,3", 9.7f},    {"iPad3,4", 9.7f},    {"iPad3,5", 9.7f},    {"iPad3,6", 9.7f},    {"iPad4,1", 9.7f},
      {"iPad4,2", 9.7f},    {"iPad4,3", 9.7f},    {"iPad5,3", 9.7f},    {"iPad5,4", 9.7f},    {"iPad6,3", 9.7f},
      {"iPad6,4", 9.7f},    {"iPad6,11", 9.7f},   {"iPad6,12", 9.7f},   {"iPad7,3", 10.5f},   {"iPad7,4", 10.5f},
      {"iPad6,7", 12.9f},   {"iPad6,8", 12.9f},   {"iPad7,1", 12.9f},   {"iPad7,2", 12.9f},
  };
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
