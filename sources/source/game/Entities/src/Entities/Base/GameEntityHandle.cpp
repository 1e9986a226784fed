/*
 * Maps entities to numbered slots and back, so that a stale handle is recognised by its generation
 * instead of by following a dangling pointer. Acquire fills a slot and hands out its number and
 * current generation; Release empties the slot and raises the generation; Get returns the pointer
 * while both generations agree. These three share one table and take its mutex.
 */
#include "Entities/Base/GameEntityHandle.h"

#include <mutex>
#include <vector>

#include "Entities/Base/GameEntity.h"

namespace {

struct Slot {
  GameEntity* entity = nullptr;
  std::uint32_t generation = 0;
};

struct Table {
  std::mutex mutex;
  std::vector<Slot> slots;
  // Zero-based slot indices, one lower than the index_ a handle carries.
  std::vector<std::uint32_t> free;
};

// Never destroyed: entities that outlive static destruction still release their slots.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

GameEntityHandle GameEntityHandle::Of(const GameEntity* entity) {
  return entity ? entity->GetHandle() : GameEntityHandle();
}

GameEntity* GameEntityHandle::Get() const {
  if (index_ == 0) return nullptr;
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  const Slot& slot = table.slots[index_ - 1];
  return slot.generation == generation_ ? slot.entity : nullptr;
}

GameEntityHandle GameEntityHandle::Acquire(GameEntity* entity) {
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::uint32_t index;
  if (!table.free.empty()) {
    // The slot released last is reused first. Its generation was already raised by Release: the
    // first entity of slot 0 gets index 1, generation 0, the next one there index 1, generation 1.
    index = table.free.back();
    table.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[index];
  slot.entity = entity;
  GameEntityHandle handle;
  handle.index_ = index + 1;
  handle.generation_ = slot.generation;
  return handle;
}

void GameEntityHandle::Release(const GameEntityHandle& handle) {
  if (handle.index_ == 0) return;
  Table& table = TheTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  Slot& slot = table.slots[handle.index_ - 1];
  // A second release of the same handle ends here. Without this it would empty the slot's new
  // owner and put the index on the free list twice, giving two entities one slot.
  if (slot.generation != handle.generation_) return;
  slot.entity = nullptr;
  ++slot.generation;
  table.free.push_back(handle.index_ - 1);
}
