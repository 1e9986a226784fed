/*
 * Runs the boss fight as a chain of phases: SetPhase requests an animation state and starts a
 * flight or a timer, and the end of that state, flight or timer sets the next phase. Update fires
 * those endings frame by frame, while Move carries the boss along with the runner and flies it
 * towards an offset from a moving anchor. ScheduleNextAttack picks and times the attacks of a
 * pattern, LaunchAttack spawns them and schedules again. A hit goes through TakeHit and SetHealth,
 * which cancel pending actions before recovery or death begins. The second class is an enemy that,
 * once defeated, flies at the boss and hits it.
 */
#include "Entities/Enemies/BossEnemyEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "Entities/BouncingContainer.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/DirectionalMovingContainer.h"
#include "Entities/Enemies/BossAnimator.h"
#include "Entities/Enemies/BossEnemyDef.h"
#include "GameLevel/GameRandom.h"
#include "Entities/Runner.h"
#include "Entities/SideCameraTarget.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/MissionBossDef.h"
#include "GameLevel/RunMode.h"
#include "Physics/PhysicsWorld.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/Project.h"

const kiv::String BossEnemyEntity::kRecordType = "BossEnemy";
const kiv::String BossEnemyEntity::kCharacterDamageEffect = "CharacterDamageEffect";
const kiv::String BossEnemyEntity::kBombDamageEffect = "BombDamageEffect";
const kiv::String BossEnemyEntity::kDyingEffect = "DyingEffect";
const kiv::String BossEnemyEntity::kFlightFireEffect = "FlightFireEffect";
const kiv::String BossEnemyEntity::kFlightBoostEffect = "FlightBoostEffect";
const kiv::String BossEnemyEntity::kSpawnEffect = "SpawnEffect";
const kiv::String BossTargetedEnemyEntity::kRecordType = "BossTargetedEnemy";

