#pragma once
// The level's global parameter records. "GlobalParams" holds physics, buddy placement and GUI tuning
// values (the level takes its gravity from it: "Gravity" is a downward acceleration along -z, stored
// negated); "GlobalSoundParams" writes the game-wide names of the sound events of common actions.
// Each is a singleton while it exists and answers as a plain GameEntity; a value the record lacks
// leaves its field as it was (the getter logs).
#include <array>
#include <cstdint>
#include <memory>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"

// The buddies' placement around the runner, shared with the buddies code.
struct BuddySettings {
  float offset[3] = {0, 0, 0};
  float distanceBetween = 0.0f;
  float verticalMovementMirroringTime = 0.0f;
  float shiftToLeftWhenSpeedingUp = 0.0f;
  float shiftToTopWhenSpeedingUp = 0.0f;
  float forwardTransitionTime = 0.0f;
  float backTransitionTime = 0.0f;
  float hoverTime = 0.0f;
};

class GlobalParams : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "GlobalParams"

  // Becomes the process-wide global parameters.
  explicit GlobalParams(const EntityTemplate& entityTemplate);
  ~GlobalParams() override;
  static GlobalParams* Instance();

  // GameEntity's step, then the record (a fresh buddy settings block first).
  void SyncTransformFromNode() override;
  // The physics world's gravity: (0, 0, gravity).
  void GetWorldGravity(float out[3]) const;

  float paraboloidDistance = 0.0f;
  float gravity = 0.0f;
  float lowerBoundary = 0.0f;
  std::shared_ptr<BuddySettings> buddySettings = std::make_shared<BuddySettings>();
  kiv::String debugChunkName;
  float swipeDistanceMin = 0.0f;
  std::uint32_t swipeTimeMax = 0;
  float winFadeTargetSlow = 0.0f;
  std::uint32_t winFadePeriod = 0;
  std::uint32_t actionPhaseTimerRedSeconds = 0;
  float accelClampHorizontal[2] = {0, 0};
  float accelClampVertical[2] = {0, 0};
  float accelCameraFactorHorizontal[2] = {0, 0};
  float accelCameraFactorVertical[2] = {0, 0};
  float accelCameraDelaySmoothFactor = 0.0f;
  float starLockOffset[2] = {0, 0};
  float starLockFactorHorizontal = 0.0f;
  float starLockFactorVertical = 0.0f;
  float starLockDelaySmoothFactor = 0.0f;
};

class GlobalSoundParams : public GameEntity {
 public:
  static const kiv::String kRecordType;  // "GlobalSoundParams"
  static constexpr std::size_t kSoundCount = 42;
  // The record parameters, which are also the sound events' names.
  static const std::array<const char*, kSoundCount> kSoundKeys;

  // Becomes the process-wide sound parameters.
  explicit GlobalSoundParams(const EntityTemplate& entityTemplate);
  ~GlobalSoundParams() override;
  static GlobalSoundParams* Instance();

  // GameEntity's step, then every sound name ("none", any case, gives the empty name).
  void SyncTransformFromNode() override;

  // The game-wide sound event names, by the position of their key in kSoundKeys.
  static std::array<kiv::String, kSoundCount>& SoundNames();
  // The name set for a key, the empty name for a key not in the list.
  static kiv::String SoundName(const char* key);
};
