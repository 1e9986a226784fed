/*
 * Publishes the most recently constructed store through one global pointer.
 */
#include "GameStates/PopUps/StateSlots.h"

namespace {
StateSlots* g_slots = nullptr;
}

StateSlots::StateSlots() { g_slots = this; }

StateSlots::~StateSlots() {
  // An older store's destruction leaves a newer store's pointer in place.
  if (g_slots == this) g_slots = nullptr;
}

StateSlots* StateSlots::Instance() { return g_slots; }
