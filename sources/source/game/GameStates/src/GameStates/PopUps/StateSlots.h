#pragma once
// StateSlots: the process-wide store of the pop-ups' state slots and event flags. The game owns it
// through StateSlotsHolder, whose creation creates the store and whose destruction destroys it.
#include <memory>

class StateSlots {
 public:
  StateSlots();
  ~StateSlots();
  StateSlots(const StateSlots&) = delete;
  StateSlots& operator=(const StateSlots&) = delete;
  // The store while a holder keeps it; null otherwise.
  static StateSlots* Instance();
};

class StateSlotsHolder {
 public:
  StateSlotsHolder() : slots_(std::make_unique<StateSlots>()) {}

 private:
  std::unique_ptr<StateSlots> slots_;
};
