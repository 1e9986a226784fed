/*
 * Sorts pop-ups in AddPopUp, looking first at the hold state and then at whether the screen group
 * exists; ReleaseHeld empties the queue into the group.
 */
#include "GameModes/PopUpGate.h"

#include <utility>

#include "Screens/ScreenManager.h"

namespace {
PopUpGate* g_gate = nullptr;
}  // namespace

PopUpGate::PopUpGate() { g_gate = this; }

PopUpGate::~PopUpGate() {
  if (g_gate == this) g_gate = nullptr;
}

PopUpGate* PopUpGate::Instance() { return g_gate; }

void PopUpGate::AddPopUp(std::shared_ptr<ScreenBase> screen, std::int32_t priority, std::int32_t layer) {
  if (!screen) return;
  ScreenGroup* group = ScreenGroup::Instance();
  if (holding) {
    const std::int32_t id = screen->groupKind;
    // The pass list is asked first, so an id in both sets goes through.
    if (passIds.count(id) == 0) {
      if (dropIds.count(id) != 0) return;
      held_.push_back({std::move(screen), priority, layer});
      return;
    }
  }
  if (!group) {
    // Made with the Game, before its screen group: the start releases what came meanwhile.
    held_.push_back({std::move(screen), priority, layer});
    return;
  }
  group->AddScreen(screen, priority, layer);
}

void PopUpGate::ReleaseHeld() {
  ScreenGroup* group = ScreenGroup::Instance();
  if (!group || held_.empty()) return;
  // The list is moved out before the loop, so a pop-up added during AddScreen cannot disturb the
  // iteration.
  std::vector<HeldPopUp> held = std::move(held_);
  held_.clear();
  for (HeldPopUp& entry : held) group->AddScreen(entry.screen, entry.priority, entry.layer);
}
