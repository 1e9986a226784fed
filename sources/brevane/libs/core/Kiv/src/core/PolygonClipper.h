#pragma once
// 2-D polygon clipping against a convex outline (Sutherland-Hodgman), and the stack of nested clip
// regions that GUI containers push while they render.
//
// Vertices carry `stride` floats; the first two are x and y, the rest (texture coordinates, colour)
// are interpolated with the position. The inside of a clip edge is its left side looking from start
// to end; a point within 0.1 of the edge line counts as outside.
#include <cstdint>
#include <vector>

namespace kiv {

struct ClipPoint {
  float x = 0;
  float y = 0;
};

// One clip edge, from start to end.
struct ClipLine {
  ClipPoint start;
  ClipPoint end;
};

// One pushed clip region: its outline (the intersection with the region below, reversed at each
// push), whether that outline is an axis-aligned rectangle, and the close flag the painter passes
// on to PolygonClipper::SetPlanes.
struct ClipRegion {
  std::vector<ClipPoint> outline;
  bool rectangle = false;
  std::uint8_t closed = 0;
};

// The regions in use are entries [0, depth); entries are created on first use and reused.
struct ClipRegionStack {
  std::vector<ClipRegion> regions;
  std::uint32_t depth = 0;

  // The top region, or null when none is pushed.
  const ClipRegion* Top() const { return depth ? &regions[depth - 1] : nullptr; }
  // Frees the top entry for reuse: its outline is emptied (keeping its storage), its rectangle flag
  // cleared.
  void Pop();
};

// Whether the outline is four points forming an axis-aligned rectangle (within one unit).
bool IsAxisAlignedRectangle(const std::vector<ClipPoint>& outline);

class PolygonClipper {
 public:
  // Edge i runs from point i to point i + 1; with close, one more edge runs from the last point
  // back to the first. An outline of 1 or 2 points has no inside and clips everything away.
  void SetPlanes(const ClipPoint* points, std::uint32_t n, bool close);

  // Clips the closed polygon against every edge; the result is Output() with OutputCount() vertices
  // of the same stride (0 when nothing is left).
  void ClipPolygon(const float* vertices, std::uint32_t count, std::uint32_t stride);

  // Pushes a region onto the stack: the polygon `points` clipped by the region below (when a clipper
  // is given and that region has an outline), else the polygon itself, stored in reverse order.
  static void Clip(ClipRegionStack& stack, const ClipPoint* points, std::uint32_t n, PolygonClipper* clipper,
                   std::uint8_t closed);

  const float* Output() const { return output_.data(); }
  std::int32_t OutputCount() const { return outputCount_; }
  std::int32_t IntersectionCount() const { return intersectionCount_; }
  std::uint32_t EdgeCount() const { return static_cast<std::uint32_t>(edges_.size()); }
  const std::vector<ClipLine>& Edges() const { return edges_; }

 private:
  // One algorithm step: the polygon in `in` against one edge into `out`; answers the vertex count.
  std::uint32_t ClipEdge(const ClipLine& edge, const float* in, std::uint32_t count, std::uint32_t stride, float* out);
  // The crossing of polygon edge (s, e) with the clip edge, all stride components, into out.
  void Intersect(const ClipLine& edge, const float* s, const float* e, std::uint32_t stride, float* out);

  std::int32_t outputCount_ = 0;
  std::int32_t intersectionCount_ = 0;
  std::vector<float> output_;
  std::vector<float> work_;
  std::vector<float> points_;  // a pushed outline as floats, for Clip
  std::vector<ClipLine> edges_;
};

}  // namespace kiv
