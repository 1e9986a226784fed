#include "Entities/Collectibles/MagnetDef.h"

#include "core/Log.h"

const kiv::String MagnetDef::kRecordType = "Magnet";

namespace {
const kiv::String kRadius = "Radius";
const kiv::String kCollectTime = "CollectTime";
const kiv::String kStartTime = "StartTime";
const kiv::String kIsDurable = "IsDurable";
const kiv::String kMagnetMask = "MagnetMask";
}  // namespace

MagnetDef::MagnetDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate) {}

void MagnetDef::Init() {
  Entity::Init();
  // The three times are read through one value that is set only by a parameter that is present, so
  // a missing one repeats the value before it; magnet data was made with that reading.
  float value = 0.0f;
  GetFloat(kRadius, &value);
  radius = value;
  if (!GetFloat(kCollectTime, &value)) {
    KIV_LOG(kiv::kLogDebug, "[MagnetDef] '%s' has no 'CollectTime'; it takes the radius's value %g", GetName().CStr(),
            static_cast<double>(value));
  }
  collectTime = value;
  if (!GetFloat(kStartTime, &value)) {
    KIV_LOG(kiv::kLogDebug, "[MagnetDef] '%s' has no 'StartTime'; it takes the collect time's value %g",
            GetName().CStr(), static_cast<double>(value));
  }
  startTime = value;
  bool isDurable = durable != 0;
  GetBool(kIsDurable, &isDurable);
  durable = isDurable ? 1 : 0;
  GetU32(kMagnetMask, &magnetMask);
}
