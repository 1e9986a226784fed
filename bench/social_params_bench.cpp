// The parameter text of event creation (op 4026) with 20 extra fields, built 100 000 times through
// the social client's builder (the rules of each value: left out when empty, the extra fields in
// key order, a lone "&" for an empty value), against appending the same pieces to a std::string
// with the codec and nothing else. Both build the same text; the first case checks it once.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "online-client/services/Movran.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr int kTexts = 100000;

struct Event {
  std::string token = "at.0123456789abcdef0123456789abcdef";
  std::string name = "Spring Cup 2026";
  std::string description = "Ten laps around the emerald hills, rings count double";
  std::string category = "race";
  std::string startDate = "2026-03-01T00:00:00Z";
  std::string endDate = "2026-03-08T00:00:00Z";
  std::string groupId = "";
  std::string tournament = R"({"board":"spring","tiers":3})";
  std::map<std::string, std::string> extra;
  Event() {
    for (int i = 0; i < 20; ++i)
      extra["field_" + std::to_string(100 + i)] = i % 5 == 0 ? "" : "value " + std::to_string(i);
  }
};

void ByBuilder(const Event& e, std::string& out) {
  Movran::CreateEventParams(out, e.token, e.name, e.description, e.category, e.startDate, e.endDate, e.groupId,
                            e.tournament, &e.extra);
}

// The same pieces, appended by hand.
void ByHand(const Event& e, std::string& out) {
  using vtwebtools::Codec::EncodeUrlRFC3986;
  out += "access_token=";
  EncodeUrlRFC3986(e.token, out);
  out += "&name=";
  EncodeUrlRFC3986(e.name, out);
  out += "&category=";
  EncodeUrlRFC3986(e.category, out);
  out += "&description=";
  EncodeUrlRFC3986(e.description, out);
  out += "&start_date=";
  EncodeUrlRFC3986(e.startDate, out);
  out += "&end_date=";
  EncodeUrlRFC3986(e.endDate, out);
  out += "&tournament=";
  EncodeUrlRFC3986(e.tournament, out);
  for (const auto& [key, value] : e.extra) {
    out += '&';
    if (value.empty()) continue;
    EncodeUrlRFC3986(key, out);
    out += '=';
    EncodeUrlRFC3986(value, out);
  }
}

template <void (*Build)(const Event&, std::string&)>
void BM_EventParams(benchmark::State& state) {
  const Event event;
  std::string built, reference;
  ByBuilder(event, built);
  ByHand(event, reference);
  if (built != reference) {
    state.SkipWithError("the two texts differ");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i) {
      std::string out;
      Build(event, out);
      bytes += out.size();
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_EventParams<&ByBuilder>)->Name("BM_EventParamsThroughBuilder")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventParams<&ByHand>)->Name("BM_EventParamsByHand")->Unit(benchmark::kMillisecond);

}  // namespace
