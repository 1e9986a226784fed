/*
 * Reports missing boosters once per object, whichever thread calls first.
 */
#include "GameLevel/BoosterControl.h"

#include "core/Log.h"

bool NullBoosterControl::Absent() const {
  // exchange sets the flag and returns its old value in one atomic step, so just one of several
  // simultaneous callers logs.
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no booster service: boosters off");
  return false;
}
