/*
 * Turns one state-set record into runtime states and shares the result through a static list
 * searched by record pointer. Acquire builds and initialises a set before storing it, so a cached
 * set has its states, input windows and label index in place. The state and transition lookups
 * answer out-of-range indexes with null or -1, which lets the result of one be passed straight
 * into the next.
 */
#include "Characters/ActorStateSet.h"

namespace {

std::vector<std::shared_ptr<ActorStateSet>>& Cache() {
  static std::vector<std::shared_ptr<ActorStateSet>> cache;
  return cache;
}

}  // namespace

ActorStateSet::ActorStateSet(const StateSetRecord* entry) : StateSet(entry) {
  firstByLabel.fill(-1);
  if (record) windows.resize(record->entries.size());
}

ActorStateSet::~ActorStateSet() = default;

std::shared_ptr<ActorStateSet> ActorStateSet::Acquire(const StateSetRecord* entry) {
  if (!entry) return nullptr;
  for (const std::shared_ptr<ActorStateSet>& set : Cache()) {
    if (set->record == entry) return set;
  }
  auto set = std::make_shared<ActorStateSet>(entry);
  set->Init();
  Cache().push_back(set);
  return set;
}

void ActorStateSet::ClearCache() { Cache().clear(); }

std::size_t ActorStateSet::CacheSize() { return Cache().size(); }

void ActorStateSet::Init() {
  if (!record) return;
  // Reset before the loop because each state is handed this set while it is built; resetting
  // afterwards would wipe any window stored during construction.
  windows.assign(record->entries.size(), Window{});
  for (std::size_t i = 0; i < states.size() && i < record->states.size(); ++i) {
    states[i].reset();
    states[i] = std::make_unique<ActorState>(&record->states[i], static_cast<std::int16_t>(i), *this);
  }
  firstByLabel.fill(-1);
  for (std::size_t i = 0; i < states.size(); ++i) {
    const ActorState* state = GetState(static_cast<std::int32_t>(i));
    if (!state || state->label >= kLabelCount) continue;
    std::int32_t& first = firstByLabel[state->label];
    // The lowest index wins: with labels 3, 5, 3 on states 0 to 2, label 3 stays at 0.
    if (first == -1) first = static_cast<std::int32_t>(i);
  }
}

ActorState* ActorStateSet::GetState(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= states.size()) return nullptr;
  // Every state object of this set is an ActorState (Init makes nothing else).
  return static_cast<ActorState*>(states[static_cast<std::size_t>(index)].get());
}

ActorState* ActorStateSet::FindState(const kiv::String& stateName) const {
  if (!record) return nullptr;
  return GetState(StateSet::FindStateIndex(*record, stateName));
}

const StateEntryRecord* ActorStateSet::GetTransition(std::int32_t tableIndex) const {
  if (!record || tableIndex < 0 || static_cast<std::size_t>(tableIndex) >= record->entries.size()) return nullptr;
  return &record->entries[static_cast<std::size_t>(tableIndex)];
}

std::int32_t ActorStateSet::TransitionTarget(const StateEntryRecord& transition) const {
  // Read as signed, so 0xFFFF becomes -1 and counts as no target.
  const std::int32_t target = static_cast<std::int16_t>(transition.entryWord3);
  return target >= 0 && static_cast<std::uint32_t>(target) < stateCount ? target : -1;
}
