#pragma once
// BossActorAnimator: a boss's animation states played by its state set over its model. The boss
// asks for a state by its id (18 to 24, the boss labels of the actor-state table); the set's data
// decides what follows a state's end; each state entered is reported to the boss as (ended,
// started) labels. A state's duration is its clip's frame range at its playback rate.
#include <cstdint>

#include "Characters/ActorAnimator.h"
#include "Entities/Enemies/BossAnimator.h"
#include "core/Signal.h"

namespace kiv::scene {
class Model;
}

class BossActorAnimator : public BossAnimator {
 public:
  // Binds the model (may be null), adds the set and enters the initial state.
  BossActorAnimator(kiv::scene::Model* model, const kiv::String& stateSet, const kiv::String& initialState);
  ~BossActorAnimator() override;

  void Advance(std::uint32_t ms) override { animator_.Update(ms); }
  void Request(std::int32_t state) override;
  // 0 for an id outside the actor-state table or a state the set lacks; otherwise (last frame -
  // first frame, a signed 16-bit difference) / the playback rate / 1000.
  float StateDuration(std::int32_t state) const override;

  const ActorAnimator& GetAnimator() const { return animator_; }

 private:
  ActorAnimator animator_;
  kiv::ScopedConnection changed_;
};
