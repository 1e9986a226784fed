#pragma once
// AbilityFall: falling when the ground is gone. It continues the character's vertical speed as a
// ballistic arc, ends in a run on the ground, and a press while falling is a jump from the air.
#include "Characters/Ability.h"

class AbilityFall : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityFall, "AbilityFall", AbilityMove)
 public:
  using AbilityMove::AbilityMove;

  void Start() override;
  void OnPress() override;
  void CheckTransitions() override;
};
