#pragma once
// The ability classes the controller looks up by kind, with the parameter records their requests
// carry. The jumping, falling, idle, bounce, stumble, death, revive-flight and spline abilities have
// files of their own (included here); the others' movement comes with their own work: until then none of
// them is made from a definition (the creation table leaves their types out), so requests for their
// kinds are dropped, while their parameter records already travel with the requests.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityBounce.h"
#include "Characters/AbilityCannon.h"
#include "Characters/AbilityDie.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityIdle.h"
#include "Characters/AbilityFly.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityMiniGameFly.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/AbilitySpline.h"
#include "Characters/AbilitySpring.h"
#include "Characters/AbilityStumble.h"
#include "Characters/AbilityStumbleJumpPanel.h"
#include "core/KivString.h"

class Entity;
class GameEntity;

// Declares an ability class over a base with the controller's constructor.
#define CHARACTERS_ABILITY_CLASS_BODY(Class, Base) \
  DECLARE_TYPE_IDENTITY(Class, #Class, Base)       \
                                                   \
 public:                                           \
  using Base::Base;

class AbilityWin : public Ability {
  CHARACTERS_ABILITY_CLASS_BODY(AbilityWin, Ability)
};

#undef CHARACTERS_ABILITY_CLASS_BODY
