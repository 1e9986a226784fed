// 1 000 000 events through the event dispatcher to 20 listeners of mixed priorities (held by weak
// reference, in priority order), against the same listeners held as the dispatcher holds them.
//   DispatchToListeners  EventDispatcher::Dispatch
//   WeakPtrListeners     the anchor: a vector of listeners with their owners' std::weak_ptr, sorted
//                        by priority once; each event locks each owner and calls the listener until
//                        one takes it
//   CallPlainFunctions   the same handlers from a vector of std::function, no owners (a figure)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Events/EventDispatcher.h"

namespace {

constexpr int kEvents = 1'000'000;
constexpr int kListeners = 20;

struct Counter : EventListener {
  bool HandleEvent(EventRecord& event) override {
    sum += static_cast<std::uint64_t>(event.type) + event.timeMs;
    return false;
  }
  std::uint64_t sum = 0;
};

void DispatchToListeners(benchmark::State& state) {
  std::vector<std::shared_ptr<Counter>> listeners;
  EventDispatcher dispatcher;
  for (int i = 0; i < kListeners; ++i) {
    listeners.push_back(std::make_shared<Counter>());
    dispatcher.AddListener(listeners.back().get(), listeners.back(), (i * 7) % 5 - 2);
  }
  for (auto _ : state) {
    for (int n = 0; n < kEvents; ++n) {
      EventRecord event;
      event.type = 1;
      event.timeMs = static_cast<std::uint64_t>(n);
      dispatcher.Dispatch(event);
    }
  }
  benchmark::DoNotOptimize(listeners[0]->sum);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(DispatchToListeners)->Unit(benchmark::kMillisecond);

void WeakPtrListeners(benchmark::State& state) {
  struct Entry {
    EventListener* listener;
    std::weak_ptr<void> owner;
    int priority;
  };
  std::vector<std::shared_ptr<Counter>> listeners;
  std::vector<Entry> entries;
  for (int i = 0; i < kListeners; ++i) {
    listeners.push_back(std::make_shared<Counter>());
    entries.push_back({listeners.back().get(), listeners.back(), (i * 7) % 5 - 2});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
  for (auto _ : state) {
    for (int n = 0; n < kEvents; ++n) {
      EventRecord event;
      event.type = 1;
      event.timeMs = static_cast<std::uint64_t>(n);
      for (const Entry& e : entries) {
        const std::shared_ptr<void> hold = e.owner.lock();
        if (hold && e.listener->HandleEvent(event)) break;
      }
    }
  }
  benchmark::DoNotOptimize(listeners[0]->sum);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(WeakPtrListeners)->Unit(benchmark::kMillisecond);

void CallPlainFunctions(benchmark::State& state) {
  std::vector<std::shared_ptr<Counter>> listeners;
  std::vector<std::function<bool(EventRecord&)>> handlers;
  for (int i = 0; i < kListeners; ++i) {
    listeners.push_back(std::make_shared<Counter>());
    Counter* c = listeners.back().get();
    handlers.push_back([c](EventRecord& e) { return c->HandleEvent(e); });
  }
  for (auto _ : state) {
    for (int n = 0; n < kEvents; ++n) {
      EventRecord event;
      event.type = 1;
      event.timeMs = static_cast<std::uint64_t>(n);
      for (auto& h : handlers)
        if (h(event)) break;
    }
  }
  benchmark::DoNotOptimize(listeners[0]->sum);
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(CallPlainFunctions)->Unit(benchmark::kMillisecond);

}  // namespace
