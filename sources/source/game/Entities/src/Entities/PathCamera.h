#pragma once
// PathCamera: a camera that stays abreast of its target along a designed path. Each update it
// finds the path's nearest place to the target's focus point, moves distOnPath further along the
// path, and looks back at the focus from there, keeping the target's sideways offset from the path
// (at most the path's width) turned with the path's rotation between the two places.
#include <cstdint>

#include "Cameras/BaseCamera.h"

class CameraTarget;
class Path;

class PathCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(PathCamera, "PathCamera", BaseCamera)
 public:
  // path and target are not owned; either may be null (the camera then stays where it is).
  PathCamera(const float focusOffset[3], float distOnPath, float fov, Path* path, CameraTarget* target);

  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  void Update(std::uint32_t dt) override;

  void SetBase(const float position[3]);

  CameraTarget* target;
  float focusOffset[3] = {0, 0, 0};
  float distOnPath;
  float base[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float fov;
  Path* path;
};

// Helpers the path cameras share.
struct PathCameraMath {
  // The point at (segment, fraction) of the path, linear between its sampled points.
  static void PointAt(const Path& path, std::int32_t segment, float fraction, float out[3]);
  // The path's rotation at (segment, fraction): the slerp of the rotations at both ends (identity
  // for a path without rotations).
  static void RotationAt(const Path& path, std::int32_t segment, float fraction, float out[4]);
  // The orientation at `from` that looks toward `to` with +Z up; `rotation` is left alone when the
  // points coincide and keeps its heading when the direction is vertical.
  static void LookFromTo(const float from[3], const float to[3], float rotation[4]);
};
