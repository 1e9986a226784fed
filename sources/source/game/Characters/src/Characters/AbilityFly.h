#pragma once
// AbilityFly: the super ability of flying characters. The flight climbs while the player holds
// and has gas (each press costs some, each climbing second one second of it), hovers at the height
// limit above the chunk's ground, sinks with a reduced gravity otherwise and ends on landing. The
// forward speed approaches the chunk's speed times the fly factor. Obstacles are flown through
// unless the character is invincible (then they are handled as usual).
#include "Characters/Ability.h"
#include "Characters/NewAbilityDef.h"

class AbilityFly : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityFly, "AbilityFly", AbilityMove)
 public:
  // A forward ray that last hit this collision material stops the flight's forward motion.
  static constexpr std::int32_t kBreakableHit = 5;

  AbilityFly(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // The gas, the flight's look and effect; the press that started it counts.
  void Start() override;
  void Stop(AbilityRequest request) override;
  void OnPress() override;
  void OnRelease() override;
  bool HandleEvent(AbilityEventRequest& request) override;
  // The climb, hover or sink of one frame, and the landing.
  void CheckTransitions() override;

  bool holding = false;
  float gas = 0.0f;
  bool climbStart = false;
  NewAbilityDef::EffectSlot effect;
};
