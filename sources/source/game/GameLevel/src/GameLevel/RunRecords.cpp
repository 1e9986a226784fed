/*
 * Warns once per object, even when several threads call together.
 */
#include "GameLevel/RunRecords.h"

#include "core/Log.h"

bool NullRunRecords::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no run records service: records off");
  return false;
}
