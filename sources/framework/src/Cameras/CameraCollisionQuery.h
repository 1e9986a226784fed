#pragma once
// CameraCollisionQuery: how the collision-testing cameras ask the level's physics whether the view
// from the point they look at to the camera is blocked. The level implements it.
#include <cstdint>

class PhysicsObject;

class CameraCollisionQuery {
 public:
  virtual ~CameraCollisionQuery() = default;

  // True when the view from lookPoint to cameraPosition is blocked; hit then holds the blocking
  // point. flags and group select what may block (the fixed camera passes 481 and group 9);
  // ignored (may be null) is an object that never blocks.
  virtual bool IsViewBlocked(const float cameraPosition[3], const float cameraRotation[4], const float lookPoint[3],
                             float hit[3], std::uint32_t flags, std::uint16_t group, const PhysicsObject* ignored) = 0;

 protected:
  CameraCollisionQuery() = default;
  CameraCollisionQuery(const CameraCollisionQuery&) = default;
  CameraCollisionQuery& operator=(const CameraCollisionQuery&) = default;
};
