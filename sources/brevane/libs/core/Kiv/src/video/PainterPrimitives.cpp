// The painter's drawing operations: transforms, clipping against the top clip outline, and the
// shapes built from lines, triangles and quads.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "video/Driver/Driver.h"
#include "video/Painter.h"

namespace kiv::video {

namespace {

constexpr std::uint32_t kClipStride = 8;  // x, y, u, v, r, g, b, a
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

PainterVertex Transformed(const PainterVertex& v, const PainterTransform& t) {
  PainterVertex out = v;
  if (t.active) t.Apply(out.x, out.y, out.z);
  return out;
}

// The corners c2 and c4 of the axis-aligned rectangle with corners a and b.
void RectCorners(const PainterVertex& a, const PainterVertex& b, PainterVertex& c2, PainterVertex& c4) {
  // Both corners get the mean depth of a and b and a's colour, while u and v follow x and y: a =
  // (0, 0) and b = (10, 5) give c2 = (10, 0) and c4 = (0, 5).
  const float z = (a.z + b.z) / 2;
  c2 = {b.x, a.y, z, b.u, a.v, a.colour, 3};
  c4 = {a.x, b.y, z, a.u, b.v, a.colour, 3};
}

}  // namespace

// Applies only the first transform, because clipping happens before the post-clip transform, which
// FromClipVertex adds afterwards. Depth is left out, and the colour is split into floats from 0 to
// 1 so that it travels beside x, y, u and v.
void Painter::ToClipVertex(const PainterVertex& v, float out[8]) const {
  float x = v.x, y = v.y, z = v.z;
  if (transform_.active) transform_.Apply(x, y, z);
  out[0] = x;
  out[1] = y;
  out[2] = v.u;
  out[3] = v.v;
  out[4] = static_cast<float>((v.colour >> 16) & 0xFF) / 255.0f;
  out[5] = static_cast<float>((v.colour >> 8) & 0xFF) / 255.0f;
  out[6] = static_cast<float>(v.colour & 0xFF) / 255.0f;
  out[7] = static_cast<float>((v.colour >> 24) & 0xFF) / 255.0f;
}

PainterVertex Painter::FromClipVertex(const float* c, const PainterVertex& source) const {
  // Truncates instead of rounding, so 0.5 gives 127; the mask keeps a channel from spilling into
  // its neighbour.
  auto channel = [](float value) { return static_cast<std::uint32_t>(value * 255.0f) & 0xFFu; };
  PainterVertex out;
  out.x = c[0];
  out.y = c[1];
  out.z = source.z;
  out.u = c[2];
  out.v = c[3];
  out.colour = (channel(c[7]) << 24) | (channel(c[4]) << 16) | (channel(c[5]) << 8) | channel(c[6]);
  out.flags = source.flags;
  if (postClipTransform_.active) postClipTransform_.Apply(out.x, out.y, out.z);
  return out;
}

// Needs a pushed, non-empty outline, which the callers check first. The result stays in the shared
// clipper, so it must be read before the next clip.
void Painter::ClipAgainstTop(const float* vertices, std::uint32_t count) {
  const ClipRegion& top = *clipStack.Top();
  clipper.SetPlanes(top.outline.data(), static_cast<std::uint32_t>(top.outline.size()), top.closed != 0);
  clipper.ClipPolygon(vertices, count, kClipStride);
}

void Painter::DrawLine(const PainterVertex& a, const PainterVertex& b) {
  if (!ClippingApplies()) {
    AddLine(Transformed(a, combinedTransform_), Transformed(b, combinedTransform_));
    return;
  }
  // An empty outline lets nothing through, so the line is dropped instead of being drawn
  // unclipped.
  if (clipStack.Top()->outline.empty()) return;
  float in[2 * kClipStride];
  ToClipVertex(a, in);
  ToClipVertex(b, in + kClipStride);
  ClipAgainstTop(in, 2);
  const std::int32_t count = clipper.OutputCount();
  if (count < 2) return;
  const float* out = clipper.Output();
  // The output is an open chain: n points give n - 1 segments, with no line back to the first.
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    AddLine(FromClipVertex(out + i * kClipStride, a), FromClipVertex(out + (i + 1) * kClipStride, a));
  }
}

