/*
 * Reports missing buddies once per object, whichever thread calls first.
 */
#include "GameLevel/BuddyControl.h"

#include "core/Log.h"

bool NullBuddyControl::Absent() const {
  // The flag is swapped atomically, so two simultaneous first calls still log one line.
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no buddy service: buddies off");
  return false;
}
