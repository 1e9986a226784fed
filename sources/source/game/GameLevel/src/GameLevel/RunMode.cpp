/*
 * Logs once per object; the atomic exchange admits one caller.
 */
#include "GameLevel/RunMode.h"

#include "core/Log.h"

bool NullRunMode::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no run-mode service: game modes off");
  return false;
}
