#include "GameLevel/LevelHooks.h"

#include "GameLevel/LevelCameraObserver.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/LevelManagerBase.h"
#include "Physics/PhysicsWorld.h"

LevelHooks& LevelHooks::Instance() {
  static LevelHooks hooks;
  return hooks;
}
