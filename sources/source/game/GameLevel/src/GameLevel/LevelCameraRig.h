#pragma once
// LevelCameraRig: the level's spare cameras. It owns a spare scene camera, a fixed camera and two
// direct cameras, and follows the latest level event it is told about, aiming the fixed camera at
// that event's subject. Its mode stays 0, the mode in which the level's main camera remains the
// scene's camera and culling camera: the spare cameras are held ready and never drawn through.
#include <array>
#include <cstdint>
#include <memory>

#include "GameLevel/LevelListener.h"

class CameraTarget;
class DirectCamera;
class FixedCamera;
namespace kiv::scene {
class Camera;
}

class LevelCameraRig : public LevelListener {
 public:
  LevelCameraRig();
  // Deletes the spare camera, the fixed camera and the two direct cameras.
  ~LevelCameraRig() override;

  // Remembers the event (weakly) and aims the fixed camera at its subject (none: no target).
  void OnEvent(const std::shared_ptr<LevelEvent>& event) override;

  // The latest event's subject while that event is alive; null otherwise.
  CameraTarget* GetSubject() const;
  std::int32_t GetMode() const { return mode_; }
  kiv::scene::Camera& GetSpareCamera() const { return *spare_; }
  FixedCamera& GetFixedCamera() const { return *fixed_; }

 private:
  std::int32_t mode_ = 0;
  std::unique_ptr<kiv::scene::Camera> spare_;
  std::unique_ptr<FixedCamera> fixed_;
  std::array<std::unique_ptr<DirectCamera>, 2> direct_;
  std::weak_ptr<LevelEvent> latest_;
};
