#pragma once
// PopUpGate: the one way every part of the game opens a pop-up. Outside tutorial chapters it passes
// each pop-up straight to the process-wide pop-up screen group (ScreenGroup::AddScreen); while a
// chapter runs (Holding) it passes the pop-ups whose id is in PassIds, discards those in DropIds and
// holds the rest, in arrival order, until ReleaseHeld. A pop-up's id is the one the screen group
// looks it up by (ScreenBase::groupKind).
//
// The gate is made with the Game, before the screen group exists: a pop-up added while there is no
// group is held as well, and the Game's start releases it once the group is made.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class ScreenBase;

class PopUpGate {
 public:
  struct HeldPopUp {
    std::shared_ptr<ScreenBase> screen;
    std::int32_t priority = 0;
    std::int32_t layer = 0;
  };

  // Becomes the process-wide gate.
  PopUpGate();
  // Clears the process-wide pointer when it is this one; held pop-ups are released unshown.
  virtual ~PopUpGate();
  PopUpGate(const PopUpGate&) = delete;
  PopUpGate& operator=(const PopUpGate&) = delete;
  // The gate while it lives; null otherwise.
  static PopUpGate* Instance();

  // Opens a pop-up (null is ignored): forwards it, holds it or drops it as above.
  void AddPopUp(std::shared_ptr<ScreenBase> screen, std::int32_t priority, std::int32_t layer);
  // Forwards every held pop-up, in arrival order, with its own priority and layer, then forgets
  // them. Without a screen group nothing is forwarded and everything stays held.
  void ReleaseHeld();

  const std::vector<HeldPopUp>& Held() const { return held_; }

  // Set by the tutorial's chapters; the gate never changes them itself.
  bool holding = false;
  std::set<std::int32_t> passIds;
  std::set<std::int32_t> dropIds;

 private:
  std::vector<HeldPopUp> held_;
};
