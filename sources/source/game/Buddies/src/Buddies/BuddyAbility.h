#pragma once
// BuddyAbility: the passive power a buddy carries (record type "BuddyAbility", referenced by the
// buddy's "Ability"). While the buddy sits in a team slot its ability is active: the rest of the game
// asks at fixed moments whether an active ability of a type exists and whether it fires now
// (TryTrigger), and applies the ability's value when it does. The ability also plays the buddy's
// cast and its particle effect, which shows while the effect's use count is positive.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/Base/GameEntityHandle.h"
#include "core/KivString.h"
#include "core/Signal.h"

class ActorState;
class BuddyClone;
class BuddyEntity;
class ChunkGridNode;
class CollectibleEntity;
class Laser;
class MagnetDef;
class ParticleSystemEntity;
class SideBoxCamera;
class TraiDef;
class Trail;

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
  // Finishes creation: the laser of types 2 and 17, the chunk signals of types 2 and 12, the
  // trail definition of type 18.
  void OnCreated() override;
  // Per frame, for the abilities of the team: a particle effect that has finished playing ends;
  // then the run action of types 2, 12, 17 and 18 (BuddyAbilityActions.cpp).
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

  // "BoostCollectedRings" (type 1): the rings held grow by n; the ability fires and n x gain joins
  // a fractional carry whose whole part is added to n. Rings lost (0 added to 0 held) empty the
  // carry. Answers the amount to add.
  float CarryRings(float held, float n);
  // "BoostTotalScore": a base score h gives h + round(h * the gain) when the ability fires.
  std::uint32_t BoostScore(std::uint32_t h);
  float GetRingCarry() const { return ringCarry_; }

  // The last dash (type 18): instead of dying the main character hides and a clone of the buddy
  // dashes on along the track. Started when the ability fires.
  void StartLastDash();
  // Ends the dash: (false, false) when its time ran out, (true, false) when the run's time is up
  // during the dash, (true, true) when the run ends. It decides whether the run continues, offers
  // a revive or stops.
  void EndLastDash(bool timeUp, bool runEnded);
  bool IsLastDashRunning() const { return dashRunning_; }
  std::int32_t GetLastDashRemainingMs() const { return dashRemainingMs_; }
  bool MayLastDashEndByTime() const { return mayEndByTime_; }
  const std::shared_ptr<BuddyClone>& GetClone() const { return clone_; }
  // The camera follows the target while its owner lives, with its follow smoothing reset.
  static void SetCameraTarget(SideBoxCamera* camera, const std::shared_ptr<BuddyClone>& target);

  // The chunk streaming rebuilt a chunk (both memories of it cleared) or removed it (forgotten).
  void OnChunkRebuilt(ChunkGridNode* chunk);
  void OnChunkRemoved(ChunkGridNode* chunk);

  Laser* GetLaser() const { return laser_; }
  GameEntity* GetLaserTarget() const { return laserTarget_.Get(); }
  bool IsLaserFiring() const { return laserFiring_; }
  // Whether the enemy or ring was judged in the chunk; whether a ring is being pulled there.
  bool WasJudged(ChunkGridNode* chunk, const GameEntity* entity) const;
  bool IsPulling(ChunkGridNode* chunk, const CollectibleEntity* ring) const;

  // The magnet definition of the magnet effect ("Magnet"), not owned; null without one.
  MagnetDef* GetMagnet() const { return magnet_; }
  const kiv::String& GetAnimationStateSet() const { return animationStateSet_; }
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

  // The run actions (BuddyAbilityActions.cpp).
  void BuildLaser();
  void DestroyLaser();
  void SwitchLaserOff();
  void UpdateKillPassedEnemies();
  void UpdateShieldLaser();
  void UpdateRecoverRings();
  void UpdateLastDash();
  void ReleaseDashTrail();

  float ringCarry_ = 0.0f;
  Laser* laser_ = nullptr;  // owned
  GameEntityHandle laserTarget_;
  bool laserFiring_ = false;
  // The rings of one chunk: judged ones, and the ones the buddy pulls in.
  struct RingMemory {
    std::set<const GameEntity*> judged;
    std::vector<GameEntityHandle> pulled;
  };
  std::map<ChunkGridNode*, std::set<const GameEntity*>> judgedEnemies_;
  std::map<ChunkGridNode*, RingMemory> rings_;
  kiv::ScopedConnection chunkRebuilt_;
  kiv::ScopedConnection chunkRemoved_;

  // The last dash's trail: the pool's trail, its definition, the clone model's node it follows.
  struct DashTrail {
    Trail* trail = nullptr;
    TraiDef* definition = nullptr;
    kiv::String node;
    float halfWidth = 0.0f;
    float lastPoint[3] = {0, 0, 0};
  };
  TraiDef* trailDefinition_ = nullptr;  // not owned
  bool dashRunning_ = false;
  std::int32_t dashRemainingMs_ = 0;
  std::shared_ptr<BuddyClone> clone_;
  bool mayEndByTime_ = false;
  std::unique_ptr<DashTrail> dashTrail_;
  kiv::ScopedConnection lastRoadSign_;
  kiv::ScopedConnection runOver_;
};
