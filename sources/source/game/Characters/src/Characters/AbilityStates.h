#pragma once
// The ability classes the controller looks up by kind, with the parameter records their requests
// carry. The jumping, falling, idle, bounce, stumble, death, revive-flight and spline abilities have
// files of their own (included here); the others' movement comes with their own work: until then none of
// them is made from a definition (the creation table leaves their types out), so requests for their
// kinds are dropped, while their parameter records already travel with the requests.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/AbilityBounce.h"
#include "Characters/AbilityDie.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityIdle.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/AbilitySpline.h"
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

class AbilityCannon : public AbilityMove {
  CHARACTERS_ABILITY_CLASS_BODY(AbilityCannon, AbilityMove)
  // The launch of a cannon: the cannon, the times (milliseconds), the jump into it, the aim's period
  // and angles (radians), the magnet of a buddy ability that goes with it and the shot's sound.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    GameEntity* cannon = nullptr;
    std::uint32_t outOfControlTime = 0;
    float jumpLength = 0.0f;
    std::uint32_t jumpInDuration = 0;
    float jumpInHeight = 0.0f;
    std::uint32_t rotationPeriod = 0;
    float rotationStart = 0.0f;
    float rotationEnd = 0.0f;
    Entity* magnetBuddyEffect = nullptr;
    GameEntity* magnetBuddyAbility = nullptr;
    kiv::String shootSound;
  };
  void SetParameters(const Parameters& given) { parameters = given; }
  Parameters parameters;
};

class AbilitySpring : public AbilityMove {
  CHARACTERS_ABILITY_CLASS_BODY(AbilitySpring, AbilityMove)
  // The launch of a jump spring or of a jump panel's good touch.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    float targetPosition[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float flyLength = 0.0f;
    std::uint32_t flyDuration = 0;  // milliseconds
    float fallHeight = 0.0f;
    float fallHorizontalSpeedMultiplier = 0.0f;
    // The magnet of a buddy ability that goes with the jump: the ability's effect description and
    // the ability (neither owned).
    Entity* magnetBuddyEffect = nullptr;
    GameEntity* magnetBuddyAbility = nullptr;
    // 0 a spring, 1 a spring over a pit, 2 a jump panel.
    std::uint32_t jumpKind = 0;
  };
  void SetParameters(const Parameters& given) { parameters = given; }
  Parameters parameters;
};

class AbilityMiniGameFly : public AbilityMove {
  CHARACTERS_ABILITY_CLASS_BODY(AbilityMiniGameFly, AbilityMove)
};

class AbilityWin : public Ability {
  CHARACTERS_ABILITY_CLASS_BODY(AbilityWin, Ability)
};

#undef CHARACTERS_ABILITY_CLASS_BODY
