#pragma once
// BoosterDef: a booster's definition record. For now its type names, which booster boxes read.
#include <cstdint>

#include "core/KivString.h"

class BoosterDef {
 public:
  enum BoosterType : std::int32_t {
    kMagnet = 0,
    kSpring = 1,
    kInvincible = 2,
    kTimeFreeze = 3,
    kConvertCollectiblesRings = 4,
    kConvertEnemies = 5,
    kInvincibilityMagnet = 6,
    kUnknown = 8,
  };

  // The type of a name (ASCII case ignored, as record texts are); any other text gives kUnknown
  // and false.
  static bool ParseBoosterType(const kiv::String& text, std::int32_t& type);
};
