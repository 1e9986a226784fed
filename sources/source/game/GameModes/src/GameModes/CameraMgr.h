#pragma once
// CameraMgr: the level's camera priority manager, which decides which camera the level's camera
// stack shows. It observes the camera stack and follows the level as one of its listeners. For now
// the parts the level drives (its per-frame update, the tracked target, the release of its state);
// the priority levels follow with the cameras that use them.
#include <cstdint>

#include "GameLevel/LevelCameraObserver.h"

class CameraMgr : public LevelCameraObserver {
 public:
  CameraMgr() = default;
  ~CameraMgr() override = default;
  CameraMgr(const CameraMgr&) = delete;
  CameraMgr& operator=(const CameraMgr&) = delete;

  // Counts the frames it is updated in; nothing follows the view yet.
  void Update(std::uint32_t ms) override;
  // No side-view camera is held yet: false.
  bool GetTrackedTargetX(float& x) const override;
  void ReleaseState() override {}

  std::uint32_t updates = 0;
};
