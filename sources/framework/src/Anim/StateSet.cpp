/*
 * Builds a state set from its record, staying empty for a null one, and finds states by a linear
 * search in record order.
 */
#include "Anim/StateSet.h"

StateSet::StateSet(const StateSetRecord* setRecord) : record(setRecord) {
  if (!record) return;
  name = record->name;
  stateCount = static_cast<std::uint32_t>(record->states.size());
  states.resize(stateCount);
}

// A vector's own destructor promises no deletion order, hence the call.
StateSet::~StateSet() { ClearStates(); }

void StateSet::ClearStates() {
  while (!states.empty()) states.pop_back();
}

std::int32_t StateSet::FindStateIndex(const StateSetRecord& set, const kiv::String& stateName) {
  for (std::size_t i = 0; i < set.states.size(); ++i) {
    if (set.states[i].name == stateName) return static_cast<std::int32_t>(i);
  }
  return -1;
}
