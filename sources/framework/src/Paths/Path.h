#pragma once
// Path: a polyline sampled once, at construction, from a few control points with an interpolation
// kind, optionally with an orientation and a width per control point. Path entities, collectible
// paths, generators, camera paths and rails, the world map's route, enemies and the spline
// abilities move along it. Afterwards it answers two questions fast: the nearest point of the
// path to a position (FindNearest: groups of five segments are skipped by their bounding spheres,
// starting with the group that held the last answer) and where a move of some distance along it
// ends (Advance). It can draw itself as a flat debug ribbon.
//
// A path is immutable after construction except for its lazily built bounds, the cached group and
// the debug ribbon.
#include <cstdint>
#include <memory>

#include "core/Memory.h"
#include "scene/Renderable.h"

namespace kiv::video {
class GLES20Geometry;
class Material;
class RenderItem;
}  // namespace kiv::video

// A place on a path: a segment and the fraction along it, in [0, 1].
struct PathPosition {
  std::int32_t segment = 0;
  float fraction = 0.0f;
};

// Answers as a kiv::scene::Renderable.
class Path : public kiv::scene::Renderable {
 public:
  static constexpr float kFarAway = 3.4028235e38f;
  // The most samples between two control points; more are taken as this many (logged), fewer
  // than none as none.
  static constexpr std::int32_t kMaxSamplesPerSegment = 999;

  // Samples pointCount control points (three floats each; at least one). rotations (four floats
  // per point) and widths (one per point) may be null. Between each pair of neighbouring control
  // points numSamples samples are added (0 keeps the control points; see kMaxSamplesPerSegment); the control points
  // stay samples. tension and bias serve the spline kind. debugColour is the ribbon's colour, bytes R, G, B, A in
  // memory order.
  Path(const float* points, std::size_t pointCount, const float* rotations, const float* widths,
       std::int32_t interpKind, std::int32_t numSamples, std::uint32_t debugColour, float pathWidth, float tension,
       float bias);
  ~Path() override;

  // The renderable's steps: always considered, nothing to prepare, draws the debug ribbon.
  std::int32_t Prepare() override { return 1; }
  void PrepareDraw() override {}
  // Builds the ribbon when needed and hands it to the video driver.
  void Draw() override;
  // Builds or refreshes the debug ribbon: its material (technique "_vtxmatcolor3d" in debugColour)
  // and, once, its geometry: per point a left and a right vertex half the point's width apart,
  // across the segment direction and the point's up axis (empty with pathWidth 0). Needs the video
  // driver; without one nothing is built.
  void BuildMesh();

  // The nearest point of the path to position: its segment and fraction, and its distance.
  PathPosition FindNearest(const float position[3], float* distance = nullptr);
  // Where a move of distance (backwards when negative) from (segment, fraction) ends; stops at
  // (0, 0) and (last segment, 1). accumulator, when given, grows by the whole segments passed
  // moving forwards, by the distance covered moving backwards.
  PathPosition Advance(std::int32_t segment, float fraction, float distance, float* accumulator = nullptr) const;

  std::int32_t PointCount() const { return static_cast<std::int32_t>(points.size / (3 * sizeof(float))); }
  std::int32_t SegmentCount() const { return PointCount() > 0 ? PointCount() - 1 : 0; }
  const float* Point(std::int32_t i) const { return Floats(points) + 3 * i; }
  // Null when the owner gave none.
  const float* Rotation(std::int32_t i) const { return rotations.size ? Floats(rotations) + 4 * i : nullptr; }
  const float* Width(std::int32_t i) const { return widths.size ? Floats(widths) + i : nullptr; }
  float Length(std::int32_t segment) const { return Floats(lengths)[segment]; }
  // Brings the group and path spheres up to date when dirty.
  void UpdateBounds();

  // Floats: points (3 per point), rotations (4), widths (1), lengths (1 per segment), directions
  // (3 per segment: its difference divided by its length, as the nearest-point search takes it; 0
  // for a segment of zero length), group spheres (centre and radius per group of five segments).
  kiv::Buffer points;
  kiv::Buffer rotations;
  kiv::Buffer widths;
  kiv::Buffer lengths;
  kiv::Buffer directions;
  kiv::Buffer groupSpheres;
  // Floats, five per node of a binary tree over the groups in their order (node 1 the root, the
  // children of node k are 2k and 2k + 1): a centre, the greatest distance from it to a member
  // group's centre plus that group's radius, and the greatest distance to a member's centre. A
  // node that holds no group has a negative spread; one whose bounds are not finite is never
  // skipped.
  kiv::Buffer groupTree;
  std::int32_t groupTreeLeaves = 0;
  float pathSphere[4] = {0, 0, 0, 0};
  float pathWidth;
  std::int32_t interpKind;
  std::int32_t numSamples;
  float tension;
  float bias;
  bool boundsDirty = true;
  std::int32_t cachedGroup = 0;
  std::uint32_t debugColour;
  std::unique_ptr<kiv::video::Material> debugMaterial;
  std::shared_ptr<kiv::video::GLES20Geometry> debugGeometry;
  std::unique_ptr<kiv::video::RenderItem> debugMesh;

 private:
  static const float* Floats(const kiv::Buffer& b) { return reinterpret_cast<const float*>(b.data); }
  // Searches the segments of group g for a point nearer than best.
  void SearchGroup(std::int32_t g, const float position[3], float& best, PathPosition& result) const;
  // Builds groupTree over the group spheres.
  void BuildGroupTree(std::int32_t groups);
  // Gathers into out, in no order, every group but `first` whose sphere test against position
  // could pass with a best distance of `best`; answers how many, or -1 when more than room.
  std::int32_t GatherGroups(std::int32_t first, const float position[3], float best, std::int32_t* out,
                            std::int32_t room) const;
};
