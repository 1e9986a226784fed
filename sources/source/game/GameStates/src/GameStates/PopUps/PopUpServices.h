#pragma once
// PopUpServices: what the pop-ups ask of the game above them, which the Game serves and installs at
// its start: the exit of the program once the player confirmed it, the exit question's flag, and the
// in-run hint hold that a tap hint releases. An absent service logs once ("no pop-up service: ...")
// and answers that nothing is held.
#include <cstdint>

class PopUpServices {
 public:
  virtual ~PopUpServices() = default;
  // The player confirmed leaving: the game prepares its exit (CRM paused, profile and debug settings
  // saved); on a desktop the frame loop then ends.
  virtual void PrepareForExit() = 0;
  // Raises the flag of the open exit question; false when it was raised already (one question at a
  // time).
  virtual bool RaiseExitQuestion() = 0;
  // The exit question was declined: the next back key may ask again.
  virtual void ClearExitQuestion() = 0;
  // When the tutorial holds the run for a hint: lowers the hold, un-pauses the in-run GUI's sequence
  // and sends a running time-scale override back to 1; answers whether the hold was raised.
  virtual bool ReleaseHintHold() = 0;
  // The tutorial's in-run pop-up goes.
  virtual void HideTutorialPopUp() = 0;

  // The game's service (null: the absent one).
  static void Install(PopUpServices* services);
  static PopUpServices& Get();
};
