/*
 * Keeps waiting handlers in arrival order in a plain vector and searches it for the highest
 * priority on each take.
 */
#include "Characters/GameEventHub.h"

#include <utility>

namespace {
GameEventHub* g_hub = nullptr;
}

GameEventHub::GameEventHub() { g_hub = this; }

GameEventHub::~GameEventHub() {
  if (g_hub == this) g_hub = nullptr;
}

GameEventHub* GameEventHub::Instance() { return g_hub; }

void GameEventHub::AddListener(std::shared_ptr<GameEventHandler> handler, std::int32_t priority, std::int32_t kind) {
  if (!handler) return;
  queue_.push_back({std::move(handler), priority, kind});
}

bool GameEventHub::TakeNext(Entry& out) {
  if (queue_.empty()) return false;
  // The strict comparison keeps the earliest among equals: priorities 5, 27, 27 give index 1, and
  // erase preserves the others' order.
  std::size_t best = 0;
  for (std::size_t i = 1; i < queue_.size(); ++i)
    if (queue_[i].priority > queue_[best].priority) best = i;
  out = std::move(queue_[best]);
  queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(best));
  return true;
}
