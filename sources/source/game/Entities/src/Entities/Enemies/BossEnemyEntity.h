#pragma once
// BossEnemyEntity (record type "BossEnemy"): the boss of a boss level. It flies ahead of the runner
// at a fixed distance over the track, launches the attacks of weighted attack patterns (root
// entities of the scene spawned in the chunk under the attack point: plain entities, dropped
// bouncing containers, directional moving containers it flies to meet), rams along the track
// when its ramming period has run out, and loses health when the runner hits it or a bomb (a
// BossTargetedEnemyEntity) reaches it. Every hit drops ring containers; at health 0 it flies its
// dying flight and its defeat ends the run towards the fly bonus level.
//
// Phases: 1 rest, 2 approach, 3 attack, 4 pre-ramming, 5 descent, 6 ramming, 7 return, 8 wake,
// 9 paused (the runner is dead), 10 damaged, 11 dying. Moves run in the physics-client pass (Move)
// and are applied in the update pass, where the arrival and timer actions run.
//
// Where the boss would otherwise read nothing it keeps going: a hit at health 0 or while dying is
// ignored; without a pattern to draw (none, or weights summing to 0) it rests for "RestTime" and
// draws again, with an error line; a drop or launch where no chunk is loaded is skipped. A dropped
// projectile starts at the track height plus the boss's clearance.
//
// BossTargetedEnemyEntity (record type "BossTargetedEnemy"): an enemy that the runner's hit sends
// flying at the current boss ("AttackSpeed" on top of the run speed); reaching it, it hits the boss
// and is defeated.
#include <cstdint>
#include <functional>
#include <memory>

#include "Entities/BaseMovingEntity.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "core/KivString.h"
#include "core/Signal.h"

class BossAnimator;
class BossEnemyDef;
class ChunkGridNode;
struct BossAttackPatternRef;
struct MissionBossDef;

class BossEnemyEntity : public BaseEnemyEntity, public BaseMovingEntity {
  DECLARE_TYPE_IDENTITY(BossEnemyEntity, "BossEnemyEntity", BaseEnemyEntity, BaseMovingEntity)
 public:
  static const kiv::String kRecordType;  // "BossEnemy"
  static const kiv::String kCharacterDamageEffect;
  static const kiv::String kBombDamageEffect;
  static const kiv::String kDyingEffect;
  static const kiv::String kFlightFireEffect;
  static const kiv::String kFlightBoostEffect;
  static const kiv::String kSpawnEffect;

  enum Phase : std::int32_t {
    kNone = 0,
    kRest = 1,
    kApproach = 2,
    kAttack = 3,
    kPreRamming = 4,
    kDescent = 5,
    kRamming = 6,
    kReturn = 7,
    kWake = 8,
    kPaused = 9,
    kDamaged = 10,
    kDying = 11,
  };
  // The kinds of a hit's source: another, the runner, a bomb.
  enum HitKind : std::int32_t { kHitOther = 0, kHitRunner = 1, kHitBomb = 2 };
  // The kinds of an attack.
  enum AttackKind : std::int32_t { kAttackPlain = 0, kAttackDropped = 1, kAttackContainer = 2 };

  explicit BossEnemyEntity(const EntityTemplate& entityTemplate);
  ~BossEnemyEntity() override;

  // The enemy's creation; unless its folder disables it: the definition, the anchor and speeds,
  // the animation states, the runner's death and revival, the state durations, "FlightFireEffect",
  // a still start, and no range control.
  void OnCreated() override;
  // The enemy's reset (it can be touched again), then ResetMotion.
  void Reset(std::uint8_t argument) override;
  void PlaceModel() override;
  // A hit (the runner's contact, a bomb): one health less; see TakeHit.
  void MarkDefeated(GameEntity* source) override;
  // A pending defeat, the stored position, arrival and timer actions, the animation, the ramming
  // timer.
  void Update() override;
  // The enemy's defeat, then the end of the run towards the fly bonus level.
  void Defeat() override;

  bool IsUpdatable() const override { return true; }
  bool IsUpdateEnabled() const override { return BaseEnemyEntity::IsUpdateEnabled(); }
  void SetPosition(const float position[3], std::uint32_t flags = 0) override { Entity::SetPosition(position, flags); }
  const float* GetPosition() const override { return Entity::GetPosition(); }
  Aabb GetWorldBounds() const override { return GameEntity::GetWorldBounds(); }
  void WorldToLocal(const float point[3], float out[3]) override { WorldToNodeLocal(point, out); }
  // Follows the runner and moves towards the target (see the file comment).
  void Move(float position[3]) override;