namespace {

// The boss of the running boss mini-game, or null (no level: none).
BossEnemyEntity* CurrentBoss() {
  GameLevel* level = GameLevel::Current();
  return level ? level->Mode().CurrentBoss() : nullptr;
}

// Serves both as the length under which a flight counts as already finished and as the shortest
// wait that StartTimer does not run at once.
constexpr float kTiny = 1.1920929e-7f;  // 2^-23
constexpr float kPi = 3.1415927f;

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// One step of at most `step` from `from` towards `to`; answers whether the target is reached.
bool StepTowards(float from[3], const float to[3], float step) {
  // With a distance of 5 and a step of 2 each coordinate covers two fifths of its difference. A
  // step equal to the distance lands on the target but answers false; the next call with a
  // positive step then answers true.
  const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const float distance = Length(d);
  bool reached = false;
  if (step > distance) {
    step = distance;
    reached = true;
  }
  // Guards the division when the point is practically on the target.
  const float scale = distance <= kTiny ? 1.0f : 1.0f / distance;
  for (int k = 0; k < 3; ++k) from[k] += step * d[k] * scale;
  return reached;
}

// An unsigned running sum of float weights, truncated after each addition (never below 0).
std::uint32_t AddWeight(std::uint32_t sum, float weight) {
  // Truncation happens at each addition, so 3 plus 2.5 gives 5, and a weight of 0.5 added to 0
  // leaves 0. The sum in ScheduleNextAttack and its later walk must both use this function, or
  // their totals would differ.
  const double next = static_cast<double>(static_cast<float>(sum) + weight);
  // Written as a negated comparison so that a NaN weight also gives 0; it and the upper clamp keep
  // the cast within the range of the integer type.
  if (!(next > 0.0)) return 0;
  if (next >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(next);
}

// Returns 0 without a level or physics world, which makes the drop speed in LaunchAttack 0 as
// well.
float WorldGravityZ() {
  GameLevel* level = GameLevel::Current();
  PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr;
  if (!world) return 0.0f;
  float gravity[3] = {0, 0, 0};
  world->GetGravity(gravity);
  return gravity[2];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BossEnemyEntity

BossEnemyEntity::BossEnemyEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), BaseEnemyEntity(entityTemplate) {}

// The callbacks behind both connections capture this, so they are cut before the members go away.
BossEnemyEntity::~BossEnemyEntity() {
  chunkChanged.Disconnect();
  runnerLife.DisconnectAll();
}

ChunkGridNode* BossEnemyEntity::CurrentChunk() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  return chunks ? chunks->GetCurrentChunk() : nullptr;
}

float BossEnemyEntity::TrackHeightAt(float x) {
  const ChunkGridNode* chunk = CurrentChunk();
  return chunk ? chunk->EvaluateAt(x) : 0.0f;
}

float BossEnemyEntity::RunSpeed() {
  const ChunkGridNode* chunk = CurrentChunk();
  return chunk ? chunk->defaultSpeed : 0.0f;
}

// Tries the main character's predicted position first, then its plain position, and falls back to
// the runner object's own X when there is no main character. The result is 0 when none of them
// answers.
float BossEnemyEntity::RunnerX() const {
  const Runner* level = LevelRunner();
  if (!level) return 0.0f;
  if (GameEntity* runner = level->MainCharacter()) {
    if (const PositionXPredictor* predictor = kiv::Cast<PositionXPredictor>(runner)) return predictor->PredictX();
    return runner->Entity::GetPosition()[0];
  }
  float x = 0.0f;
  if (level->X(x)) return x;
  return 0.0f;
}

void BossEnemyEntity::OnCreated() {
  BaseEnemyEntity::OnCreated();
  // Library entities stop here: they get no animator, no life callbacks and no effect.
  if (GetFlags() & kFlagLibrary) return;
  bossDefinition = kiv::Cast<BossEnemyDef>(definition);
  if (!bossDefinition)
    KIV_LOG(kiv::kLogError, "[%s] Boss '%s' has no boss definition; it stays where it is", "BossEnemyEntity",
            NameOf(*this));
  Runner* level = LevelRunner();
  lastRunnerX = RunnerX();
  if (bossDefinition) {
    // The anchor needs lastRunnerX, and lastRunnerX must also be current before the first Move,
    // which shifts the boss by the difference from it.
    ComputeAnchor(lastRunnerX, bossDefinition->defaultDistanceFromMC, bossDefinition->flightHeight, anchor);
    defaultSpeed = bossDefinition->defaultMoveSpeed;
    speed = bossDefinition->initialMoveSpeed;
  }
  static const kiv::String kNoText;
  const kiv::String& stateSet = bossDefinition ? bossDefinition->animationStateSet : kNoText;
  const kiv::String& initialState = bossDefinition ? bossDefinition->initialAnimationState : kNoText;
  animator = level ? level->MakeBossAnimator(*this, stateSet, initialState) : nullptr;
  // Guarantees an animator from here on, so the two durations read below come from whichever one
  // was chosen.
  if (!animator) animator = std::make_unique<TimedBossAnimator>();
  animator->stateChanged = [this](std::int32_t ended, std::int32_t started) { OnStateChanged(ended, started); };
  runnerLife.DisconnectAll();
  if (level) {
    // The first callback only raises the flag; the boss enters kPaused when a state change,
    // ScheduleNextAttack or kPreRamming next sees it. The second clears it and restarts attacks
    // only if the boss had really reached kPaused, otherwise the running phase simply continues.
    level->ConnectLife([this] { paused = 1; },
                       [this] {
                         paused = 0;
                         if (phase == kPaused) ScheduleNextAttack(0.0f);
                       },
                       runnerLife);
  }
  projectileAttackDuration = StateDuration(BossAnimator::kProjectileAttack);
  damageDuration = StateDuration(BossAnimator::kGetDamage);
  effects.PlayEffect(kFlightFireEffect);
  ResetMotion();
  rangeControlled = 0;
  initialRangeControlled = 0;
}

void BossEnemyEntity::Reset(std::uint8_t argument) {
  BaseEnemyEntity::Reset(argument);
  ResetMotion();
}

void BossEnemyEntity::PlaceModel() {
  BaseEnemyEntity::PlaceModel();
  SyncStoredPosition();
}

void BossEnemyEntity::MarkDefeated(GameEntity* source) { TakeHit(source); }

// The track height is taken at the shifted point, not at x. With x 100, dx 20, dz 5 and a track
// height of 2 at 120, the result is 120 along the track and 7 in height; the sideways coordinate
// stays the boss's own.
void BossEnemyEntity::ComputeAnchor(float x, float dx, float dz, float out[3]) const {
  out[0] = x + dx;
  out[1] = storedPosition[1];
  out[2] = TrackHeightAt(x + dx) + dz;
}

// Refreshes lastRunnerX before placing the boss, so that the next Move does not add the distance
// the runner covered before the fight.
void BossEnemyEntity::PlaceForFight() {
  if (!bossDefinition) return;
  lastRunnerX = RunnerX();
  float at[3];
  ComputeAnchor(lastRunnerX, bossDefinition->initialDistanceFromMC, bossDefinition->flightHeight, at);
  SetPosition(at, 0);
  ResetMotion();
}

// Height above the track minus one unit, the same unit that ScheduleNextAttack adds to the track
// height for its floor and to a plain attack's height for the approach.
float BossEnemyEntity::GetClearance() const {
  const float* position = Entity::GetPosition();
  return position[2] - TrackHeightAt(position[0]) - 1.0f;
}

float BossEnemyEntity::StateDuration(std::int32_t state) const {
  return animator ? animator->StateDuration(state) : 0.0f;
}

// The order matters: SetHealth reads the configuration for the HUD and the drops, and kWake can
// schedule an attack at once, which checks the ramming timer.
void BossEnemyEntity::SetConfig(std::shared_ptr<const MissionBossDef> config) {
  configuration = std::move(config);
  SetHealth(configuration ? configuration->health : 0u, kHitOther);
  rammingTimer = configuration ? configuration->rammingPeriod : 0.0f;
  SetPhase(kWake);
}

void BossEnemyEntity::TakeHit(GameEntity* source) {
  // A boss with no health left is flying its dying flight: further hits change nothing.
  if (health == 0 || phase == kDying) return;
  // The kind decides the reaction in SetHealth. A source that is neither a boss-targeted enemy nor
  // the main character, or no source, still costs one health but plays no damage reaction.
  std::int32_t kind = kHitOther;
  const Runner* level = LevelRunner();
  if (source && kiv::Cast<BossTargetedEnemyEntity>(source)) {
    kind = kHitBomb;
  } else if (source && level && source == level->MainCharacter()) {
    kind = kHitRunner;
  }
  // The test for zero health above keeps this unsigned subtraction from wrapping round.
  SetHealth(health - 1, kind);
}

void BossEnemyEntity::SetHealth(std::uint32_t value, std::int32_t kind) {
  const std::uint32_t old = health;
  health = value;
  // Each change redraws the HUD's boss bar: the health left of the mission's.
  if (GameLevel* level = GameLevel::Current())
    level->Hud().ShowBossHealth(health, configuration ? configuration->health : health);
  // A raised or unchanged value only refreshes the HUD. A loss of any size drops one set of
  // containers.
  if (old <= value) return;
  if (bossDefinition) {
    DropCollectibles(bossDefinition->collectibleContainer, configuration ? configuration->ringsPerHit : 0u);
    DropCollectibles(bossDefinition->collectibleContainer10, configuration ? configuration->rings10PerHit : 0u);
  }
  if (health != 0) {
    if (kind == kHitBomb) {
      OnDamaged(kBombDamageEffect);
    } else if (kind == kHitRunner) {
      OnDamaged(kCharacterDamageEffect);
    }
    return;
  }
  SetPhase(kDying);
}

// Abandons whatever the boss was doing. Both stored actions are cleared so that the interrupted
// phase can't continue later, and the pattern is dropped so that the next attack starts a new one.
// The return speed has to be set before SetPhase, because kDamaged starts the flight with it.
void BossEnemyEntity::OnDamaged(const kiv::String& effect) {
  moving = 0;
  arrivalAction = nullptr;
  timer = -1.0f;
  timerAction = nullptr;
  currentPattern = nullptr;
  rammingTimer = configuration ? configuration->rammingPeriod : 0.0f;
  speed = bossDefinition ? bossDefinition->gettingDamageReturnSpeed : 0.0f;
  SetPhase(kDamaged);
  effects.PlayEffect(effect);
}

// A hit taken while ramming goes on to kWake, just as a completed ramming does; a hit in another
// phase resets the boss and continues with attacks after the rest time.
void BossEnemyEntity::AfterDamage(std::int32_t previousPhase) {
  if (previousPhase == kRamming) {
    SetPhase(kWake);
    return;
  }
  Reset(0);
  ScheduleNextAttack(bossDefinition ? bossDefinition->restTime : 0.0f);
}

void BossEnemyEntity::DropCollectibles(GameEntity* entityTemplate, std::uint32_t count) {
  if (!entityTemplate || !bossDefinition) return;
  const float deviation = configuration ? configuration->ringsPerHitDeviation : 0.0f;
  // The deviation is a fraction of the count. With a count of 10 and a deviation of 0.5, spread is
  // 5, the draw is 0 to 9 and the total 5 to 14.
  const auto spread = static_cast<std::int64_t>(deviation * static_cast<float>(count));
  std::int64_t total = count;
  // Below 1 there is nothing to vary, and the modulo by 2 * spread would divide by zero.
  if (spread >= 1) {
    const std::int64_t draw = game_random::Next() % static_cast<std::uint32_t>(2 * spread);
    total = std::max<std::int64_t>(0, total - spread + draw);
  }
  const BossEnemyDef& def = *bossDefinition;
  const auto angleSpread = static_cast<std::int64_t>(def.collectiblesVelocityAngleDeviation);
  for (std::int64_t i = 0; i < total; ++i) {
    GameEntity* spawned = SpawnAt(entityTemplate, storedPosition, 3.0f);
    // The run speed is added along the track so that the dropped containers keep up with the run
    // instead of falling behind at once.
    float velocity[3] = {def.collectiblesInitialVelocity[0] + RunSpeed(), def.collectiblesInitialVelocity[1],
                         def.collectiblesInitialVelocity[2]};
    if (angleSpread >= 1) {
      // A spread of 30 gives whole degrees from -30 to 29.
      const std::int64_t degrees =
          static_cast<std::int64_t>(game_random::Next() % static_cast<std::uint32_t>(2 * angleSpread)) - angleSpread;
      const float theta = static_cast<float>(degrees) * kPi / 180.0f;
      // A quaternion with the scalar last, turning about the second axis, so the velocity tilts
      // within the plane of travel and height and its sideways part is unchanged.
      const float turn[4] = {0.0f, std::sin(theta * 0.5f), 0.0f, std::cos(theta * 0.5f)};
      float turned[3];
      kiv::Quaternion::Rotate(turn, velocity, turned);
      std::copy(turned, turned + 3, velocity);
    }
    const float d = def.collectiblesVelocityDeviation;
    // Scales all three components alike. With d at 0.2 a draw of 0 gives 1.2 and a draw of
    // 1073741824 gives 1.0.
    const float factor = 1.0f + d - 2.0f * d * static_cast<float>(game_random::Next()) / 2147483648.0f;
    if (auto* container = spawned ? kiv::Cast<BouncingContainer>(spawned) : nullptr) {
      for (int k = 0; k < 3; ++k) container->velocity[k] = velocity[k] * factor;
    }
  }
}

// Spawns the template as a child of the loaded chunk under the point. lookAhead only shifts the
// point used to choose and check the chunk, not the spawn place: with a chunk at 100, position 98
// and lookAhead 3, the check uses 1 while the child is placed at -2. Returns null when no chunk
// covers the point, which callers must accept.
GameEntity* BossEnemyEntity::SpawnAt(GameEntity* entityTemplate, const float position[3], float lookAhead) {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  if (!entityTemplate || !chunks || chunks->CurrentTrack().loaded.empty()) return nullptr;
  const float x = position[0] + lookAhead;
  const auto& loaded = chunks->CurrentTrack().loaded;
  ChunkGridNode* chunk = loaded[static_cast<std::size_t>(chunks->ChunkIndexAt(x))];
  // The streamer answers its first chunk for a point beyond them all: there is nothing to spawn in.
  const float* at = chunk->Entity::GetPosition();
  const float local = x - at[0];
  if (local < chunk->entryPoint[0] || local > chunk->exitPoint[0]) return nullptr;
  // Children are placed relative to the chunk, so the world position is reduced by the chunk's
  // own.
  const float relative[3] = {position[0] - at[0], position[1] - at[1], position[2] - at[2]};
  const float rotation[4] = {0, 0, 0, 1};
  const float scale[3] = {1, 1, 1};
  return chunk->SpawnChild(entityTemplate, relative, rotation, scale);
}

// Pops a chunk sequence, the counterpart of the push in kWake, and then waits for the run to enter
// a warm-up chunk from one that is not. Only that crossing starts kRest, so moving between two
// warm-up chunks does not count. An earlier connection is dropped first, so repeated calls leave a
// single listener.
void BossEnemyEntity::WaitForArena() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  if (!chunks) return;
  chunks->PopSequence();
  chunkChanged.Disconnect();
  chunkChanged = chunks->currentChunkChanged.Connect([this](ChunkGridNode* previous, ChunkGridNode* next) {
    const bool fromWarmUp = previous && previous->isWarmUp;
    if (fromWarmUp || !next || !next->isWarmUp) return;
    chunkChanged.Disconnect();
    SetPhase(kRest);
  });
}

