#pragma once
// Collector: whatever collects rings and boxes in a run (the main character, a buddy, a buddy's
// clone). The collectibles manager tests each waiting collectible against the collectors'
// positions; magnets pull rings towards a collector. A collector appends itself to the
// collectibles manager when it enters the level (MgrCollectibles::AddCollector) and removes itself
// when it is destroyed (MgrCollectibles::RemoveCollector).
//
// A class that is also an Entity has two GetPosition names (this one takes a look-ahead time);
// it brings Entity's in with a using-declaration where it needs both.
#include <cstdint>

#include "core/TypeIdentity.h"

class GameEntity;

class Collector {
  DECLARE_ROOT_TYPE_IDENTITY(Collector, "Collector")
 public:
  // Where the collector is (lookAheadSeconds 0) or is expected to be after that many seconds.
  virtual void GetPosition(float lookAheadSeconds, float out[3]) = 0;
  // Its first magnet starts: the magnet timer becomes 0 and the magnet effect, when there is one,
  // is activated.
  virtual void OnMagnetStart();
  // Its last magnet ended: the magnet effect, when there is one, is deactivated.
  virtual void OnMagnetEnd();

  // Adds the milliseconds to the magnet timer and moves the magnet effect, when there is one, to
  // the current position (a position change only).
  void TickMagnet(std::int32_t elapsedMs);

  std::int32_t magnetTimer = 0;        // milliseconds since the magnet time began
  GameEntity* magnetEffect = nullptr;  // shown while a magnet pulls for it; not owned
  std::uint8_t ringsOnly = 0;          // takes only collectibles of type Ring

 protected:
  // Only ever a part of a collecting entity, which is never destroyed through this interface.
  Collector() = default;
  Collector(const Collector&) = default;
  Collector& operator=(const Collector&) = default;
  ~Collector() = default;
};
