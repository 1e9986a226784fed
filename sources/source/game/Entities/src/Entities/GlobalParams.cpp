/*
 * Loads the level's global tuning values and sound names from their records and serves them
 * through process-wide pointers. Each constructor registers its object, and SyncTransformFromNode
 * then fills it from the record. The tuning values live in the GlobalParams object, while the
 * sound names live in a static table that outlasts any GlobalSoundParams and is read by key.
 */
#include "Entities/GlobalParams.h"

#include <cstring>

namespace {

// Neither pointer owns its object; both are null until a record is constructed, so callers of
// Instance must expect null.
GlobalParams* g_params = nullptr;
GlobalSoundParams* g_sounds = nullptr;

// Whether the record has a value for the parameter, asked without the lookups' log line (an absent
// "LowerBoundary" is not worth one).
bool HasValueQuietly(const DataEntity& record, const kiv::String& name) {
  for (std::uint32_t i = 0; i < record.ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record.ParamAt(i);
    // The first parameter with the name decides; one that is present but holds no values counts as
    // absent.
    if (param && param->GetName() == name) return param->GetCount() > 0;
  }
  return false;
}

}  // namespace

const kiv::String GlobalParams::kRecordType("GlobalParams");
const kiv::String GlobalSoundParams::kRecordType("GlobalSoundParams");

// The position of a key here is also its index in SoundNames, so both change together. The array
// length is fixed by kSoundCount: a count larger than the list would leave null pointers at the
// end, which SoundName would pass to strcmp.
const std::array<const char*, GlobalSoundParams::kSoundCount> GlobalSoundParams::kSoundKeys = {
    "mc_jump",
    "mc_jump_2",
    "mc_fall",
    "mc_dash",
    "mc_ring_dash",
    "mc_damage",
    "mc_spin",
    "mc_flyJump_2",
    "mc_death",
    "mc_powerDash",
    "mc_hit",
    "ui_goalDefeatStar",
    "ui_goalCollectStar",
    "ui_goalPerfectRunStar",
    "ui_goalDistanceStar",
    "ui_goalFinishLineStar",
    "ui_goalBonusLevelStar",
    "ui_goalCollectAllStar",
    "ui_goalBossDefeatedStar",
    "ui_goalPerfectBossDefeatedStar",
    "ui_boosterEquipped",
    "ui_boosterRemoved",
    "ui_menuSlideIn",
    "ui_tapBooster",
    "ui_levelSelect",
    "ui_back",
    "ui_select",
    "ui_boosterMenuExpand",
    "ui_buddiesMenuExpand",
    "ui_switchCharacter",
    "ui_playMission",
    "ui_countLoop",
    "ui_countFinish",
    "ui_locked",
    "ui_buy",
    "ui_countdown",
    "mainMenu",
    "levelSelect",
    "pauseMenu",
    "resultScreen",
    "tryAgainScreen",
    "respawnPopup",
};

GlobalParams::GlobalParams(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  // The newest object takes over the registration, even while an older one still exists.
  g_params = this;
}

GlobalParams::~GlobalParams() {
  // Only the registered object clears the pointer, so destroying an older one after its successor
  // was built leaves the successor in place.
  if (g_params == this) g_params = nullptr;
}

GlobalParams* GlobalParams::Instance() { return g_params; }