// The action is moved to a local and the member cleared before the call, because the action
// usually sets a new phase whose MoveBy stores the next arrival; clearing afterwards would erase
// it.
void BossEnemyEntity::RunArrival() {
  std::function<void()> action = std::move(arrivalAction);
  arrivalAction = nullptr;
  if (action) action();
}

// Same order as in RunArrival: the action may start a new timer, and its stored action must
// survive this call.
void BossEnemyEntity::RunTimerAction() {
  std::function<void()> action = std::move(timerAction);
  timerAction = nullptr;
  if (action) action();
}

// Starts a flight to an offset from the anchor, replacing any earlier arrival action. If the boss
// is already there the arrival runs inside this call, so the phase may have changed on return;
// callers therefore set speed and the requested state first. With the anchor at height 10, the
// boss at 7 straight below it and an offset of -3 in height, nothing is left to fly.
void BossEnemyEntity::MoveBy(const float offset[3], std::function<void()> arrival) {
  arrivalAction = std::move(arrival);
  const float difference[3] = {offset[0] - (storedPosition[0] - anchor[0]), offset[1] - (storedPosition[1] - anchor[1]),
                               offset[2] - (storedPosition[2] - anchor[2])};
  if (Length(difference) <= kTiny) {
    moving = 0;
    RunArrival();
    return;
  }
  // A speed of zero would leave the boss hanging, as Move does not step without a positive speed.
  if (speed == 0.0f) speed = defaultSpeed;
  std::copy(offset, offset + 3, targetOffset);
  moving = 1;
}

