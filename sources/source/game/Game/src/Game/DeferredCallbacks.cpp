#include "Game/DeferredCallbacks.h"

#include <utility>

DeferredCallbacks& DeferredCallbacks::Instance() {
  static DeferredCallbacks queue;
  return queue;
}

namespace {
// Made during static initialisation; made on first use when another file's start-up posts first.
[[maybe_unused]] DeferredCallbacks& g_made = DeferredCallbacks::Instance();
}  // namespace

void DeferredCallbacks::Post(Callback callback, void* context, std::int32_t first, std::string text,
                             std::int32_t second) {
  if (!callback) return;
  vtwebtools::MutexLock lock(mutex_);
  queue_.push_back(Entry{callback, context, first, std::move(text), second});
  ++outstanding_;
}

void DeferredCallbacks::Drain() {
  mutex_.Lock();
  while (!queue_.empty()) {
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    // The callback runs without the lock: it may post, and other threads may post meanwhile.
    mutex_.Unlock();
    entry.callback(entry.first, entry.text, entry.second, entry.context);
    mutex_.Lock();
    if (outstanding_ > 0) --outstanding_;
  }
  mutex_.Unlock();
}

std::int32_t DeferredCallbacks::Outstanding() {
  vtwebtools::MutexLock lock(mutex_);
  return outstanding_;
}
