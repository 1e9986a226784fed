/*
 * Logs a missing level-select screen once and answers every query with false.
 */
#include "MenuLevel/MenuMapScreen.h"

#include "core/Log.h"

bool NullMenuMapScreen::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no level-select screen service: map screen off");
  return false;
}