// Replaces the running timer, of which there is one for the whole boss. A time of zero or less
// runs the action within this call, so callers must be ready for the phase to change before it
// returns.
void BossEnemyEntity::StartTimer(std::function<void()> action, float seconds) {
  timer = seconds;
  timerAction = std::move(action);
  if (seconds <= 0.0f) RunTimerAction();
}

// Recomputes the anchor from the runner and shifts the boss by the runner's travel: if the runner
// went from 100 to 100.5, the boss moves 0.5 as well, even when it is not flying anywhere. Flight
// speed comes on top of that, so it is relative to the runner.
void BossEnemyEntity::Move(float position[3]) {
  if (!bossDefinition) return;
  const float runnerX = RunnerX();
  ComputeAnchor(runnerX, bossDefinition->defaultDistanceFromMC, bossDefinition->flightHeight, anchor);
  position[0] += runnerX - lastRunnerX;
  lastRunnerX = runnerX;
  if (!moving || speed <= 0.0f) return;
  const float target[3] = {anchor[0] + targetOffset[0], anchor[1] + targetOffset[1], anchor[2] + targetOffset[2]};
  // Only the flag is cleared here; Update sees it together with the stored arrival action and runs
  // that.
  if (StepTowards(position, target, LevelFrameState::Instance().frameTimeS * speed)) moving = 0;
}

