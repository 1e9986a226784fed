/*
 * Logs the missing HUD once per object, even when threads race.
 */
#include "GameLevel/HudControl.h"

#include "core/Log.h"

void NullHudControl::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no HUD service: HUD off");
}
