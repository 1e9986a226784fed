#pragma once
// ActorStateSet: the states of one entry of the state-set data ("character_male" and so on) as
// shared runtime objects, one ActorState per state record, with the first state of each label.
// A process-wide cache holds one set per entry; every animator that uses the entry holds the same
// set. Destroying any animator empties the cache (the sets stay alive while animators hold them),
// so the next Acquire builds a new set.
//
// The entry's action table is its transition table. Meaning of a transition record's fields:
// entryWord1 and entryWord2 are the two trigger codes (0xFFFF: unset), entryWord3 the target state
// index, entryByte2 the all/any flag of the conditions (1: all must hold; taken as 1 with fewer than
// two conditions); each element is a condition: elementByte1 the variable, elementByte2 the
// comparison (0 equal, 1 greater, 2 less, 3 not equal), elementValue the value (a float's bits for
// variable 0, a signed integer for variable 1). The input window of a transition comes from the
// "keyInput" markers of the states' input tracks and is kept here, per set; a transition that no
// track names keeps the open window (-1, -1).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Anim/StateSet.h"
#include "Characters/ActorState.h"
#include "core/KivString.h"

class ActorStateSet : public StateSet {
  DECLARE_TYPE_IDENTITY(ActorStateSet, "ActorStateSet", StateSet)
 public:
  static constexpr std::int32_t kLabelCount = 27;
  static constexpr std::uint16_t kUnsetTrigger = 0xFFFF;

  // The frames of a transition's input window; a negative last frame leaves it open at the end.
  struct Window {
    std::int32_t first = -1;
    std::int32_t last = -1;
  };

  explicit ActorStateSet(const StateSetRecord* entry);
  ~ActorStateSet() override;

  // The shared set of the entry, built (with its states) on first use.
  static std::shared_ptr<ActorStateSet> Acquire(const StateSetRecord* entry);
  // Empties the process-wide cache.
  static void ClearCache();
  static std::size_t CacheSize();

  // Creates one state per record in order (a state at that index is destroyed first) and the
  // first state of each label.
  void Init() override;

  // The state at the index; null outside the set.
  ActorState* GetState(std::int32_t index) const;
  // The state of that name (names compare ignoring ASCII case); null when absent.
  ActorState* FindState(const kiv::String& stateName) const;
  // The index of the first state with the label, -1 when none (or the label is out of range).
  std::int32_t FirstByLabel(std::int32_t label) const {
    return label >= 0 && label < kLabelCount ? firstByLabel[static_cast<std::size_t>(label)] : -1;
  }

  // The transition at a table index; null outside the table.
  const StateEntryRecord* GetTransition(std::int32_t tableIndex) const;
  // The target state index of a transition when it names a state of the set, else -1.
  std::int32_t TransitionTarget(const StateEntryRecord& transition) const;
  Window& TransitionWindow(std::int32_t tableIndex) { return windows[static_cast<std::size_t>(tableIndex)]; }
  const Window& TransitionWindow(std::int32_t tableIndex) const {
    return windows[static_cast<std::size_t>(tableIndex)];
  }

  std::array<std::int32_t, kLabelCount> firstByLabel{};
  std::vector<Window> windows;
};