// Arrival, animator and timer come before the state request, so a state that any of their
// callbacks asks for is sent to the animator in the same frame.
void BossEnemyEntity::Update() {
  BaseEnemyEntity::Update();
  ApplyStoredPosition();
  if (!moving && arrivalAction) RunArrival();
  const LevelFrameState& frame = LevelFrameState::Instance();
  if (animator) animator->Advance(frame.frameTimeMs);
  // Values of zero or below mean idle. The countdown also runs while paused; the actions it starts
  // check the flag themselves where it matters.
  if (timer > 0.0f) {
    timer -= frame.frameTimeS;
    if (timer <= 0.0f && timerAction) RunTimerAction();
  }
  if (requestedState != currentState) {
    currentState = requestedState;
    if (animator) animator->Request(currentState);
  }
  // The ramming countdown stands still while paused and in kWake, so only time spent fighting
  // brings the next ramming closer.
  if (!paused && phase != kWake && rammingTimer > 0.0f) rammingTimer -= frame.frameTimeS;
}

void BossEnemyEntity::Defeat() {
  BaseEnemyEntity::Defeat();
  if (GameLevel* level = GameLevel::Current()) level->Mode().BossDefeated();
}

// Adopts the started state as both current and requested, so Update does not ask for it again; the
// phase changes below may then request another one. The phase is tested together with the ended
// state, so an animation that ends after its phase was left does not trigger the follow-up.
void BossEnemyEntity::OnStateChanged(std::int32_t ended, std::int32_t started) {
  currentState = requestedState = started;
  if (paused) {
    SetPhase(kPaused);
    return;
  }
  if (ended == BossAnimator::kEntryPoint && phase == kRest) {
    Reset(0);
    ScheduleNextAttack(0.0f);
  } else if (ended == BossAnimator::kProjectileAttack && phase == kAttack) {
    LaunchAttack();
  } else if (ended == BossAnimator::kPreAttack && phase == kPreRamming) {
    SetPhase(kDescent);
  } else if (ended == BossAnimator::kRammingAttack) {
    effects.StopEffect(kFlightBoostEffect);
  }
  if (started == BossAnimator::kRammingAttack) {
    effects.PlayEffect(kFlightBoostEffect);
  } else if (started == BossAnimator::kProjectileAttack) {
    effects.PlayEffect(kSpawnEffect);
  }
}

