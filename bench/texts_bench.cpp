// Text-table lookups: 100 000 lookups of keys of a 20 000-entry table, against the same lookups in
// a std::unordered_map<std::string, std::string> built in memory.
//   TextTable/InternedKeys   keys held as kiv::String handles (as labels hold them): hash known
//   TextTable/ByteKeys       keys as bytes: the hash is computed on every lookup
//   UnorderedMap             std::string keys, std::hash on every lookup
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "stream/MemoryStream.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"

namespace {

// One fixture loads generated key and text pairs into the text table through an in-memory file and
// puts the same pairs in the map. It then draws the lookup keys once and keeps them in two forms
// in the same order, so all three loops ask for the same entries. Each loop adds up the lengths of
// the texts found, which keeps the lookups from being optimised away.
constexpr int kEntries = 20000;
constexpr int kLookups = 100000;

struct Fixture {
  std::unique_ptr<kiv::LocalizationManager> manager;
  std::unordered_map<std::string, std::string> map;
  std::vector<kiv::String> internedKeys;
  std::vector<std::string> byteKeys;

  Fixture() {
    testkit::TextsWriter writer;
    std::vector<std::string> keys;
    for (int i = 0; i < kEntries; ++i) {
      char key[32], text[64];
      // Zero padding makes each key 19 characters long and distinct, as STR_MENU_ITEM_00042 for
      // 42, so emplace never meets a duplicate.
      std::snprintf(key, sizeof key, "STR_MENU_ITEM_%05d", i);
      std::snprintf(text, sizeof text, "Localized text number %d of the menu", i);
      writer.Add(key, text);
      map.emplace(key, text);
      keys.emplace_back(key);
    }
    manager = std::make_unique<kiv::LocalizationManager>();
    const std::string bytes = writer.Bytes();
    // The stream is opened, read and closed while the local bytes still exist; they end with this
    // constructor.
    auto stream = std::make_shared<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    stream->Open();
    manager->Table().LoadFile(stream);
    stream->Close();

    std::mt19937 random(12345);
    // Both bounds are inclusive, hence kEntries - 1. With 100 000 draws from 20 000 keys, a key
    // comes up five times on average.
    std::uniform_int_distribution<int> pick(0, kEntries - 1);
    for (int i = 0; i < kLookups; ++i) {
      const std::string& k = keys[pick(random)];
      byteKeys.push_back(k);
      // The handles are made here, outside the timed loops, so the interned benchmark does not pay
      // for creating them.
      internedKeys.emplace_back(std::string_view(k));
    }
  }
};

Fixture& Shared() {
  // Built on the first call, before the caller's timed loop, and deliberately left undestroyed at
  // exit.
  static Fixture* f = new Fixture();
  return *f;
}

void TextTableInternedKeys(benchmark::State& state) {
  Fixture& f = Shared();
  const kiv::TextTable& table = f.manager->Table();
  for (auto _ : state) {
    std::size_t total = 0;
    for (const kiv::String& key : f.internedKeys) total += table.Lookup(key).Length();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(TextTableInternedKeys)->Unit(benchmark::kMicrosecond);

void TextTableByteKeys(benchmark::State& state) {
  Fixture& f = Shared();
  const kiv::TextTable& table = f.manager->Table();
  for (auto _ : state) {
    std::size_t total = 0;
    for (const std::string& key : f.byteKeys) total += table.Lookup(std::string_view(key)).Length();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(TextTableByteKeys)->Unit(benchmark::kMicrosecond);

void UnorderedMap(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    std::size_t total = 0;
    // The iterator is used without a check against end because each lookup key was drawn from the
    // keys put into the map.
    for (const std::string& key : f.byteKeys) total += f.map.find(key)->second.size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(UnorderedMap)->Unit(benchmark::kMicrosecond);

}  // namespace
