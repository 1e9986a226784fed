#pragma once
// RailCamera: a camera that slides along a polyline rail, keeps `distance` from its target's focus
// point where the rail allows it and always looks at that point.
//
// Rail modes: 0 and 1 keep the camera on the side of the target where it started (0 starts at the
// start of the nearest segment, 1 at its end), 2 keeps it behind the target along the rail and 3
// ahead of it. With a positive railWidth the camera is not pinned to the rail point: it follows
// the target on a horizontal leash and may stray railWidth / 2 from the rail point (modes 2 and 3:
// never past it).
#include <cstdint>
#include <vector>

#include "Cameras/BaseCamera.h"

class CameraTarget;

class RailCamera : public BaseCamera {
  DECLARE_TYPE_IDENTITY(RailCamera, "RailCamera", BaseCamera)
 public:
  // The cumulative arc length up to a rail point, and the length of the segment that ends there.
  struct SegmentEntry {
    float length = 0.0f;
    float cumulative = 0.0f;
  };
  // The plane through an interior rail point that halves the corner there; plane j sits at the end
  // of segment j.
  struct CornerPlane {
    float normal[3] = {0, 0, 0};
    float d = 0.0f;
  };

  // points holds pointCount positions (three floats each); target may be null and is not owned.
  RailCamera(const float startPosition[3], CameraTarget* target, const float focusOffset[3], std::int32_t railMode,
             const float* points, std::size_t pointCount, float fov, float distance, float railWidth);

  void GetPosition(float out[3]) const override;
  void GetRotation(float out[4]) const override;
  float GetFov() const override { return fov; }
  void Update(std::uint32_t dt) override;

  // Moves the rail and its corner planes by (newOrigin - origin) and remembers newOrigin; the owner
  // sets needsInit after it so that the next update chooses its segment afresh.
  void MoveRail(const float newOrigin[3]);

  float origin[3] = {0, 0, 0};
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float fov;
  CameraTarget* target;
  float focusOffset[3] = {0, 0, 0};
  std::int32_t railMode;
  float distance;
  float distanceSquared;
  float railWidth;
  std::vector<float> rail;  // three floats per point
  std::vector<SegmentEntry> segments;
  std::vector<CornerPlane> corners;
  std::int32_t segment = 0;
  float railPoint[3] = {0, 0, 0};
  bool needsInit = true;

 private:
  struct Hit {
    float t;
    bool ok;
  };
  std::int32_t PointCount() const { return static_cast<std::int32_t>(rail.size() / 3); }
  const float* Point(std::int32_t i) const { return rail.data() + 3 * i; }
  float SegmentLength(std::int32_t i) const { return segments[static_cast<std::size_t>(i) + 1].length; }
  float Cumulative(std::int32_t i) const { return segments[static_cast<std::size_t>(i)].cumulative; }
  // Where along segment i the camera keeps `distance` from f (ok), or the projection of f on the
  // segment's line when it cannot (not ok).
  Hit Intersect(std::int32_t i, const float f[3]) const;
  // The camera's arc length on the rail for focus point f; may switch `segment`.
  float ProjectOnRail(const float f[3]);
  float CornerTest(std::int32_t i, float tc, const float f[3]);
  // The rail point at arc length s and the direction of its segment.
  void PointAtArcLength(float s, float point[3], float direction[3]) const;
  // The segment whose closest point to f is nearest (the earlier one on a tie).
  std::int32_t NearestSegment(const float f[3]) const;
};
