/*
 * Lets a boss drive a state-set animator by plain state numbers and hands state changes back as a
 * pair of labels.
 */
#include "Characters/BossActorAnimator.h"

#include <cmath>

#include "Characters/ActorState.h"
#include "Characters/ActorStateSet.h"

namespace {
// The ids of the actor-state table: "none" 0 to "win_loop" 26.
constexpr std::int32_t kStateIdCount = 27;
}  // namespace

BossActorAnimator::BossActorAnimator(kiv::scene::Model* model, const kiv::String& stateSet,
                                     const kiv::String& initialState) {
  animator_.Init(model, stateSet, initialState, "boss");
  changed_ = animator_.stateChanged.Connect([this](ActorState* previous, ActorState* next) {
    if (!stateChanged || !next) return;
    stateChanged(previous ? previous->label : 0, next->label);
  });
}

// The slot captures this, so it is cut before the members go.
BossActorAnimator::~BossActorAnimator() { changed_.Disconnect(); }

void BossActorAnimator::Request(std::int32_t state) {
  if (state < 0 || state >= kStateIdCount) return;
  animator_.RequestLabel(static_cast<std::uint8_t>(state));
}

float BossActorAnimator::StateDuration(std::int32_t state) const {
  if (state < 0 || state >= kStateIdCount) return 0.0f;
  const ActorStateSet* set = animator_.CurrentSet();
  // A label without a state gives -1, which GetState turns into null and so into a duration of 0.
  const ActorState* found = set ? set->GetState(set->FirstByLabel(state)) : nullptr;
  if (!found || std::fabs(found->speed) <= 1.1920929e-7f) return 0.0f;
  const auto frames = static_cast<std::int16_t>(found->endFrame - found->firstFrame);
  // Frames 10 to 70 at speed 0.03 give 60 / 0.03 / 1000 = 2.
  return static_cast<float>(frames) / found->speed / 1000.0f;
}
