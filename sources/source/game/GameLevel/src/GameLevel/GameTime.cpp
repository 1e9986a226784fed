/*
 * Ends any level handed to the null service and logs the absence once.
 */
#include "GameLevel/GameTime.h"

#include "GameLevel/GameLevel.h"
#include "core/Log.h"

void NullGameTime::HoldLevel(std::unique_ptr<GameLevel> level) {
  Absent();
  level.reset();
}

bool NullGameTime::Absent() const {
  // exchange returns the old value, so only the first caller logs.
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no game time service: game time off");
  return false;
}
