#include "Boosters/BoosterDef.h"

namespace {
struct Name {
  const char* text;
  std::int32_t type;
};
constexpr Name kNames[] = {
    {"Magnet", BoosterDef::kMagnet},
    {"Spring", BoosterDef::kSpring},
    {"Invincible", BoosterDef::kInvincible},
    {"TimeFreeze", BoosterDef::kTimeFreeze},
    {"ConvertCollectiblesRings", BoosterDef::kConvertCollectiblesRings},
    {"ConvertEnemies", BoosterDef::kConvertEnemies},
    {"InvincibilityMagnet", BoosterDef::kInvincibilityMagnet},
};
}  // namespace

bool BoosterDef::ParseBoosterType(const kiv::String& text, std::int32_t& type) {
  for (const Name& name : kNames) {
    if (!text.IsNull() && kiv::StringEqualsNoCase(text, name.text)) {
      type = name.type;
      return true;
    }
  }
  type = kUnknown;
  return false;
}