// Enters a phase and starts what will end it. MoveBy and StartTimer can finish at once and call
// back into this function, so nested calls are normal and each case must set speed and the
// requested state beforehand.
void BossEnemyEntity::SetPhase(std::int32_t next) {
  const std::int32_t previous = phase;
  phase = next;
  const float zero[3] = {0, 0, 0};
  const float restTime = bossDefinition ? bossDefinition->restTime : 0.0f;
  switch (next) {
    case kRest:
      // The entry animation starts after the rest; its end is caught in OnStateChanged, which
      // schedules the first attack.
      StartTimer([this] { requestedState = BossAnimator::kEntryPoint; }, restTime);
      break;
    case kApproach: {
      requestedState = BossAnimator::kBasicFlight;
      // approachHeight is a world height, while MoveBy wants an offset from the anchor.
      const float offset[3] = {0, 0, approachHeight - anchor[2]};
      MoveBy(offset, [this] { SetPhase(kAttack); });
      break;
    }
    case kAttack:
      // A directional container is released at once. The other kinds play the projectile animation
      // first, and its end calls LaunchAttack.
      if (attackKind == kAttackContainer) {
        LaunchAttack();
      } else {
        requestedState = BossAnimator::kProjectileAttack;
      }
      break;
    case kPreRamming:
      if (paused) {
        SetPhase(kPaused);
      } else {
        requestedState = BossAnimator::kPreAttack;
      }
      break;
    case kDescent: {
      if (!bossDefinition) break;
      speed = bossDefinition->rammingMoveDownSpeed;
      // The anchor already includes the flight height, so only the difference is flown: a flight
      // height of 6 and a ramming height of 1.5 give -4.5.
      const float offset[3] = {0, 0, bossDefinition->rammingHeight - bossDefinition->flightHeight};
      MoveBy(offset, [this] { SetPhase(kRamming); });
      break;
    }
    case kRamming: {
      if (!bossDefinition) break;
      requestedState = BossAnimator::kRammingAttack;
      speed = RunSpeed() * bossDefinition->rammingSpeedFactor;
      float end[3];
      // The end point lies rammingDistance behind the anchor, at ramming height over the track
      // there, so the descent also follows a slope. It is turned into an offset because the anchor
      // keeps moving with the runner.
      ComputeAnchor(anchor[0], -bossDefinition->rammingDistance, bossDefinition->rammingHeight, end);
      const float offset[3] = {end[0] - anchor[0], end[1] - anchor[1], end[2] - anchor[2]};
      MoveBy(offset, [this] { SetPhase(kReturn); });
      break;
    }
    case kReturn: {
      if (!bossDefinition) break;
      float at[3];
      ComputeAnchor(anchor[0], 0.0f, bossDefinition->rammingReturnHeight, at);
      // The boss jumps straight to the anchor's place along the track at the return height. The
      // stored position must be synced before MoveBy, which measures the remaining flight from it.
      SetPosition(at, 0);
      SyncStoredPosition();
      speed = defaultSpeed;
      requestedState = BossAnimator::kBasicFlight;
      MoveBy(zero, [this] {
        // Restarted before kWake, which may schedule an attack immediately and would otherwise
        // find the timer elapsed and ram again.
        rammingTimer = configuration ? configuration->rammingPeriod : 0.0f;
        SetPhase(kWake);
      });
      break;
    }
    case kWake: {
      MoveBy(zero, nullptr);
      requestedState = BossAnimator::kBasicFlight;
      MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
      const ChunkSequence* list =
          configuration && configuration->bossRunSequence ? configuration->bossRunSequence.get() : nullptr;
      // With a run sequence, the chunks ahead are recycled and the sequence is pushed with one
      // more name at its end, added to a copy because the configuration is shared and constant. No
      // attack is scheduled in this branch; the fight goes on once WakeCurrentBoss has led to
      // kRest. Without a sequence the attacks start right away.
      if (chunks && list && !list->empty()) {
        chunks->RecycleAheadChunks();
        std::vector<kiv::String> names = *list;
        names.emplace_back("WakeBoss{0}");
        chunks->PushSequence(names);
      } else {
        Reset(0);
        ScheduleNextAttack(0.0f);
      }
      break;
    }
    case kDamaged: {
      requestedState = BossAnimator::kGetDamage;
      // The boss recovers once it is back at its anchor and the damage animation has played,
      // whichever comes last; the timer starts first so that an immediate arrival waits for it.
      auto done = std::make_shared<bool>(false);
      // Shared by the timer and the arrival action. The flag makes the second caller do nothing,
      // and the phase before the hit is kept by value because phase itself has already changed.
      auto recover = [this, done, previous] {
        if (*done) return;
        *done = true;
        AfterDamage(previous);
      };
      StartTimer(
          [this, recover] {
            if (!moving) recover();
          },
          damageDuration);
      MoveBy(zero, [this, recover] {
        if (timer <= 0.0f) recover();
      });
      break;
    }
    case kDying: {
      if (GameLevel* level = GameLevel::Current()) {
        level->Records().AddStat(20, 1.0f);
        level->Mode().BossDying();
      }
      // Pending actions of the interrupted phase are dropped, or one of them could pull the boss
      // out of its dying flight.
      moving = 0;
      arrivalAction = nullptr;
      timer = -1.0f;
      timerAction = nullptr;
      effects.PlayEffect(kDyingEffect);
      requestedState = BossAnimator::kDeath;
      // Without a definition there is no place to fly to, so the defeat is flagged at once instead
      // of on arrival.
      if (!bossDefinition) {
        pendingDefeat = 1;
        break;
      }
      speed = bossDefinition->dyingSpeed;
      MoveBy(bossDefinition->dyingFinishPosition, [this] { pendingDefeat = 1; });
      break;
    }
    default:
      break;
  }
}

