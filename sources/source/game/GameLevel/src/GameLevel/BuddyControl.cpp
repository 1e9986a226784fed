#include "GameLevel/BuddyControl.h"

#include "core/Log.h"

void NullBuddyControl::Absent() {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no buddy service: buddies off");
}
