// 100 000 consent events sent to 10 listeners through the consent wrapper's listener registry (its
// mutex held around each notification, the listeners called under it), against the same listener
// calls from a plain std::vector loop.
//   BM_RegistryNotify  ListenerRegistry::NotifyConsentChanged
//   BM_PlainVector     the same virtual calls over a std::vector of the listeners, no lock
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "consentwrapper/EventListener.h"
#include "consentwrapper/ListenerRegistry.h"

namespace {

constexpr int kEvents = 100000;
constexpr int kListeners = 10;

class CountingListener final : public consentwrapper::EventListener {
 public:
  void OnReady() override {}
  void OnError(const std::string&) override {}
  void OnConsentChanged() override { ++changes; }
  void OnShowNotice() override {}
  void OnHideNotice() override {}
  void OnShowPreferences() override {}
  void OnHidePreferences() override {}
  void OnPreferencesClickSaveChoices() override {}
  void OnPreferencesClickAgreeToAll() override {}
  void OnPreferencesClickDisagreeToAll() override {}
  void OnNoticeClickAgree() override {}
  void OnNoticeClickMoreInfo() override {}
  void OnNoticeClickDisagree() override {}
  std::uint64_t changes = 0;
};

void Check(benchmark::State& state, const std::vector<CountingListener>& listeners) {
  for (const CountingListener& listener : listeners) {
    if (listener.changes != static_cast<std::uint64_t>(state.iterations()) * kEvents) {
      state.SkipWithError("lost calls");
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_RegistryNotify(benchmark::State& state) {
  std::vector<CountingListener> listeners(kListeners);
  consentwrapper::ListenerRegistry registry;
  for (CountingListener& listener : listeners) registry.Add(&listener);
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) registry.NotifyConsentChanged();
    benchmark::ClobberMemory();
  }
  Check(state, listeners);
}
BENCHMARK(BM_RegistryNotify)->Unit(benchmark::kMillisecond);

void BM_PlainVector(benchmark::State& state) {
  std::vector<CountingListener> listeners(kListeners);
  std::vector<consentwrapper::EventListener*> plain;
  for (CountingListener& listener : listeners) plain.push_back(&listener);
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      benchmark::DoNotOptimize(plain.data());
      for (consentwrapper::EventListener* listener : plain) listener->OnConsentChanged();
    }
    benchmark::ClobberMemory();
  }
  Check(state, listeners);
}
BENCHMARK(BM_PlainVector)->Unit(benchmark::kMillisecond);

}  // namespace