void GlobalParams::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // The previous block lives on with whoever still shares it.
  buddySettings = std::make_shared<BuddySettings>();
  GetString(kiv::String("DebugChunkName"), &debugChunkName);
  if (HasValueQuietly(*this, kiv::String("LowerBoundary"))) GetFloat(kiv::String("LowerBoundary"), &lowerBoundary);
  // Because the block is new, a buddy parameter missing from the record ends at 0, while the plain
  // fields keep their former value. Code still holding the old block does not see the new values
  // and has to fetch buddySettings again.
  BuddySettings& buddies = *buddySettings;
  GetVec3f(kiv::String("Buddies_Offset"), buddies.offset);
  GetFloat(kiv::String("Buddies_DistanceBetween"), &buddies.distanceBetween);
  GetFloat(kiv::String("Buddies_MCFollow_VerticalMovementMirroringTime"), &buddies.verticalMovementMirroringTime);
  GetFloat(kiv::String("Buddies_MCSpeedingUp_ShiftToLeft"), &buddies.shiftToLeftWhenSpeedingUp);
  GetFloat(kiv::String("Buddies_MCSpeedingUp_ShiftToTop"), &buddies.shiftToTopWhenSpeedingUp);
  GetFloat(kiv::String("Buddies_MCSpeedingUp_TransitionTime_Forward"), &buddies.forwardTransitionTime);
  GetFloat(kiv::String("Buddies_MCSpeedingUp_TransitionTime_Back"), &buddies.backTransitionTime);
  GetFloat(kiv::String("Buddies_MCSpeedingUp_HoverTime"), &buddies.hoverTime);
  GetFloat(kiv::String("ParaboloidDistance"), &paraboloidDistance);
  GetFloat(kiv::String("GUILevelSelectSwipeDistanceMin"), &swipeDistanceMin);
  GetU32(kiv::String("GUILevelSelectSwipeTimeMax"), &swipeTimeMax);
  GetFloat(kiv::String("GUIWinFadeScreenTargetSlow"), &winFadeTargetSlow);
  GetU32(kiv::String("GUIWinFadeScreenPeriod"), &winFadePeriod);
  GetU32(kiv::String("GUIActionPhaseTimerRedSeconds"), &actionPhaseTimerRedSeconds);
  GetVec2f(kiv::String("GUIAccelClampHorizontal"), accelClampHorizontal);
  GetVec2f(kiv::String("GUIAccelClampVertical"), accelClampVertical);
  GetVec2f(kiv::String("GUIAccelCameraFactorHorizontal"), accelCameraFactorHorizontal);
  GetVec2f(kiv::String("GUIAccelCameraFactorVertical"), accelCameraFactorVertical);
  GetFloat(kiv::String("GUIAccelCameraDelaySmoothFactor"), &accelCameraDelaySmoothFactor);
  GetVec2f(kiv::String("GUIStarLockOffset"), starLockOffset);
  GetFloat(kiv::String("GUIAccelStarLockFactorHorizontal"), &starLockFactorHorizontal);
  GetFloat(kiv::String("GUIAccelStarLockFactorVertical"), &starLockFactorVertical);
  GetFloat(kiv::String("GUIAccelStarLockDelaySmoothFactor"), &starLockDelaySmoothFactor);
  // Gravity goes through a local so that the sign can be turned: 9.8 in the record becomes -9.8,
  // which points down the z axis. The local starts at 0, so a record without the parameter gives
  // no gravity instead of keeping the previous one.
  float value = 0.0f;
  GetFloat(kiv::String("Gravity"), &value);
  gravity = -value;
}

void GlobalParams::GetWorldGravity(float out[3]) const {
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = gravity;
}

GlobalSoundParams::GlobalSoundParams(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  g_sounds = this;
}

GlobalSoundParams::~GlobalSoundParams() {
  if (g_sounds == this) g_sounds = nullptr;
}

GlobalSoundParams* GlobalSoundParams::Instance() { return g_sounds; }

std::array<kiv::String, GlobalSoundParams::kSoundCount>& GlobalSoundParams::SoundNames() {
  // Built on first use and shared by the whole process: names set by one record remain after it is
  // destroyed, until a later record replaces them.
  static std::array<kiv::String, kSoundCount> names;
  return names;
}

kiv::String GlobalSoundParams::SoundName(const char* key) {
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    // The match is exact, letter case included, and the key must not be null.
    if (std::strcmp(kSoundKeys[i], key) == 0) return SoundNames()[i];
  }
  return kiv::String();
}

void GlobalSoundParams::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  std::array<kiv::String, kSoundCount>& names = SoundNames();
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    kiv::String value;
    // A key missing from the record keeps the name set earlier. For example, a record holding only
    // "mc_fall" rewrites index 2 and leaves the other names alone, and "none" is the way to
    // silence an inherited one.
    if (!GetString(kiv::String(kSoundKeys[i]), &value)) continue;
    names[i] = value == kiv::String("none") ? kiv::String() : value;
  }
}
