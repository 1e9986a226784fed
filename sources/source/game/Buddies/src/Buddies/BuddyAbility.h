#pragma once
// BuddyAbility: the passive power a buddy carries (record type "BuddyAbility", referenced by the
// buddy's "Ability"). While the buddy sits in a team slot its ability is active: the rest of the game
// asks at fixed moments whether an active ability of a type exists and whether it fires now
// (TryTrigger), and applies the ability's value when it does. The ability also plays the buddy's
// cast and its particle effect, which shows while the effect's use count is positive.
#include <cstdint>
#include <string_view>

#include "Entities/Base/GameEntity.h"
#include "core/KivString.h"

class ActorState;
class BuddyEntity;
class MagnetDef;
class ParticleSystemEntity;

class BuddyAbility : public GameEntity {
  DECLARE_TYPE_IDENTITY(BuddyAbility, "BuddyAbility", GameEntity)
 public:
  static const kiv::String kRecordType;  // "BuddyAbility"

  // The ability types (BuddyAbilityType).
  enum Type : std::int32_t {
    kBoostTotalScore = 0,
    kBoostCollectedRings = 1,
    kKillPassedOnScreenEnemies = 2,
    kBoostPassedMeters = 3,
    kSpawnBoosters = 4,
    kProduceMagnetEffectFromJumpPanel = 5,
    kProduceMagnetEffectFromCannon = 6,
    kProduceMagnetEffectFromJumpPanelAndCannon = 7,
    kItemsLastLongerForSpeedChars = 8,
    kItemsLastLongerForFlyChars = 9,
    kItemsLastLongerForPowerChars = 10,
    kIncreaseMagnetRadius = 11,
    kRecoverLostRings = 12,
    kKeepUsedItems = 13,
    kObtainRingsFromEnemies = 14,
    kIncreaseScarletCoinsQuantityAgainstTheBoss = 15,
    kKeepRingsWhenDamaged = 16,
    kDealDamageInsteadOfBeingDamaged = 17,
    kLastDash = 18,
    kConvertX10RingsIntoScarletCoins = 19,
    kContinueWhenDefeated = 20,
    kTypeCount = 21,
    kNone = 22,
  };
  // Which value comes from the buddies manager's level table instead of the record.
  enum ValueKind : std::int32_t { kKindDuration = 0, kKindChance = 1, kKindGain = 2, kKindRadius = 3 };

  explicit BuddyAbility(const EntityTemplate& entityTemplate);
  ~BuddyAbility() override;

  // The type of a name, ignoring ASCII case; false (22 in out) when no type has that name.
  static bool ParseAbilityType(std::string_view text, std::int32_t& out);
  // The value kind of a type (0 for 22).
  static std::int32_t ValueKindOf(std::int32_t type);

  // GameEntity's step, then the record (InitFromRecord).
  void SyncTransformFromNode() override;
  // Reads the record's parameters for the type (GameEntity's copy from a prototype stays).
  void InitFromRecord();
  using GameEntity::InitFromRecord;
  // Finishes creation.
  void OnCreated() override;
  // Per frame, for the abilities of the team: a particle effect that has finished playing ends.
  void Update(std::uint32_t elapsedMs) override;

  std::int32_t GetType() const { return abilityType; }
  float GetChance() const;
  float GetGainPercent() const;
  float GetDuration() const;
  float GetRadius() const;
  // The localised description filled with the shown value through the checked formatter: a text
  // from data is never a printf format.
  kiv::String GetDescription() const;

  // Whether the ability fires now; when it does the owner's cast starts and, with a particle
  // system, one more use of its effect begins.
  bool TryTrigger();
  // One use of the particle effect ends; at none left the particle system is switched off.
  void ReleaseEffect();
  // The magnet effect's particle system on the main character.
  void ShowMagnetEffect();
  void HideMagnetEffect();
  // The owner's animator entered a state: the cast shows the effect, the idle state ends the cast.
  void OnAnimatorStateChanged(ActorState* previous, ActorState* next);
  // The description fetched again after a language change.
  void RefreshTexts() override;

  // The magnet definition of the magnet effect ("Magnet"), not owned; null without one.
  MagnetDef* GetMagnet() const { return magnet_; }
  const kiv::String& GetAnimationStateSet() const { return animationStateSet_; }
  const kiv::String& GetLocalizedDescription() const { return description_; }
  ParticleSystemEntity* GetParticleSystem() const { return particleSystem_; }
  std::int32_t GetEffectUseCount() const { return effectUseCount_; }
  bool IsEnabled() const { return enabled_ != 0; }

  std::int32_t abilityType = kNone;
  std::int32_t valueKind = kKindDuration;
  float chance = 0.0f;
  float gain = 0.0f;
  float radius = 0.0f;
  float duration = 0.0f;
  std::uint32_t amount = 0;
  float height = 0.0f;
  kiv::String descriptionKey;
  // The buddy that references this ability (set by the buddy), not owned.
  BuddyEntity* owner = nullptr;
  // What the shield last took (an enemy or a breakable), not owned.
  GameEntity* shieldTarget = nullptr;

 private:
  // A value of the buddies manager's table at level 0 (0 without a row or level).
  float LevelValue() const;
  ParticleSystemEntity* MakeParticleSystem(const kiv::String& slotParam) const;
  void DestroyEffects();
  void SetOwnerCastVariable(float value);

  kiv::String description_;
  std::uint8_t enabled_ = 1;
  std::int32_t effectUseCount_ = 0;
  MagnetDef* magnet_ = nullptr;
  ParticleSystemEntity* magnetParticleSystem_ = nullptr;
  float magnetOffset_[3] = {0, 0, 0};
  bool magnetUseFxDummy_ = false;
  ParticleSystemEntity* particleSystem_ = nullptr;
  float particleOffset_[3] = {0, 0, 0};
  bool particleUseDummy_ = false;
  kiv::String animationStateSet_;
  float laserShootDuration_ = 0.0f;
  float laserHangDuration_ = 0.0f;
};
