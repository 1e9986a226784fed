#pragma once
// AbilityMiniGameFly: the flight of the flying bonus level. Pressing rises and releasing sinks, with
// their accelerations and top speeds, while the mini-game runs; the character's height stays
// between its bounds, and a press at the lower bound (a release at the upper) leaves it at once.
#include "Characters/Ability.h"
#include "Characters/NewAbilityDef.h"

class AbilityMiniGameFly : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityMiniGameFly, "AbilityMiniGameFly", AbilityMove)
 public:
  AbilityMiniGameFly(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // The four values of the definition, the flight's look, the chunk's lane and the effect.
  void Start() override;
  void Stop(AbilityRequest request) override;
  void OnPress() override;
  void OnRelease() override;
  // One frame's vertical speed.
  void CheckTransitions() override;

  bool holding = false;
  float upMaxSpeed = 0.0f;
  float upAcceleration = 0.0f;
  float downMaxSpeed = 0.0f;
  float downAcceleration = 0.0f;
  float verticalSpeed = 0.0f;
  bool atBound = false;
  NewAbilityDef::EffectSlot effect;
};
