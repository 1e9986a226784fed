/*
 * Cuts a polygon by one clip edge after another, each step's output being the next step's input,
 * and keeps nested regions on a stack. SetPlanes must load the edges before ClipPolygon, which
 * swaps two buffers between steps and leaves the result in output_. Clip joins both parts: it
 * loads the region below as edges, cuts the new outline with them and pushes what remains, so a
 * clipper passed to it loses its earlier edges and output.
 */
#include "core/PolygonClipper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kiv {
namespace {

constexpr float kInsideMargin = 0.1f;

bool Inside(const ClipLine& edge, float x, float y) {
  // The cross product is the distance from the edge line times the edge's length. For an edge from
  // (0, 0) to (10, 0), y = 0.02 gives 0.2 and is inside, while y = 0.005 gives 0.05 and is
  // outside. A zero-length edge gives 0 everywhere, so it has no inside.
  const float s = (edge.end.x - edge.start.x) * (y - edge.start.y) - (edge.end.y - edge.start.y) * (x - edge.start.x);
  return s > kInsideMargin;
}

// Grows a buffer to at least n floats; buffers never shrink, so steady use allocates nothing.
void Ensure(std::vector<float>& buffer, std::uint64_t n) {
  if (buffer.size() < n) buffer.resize(n);
}

}  // namespace

void ClipRegionStack::Pop() {
  if (depth == 0) return;
  // After the decrement, depth is the index of the entry being freed.
  --depth;
  regions[depth].outline.clear();
  regions[depth].rectangle = false;
}

bool IsAxisAlignedRectangle(const std::vector<ClipPoint>& outline) {
  if (outline.size() != 4) return false;
  const ClipPoint &p0 = outline[0], &p1 = outline[1], &p2 = outline[2], &p3 = outline[3];
  // A nearly vertical first side, as in (0, 0), (0, 5), (8, 5), (8, 0), selects this test; an
  // outline that starts with a level side falls through to the last one.
  if (std::fabs(p0.x - p1.x) <= 1) {
    return std::fabs(p2.x - p3.x) <= 1 && std::fabs(p0.y - p3.y) <= 1 && std::fabs(p1.y - p2.y) <= 1;
  }
  return p0.y == p1.y && std::fabs(p2.y - p3.y) <= 1 && std::fabs(p0.x - p3.x) <= 1 && std::fabs(p1.x - p2.x) <= 1;
}

void PolygonClipper::SetPlanes(const ClipPoint* points, std::uint32_t n, bool close) {
  edges_.clear();
  // With no edges, ClipPolygon returns the polygon uncut.
  if (n == 0) return;
  for (std::uint32_t i = 0; i + 1 < n; ++i) edges_.push_back({points[i], points[i + 1]});
  if (close) edges_.push_back({points[n - 1], points[0]});
}

void PolygonClipper::Intersect(const ClipLine& edge, const float* s, const float* e, std::uint32_t stride, float* out) {
  const float dx = edge.end.x - edge.start.x;
  const float dy = edge.end.y - edge.start.y;
  // For the edge (0, 0) to (10, 0), s = (2, -1) and e = (2, 3), num is 10 and den is 40, so t is
  // 0.25 and y becomes 0. An end that is outside only because of the margin puts t slightly below
  // 0 or above 1.
  const float num = dx * (edge.start.y - s[1]) - dy * (edge.start.x - s[0]);
  const float den = dx * (e[1] - s[1]) - dy * (e[0] - s[0]);
  // The ends lie on different sides, so the denominator is not zero for finite input; NaN or
  // infinite coordinates must still not divide by zero.
  const float t = den != 0 ? num / den : 0.0f;
  for (std::uint32_t k = 0; k < stride; ++k) out[k] = s[k] + (e[k] - s[k]) * t;
  ++intersectionCount_;
}

