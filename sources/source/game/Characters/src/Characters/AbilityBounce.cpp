/*
 * Bounces the character either along a half-ellipse arc to a given offset or as a plain hop.
 * SetParameters picks the mode and has to run before Start, which works out the arc's time and
 * height from the position at that moment. CheckTransitions then steers the arc by writing the
 * velocity and ends either kind of bounce, and Stop undoes the effect, the model offset and, after
 * an arc, the forward speed.
 */
#include "Characters/AbilityBounce.h"

#include <algorithm>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/LevelFrameState.h"

namespace {

constexpr float kTiny = 1.1920929e-7f;
constexpr std::int32_t kLabelJump = 3;
constexpr std::int32_t kLabelFall = 6;

bool NonZero(float value) { return std::fabs(value) > kTiny; }

}  // namespace

AbilityBounce::AbilityBounce(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilityMove(definition, character, owner) {
  if (definition) effect = definition->psSlot;
}

void AbilityBounce::SetParameters(AbilityBounce* target, const Parameters& parameters) {
  if (!target) return;
  const float* o = parameters.offset;
  if (!NonZero(o[0]) && !NonZero(o[1]) && !NonZero(o[2])) {
    // The old offset and clearArcOnCancel stay as they were; nothing reads them while the mode is
    // kHop.
    target->mode = kHop;
    return;
  }
  target->mode = kArc;
  std::copy(o, o + 3, target->offset);
  target->clearArcOnCancel = parameters.clearArcOnCancel;
}

void AbilityBounce::Start() {
  BeginState();
  character_->bounceHeight = definition_ ? definition_->heightJump : 0.0f;
  if (mode == kArc) {
    const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    const float speed = ChunkRunSpeed();
    // The arc's time divides by the chunk's speed: in a chunk that stands still (or past the last
    // one) the bounce is the plain hop instead.
    if (!NonZero(speed)) mode = kHop;
    // A length of 6, a chunk speed of 12 and a definition speed of 1 give 0.5 s. Without a
    // definition the duration is 0, and the first step with frame time aims at the end point and
    // finishes.
    duration = mode == kArc ? length / speed * (definition_ ? definition_->speed : 0.0f) : 0.0f;
    arcHeight = std::min(length * (definition_ ? definition_->heightMul : 0.0f),
                         definition_ ? definition_->maxHeightJump : 0.0f);
    std::copy(character_->Entity::GetPosition(), character_->Entity::GetPosition() + 3, startPosition);
    elapsed = 0.0f;
  }
  AttachEffect();
  ShowBounceState();
  character_->breakBreakablesForward = 1;
  static constexpr float kNoOffset[3] = {0, 0, 0};
  SetVisualModelOffset(*character_, definition_ ? definition_->modelOffset : kNoOffset);
  character_->TriggerPendingSpringBoost();
}

void AbilityBounce::CheckTransitions() {
  CheckActiveTransitions();
  if (mode == kArc) {
    const float dt = LevelFrameState::Instance().frameTimeS;
    if (!NonZero(dt)) return;
    elapsed += dt;
    const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    // u runs from -1 to 1, which makes a the height of a unit half circle: t = 0.25 gives u = -0.5
    // and a = 0.87, t = 0.5 gives the peak of 1.
    const float u = 2.0f * t - 1.0f;
    const float a = std::sqrt(std::max(1.0f - u * u, 0.0f));
    const float* position = character_->Entity::GetPosition();
    for (int i = 0; i < 3; ++i) {
      float target = startPosition[i] * (1.0f - t) + (startPosition[i] + offset[i]) * t;
      if (i == 2) target += arcHeight * a;
      // This velocity closes the whole gap to the target in one step, so drift left by earlier
      // steps is corrected.
      character_->velocity[i] = (target - position[i]) / dt;
    }
    if (elapsed > duration) Finish({nullptr, AbilityKind::Continue});
    return;
  }
  if (character_->IsOnGround() && character_->motionMode == 0) {
    auto* run = new AbilityRun::Parameters();
    run->continued = 0;
    Finish({run, AbilityKind::Run});
  }
}

void AbilityBounce::CancelJumpArc() {
  if (mode == kArc && clearArcOnCancel && character_) character_->motionMode = 0;
}

void AbilityBounce::OnPress() {
  // Without a super ability the request would find nothing and leave no ability running.
  if (HasSuperAbility(*this)) Finish({nullptr, AbilityKind::SuperAbility});
}

bool AbilityBounce::HandleEvent(AbilityEventRequest& request) {
  if (request.event != AbilityEvent::GroundContact) return false;
  DetachEffect();
  SetVisualStateLabel(*character_, kLabelFall);
  return true;
}

void AbilityBounce::AttachEffect() {
  if (effect.effect) ShowSlotEffect(*character_, effect, kEffectFlags);
}

void AbilityBounce::DetachEffect() { HideSlotEffect(effect); }

void AbilityBounce::ShowBounceState() { SetVisualStateLabel(*character_, kLabelJump); }

void AbilityBounce::Stop(AbilityRequest request) {
  // The base stop comes last because it tells the owner, which may go on to the next ability; the
  // forward speed and model offset must be restored by then.
  DetachEffect();
  if (mode == kArc) RestoreChunkSpeed(*this);
  static constexpr float kNoOffset[3] = {0, 0, 0};
  SetVisualModelOffset(*character_, kNoOffset);
  Ability::Stop(request);
}
