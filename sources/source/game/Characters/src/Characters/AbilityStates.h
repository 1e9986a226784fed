#pragma once
// The ability classes the controller looks up by kind, with the parameter records their requests
// carry; each has a file of its own.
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
#include "Characters/AbilityWin.h"
#include "core/KivString.h"
