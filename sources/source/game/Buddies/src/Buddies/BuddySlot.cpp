/*
 * Keeps a chosen buddy beside the main character, given either as an entity or as a name looked up
 * later. Update is the per-frame path: it resolves the name, passes the runner's speed excess to
 * Swing, then writes the buddy's position and velocity. Swing leaves the total in shift and this
 * frame's part in shiftStep; Update needs both, so Swing runs first.
 */
#include "Buddies/BuddySlot.h"

#include <algorithm>
#include <cmath>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/AbilityCommon.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/GlobalParams.h"
#include "GameLevel/LevelFrameState.h"

namespace {
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr std::int32_t kModeGameplay = 4;

bool IsZero(float value) { return std::fabs(value) <= std::max(std::fabs(value), 1.0f) * kEpsilon; }
}  // namespace

BuddySlot::BuddySlot(const EntityTemplate& entityTemplate) : Entity(entityTemplate), CompoundEntity(entityTemplate) {}

BuddySlot::~BuddySlot() = default;

void BuddySlot::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  rangeControlled = 0;
  initialRangeControlled = 0;
}

void BuddySlot::PlaceBuddy(BuddyEntity* buddy) {
  Clear();
  if (!buddy) return;
  assigned_ = 1;
  buddy_ = buddy;
  buddy->AttachToNode(this, kiv::String(), BuddiesManager::kAttachFollow);
  // The name outlives the pointer: after ForgetBuddy the slot is still assigned, and Update
  // searches for the buddy by this name again.
  name_ = std::make_shared<kiv::String>(buddy->Entity::GetName());
  phaseTimer = 0.0f;
  previousCharacterPosition.reset();
  std::fill(shift, shift + 3, 0.0f);
  std::fill(shiftStep, shiftStep + 3, 0.0f);
  buddy->Activate();
}

void BuddySlot::Clear() {
  if (buddy_) {
    BuddyEntity* held = buddy_;
    // Emptied before the call, so code reached from Deactivate already finds no buddy in this
    // slot.
    buddy_ = nullptr;
    held->Deactivate();
  }
  name_.reset();
  assigned_ = 0;
  phase = kIdle;
  phaseTimer = 0.0f;
  previousCharacterPosition.reset();
}

void BuddySlot::AssignName(const kiv::String& name) {
  Clear();
  name_ = std::make_shared<kiv::String>(name);
  assigned_ = 1;
}

void BuddySlot::Swing(float excess, float dt, const BuddySettings& settings) {
  const float left = settings.shiftToLeftWhenSpeedingUp;
  const float up = settings.shiftToTopWhenSpeedingUp;
  const float forward = settings.forwardTransitionTime;
  const float back = settings.backTransitionTime;
  phaseTimer += dt;
  std::fill(shiftStep, shiftStep + 3, 0.0f);
  switch (phase) {
    case kIdle:
      if (excess > 0.0f) {
        phase = kSwingingOut;
        phaseTimer = 0.0f;
      }
      break;
    case kSwingingOut:
      // phaseTimer already includes this frame: with forward 0.5 and dt 0.125 the slot steps at
      // 0.125, 0.25 and 0.375, and at 0.5 it switches to holding. A zero forward time fails the
      // test, which avoids the division.
      if (excess > 0.0f && phaseTimer < forward) {
        shiftStep[0] = -left * dt / forward;
        shiftStep[2] = up * dt / forward;
      } else {
        phase = kHolding;
        phaseTimer = 0.0f;
      }
      break;
    case kHolding:
      // Hover time counts from the start of the hold, not from the slowdown; a runner who stays
      // fast prolongs the hold.
      if (phaseTimer >= settings.hoverTime && IsZero(excess)) {
        phase = kSwingingBack;
        phaseTimer = 0.0f;
      }
      break;
    default:
      // New excess is ignored until the slot is idle again. The rate is that of a full swing, so a
      // partial one reaches zero early and the clamps below stop it there.
      if (phaseTimer < back) {
        shiftStep[0] = left * dt / back;
        shiftStep[2] = -up * dt / back;
      } else {
        phase = kIdle;
      }
      break;
  }
  if (shiftStep[0] == 0.0f && shiftStep[1] == 0.0f && shiftStep[2] == 0.0f) return;
  for (int i = 0; i < 3; ++i) shift[i] += shiftStep[i];
  // The swing stays within [-L, 0] aside and [0, U] up; what the clamp takes is taken from the step.
  if (shift[0] < -left) {
    shiftStep[0] -= shift[0] + left;
    shift[0] = -left;
  }
  if (shift[0] > 0.0f) {
    shift[0] = 0.0f;
    shiftStep[0] = 0.0f;
  }
  if (shift[2] > up) {
    shiftStep[2] -= shift[2] - up;
    shift[2] = up;
  }
  if (shift[2] < 0.0f) {
    shift[2] = 0.0f;
    shiftStep[2] = 0.0f;
  }
}

void BuddySlot::Update() {
  BuddiesManager* buddies = BuddiesManager::Instance();
  if (assigned_ && !buddy_ && name_ && buddies) buddy_ = buddies->FindBuddyByName(*name_);
  const LevelFrameState& frame = LevelFrameState::Instance();
  if (frame.applicationMode != kModeGameplay || !buddy_) return;
  if (buddy_->GetAttachTarget()) buddy_->AttachToNode(nullptr, kiv::String(), BuddiesManager::kAttachFollow);

  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  Character* character = manager ? manager->GetCharacter().get() : nullptr;
  if (!character) return;
  const GlobalParams* params = GlobalParams::Instance();
  const BuddySettings settings = params && params->buddySettings ? *params->buddySettings : BuddySettings();

  const float dt = frame.frameTimeS;
  const float* c = character->Entity::GetPosition();
  const std::array<float, 3> characterPosition = {c[0], c[1], c[2]};
  if (previousCharacterPosition) {
    const float excess = std::max(character->velocity[0] - ChunkRunSpeed(), 0.0f);
    Swing(excess, dt, settings);
  }
  previousCharacterPosition = characterPosition;

  const float* s = Entity::GetPosition();
  const float* b = buddy_->Entity::GetPosition();
  const float before[3] = {b[0], b[1], b[2]};
  // The height follows the slot with the time constant M; without one it takes the slot's at once.
  const float mirroring = settings.verticalMovementMirroringTime;
  const float follow = mirroring > 0.0f ? dt / mirroring : 1.0f;
  // x is rebuilt from the slot and takes the whole shift; the height builds on its last value and
  // adds only this frame's step. With dt 0.05, mirroring 0.1 and no step, a buddy at 4 and a slot
  // at 2 give 3.
  const float next[3] = {s[0] + shift[0], s[1], before[2] + (s[2] - before[2]) * follow + shiftStep[2]};
  buddy_->SetPosition(next);
  // A frame without elapsed time keeps the last velocity instead of dividing by zero.
  if (std::fabs(dt) > kEpsilon) {
    for (int i = 0; i < 3; ++i) buddy_->velocity[i] = (next[i] - before[i]) / dt;
  }
}
