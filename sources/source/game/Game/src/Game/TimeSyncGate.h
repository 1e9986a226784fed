#pragma once
// TimeSyncGate: keeps the player out of the screens that need the server's time while that time is
// not synchronised. When such a screen is on top of screen layer 0, the gate queues one waiting
// pop-up whose only button returns to the lobby; once the time is synchronised the gate closes the
// pop-up at its next update and the screen stays. Main thread only; one gate at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Signal.h"

class GS_PopUpWaiting;

class TimeSyncGate {
 public:
  // Placement of the waiting pop-up: its priority and the screen group's pop-up layer.
  static constexpr std::int32_t kPopUpPriority = 50;
  static constexpr std::int32_t kPopUpLayer = 2;

  TimeSyncGate();
  ~TimeSyncGate();
  TimeSyncGate(const TimeSyncGate&) = delete;
  TimeSyncGate& operator=(const TimeSyncGate&) = delete;
  // The gate while it lives; null otherwise.
  static TimeSyncGate* Instance();

  // Once a frame.
  void Update();

  // The waiting pop-up the gate holds, or null.
  const std::shared_ptr<GS_PopUpWaiting>& WaitingPopUp() const { return popUp_; }

 private:
  // The pop-up's button: back to the lobby unless the time arrived meanwhile.
  void OnCancel();

  kiv::ScopedConnectionList connections_;
  std::vector<std::int32_t> gatedIds_{17, 18};
  std::shared_ptr<GS_PopUpWaiting> popUp_;
};
