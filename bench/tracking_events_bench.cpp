// 100 000 tracking events written to their JSON text and read back: through vtotv3::Event
// (Serialize, then Deserialize into a second event) against the same documents with plain RapidJSON
// (its Writer into a string buffer, then Document::Parse). The ratio of the two times is the figure
// of interest: what the event's own steps (the wrapper document, the final NUL, the nesting check,
// the plain heap allocator) cost over the library.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tracking/Event.h"
#include "tracking/TrackingJson.h"
#include "tracking/Value.h"

namespace {

constexpr int kEvents = 100000;

// Events as the game sends them: a type, the stamped members and a handful of parameters.
const std::vector<std::unique_ptr<vtotv3::Event>>& Events() {
  static const std::vector<std::unique_ptr<vtotv3::Event>> events = [] {
    std::vector<std::unique_ptr<vtotv3::Event>> made;
    made.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
      auto event = std::make_unique<vtotv3::Event>();
      event->SetType(51909 + i % 7);
      event->SetStringParameter("ver", "1.0.3");
      event->SetStringParameter("fat", "N/A");
      event->SetStringParameter("screen_name", "lobby_" + std::to_string(i % 40));
      vtotv3::Value session(static_cast<std::uint32_t>(12 + i / 1000));
      event->SetParameter("ses_id", session.ToJson());
      vtotv3::Value location(std::int32_t{111515});
      event->SetParameter("location", location.ToJson());
      vtotv3::Value seconds(12.75 + i);
      event->SetParameter("time_spent", seconds.ToJson());
      vtotv3::Value token(static_cast<std::uint32_t>(i));
      event->SetMember("token", token.ToJson());
      made.push_back(std::move(event));
    }
    return made;
  }();
  return events;
}

// The same documents as plain RapidJSON texts, each parsed once into a default document.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    made.reserve(kEvents);
    std::vector<std::uint8_t> buffer;
    for (const auto& event : Events()) {
      event->Serialize(buffer);
      made.emplace_back(buffer.begin(), buffer.end());
    }
    return made;
  }();
  return texts;
}

void BM_EventSerializeDeserialize(benchmark::State& state) {
  const auto& events = Events();
  std::vector<std::uint8_t> buffer;
  vtotv3::Event target;
  for (auto _ : state) {
    for (const auto& event : events) {
      event->Serialize(buffer);
      target.Deserialize(buffer);
    }
    benchmark::DoNotOptimize(target.GetType());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

void BM_PlainRapidJsonWriteParse(benchmark::State& state) {
  std::vector<rapidjson::Document> documents(kEvents);
  const auto& texts = Texts();
  for (int i = 0; i < kEvents; ++i) documents[i].Parse(texts[i].c_str());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Document parsed;
    for (const rapidjson::Document& document : documents) {
      buffer.Clear();
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      document.Accept(writer);
      parsed.Parse(buffer.GetString(), buffer.GetSize());
    }
    benchmark::DoNotOptimize(parsed["type"].GetUint());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

BENCHMARK(BM_EventSerializeDeserialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRapidJsonWriteParse)->Unit(benchmark::kMillisecond);

}  // namespace