void Painter::DrawTriangle(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c) {
  if (!ClippingApplies()) {
    AddTriangle(Transformed(a, combinedTransform_), Transformed(b, combinedTransform_),
                Transformed(c, combinedTransform_));
    return;
  }
  if (clipStack.Top()->outline.empty()) return;
  float in[3 * kClipStride];
  ToClipVertex(a, in);
  ToClipVertex(b, in + kClipStride);
  ToClipVertex(c, in + 2 * kClipStride);
  ClipAgainstTop(in, 3);
  const std::int32_t count = clipper.OutputCount();
  if (count < 3) return;
  const float* out = clipper.Output();
  const PainterVertex first = FromClipVertex(out, a);
  // Fans the clipped polygon around its first point, against the clipper's output order: five
  // points give (0, 2, 1), (0, 3, 2) and (0, 4, 3).
  for (std::int32_t i = 2; i < count; ++i) {
    AddTriangle(first, FromClipVertex(out + i * kClipStride, a), FromClipVertex(out + (i - 1) * kClipStride, a));
  }
}

// Records one quad when no cutting is needed; otherwise splits it along a-c into two triangles,
// which DrawTriangle clips.
void Painter::DrawQuad(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c, const PainterVertex& d) {
  if (ClippingApplies()) {
    const ClipRegion& top = *clipStack.Top();
    if (!top.rectangle) {
      DrawTriangle(a, b, c);
      DrawTriangle(a, c, d);
      return;
    }
    // The rectangle flag must come only with a filled outline, since the first point is read here
    // without a check to seed the box.
    float ox0 = top.outline[0].x, ox1 = ox0, oy0 = top.outline[0].y, oy1 = oy0;
    for (const ClipPoint& p : top.outline) {
      ox0 = std::min(ox0, p.x);
      ox1 = std::max(ox1, p.x);
      oy0 = std::min(oy0, p.y);
      oy1 = std::max(oy1, p.y);
    }
    // The quad's box after the transform, without perspective division.
    PainterTransform affine = transform_;
    affine.affine = 1;
    float qx0 = 0, qx1 = 0, qy0 = 0, qy1 = 0;
    const PainterVertex* corners[4] = {&a, &b, &c, &d};
    for (int k = 0; k < 4; ++k) {
      float x = corners[k]->x, y = corners[k]->y, z = corners[k]->z;
      if (transform_.active) affine.Apply(x, y, z);
      qx0 = k ? std::min(qx0, x) : x;
      qx1 = k ? std::max(qx1, x) : x;
      qy0 = k ? std::min(qy0, y) : y;
      qy1 = k ? std::max(qy1, y) : y;
    }
    // Touching counts as neither outside nor inside. With an outline from 0 to 100 on both axes, a
    // quad spanning 120 to 150 is dropped, 10 to 90 is recorded whole, and 0 to 50 goes through
    // the triangle clipper.
    if (qx1 < ox0 || qx0 > ox1 || qy1 < oy0 || qy0 > oy1) return;
    const bool inside = qx0 > ox0 && qx1 < ox1 && qy0 > oy0 && qy1 < oy1;
    if (!inside) {
      DrawTriangle(a, b, c);
      DrawTriangle(a, c, d);
      return;
    }
  }
  // Reached only with clipping off or the quad wholly inside, so both transforms can be applied in
  // one step.
  AddQuad(Transformed(a, combinedTransform_), Transformed(b, combinedTransform_), Transformed(c, combinedTransform_),
          Transformed(d, combinedTransform_));
}

void Painter::DrawQuads(const PainterVertex* vertices, std::uint32_t, const std::uint32_t* indices,
                        std::uint32_t count) {
  if (!vertices || !indices) return;
  // A trailing group of fewer than four indices is ignored: a count of 10 draws two quads.
  for (std::uint32_t g = 0; g + 4 <= count; g += 4) {
    DrawQuad(vertices[indices[g]], vertices[indices[g + 1]], vertices[indices[g + 2]], vertices[indices[g + 3]]);
  }
}

void Painter::DrawTrianglesIndexed(const PainterVertex* vertices, std::uint32_t vertexCount,
                                   const std::uint32_t* indices, std::uint32_t indexCount) {
  if (!vertices || !indices) return;
  for (std::uint32_t g = 0; g + 3 <= indexCount; g += 3) {
    // One index out of range skips its whole triangle, and the following groups are still drawn.
    if (indices[g] >= vertexCount || indices[g + 1] >= vertexCount || indices[g + 2] >= vertexCount) continue;
    DrawTriangle(vertices[indices[g]], vertices[indices[g + 1]], vertices[indices[g + 2]]);
  }
}

