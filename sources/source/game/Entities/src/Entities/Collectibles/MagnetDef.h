#pragma once
// MagnetDef: a magnet of the template library (record type "Magnet"). The magnet boosters, buddy
// abilities and the runner's launch abilities hand one to the magnet manager for a collector; it
// pulls rings whose magnet mask matches within its radius, for collectTime seconds at most, with
// a smoothing time that starts at startTime and shrinks as the pull goes on. A durable magnet
// takes rings every frame until it is stopped, another one sweeps once.
#include <cstdint>

#include "mirel/Entity.h"

class MagnetDef : public Entity {
  DECLARE_TYPE_IDENTITY(MagnetDef, "MagnetDef", Entity)
 public:
  static const kiv::String kRecordType;  // "Magnet"

  explicit MagnetDef(const EntityTemplate& entityTemplate);

  // Entity::Init, then "Radius", "CollectTime", "StartTime", "IsDurable" and "MagnetMask". A
  // missing "CollectTime" or "StartTime" keeps the value read before it (data relies on it),
  // with a debug line naming the record.
  void Init() override;

  float radius = 0.0f;       // world units
  float collectTime = 0.0f;  // seconds
  float startTime = 0.0f;    // seconds
  std::uint8_t durable = 0;
  std::uint32_t magnetMask = 0;  // 0 takes every collectible's mask, any other value only that one
  std::int32_t magnetId = 0;     // set by the magnet manager while attached; 0 when not
};
