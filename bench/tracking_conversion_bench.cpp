// 100 000 JSON objects (the shape of the game options' device-specs event: texts, small and large
// whole numbers, reals, a boolean, a null and an array) turned into tracking events through the
// online framework's conversion (its parse and the event with one parameter per scalar member),
// against plain RapidJSON parsing the same texts and walking their members. The ratio of the two
// times is the figure of interest.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "OnlineFramework/OnlineFramework.h"
#include "text/Json.h"
#include "tracking/Event.h"

namespace {

constexpr std::size_t kObjects = 100'000;

const std::vector<std::string>& Texts() {
  static const std::vector<std::string>* texts = [] {
    auto* made = new std::vector<std::string>();
    made->reserve(kObjects);
    for (std::size_t i = 0; i < kObjects; ++i) {
      made->push_back(R"({"architecture":"x86_64","build_device":"pc)" + std::to_string(i % 97) +
                      R"(","gpu":"llvmpipe","height_px":)" + std::to_string(720 + i % 400) + R"(,"max_cpu_freq":)" +
                      std::to_string(3000000000ULL + i) + R"(,"total_storage_size":9223372036854775808,"ratio":)" +
                      std::to_string(1.0 + (i % 10) / 4.0) +
                      R"(,"low_end":false,"other_gpus":"","none":null,"list":[1,2]})");
    }
    return made;
  }();
  return *texts;
}

void BM_ObjectsToEventsThroughTheFramework(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    std::size_t parameters = 0;
    for (const std::string& text : texts) {
      vtotv3::JsonDocument document;
      OnlineFramework::ParseTrackingJson(text, document);
      const std::shared_ptr<vtotv3::Event> event = OnlineFramework::MakeTrackingEvent(119453, document);
      parameters += event->GetRoot()["data"].MemberCount();
    }
    benchmark::DoNotOptimize(parameters);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

void BM_ObjectsParsedAndWalkedWithPlainRapidJson(benchmark::State& state) {
  const std::vector<std::string>& texts = Texts();
  for (auto _ : state) {
    std::size_t scalars = 0;
    for (const std::string& text : texts) {
      rapidjson::Document document;
      document.Parse(text.data(), text.size());
      for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        const rapidjson::Value& value = member->value;
        if (value.IsString() || value.IsBool() || value.IsNumber()) ++scalars;
      }
    }
    benchmark::DoNotOptimize(scalars);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kObjects));
}

}  // namespace

BENCHMARK(BM_ObjectsToEventsThroughTheFramework)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ObjectsParsedAndWalkedWithPlainRapidJson)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
