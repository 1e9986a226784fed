#pragma once
// GameEntityHandle: a reference to a game entity that knows when the entity is gone. Every game
// entity holds a slot of one process-wide table from its construction to its destruction; the
// slot's generation goes up when the entity is destroyed, so a handle taken earlier answers null
// from then on, and an entity built later at the same address (or in the same slot) gets a handle
// that compares unequal.
//
// Slots are taken and given back under a lock, so entities may be made on any thread; a handle is
// read from its entity without the table (the physics step does so for the owners it meets), and
// Get is for the game thread.
#include <cstdint>

class GameEntity;

class GameEntityHandle {
 public:
  GameEntityHandle() = default;
  // The handle of a live entity (empty for null).
  static GameEntityHandle Of(const GameEntity* entity);

  // The entity while it lives, null once it is destroyed (and for the empty handle).
  GameEntity* Get() const;
  bool IsEmpty() const { return index_ == 0; }

  friend bool operator==(const GameEntityHandle& a, const GameEntityHandle& b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_;
  }
  friend bool operator!=(const GameEntityHandle& a, const GameEntityHandle& b) { return !(a == b); }

 private:
  friend class GameEntity;
  // A slot for a new entity, and its release when the entity is destroyed.
  static GameEntityHandle Acquire(GameEntity* entity);
  static void Release(const GameEntityHandle& handle);

  std::uint32_t index_ = 0;  // slot + 1; 0: empty
  std::uint32_t generation_ = 0;
};
