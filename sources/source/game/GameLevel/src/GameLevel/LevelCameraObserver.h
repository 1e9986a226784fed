#pragma once
// LevelCameraObserver: the level's camera priority manager as the level sees it. The game-mode
// library makes it (RunMode::MakeCameraObserver); the level adds it to its listeners, hands it to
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
  // The level's constructor (once its physics world exists) and destructor: the dummy camera entity
  // that owns the view's physics object.
  virtual void CreateCameraBody() = 0;
  virtual void DestroyCameraBody() = 0;
};
