#pragma once
// What the booster manager asks of the libraries above it: the HUD's booster buttons and timer, and
// the buddies' lengthening of a booster. The game installs them (the HUD and the buddies); a hook
// left empty leaves its step out.
#include <cstdint>
#include <functional>

class BuddyAbility;

struct BoostersHooks {
  // HUD: the booster buttons show the equipped counts and whether they may be pressed.
  std::function<void()> refreshBoosterButtons;
  // HUD: the booster timer shown or hidden; placed at a world position with its progress (0..1).
  std::function<void(bool visible)> setBoosterTimerVisible;
  std::function<void(const float position[3], float progress)> setBoosterTimer;
  // Buddies: an active buddy ability of the type whose effect triggers now lengthens a booster by
  // its duration value (seconds); null when there is none or it does not trigger.
  std::function<BuddyAbility*(std::int32_t abilityType, float& seconds)> lengthenBooster;
  // Buddies: a booster that a buddy ability lengthened has ended.
  std::function<void(BuddyAbility* ability)> releaseBuddyAbility;

  static BoostersHooks& Instance();
};
