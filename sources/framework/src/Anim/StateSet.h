#pragma once
// The runtime side of a state set: StateSet wraps one set record of the library and owns one
// state object per state record; the character code derives its actor state set and actor states
// from StateSet and StateBase and creates the states in Init.
#include <cstdint>
#include <memory>
#include <vector>

#include "Anim/StateSetLibrary.h"
#include "core/KivString.h"
#include "core/TypeIdentity.h"

// The base of the state objects a StateSet owns.
class StateBase {
  DECLARE_ROOT_TYPE_IDENTITY(StateBase, "StateBase")
 public:
  StateBase() = default;
  virtual ~StateBase() = default;
  StateBase(const StateBase&) = delete;
  StateBase& operator=(const StateBase&) = delete;
};

class StateSet {
  DECLARE_ROOT_TYPE_IDENTITY(StateSet, "StateSet")
 public:
  // Wraps a set record of the library (not owned; the library outlives every state set). The
  // state array has one empty slot per state record.
  explicit StateSet(const StateSetRecord* setRecord);
  virtual ~StateSet();
  StateSet(const StateSet&) = delete;
  StateSet& operator=(const StateSet&) = delete;

  // Creates the state objects; nothing here.
  virtual void Init() {}
  // Deletes the state objects from the last to the first and empties the array.
  void ClearStates();

  // The first state of that name in the set, -1 when none.
  static std::int32_t FindStateIndex(const StateSetRecord& set, const kiv::String& stateName);

  kiv::String name;
  const StateSetRecord* record = nullptr;
  std::uint32_t stateCount = 0;
  std::vector<std::unique_ptr<StateBase>> states;
};
