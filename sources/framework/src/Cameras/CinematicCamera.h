#pragma once
// CinematicCamera: the camera of a model's camera node, shown where the model is placed. The
// cinematic camera entity builds it from the first camera of the model it plays and copies the
// model's placement; the node's camera moves with the model's animation.
#include "Cameras/BaseCamera.h"

namespace kiv::scene {
class Camera;
}

class CinematicCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(CinematicCamera, "CinematicCamera", BaseCamera)
 public:
  // Field of view shown without a node camera.
  static constexpr float kDefaultFov = 0.7853982f;

  // nodeCamera may be null; it is not owned.
  explicit CinematicCamera(kiv::scene::Camera* nodeCamera);

  void SetPlacement(const float position[3], const float rotation[4]);

  // The placement position plus the node's position turned by the placement rotation.
  void GetPosition(float out[3]) const override;
  // C (x) node rotation (x) placement rotation, with C = (0, 0.70710677, 0.70710677, 0), the fixed
  // turn between a model's camera node axes and the game camera's.
  void GetRotation(float out[4]) const override;
  float GetFov() const override;
  // The model's animation moves the node; nothing to do here.
  void Update(std::uint32_t) override {}

  kiv::scene::Camera* nodeCamera;
  float placementPosition[3] = {0, 0, 0};
  float placementRotation[4] = {0, 0, 0, 1};
};
