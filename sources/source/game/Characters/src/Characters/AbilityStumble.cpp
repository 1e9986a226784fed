/*
 * Runs two recovery states that take over the character's forward speed and give it back through
 * RestoreChunkSpeed when they stop. The stumble is a timer: Update adds up elapsed, which decides
 * both when it ends and when a press may cut it short. The hop is driven by CheckTransitions,
 * which raises the speed step by step until the takeoff state reports the end.
 */
#include "Characters/AbilityStumble.h"

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelFrameState.h"
#include "Profile/MissionManager.h"

namespace {

constexpr std::int32_t kLabelStumble = 7;

AbilityRequest LandInRun() {
  auto* run = new AbilityRun::Parameters();
  run->continued = 0;
  return {run, AbilityKind::Run};
}

}  // namespace

bool IsBossMission() {
  // Without a current mission the run is no boss fight.
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* definition = missions ? missions->GetCurrentLevelDefinition() : nullptr;
  return definition && definition->levelType == LevelDefinition::kBoss;
}

void AbilityStumble::Start() {
  BeginState();
  const float time = definition_ ? definition_->stumbleTime : 0.0f;
  // Stop repeats this test, so a boss fight's speed is neither lowered here nor restored there.
  // Elsewhere a chunk speed of 10 with a factor of 0.5 gives 5.
  if (!IsBossMission())
    character_->velocity[0] = ChunkRunSpeed() * (definition_ ? definition_->stumbleSpeedFactor : 0.0f);
  SetVisualStateLabel(*character_, kLabelStumble);
  elapsed = 0.0f;
  PlayAbilitySound("mc_damage");
  // Timed on its own: a press that ends the stumble early leaves the invincibility running.
  if (manager_) manager_->AddInvincibility({true, time});
}

void AbilityStumble::Update() {
  Ability::Update();
  elapsed += LevelFrameState::Instance().frameTimeS;
  // IsRunning keeps an ability that has already ended from being stopped a second time.
  if (IsRunning() && elapsed > (definition_ ? definition_->stumbleTime : 0.0f)) Stop({nullptr, AbilityKind::Continue});
}

void AbilityStumble::OnPress() {
  if (elapsed >= (definition_ ? definition_->stumbleUntouchTime : 0.0f)) Stop({nullptr, AbilityKind::Jump});
}

bool AbilityStumble::HandleEvent(AbilityEventRequest& request) {
  return request.event == AbilityEvent::Hit || request.event == AbilityEvent::EnemyContact;
}

void AbilityStumble::Stop(AbilityRequest request) {
  if (!IsBossMission()) RestoreChunkSpeed(*this);
  Ability::Stop(request);
}

void AbilityStumbleJump::Start() {
  BeginState();
  character_->velocity[0] = 0.0f;
  character_->StartJump(definition_ ? definition_->stumbleJumpHeight : 0.0f);
  // Has to be set for each hop: Stop leaves kStopped behind, and OnPress ignores presses in that
  // phase.
  phase = kTakingOff;
  stopwatch.Restart();
  SetVisualStateLabel(*character_, kLabelStumble);
  PlayAbilitySound("mc_jump");
}

void AbilityStumbleJump::CheckTransitions() {
  CheckActiveTransitions();
  // Read anew each step, so the target follows the current chunk. A speed of 12 with a return time
  // of 0.5 s gives a rate of 24 per second, which is half a second from 0 to full speed.
  const float chunkSpeed = ChunkRunSpeed();
  const float returnTime = definition_ ? definition_->stumbleJumpHorizontalSpeedReturnTime : 0.0f;
  // A return time of 0 gives the chunk's speed back at once.
  const float rate = returnTime > 0.0f ? chunkSpeed / returnTime : 3.4028235e38f;
  ApproachForwardSpeed(*this, chunkSpeed, rate);
  if (Ended(character_->IsOnGround())) Stop(LandInRun());
}

void AbilityStumbleJump::OnPress() {
  if (phase == kStopped) return;
  // As for the jump: without a super ability the press is ignored.
  if (!HasSuperAbility(*this)) return;
  Stop({nullptr, AbilityKind::SuperAbility});
}

bool AbilityStumbleJump::HandleEvent(AbilityEventRequest& request) {
  return request.event == AbilityEvent::EnemyContact;
}

void AbilityStumbleJump::Stop(AbilityRequest request) {
  // Set before the base class stops, so a press arriving from here on does nothing.
  phase = kStopped;
  RestoreChunkSpeed(*this);
  Ability::Stop(request);
}
