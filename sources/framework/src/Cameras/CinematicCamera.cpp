/*
 * Combines a scene camera node with a placement in the world. The view is worked out anew at each
 * call, so changes to either show at once.
 */
#include "Cameras/CinematicCamera.h"

#include <algorithm>

#include "core/Quaternion.h"
#include "scene/Camera.h"

CinematicCamera::CinematicCamera(kiv::scene::Camera* camera) : nodeCamera(camera) {}

void CinematicCamera::SetPlacement(const float position[3], const float rotation[4]) {
  std::copy(position, position + 3, placementPosition);
  std::copy(rotation, rotation + 4, placementRotation);
}

void CinematicCamera::GetPosition(float out[3]) const {
  float node[3] = {0, 0, 0};
  if (nodeCamera) kiv::Quaternion::Rotate(placementRotation, nodeCamera->position, node);
  for (int i = 0; i < 3; ++i) out[i] = placementPosition[i] + node[i];
}

void CinematicCamera::GetRotation(float out[4]) const {
  // A half turn about the diagonal between +Y and +Z, which swaps those two axes and negates X. It
  // is applied without a node too, so the result then still differs from the bare placement
  // rotation.
  static constexpr float kConvention[4] = {0, 0.70710677f, 0.70710677f, 0};
  static constexpr float kIdentity[4] = {0, 0, 0, 1};
  const float* node = nodeCamera ? nodeCamera->rotation : kIdentity;
  kiv::Quaternion::Multiply(kConvention, node, out);
  kiv::Quaternion::Multiply(out, placementRotation, out);
}

float CinematicCamera::GetFov() const { return nodeCamera ? nodeCamera->fieldOfView : kDefaultFov; }