// Chooses the next attack, works out where and when it happens and starts the timer for it. It
// continues the current pattern if attacks are left; otherwise it rams when the ramming timer has
// run out, or draws a new pattern. Ramming thus waits for a pattern to end. The delay argument
// counts only when no pattern is running.
void BossEnemyEntity::ScheduleNextAttack(float delay) {
  if (paused) {
    currentPattern = nullptr;
    attackIndex = 0;
    requestedState = BossAnimator::kBasicFlight;
    SetPhase(kPaused);
    return;
  }
  const float restTime = bossDefinition ? bossDefinition->restTime : 0.0f;
  const bool continuing = currentPattern != nullptr;
  float baseX = storedPosition[0];
  bool next = false;
  if (currentPattern) {
    const auto& attacks = currentPattern->attacks;
    // The wait belongs to the attack just launched and replaces the argument, also after the last
    // attack of a pattern.
    if (attackIndex >= 0 && attackIndex < static_cast<std::int32_t>(attacks.size()))
      delay = attacks[static_cast<std::size_t>(attackIndex)]->timeWait;
    ++attackIndex;
    if (attackIndex < static_cast<std::int32_t>(attacks.size())) {
      // Attacks within a pattern are spaced from the previous attack's point, not from the boss,
      // so small timing errors don't add up.
      baseX = attackPoint[0];
      next = true;
    }
  }
  if (!next) {
    currentPattern = nullptr;
    attackIndex = 0;
    if (rammingTimer <= 0.0f) {
      StartTimer([this] { SetPhase(kPreRamming); }, restTime);
      return;
    }
    std::shared_ptr<const BossAttackPatternRef> chosen;
    if (configuration) {
      std::uint32_t sum = 0;
      for (const auto& pattern : configuration->attackPatterns) sum = AddWeight(sum, pattern ? pattern->weight : 0.0f);
      const std::uint32_t draw = game_random::Next();
      // The remainder keeps the draw below the sum; a sum of 0 skips the modulo, which would
      // divide by zero.
      const std::uint32_t wanted = sum == 0 ? draw : draw % sum;
      std::uint32_t accumulated = 0;
      for (const auto& pattern : configuration->attackPatterns) {
        accumulated = AddWeight(accumulated, pattern ? pattern->weight : 0.0f);
        if (accumulated >= wanted) {
          chosen = pattern;
          break;
        }
      }
    }
    if (!chosen || chosen->attacks.empty()) {
      // Nothing to attack with: rest and draw again (at the next frame at the soonest).
      KIV_LOG(kiv::kLogError, "[%s] Boss '%s' has no attack pattern to draw; it rests and draws again",
              "BossEnemyEntity", NameOf(*this));
      // The tiny minimum matters: with a rest time of 0, StartTimer would run the action inside
      // this call and recurse without end.
      StartTimer([this] { ScheduleNextAttack(0.0f); }, std::max(restTime, kTiny));
      return;
    }
    currentPattern = chosen;
    attackPoint[1] = storedPosition[1];
    attackPoint[2] = storedPosition[2];
  }

  const float runSpeed = RunSpeed();
  // The distance the run covers during the delay: from 200, a delay of 1.5 at speed 10 gives 215.
  attackPoint[0] = baseX + delay * runSpeed;
  const BossAttack& attack = *currentPattern->attacks[static_cast<std::size_t>(attackIndex)];
  attackName = attack.name;
  attackHeight = attack.height;
  attackWait = attack.timeWait;
  mirel::Project* project = mirel::Project::Instance();
  attackRoot = project ? kiv::Cast<GameEntity>(project->FindRootEntity(attackName)) : nullptr;

  const float pad = projectileAttackDuration;
  const float clearance = GetClearance();
  // A bouncing container meant to come from higher than the boss is flying is dropped from the
  // boss's present height; LaunchAttack makes up for the missing fall with speed.
  if (attackRoot && kiv::Cast<BouncingContainer>(attackRoot) && clearance < attackHeight) {
    attackKind = kAttackDropped;
    attackPoint[2] = TrackHeightAt(attackPoint[0]) + clearance;
    // The projectile animation plays before the launch, so its length is taken off the wait: a
    // delay of 2 with an animation of 0.5 waits 1.5, and a delay shorter than the animation waits
    // 0.
    StartTimer([this] { SetPhase(kAttack); }, std::max(delay, pad) - pad);
    return;
  }

  const float trackHeight = TrackHeightAt(attackPoint[0]);
  const float attackZ = trackHeight + attackHeight;
  attackPoint[2] = attackZ;
  if (attackRoot && kiv::Cast<DirectionalMovingContainer>(attackRoot)) {
    attackKind = kAttackContainer;
    const Aabb& own = GetLocalBounds();
    const Aabb& other = attackRoot->GetLocalBounds();
    // The boss height at which its underside touches the attack's top; the next line is its top
    // against the attack's bottom. With attackZ 5, own bounds -1 to 1 and the other's -0.5 to 0.5,
    // these are 6.5 and 3.5. The one nearer the anchor wins if both clear the floor.
    const float above = attackZ - own.min[2] + other.max[2];
    const float below = attackZ - own.max[2] + other.min[2];
    const float floor = trackHeight + 1.0f;
    if (above > floor && below > floor) {
      approachHeight = std::fabs(above - anchor[2]) < std::fabs(below - anchor[2]) ? above : below;
    } else if (above > floor) {
      approachHeight = above;
    } else if (below > floor) {
      approachHeight = below;
    } else {
      // Neither height clears the floor, so the boss stays at the anchor's height.
      approachHeight = anchor[2];
    }
  } else {
    attackKind = kAttackPlain;
    approachHeight = attackZ + 1.0f;
    delay = std::max(delay, pad) - pad;
  }

  const float climb = std::fabs(approachHeight - storedPosition[2]);
  const float climbTime = defaultSpeed > 0.0f ? climb / defaultSpeed : 0.0f;
  // The climb has to end when the delay does: a climb of 4 at speed 8 takes 0.5, so a delay of 2
  // leaves a wait of 1.5.
  float wait = delay - climbTime;
  if (wait >= 0.0f) {
    speed = defaultSpeed;
  } else {
    // Too little time for the normal speed. Within a pattern the boss flies faster to keep the
    // spacing: a climb of 4 in 0.25 needs speed 16. The first attack of a pattern keeps the
    // default speed and simply comes later.
    speed = continuing && delay > 0.0f ? climb / delay : defaultSpeed;
    wait = 0.0f;
  }
  StartTimer([this] { SetPhase(kApproach); }, wait);
}

