/*
 * Freezes the run around a dying character, moves the body for the length of the death, then
 * chooses what comes next. Start reads parameters, so they must be filled in before it. Update
 * applies the knock-back, braking and sideways drift until the duration is over and then calls
 * Stop. Stop undoes the camera and timer freezes and picks the follow-up from the buddies'
 * abilities. The freezeToken links the timer freeze taken in Start to its release in Stop.
 */
#include "Characters/AbilityDie.h"

#include <algorithm>
#include <cmath>

#include "Cameras/CameraManager.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunMode.h"
#include "Profile/MgrStatistics.h"
#include "core/Log.h"

namespace {

constexpr float kTiny = 1.1920929e-7f;
constexpr std::int32_t kLabelDamage = 13;

void SetCameraFreeze(bool on) {
  if (CameraManager* cameras = CameraManager::Instance()) cameras->SetGameplayFreeze(on);
}

bool BuddyAbilityEffective(std::int32_t type) {
  GameLevel* level = GameLevel::Current();
  return level && level->Buddies().IsAbilityEffective(type);
}

}  // namespace

void AbilityDie::Start() {
  BeginState();
  // Read before the throw-up below, which sends the character off the ground.
  wasOnGround = character_->IsOnGround() ? 1 : 0;
  KIV_LOG(kiv::kLogInfo, "[AbilityDie] the runner dies (%s) at x %.1f",
          parameters.fellOut ? "fell out of the level" : "defeated", character_->Entity::GetPosition()[0]);
  if (!parameters.fellOut) PlayAbilitySound("mc_death");
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) {
    manager->inputEnabled = 0;
    // The position is stored before the signal goes out, so listeners can already read where the
    // character died.
    std::copy(character_->Entity::GetPosition(), character_->Entity::GetPosition() + 3, manager->deathPosition);
    if (manager->died) manager->died->Emit();
  }
  SetCameraFreeze(true);
  GameLevel* level = GameLevel::Current();
  if (level) level->Boosters().StopBoosters(0);
  throwUpHeight = definition_ ? definition_->dieThrowUpHeight : 0.0f;
  speedMultiplier = definition_ ? definition_->dieSpeedMultiplier : 0.0f;
  freezeToken = level ? level->Mode().AddTimerFreeze() : 0;
  character_->idle = 1;
  SetVisualStateLabel(*character_, kLabelDamage);
  // Negative x is backwards: a run speed of 8 with a multiplier of 0.5 gives -4.
  if (parameters.knockBack) character_->velocity[0] = -(ChunkRunSpeed() * speedMultiplier);
  if (parameters.throwUp) character_->StartJump(throwUpHeight);
  SetCameraFreeze(true);
  if (MgrStatistics* stats = MgrStatistics::Instance()) stats->AddStat(kStatDeaths, 1.0f);
  character_->breakBreakablesForward = 0;
  character_->breakBreakablesVertical = 0;
  if (GameLevel* level = GameLevel::Current()) {
    level->Boosters().SetBoostersEnabled(false);
    level->Hud().SetBoosterTimerVisible(false);
    level->Hud().UpdateBoosterButtons(false);
  }
}

void AbilityDie::Update() {
  Ability::Update();
  if (!IsRunning()) return;
  const float duration = definition_ ? definition_->dieDuration : 0.0f;
  // timeInState_ is in milliseconds, like the duration. A zero duration, or no definition, ends
  // the death at the first update that gets here.
  if (duration <= static_cast<float>(timeInState_)) {
    Stop({nullptr, AbilityKind::None});
    return;
  }
  // A death that began on the ground keeps its knock-back for the first frame.
  if (wasOnGround) {
    wasOnGround = 0;
  } else {
    const float speed0 = definition_ ? definition_->dieDurationSpeed0 : 0.0f;
    // Forward motion stops in three cases: sliding on the ground, reaching the speed-0 time
    // without a throw-up, or having fallen out of the level.
    const bool sliding = character_->IsOnGround() && std::fabs(character_->velocity[0]) > kTiny;
    if (sliding || (!parameters.throwUp && static_cast<float>(timeInState_) >= speed0) || parameters.fellOut)
      character_->velocity[0] = 0.0f;
  }
  if (parameters.throwUp) {
    // Half-way through the throw-up arc's rise and fall, the drift is complete.
    const float apexTime = -character_->arcTimeOffset;
    // With an arcTimeOffset of -0.4, an arcElapsed of 0.2 gives 0.25 and 0.8 gives 1. An apex time
    // of zero or less counts as complete, which also avoids the division.
    const float progress = apexTime > 0.0f ? std::clamp(character_->arcElapsed / (2.0f * apexTime), 0.0f, 1.0f) : 1.0f;
    const float* p = character_->Entity::GetPosition();
    // The sideways position is absolute and starts from 0, not from where the character stood; x
    // and height are kept.
    const float position[3] = {p[0], progress * (definition_ ? definition_->diePositionFrontal : 0.0f), p[2]};
    character_->SetPosition(position);
  }
}

void AbilityDie::Stop(AbilityRequest request) {
  SetCameraFreeze(false);
  character_->velocity[0] = 0.0f;
  character_->velocity[2] = 0.0f;
  if (GameLevel* level = GameLevel::Current()) level->Mode().RemoveTimerFreeze(freezeToken);
  freezeToken = 0;
  // The order matters: when both buddy abilities are effective, the last dash wins and the request
  // passes on unchanged.
  if (BuddyAbilityEffective(kBuddyLastDash)) {
    // The buddy's last dash carries the run on: neither a revive nor the offer.
  } else if (BuddyAbilityEffective(kBuddyContinueWhenDefeated)) {
    // The incoming parameters are replaced by those of the revive flight, so they are freed here
    // or they would leak.
    delete request.parameters;
    Ability::Stop({new AbilityReviveFlight::Parameters(), AbilityKind::ReviveFlight});
    return;
  } else if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) {
    manager->inputEnabled = 1;
    manager->ShowRevivePopup(MgrCharacterMain::kReviveDied);
  }
  Ability::Stop(request);
}
