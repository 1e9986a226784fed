/*
 * Warns on the first call and answers a null screen each time.
 */
#include "GameLevel/RunScreens.h"

#include "core/Log.h"

std::shared_ptr<ScreenBase> NullRunScreens::Absent() const {
  if (!logged_.exchange(true)) KIV_LOG(kiv::kLogWarning, "no screen service: run screens off");
  return nullptr;
}
