#pragma once
// CameraMgr: the level's camera priority manager, which decides which camera the level's camera
// stack shows. It observes the camera stack and follows the level as one of its listeners. For now
// the parts the level drives: its per-frame update, the tracked target, and the dummy camera entity
// that owns the view's physics object; the priority levels and the body follow with the cameras
// that use them.
#include <cstdint>
#include <memory>

#include "Entities/DummyCameraEntity.h"
#include "GameLevel/LevelCameraObserver.h"
#include "mirel/EntityTemplate.h"

class CameraMgr : public LevelCameraObserver {
 public:
  CameraMgr();
  ~CameraMgr() override;
  CameraMgr(const CameraMgr&) = delete;
  CameraMgr& operator=(const CameraMgr&) = delete;

  // Counts the frames it is updated in; nothing follows the view yet.
  void Update(std::uint32_t ms) override;
  // No side-view camera is held yet: false.
  bool GetTrackedTargetX(float& x) const override;
  // Makes the dummy camera entity (once); DestroyCameraBody deletes it.
  void CreateCameraBody() override;
  void DestroyCameraBody() override;

  DummyCameraEntity* GetDummyCamera() const { return dummy_.get(); }

  std::uint32_t updates = 0;

 private:
  EntityTemplate dummyTemplate_;
  std::unique_ptr<DummyCameraEntity> dummy_;
};