std::uint32_t PolygonClipper::ClipEdge(const ClipLine& edge, const float* in, std::uint32_t count, std::uint32_t stride,
                                       float* out) {
  std::uint32_t n = 0;
  for (std::uint32_t j = 0; j < count; ++j) {
    const float* s = in + static_cast<std::size_t>(j) * stride;
    const float* e = in + static_cast<std::size_t>(j + 1 == count ? 0 : j + 1) * stride;
    const bool sIn = Inside(edge, s[0], s[1]);
    const bool eIn = Inside(edge, e[0], e[1]);
    // The crossing goes out before e, which keeps the vertices in order. Only e is copied here,
    // because s was the end of the previous polygon edge.
    if (sIn != eIn) Intersect(edge, s, e, stride, out + static_cast<std::size_t>(n++) * stride);
    if (eIn) std::memcpy(out + static_cast<std::size_t>(n++) * stride, e, stride * sizeof(float));
  }
  return n;
}

void PolygonClipper::ClipPolygon(const float* vertices, std::uint32_t count, std::uint32_t stride) {
  outputCount_ = 0;
  intersectionCount_ = 0;
  if (count == 0 || stride < 2) return;
  const std::uint64_t edges = edges_.size();
  // The input must not point into output_ or work_, since growing them can move their storage;
  // Clip passes points_ for this reason.
  Ensure(output_, std::uint64_t{stride} * (count + 2 * edges));
  Ensure(work_, std::uint64_t{stride} * (count + 2 * edges));
  std::memcpy(work_.data(), vertices, std::size_t{stride} * count * sizeof(float));

  std::vector<float>* from = &work_;
  std::vector<float>* to = &output_;
  std::uint64_t current = count;
  for (const ClipLine& edge : edges_) {
    if (current == 0) break;
    // One edge appends at most two vertices per polygon edge. A convex polygon gains at most one
    // vertex per clip edge, which the sizing above covers; a concave one can gain more.
    if (to->size() < std::uint64_t{stride} * 2 * current) {
      Ensure(*to, std::uint64_t{stride} * 2 * current);
    }
    current = ClipEdge(edge, from->data(), static_cast<std::uint32_t>(current), stride, to->data());
    std::swap(from, to);
  }
  // After each swap, from holds the latest result. An even number of steps, including none, leaves
  // it in work_, so it is copied across.
  if (from != &output_) {
    Ensure(output_, std::uint64_t{stride} * current);
    std::memcpy(output_.data(), from->data(), std::size_t{stride} * current * sizeof(float));
  }
  outputCount_ = static_cast<std::int32_t>(current);
}

void PolygonClipper::Clip(ClipRegionStack& stack, const ClipPoint* points, std::uint32_t n, PolygonClipper* clipper,
                          std::uint8_t closed) {
  // Resizing comes before entry and below are taken, because it may move the regions.
  if (stack.regions.size() <= stack.depth) stack.regions.resize(stack.depth + 1);
  ClipRegion& entry = stack.regions[stack.depth];
  entry.outline.clear();
  entry.outline.reserve(n);
  entry.closed = closed;

  const ClipRegion* below = stack.depth > 0 ? &stack.regions[stack.depth - 1] : nullptr;
  if (clipper && below && !below->outline.empty()) {
    clipper->SetPlanes(below->outline.data(), static_cast<std::uint32_t>(below->outline.size()), true);
    clipper->points_.resize(std::size_t{n} * 2);
    for (std::uint32_t i = 0; i < n; ++i) {
      clipper->points_[2 * i] = points[i].x;
      clipper->points_[2 * i + 1] = points[i].y;
    }
    clipper->ClipPolygon(clipper->points_.data(), n, 2);
    // Reading backwards flips the winding. With y pointing up, points given clockwise are stored
    // counter-clockwise, so their inside lies on the left when the next push uses them as edges.
    for (std::int32_t i = clipper->OutputCount() - 1; i >= 0; --i) {
      entry.outline.push_back({clipper->Output()[2 * i], clipper->Output()[2 * i + 1]});
    }
  } else {
    for (std::uint32_t i = n; i-- > 0;) entry.outline.push_back(points[i]);
  }
  entry.rectangle = IsAxisAlignedRectangle(entry.outline);
  ++stack.depth;
}

}  // namespace kiv
