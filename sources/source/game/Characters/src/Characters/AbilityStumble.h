#pragma once
// The stumbles. AbilityStumble: hit while rings remained, the character slows down, stumbles and is
// invincible for "stumbleTime" seconds, then runs on; a press after "stumbleUntouchTime" jumps out
// of it. AbilityStumbleJump: the recovery hop at the end of a power dash that found no ground
// ahead; the forward speed starts at 0 and comes back to the chunk's speed, and the hop ends in a
// run on landing (or after 201 ms when it never left the ground).
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityCommon.h"

class AbilityStumble : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityStumble, "AbilityStumble", AbilityMove)
 public:
  using AbilityMove::AbilityMove;

  void Start() override;
  // The elapsed time grows; past "stumbleTime" the stumble ends into running or falling.
  void Update() override;
  void Stop(AbilityRequest request) override;
  // A jump, once "stumbleUntouchTime" has passed.
  void OnPress() override;
  // A second hit and an enemy's touch do nothing while stumbling.
  bool HandleEvent(AbilityEventRequest& request) override;

  float elapsed = 0.0f;  // seconds
};

class AbilityStumbleJump : public AbilityMove, public TakeOff {
  DECLARE_TYPE_IDENTITY(AbilityStumbleJump, "AbilityStumbleJump", AbilityMove)
 public:
  using AbilityMove::AbilityMove;

  void Start() override;
  void Stop(AbilityRequest request) override;
  // The super ability, unless stopped; ignored when the character has none.
  void OnPress() override;
  // An enemy's touch does nothing during the hop.
  bool HandleEvent(AbilityEventRequest& request) override;
  void CheckTransitions() override;
};

// Whether the current mission is a boss fight (whose speed the stumble leaves alone).
bool IsBossMission();
