#pragma once
// BuddyControl: what the libraries under the buddies ask of the active buddies and their abilities.
// The buddies library serves it; the booster manager takes it at its construction. A game composed
// without buddies hands out a NullBuddyControl, which says so once in the log and answers as if no
// buddy were active.
#include <atomic>
#include <cstdint>

class BuddyAbility;

class BuddyControl {
 public:
  virtual ~BuddyControl() = default;

  // An active buddy ability of the type whose effect triggers now lengthens a booster by its
  // duration value (seconds); null when there is none or it does not trigger.
  virtual BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) = 0;
  // A booster that a buddy ability lengthened has ended.
  virtual void ReleaseBuddyAbility(BuddyAbility* ability) = 0;
};

// The buddies left out. The first call says so in the log ("no buddy service: buddies off"), once per
// object.
class NullBuddyControl : public BuddyControl {
 public:
  BuddyAbility* LengthenBooster(std::int32_t, float&) override {
    Absent();
    return nullptr;
  }
  void ReleaseBuddyAbility(BuddyAbility*) override { Absent(); }

 private:
  void Absent();
  std::atomic<bool> logged_ = false;
};
