// The store catalogue initialised from a 1 MiB "offline_store" section (items with categories,
// billing methods, prices and former prices, and one bundle in every fifty), against RapidJSON's
// parse of the same text alone.
//   BM_CatalogueInitialize  a fresh catalogue's Initialize: parse, read every item, publish
//   BM_RapidJsonParse       the anchor: rapidjson::Document::Parse of the text
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>

#include "OfflineItemsV2/OfflineStore.h"

namespace {

// Each pass appends one complete item and the final "]}" closes the prices array and the root
// object, so the text is valid JSON whatever number of items it takes.
std::string MakeSection() {
  std::string text =
      "{\"promotion\": {\"end_date\": \"2030-06-30 23:59:59\", \"description\": \"summer sale\"}, "
      "\"prices\": [";
  // The size is tested before an item is added, so the text ends slightly over 1 MiB and never in
  // the middle of an item.
  for (int i = 0; text.size() < (1u << 20); ++i) {
    if (i) text += ", ";
    const std::string id = std::to_string(i);
    // Taken for i = 49, 99, 149 and so on; such an entry has a group and two bundled items in
    // place of a single item.
    if (i % 50 == 49) {
      text += "{\"group\": \"packs\", \"bundle\": [{\"item\": \"coins_" + id +
              "\", \"quantity\": 100}, {\"item\": \"gems_" + id + "\", \"quantity\": 5, \"replaced_quantity\": 4}], ";
    } else {
      // For i = 10 this writes Booster_Item_10 with quantity 2 and replaced_quantity 1.
      text += "{\"item\": \"Booster_Item_" + id + "\", \"quantity\": " + std::to_string(1 + i % 9) +
              ", \"replaced_quantity\": " + std::to_string(i % 3) + ", ";
    }
    text +=
        "\"category\": [\"boosters\", \"featured\"], \"billing_methods\": [{\"name\": \"game\", \"type\": \"soft\", "
        "\"price\": [{\"price\": " +
        std::to_string(100 + i) +
        ", \"currency\": \"soft\"}], \"replaced_price\": [{\"price\": " + std::to_string(150 + i) +
        ", \"currency\": \"soft\"}]}]}";
  }
  return text + "]}";
}

const std::string& Section() {
  // Built on the first call and kept, so both benchmarks read identical bytes; they fetch it
  // before their timed loops.
  static const std::string text = MakeSection();
  return text;
}

void BM_CatalogueInitialize(benchmark::State& state) {
  const std::string& text = Section();
  for (auto _ : state) {
    const std::shared_ptr<OfflineStore> store = OfflineStore::Create({});
    if (!store || store->Initialize(text) != 0 || store->GetItemCount() == 0) {
      state.SkipWithError("the catalogue did not load");
      // SkipWithError only records the failure; the loop has to be left explicitly.
      break;
    }
    benchmark::DoNotOptimize(store->GetItemCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CatalogueInitialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state) {
  const std::string& text = Section();
  for (auto _ : state) {
    // Constructed and destroyed in each pass, so the document's allocations and their release are
    // timed too.
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
      state.SkipWithError("the section did not parse");
      break;
    }
    // MemberCount needs an object at the root, which MakeSection guarantees: the count is 2,
    // promotion and prices.
    benchmark::DoNotOptimize(document.MemberCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
