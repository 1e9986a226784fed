#include "online-client/core/NyraEventNotifier.h"

#include <atomic>

namespace {
std::atomic<NyraEventNotifier*> g_notifier{nullptr};
}  // namespace

NyraEventNotifier* NyraEventNotifier::GetInstance() { return g_notifier.load(); }

NyraEventNotifier::NyraEventNotifier() { g_notifier.store(this); }

NyraEventNotifier::~NyraEventNotifier() {
  NyraEventNotifier* self = this;
  g_notifier.compare_exchange_strong(self, nullptr);
}

void NyraEventNotifier::Raise(std::int32_t eventId, std::uintptr_t argument) {
  std::vector<Listener> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot = table_[eventId];
  }
  for (const Listener& listener : snapshot) {
    if (listener.active) listener.callback(listener.userData, argument);
  }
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
  const auto found = table_.find(eventId);
  return found == table_.end() ? std::vector<Listener>() : found->second;
}

bool NyraEventNotifier::HasEvent(std::int32_t eventId) {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_.count(eventId) != 0;
}