void Painter::FillRect(const PainterVertex& a, const PainterVertex& b) {
  PainterVertex c2, c4;
  RectCorners(a, b, c2, c4);
  DrawQuad(a, c2, b, c4);
}

void Painter::DrawRectOutline(const PainterVertex& a, const PainterVertex& b) {
  PainterVertex c2, c4;
  RectCorners(a, b, c2, c4);
  DrawQuadOutline(a, c2, b, c4);
}

// Each side is clipped on its own, so a cut outline stays open along the clip edge.
void Painter::DrawQuadOutline(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c,
                              const PainterVertex& d) {
  DrawLine(a, b);
  DrawLine(b, c);
  DrawLine(c, d);
  DrawLine(d, a);
}

void Painter::DrawArc(const PainterVertex& centre, float a0, float a1, float radius) {
  // Equal angles draw nothing, so a full circle needs angles one turn apart, such as 0 and 2 pi.
  // The negated test also rejects a NaN radius.
  if (a0 == a1 || !(radius > 0)) return;
  // Angles are mirrored as 2 pi - angle, then sorted so the table is walked upwards: 0 to pi/2
  // becomes 3 pi/2 to 2 pi, a quarter turn.
  const float e1 = kTwoPi - a0;
  const float e2 = kTwoPi - (a0 > a1 ? a1 + kTwoPi : a1);
  const float lo = std::min(e1, e2), hi = std::max(e1, e2);
  const float span = hi - lo;
  if (!(span > 0)) return;
  const float frac = span / kTwoPi;
  // The segment count for a full circle grows with the radius, held between 8 and 100, and the
  // sector takes its share. Radius 50 gives 62.8, cut to 62, less 1 is 61; a quarter turn takes 15
  // of those. Small sectors still get 4.
  const float full = std::min(std::max(radius * kTwoPi * 0.2f, 8.0f), 100.0f);
  std::uint32_t n = static_cast<std::uint32_t>(frac * (std::trunc(full) - 1));
  if (n < 4) n = 4;
  // 16.16 fixed-point positions in the table.
  const std::uint32_t step = (static_cast<std::uint32_t>(frac * kArcTableSize) * 65536u) / n;
  const float entryAngle = kTwoPi / kArcTableSize;
  const std::uint32_t start = static_cast<std::uint32_t>(lo / entryAngle) & (kArcTableSize - 1);
  const std::uint32_t end = static_cast<std::uint32_t>(hi / entryAngle) & (kArcTableSize - 1);
  const float* table = ArcTable();
  auto point = [&](std::uint32_t entry) {
    const float cs = table[2 * entry], sn = table[2 * entry + 1];
    return PainterVertex{centre.x + radius * cs, centre.y + radius * sn, centre.z, centre.u + 0.5f * cs,
                         centre.v + 0.5f * sn,   centre.colour,          3};
  };
  // The mask wraps positions past the last entry back to the table's start. For sweeps of up to
  // one turn, the 16.16 sums stay well within 32 bits.
  auto entryOf = [&](std::uint32_t k) { return ((start * 65536u + k * step) >> 16) & (kArcTableSize - 1); };
  PainterVertex previous = point(entryOf(0));
  for (std::uint32_t k = 0; k + 1 < n; ++k) {
    const PainterVertex next = point(entryOf(k + 1));
    DrawTriangle(centre, previous, next);
    previous = next;
  }
  // The loop draws n - 1 triangles; this last one ends on the exact end entry, because the
  // truncated step can fall short of it.
  DrawTriangle(centre, previous, point(end));
}

// Goes through DrawQuad, so the current material, transforms and clipping still apply. Without a
// driver or display the size stays 0 and the quad has no area.
void Painter::FillScreen(std::uint32_t colour) {
  float w = 0, h = 0;
  if (Driver* driver = Driver::Instance()) {
    if (Display* display = driver->GetDisplay()) {
      w = static_cast<float>(display->GetSize().width);
      h = static_cast<float>(display->GetSize().height);
    }
  }
  const PainterVertex a{0, 0, 0, 0, 0, colour, 3};
  const PainterVertex b{w, 0, 0, 1, 0, colour, 3};
  const PainterVertex c{w, h, 0, 1, 1, colour, 3};
  const PainterVertex d{0, h, 0, 0, 1, colour, 3};
  DrawQuad(a, b, c, d);
}

}  // namespace kiv::video
