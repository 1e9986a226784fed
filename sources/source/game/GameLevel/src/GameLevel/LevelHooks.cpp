/*
 * Holds the one set of hooks, made on the first call with its hook empty.
 */
#include "GameLevel/LevelHooks.h"

#include "GameLevel/LevelCameraObserver.h"
#include "GameLevel/LevelGameMode.h"

LevelHooks& LevelHooks::Instance() {
  static LevelHooks hooks;
  return hooks;
}