// Spawns the prepared attack and schedules the next. A missing root or chunk spawns nothing, yet
// the schedule continues, so one failed attack doesn't stop the fight.
void BossEnemyEntity::LaunchAttack() {
  GameEntity* spawned = attackRoot ? SpawnAt(attackRoot, attackPoint, 0.0f) : nullptr;
  if (attackKind == kAttackDropped && spawned) {
    if (auto* container = kiv::Cast<BouncingContainer>(spawned)) {
      const float fall = attackHeight - GetClearance();
      // The speed a fall from attackHeight would have reached at the boss's height. With a gravity
      // factor of 1, gravity -10 and a fall of 5, the root of 100 gives 10, applied downwards. The
      // absolute value is needed because gravity is negative.
      const float speedDown = std::sqrt(std::fabs(2.0f * container->gravityFactor * WorldGravityZ() * fall));
      container->velocity[0] = 0.0f;
      container->velocity[1] = 0.0f;
      container->velocity[2] = -speedDown;
    }
  }
  ScheduleNextAttack(bossDefinition ? bossDefinition->restTime : 0.0f);
}

// ---------------------------------------------------------------------------------------------
// BossTargetedEnemyEntity

BossTargetedEnemyEntity::BossTargetedEnemyEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), BaseEnemyEntity(entityTemplate) {}

void BossTargetedEnemyEntity::OnCreated() {
  BaseEnemyEntity::OnCreated();
  if (GetFlags() & kFlagLibrary) return;
  static const kiv::String kAttackSpeed("AttackSpeed");
  if (HasParamValue(kAttackSpeed, 0)) GetFloat(kAttackSpeed, &attackSpeed);
  boss = CurrentBoss();
}

// Being defeated does not finish this enemy; it starts the flight, and Update flags the real
// defeat when it reaches the boss.
void BossTargetedEnemyEntity::MarkDefeated(GameEntity*) { flying = 1; }

void BossTargetedEnemyEntity::Reset(std::uint8_t argument) {
  BaseEnemyEntity::Reset(argument);
  flying = 0;
}

void BossTargetedEnemyEntity::Update() {
  BaseEnemyEntity::Update();
  if (!flying) return;
  // The boss it was sent at may have left with its mini-game: then it flies no further.
  if (GameLevel* level = GameLevel::Current()) boss = level->Mode().CurrentBoss();
  if (!boss) {
    flying = 0;
    return;
  }
  const ChunkGridNode* chunk = nullptr;
  if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunk = chunks->GetCurrentChunk();
  const float runSpeed = chunk ? chunk->defaultSpeed : 0.0f;
  // The run speed is added because the boss moves along with the runner; attackSpeed is what
  // actually closes the gap.
  const float step = LevelFrameState::Instance().frameTimeS * (runSpeed + attackSpeed);
  float position[3];
  const float* at = Entity::GetPosition();
  std::copy(at, at + 3, position);
  if (StepTowards(position, boss->GetPosition(), step)) {
    flying = 0;
    // Passing itself as the source is what makes TakeHit count this as a bomb hit.
    boss->TakeHit(this);
    pendingDefeat = 1;
  }
  float local[3];
  // The step is computed in world coordinates, while the entity's position is set in those of its
  // node.
  WorldToNodeLocal(position, local);
  Entity::SetPosition(local, 0);
}

// ---------------------------------------------------------------------------------------------

void WakeCurrentBoss() {
  // Does nothing when no boss fight is running.
  if (BossEnemyEntity* boss = CurrentBoss()) boss->WaitForArena();
}
