/*
 * Keeps one list of listeners per event id behind a mutex and publishes the latest constructed
 * notifier through an atomic pointer. Raising copies the active entries under the lock and calls
 * them after it is released, since the mutex is not recursive and a callback that adds a listener
 * would otherwise deadlock.
 */
#include "online-client/core/NyraEventNotifier.h"

#include <atomic>
#include <cstddef>

namespace {
std::atomic<NyraEventNotifier*> g_notifier{nullptr};
}  // namespace

NyraEventNotifier* NyraEventNotifier::GetInstance() { return g_notifier.load(); }

NyraEventNotifier::NyraEventNotifier() { g_notifier.store(this); }

NyraEventNotifier::~NyraEventNotifier() {
  NyraEventNotifier* self = this;
  // Clears the pointer only while it still names this object, so destroying an older notifier
  // leaves a newer one published.
  g_notifier.compare_exchange_strong(self, nullptr);
}

void NyraEventNotifier::Raise(std::int32_t eventId, std::uintptr_t argument) {
  // The snapshot of the active listeners: on the stack for the usual handful, so that a raise
  // allocates nothing, on the heap beyond that. Each raise has its own, so listeners may raise.
  struct Call {
    Callback callback;
    void* userData;
  };
  constexpr std::size_t kInlineCalls = 16;
  Call inlineCalls[kInlineCalls];
  std::vector<Call> heapCalls;
  Call* calls = inlineCalls;
  std::size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] adds an empty list for an id not seen before, so HasEvent answers true for that
    // id after a raise.
    const std::vector<Listener>& listeners = table_[eventId];
    if (listeners.size() > kInlineCalls) {
      heapCalls.resize(listeners.size());
      calls = heapCalls.data();
    }
    for (const Listener& listener : listeners) {
      if (listener.active) calls[count++] = Call{listener.callback, listener.userData};
    }
  }
  for (std::size_t i = 0; i < count; ++i) calls[i].callback(calls[i].userData, argument);
}

void NyraEventNotifier::AddListener(std::int32_t eventId, Callback callback, void* userData) {
  if (!callback) return;
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Listener>& listeners = table_[eventId];
  for (Listener& listener : listeners) {
    if (listener.callback == callback && listener.userData == userData) {
      listener.active = true;
      return;
    }
  }
  listeners.push_back(Listener{callback, userData, true});
}

std::vector<NyraEventNotifier::Listener> NyraEventNotifier::GetListeners(std::int32_t eventId) {
  std::lock_guard<std::mutex> lock(mutex_);
  // find, unlike operator[], leaves an unknown id out of the table.
  const auto found = table_.find(eventId);
  return found == table_.end() ? std::vector<Listener>() : found->second;
}

bool NyraEventNotifier::HasEvent(std::int32_t eventId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_.count(eventId) != 0;
}