  // The mini-game's configuration: the health (without drops), the ramming timer, phase 8.
  void SetConfig(std::shared_ptr<const MissionBossDef> configuration);
  // The fight starts: the boss stands at the anchor "InitialDistanceFromMC" ahead of the runner at
  // "FlightHeight" over the track, still.
  void PlaceForFight();
  // (x + dx, the stored y, the track height at x + dx, plus dz).
  void ComputeAnchor(float x, float dx, float dz, float out[3]) const;
  // One health less from the source (a bomb, the runner, another); ignored at health 0 or dying.
  void TakeHit(GameEntity* source);
  void SetHealth(std::uint32_t value, std::int32_t kind);
  // "WakeBoss": the boss's chunk list leaves the sequence and the boss waits for the arena's
  // warm-up chunk to rest there (phase 1).
  void WaitForArena();
  // The animation state's length in seconds (0 without one).
  float StateDuration(std::int32_t state) const;
  void SetPhase(std::int32_t phase);
  void MoveBy(const float offset[3], std::function<void()> arrival);
  void StartTimer(std::function<void()> action, float seconds);
  void ScheduleNextAttack(float delay);
  void LaunchAttack();
  // Spawns the template in the loaded chunk holding position x + look-ahead; null without one.
  GameEntity* SpawnAt(GameEntity* entityTemplate, const float position[3], float lookAhead);
  void DropCollectibles(GameEntity* entityTemplate, std::uint32_t count);
  // Height above the track at the boss's x, less 1.
  float GetClearance() const;
  void OnStateChanged(std::int32_t ended, std::int32_t started);
  void OnDamaged(const kiv::String& effect);
  void AfterDamage(std::int32_t previousPhase);

  BossAnimator* GetAnimator() const { return animator.get(); }
  const BossEnemyDef* GetDefinition() const { return bossDefinition; }

  std::unique_ptr<BossAnimator> animator;
  std::int32_t phase = kNone;
  BossEnemyDef* bossDefinition = nullptr;  // not owned
  float rammingTimer = 0.0f;
  float anchor[3] = {0, 0, 0};
  float targetOffset[3] = {0, 0, 0};
  std::uint8_t moving = 0;
  std::function<void()> arrivalAction;
  std::function<void()> timerAction;
  float timer = -1.0f;
  float speed = 0.0f;
  float lastRunnerX = 0.0f;
  float defaultSpeed = 0.0f;
  float attackPoint[3] = {0, 0, 0};
  float approachHeight = 0.0f;
  std::uint8_t paused = 0;
  std::uint32_t health = 0;
  std::int32_t attackIndex = 0;
  float projectileAttackDuration = 0.0f;
  float damageDuration = 0.0f;
  std::shared_ptr<const MissionBossDef> configuration;
  std::shared_ptr<const BossAttackPatternRef> currentPattern;
  std::int32_t currentState = 0;
  std::int32_t requestedState = 0;
  kiv::ScopedConnection chunkChanged;
  kiv::ScopedConnectionList runnerLife;
  kiv::String attackName;
  float attackHeight = 0.0f;
  float attackWait = 0.0f;
  std::int32_t attackKind = kAttackPlain;
  GameEntity* attackRoot = nullptr;  // not owned

 private:
  float RunnerX() const;
  // The chunk the streamer's current track is in, or null.
  static ChunkGridNode* CurrentChunk();
  static float TrackHeightAt(float x);
  static float RunSpeed();
  void RunArrival();
  void RunTimerAction();
};

class BossTargetedEnemyEntity : public BaseEnemyEntity {
  DECLARE_TYPE_IDENTITY(BossTargetedEnemyEntity, "BossTargetedEnemyEntity", BaseEnemyEntity)
 public:
  static const kiv::String kRecordType;  // "BossTargetedEnemy"

  explicit BossTargetedEnemyEntity(const EntityTemplate& entityTemplate);

  // The enemy's creation; unless its folder disables it: "AttackSpeed" and the current boss.
  void OnCreated() override;
  // The runner's hit sends it flying at the boss instead of defeating it.
  void MarkDefeated(GameEntity* source) override;
  // A pending defeat; while flying, the step towards the boss, which it hits on arrival.
  void Update() override;
  void Reset(std::uint8_t argument) override;

  BossEnemyEntity* boss = nullptr;  // not owned
  float attackSpeed = 0.0f;
  std::uint8_t flying = 0;
};

// The level sequences' "WakeBoss": the boss of the running boss mini-game waits for its arena.
void WakeCurrentBoss();
