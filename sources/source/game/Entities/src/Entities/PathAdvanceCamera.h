#pragma once
// PathAdvanceCamera: a camera that travels along a designed path at the runner's speed (times
// speedFactor) while it looks at its target. The distance it travels is measured along the path's
// run-direction shadow (forwardPath: the points with only their x kept), so the camera keeps pace
// with the runner whatever the path's sideways and vertical swings; the focus offset blends from
// its start value to its end value over the path's length. Restart sends it back to the start.
#include <cstdint>
#include <memory>

#include "Cameras/BaseCamera.h"

class CameraTarget;
class Path;

class PathAdvanceCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(PathAdvanceCamera, "PathAdvanceCamera", BaseCamera)
 public:
  PathAdvanceCamera(const float focusOffsetStart[3], const float focusOffsetEnd[3], bool useOnlyFirstHeight,
                    bool useOnlyFirstPosition, float fov, float speedFactor, bool withPathRotation,
                    bool useFocusRotation);

  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  // One step; without a target or a path nothing happens, without a main character the camera
  // does not travel.
  void Update(std::uint32_t dt) override;

  // Builds path from the control points (as Path takes them), forwardPath from the same points with
  // their y and z set to 0, and totalLength, the length of forwardPath.
  void BuildPaths(const float* points, std::size_t pointCount, const float* rotations, const float* widths,
                  std::int32_t interpKind, std::int32_t numSamples, std::uint32_t debugColour, float pathWidth,
                  float tension, float bias);
  void SetBase(const float at[3]);
  // Back to the start of the path with a fresh capture of the target's position.
  void Restart();

  CameraTarget* target = nullptr;
  float focusOffsetStart[3] = {0, 0, 0};
  float focusOffsetEnd[3] = {0, 0, 0};
  bool useOnlyFirstHeight;
  bool useOnlyFirstPosition;
  float capturedHeight = 0.0f;
  bool heightCaptured = false;
  float capturedPosition[3] = {0, 0, 0};
  bool positionCaptured = false;
  float currentPoint[3] = {0, 0, 0};
  float base[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  float pathRotation[4] = {0, 0, 0, 1};
  float rotation[4] = {0, 0, 0, 1};
  float fov;
  float speedFactor;
  std::shared_ptr<Path> path;
  std::shared_ptr<Path> forwardPath;
  std::int32_t index = 0;
  float fraction = 0.0f;
  float distance = 0.0f;
  float totalLength = 0.0f;
  bool withPathRotation;
  bool useFocusRotation;
};
