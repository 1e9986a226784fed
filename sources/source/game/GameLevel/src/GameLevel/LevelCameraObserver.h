#pragma once
// LevelCameraObserver: the level's camera priority manager as the level sees it. The game-mode
// library makes it (LevelHooks::makeCameraObserver); the level adds it to its listeners, hands it to
// the camera stack's observers at the end of its post-initialisation and updates it every frame
// with a non-zero frame time.
#include <cstdint>

#include "Cameras/CameraMgrObserver.h"
#include "GameLevel/LevelListener.h"

class LevelCameraObserver : public CameraMgrObserver, public LevelListener {
 public:
  ~LevelCameraObserver() override = default;
  // One frame of ms milliseconds, before the camera stack's own update.
  virtual void Update(std::uint32_t ms) = 0;
  // The x of what the active camera follows when it is a side-view camera whose target still
  // exists; false otherwise (the level then takes the main character's x).
  virtual bool GetTrackedTargetX(float& x) const = 0;
  // Lets go of what the manager holds for the level before the level takes its parts down.
  virtual void ReleaseState() = 0;
};
