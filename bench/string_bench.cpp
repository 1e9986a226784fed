// Interned names against std::string: interning an existing name, equality, and hash-map lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"

namespace {
// Names below 10 have 32 characters and share the first 15, so comparing two of them cannot stop
// at the length or the first letter.
std::vector<std::string> Names(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("textures/level_" + std::to_string(i) + "/diffuse_map.pvr");
  return out;
}

void BM_InternExisting(benchmark::State& state) {
  auto names = Names(1024);
  // Holds all 1024 names through the loop, so each timed construction meets a name that is already
  // interned.
  std::vector<kiv::String> keep(names.begin(), names.end());
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index, 1024 becoming 0, which works only because the count is a power of
    // two.
    kiv::String s(names[i++ & 1023].c_str());
    benchmark::DoNotOptimize(s);
  }
}
void BM_StdStringCopy(benchmark::State& state) {
  auto names = Names(1024);
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s(names[i++ & 1023]);
    benchmark::DoNotOptimize(s);
  }
}

void BM_EqualKiv(benchmark::State& state) {
  auto names = Names(2);
  kiv::String a(names[0].c_str()), b(names[0].c_str()), c(names[1].c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::DoNotOptimize(a == c);
  }
}
void BM_EqualStd(benchmark::State& state) {
  auto names = Names(2);
  // b has its own storage, so a == b must compare all 32 characters, while a == c has equal
  // lengths and first differs at index 15.
  std::string a(names[0]), b(names[0]), c(names[1]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a == b);
    benchmark::DoNotOptimize(a == c);
  }
}

void BM_MapKiv(benchmark::State& state) {
  auto names = Names(1024);
  std::unordered_map<kiv::String, int> map;
  // The keys are interned before timing, so the loop measures hashing and lookup without
  // constructing a String.
  std::vector<kiv::String> keys;
  for (int i = 0; i < 1024; ++i) {
    keys.emplace_back(names[i].c_str());
    map[keys.back()] = i;
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(map.find(keys[i++ & 1023]));
}
void BM_MapStd(benchmark::State& state) {
  auto names = Names(1024);
  std::unordered_map<std::string, int> map;
  for (int i = 0; i < 1024; ++i) map[names[i]] = i;
  std::size_t i = 0;
  // Every lookup finds its entry, as in the kiv::String loop, but here the key's text is hashed on
  // each call.
  for (auto _ : state) benchmark::DoNotOptimize(map.find(names[i++ & 1023]));
}
}  // namespace

BENCHMARK(BM_InternExisting);
BENCHMARK(BM_StdStringCopy);
BENCHMARK(BM_EqualKiv);
BENCHMARK(BM_EqualStd);
BENCHMARK(BM_MapKiv);
BENCHMARK(BM_MapStd);
