/*
 * Hands out trails from a fixed array and runs them until they are given back. The arrays inUse_
 * and releaseMs_ run parallel to trails_: a slot is free, owned (taken, countdown 0) or fading out
 * (taken, countdown above 0). Update ages the taken trails and frees a fading one when its
 * countdown ends. Render turns one trail at a time into quads in the shared scratch_ array, tests
 * their box against the view and passes them to the painter.
 */
#include "Trails/TrailPool.h"

#include <algorithm>
#include <cmath>

#include "scene/Camera.h"
#include "scene/Frustum.h"

namespace {

TrailPool* g_instance = nullptr;

// A trail colour (bytes R, G, B, A in memory) as the painter takes it, 0xAARRGGBB.
std::uint32_t PainterColour(std::uint32_t rgba) {
  // Green and alpha stay in place while red and blue swap: 0x80112233 becomes 0x80332211.
  return (rgba & 0xFF00FF00u) | ((rgba & 0xFFu) << 16) | ((rgba >> 16) & 0xFFu);
}

kiv::video::PainterVertex Vertex(const float position[3], float u, float v, std::uint32_t colour) {
  return kiv::video::PainterVertex{position[0], position[1], position[2], u, v, PainterColour(colour), 3};
}

void Grow(float box[6], const float p[3]) {
  for (int k = 0; k < 3; ++k) {
    box[k] = std::min(box[k], p[k]);
    box[k + 3] = std::max(box[k + 3], p[k]);
  }
}

}  // namespace

TrailPool::TrailPool() : scratch_(1), painter_(std::make_unique<kiv::video::Painter>(4096, 256, 256)) {
  g_instance = this;
}

TrailPool::~TrailPool() {
  for (Trail& trail : trails_) trail.Reset();
  // A pool constructed later has already replaced g_instance, and destroying the older one must
  // not clear it.
  if (g_instance == this) g_instance = nullptr;
}

TrailPool* TrailPool::Instance() { return g_instance; }

Trail* TrailPool::Acquire() {
  for (std::uint32_t slot = 0; slot < kTrailCount; ++slot) {
    if (inUse_[slot]) continue;
    inUse_[slot] = 1;
    releaseMs_[slot] = 0.0f;
    Trail& trail = trails_[slot];
    // Reset only empties the ring, so the length and timer of the last owner are cleared here.
    trail.totalLength = 0.0f;
    trail.timer = 0;
    trail.Reset();
    return &trail;
  }
  return nullptr;
}

void TrailPool::Release(Trail* trail, float fadeMs) {
  const std::int32_t slot = IndexOf(trail);
  // This also ignores a second release of a trail that is already free.
  if (slot < 0 || !inUse_[static_cast<std::size_t>(slot)]) return;
  if (fadeMs > 0.0f) {
    releaseMs_[static_cast<std::size_t>(slot)] = fadeMs;
  } else {
    Free(static_cast<std::uint32_t>(slot));
  }
}

void TrailPool::Update(std::int32_t dtMs) {
  for (std::uint32_t slot = 0; slot < kTrailCount; ++slot) {
    if (!inUse_[slot]) continue;
    trails_[slot].Update(dtMs);
    if (releaseMs_[slot] > 0.0f) {
      // With fadeMs 40 and updates of 16 ms the countdown goes 24, 8, -8, so the third update
      // frees the slot.
      releaseMs_[slot] -= static_cast<float>(dtMs);
      if (releaseMs_[slot] <= 0.0f) Free(slot);
    }
  }
}

void TrailPool::Render(std::uint8_t layer, kiv::scene::Camera* camera) {
  if (!camera) return;
  bool cameraSet = false;
  for (std::uint32_t slot = 0; slot < kTrailCount; ++slot) {
    const Trail& trail = trails_[slot];
    if (!inUse_[slot] || !trail.visible || trail.points.size() < 3 || trail.layer != layer) continue;
    float box[6];
    // The box is a by-product of building the quads, so they are built before the view and
    // distance tests.
    BuildQuads(trail, box);
    if (camera->GetFrustum().IntersectsBox(box) == kiv::scene::FrustumTest::Outside) continue;
    float centre[3], diagonal2 = 0.0f, distance2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
      centre[k] = (box[k] + box[k + 3]) * 0.5f;
      diagonal2 += (box[k + 3] - box[k]) * (box[k + 3] - box[k]);
      distance2 += (centre[k] - camera->position[k]) * (centre[k] - camera->position[k]);
    }
    // Half the diagonal is the radius of a sphere around the box. A box centred 34 away with a
    // diagonal of 10 counts as 29 away and is drawn.
    if (std::sqrt(distance2) - std::sqrt(diagonal2) * 0.5f >= kDrawDistance) continue;
    if (!cameraSet) {
      const kiv::video::View view = camera->MakeView();
      painter_->SetCamera(&view);
      cameraSet = true;
    }
    painter_->SetMaterial(trail.material);
    for (std::size_t v = 0; v + 3 < scratch_.size(); v += 4) {
      painter_->DrawQuad(scratch_[v], scratch_[v + 1], scratch_[v + 2], scratch_[v + 3]);
    }
  }
  painter_->Flush();
}

std::int32_t TrailPool::IndexOf(const Trail* trail) const {
  if (!trail || trail < trails_.data() || trail >= trails_.data() + kTrailCount) return -1;
  return static_cast<std::int32_t>(trail - trails_.data());
}

void TrailPool::Free(std::uint32_t slot) {
  inUse_[slot] = 0;
  releaseMs_[slot] = 0.0f;
  trails_[slot].Reset();
}

void TrailPool::BuildQuads(const Trail& trail, float box[6]) {
  const std::size_t n = trail.points.size();
  // Needs at least one point, or n - 1 wraps around; Render passes three or more. Three points
  // give 8 vertices.
  scratch_.resize(4 * (n - 1));
  box[0] = box[1] = box[2] = INFINITY;
  box[3] = box[4] = box[5] = -INFINITY;
  const float length = trail.totalLength;
  float walked = 0.0f;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const TrailPoint& p = trail.points[i];
    const TrailPoint& q = trail.points[i + 1];
    const float u0 = length != 0.0f ? walked / length : 0.0f;
    walked += p.segLen;
    const float u1 = length != 0.0f ? walked / length : 0.0f;
    kiv::video::PainterVertex* quad = &scratch_[4 * i];
    // The corners run around the quad: older A, older B, newer B, newer A. The next quad starts
    // with the same edges, colours and u that this one ends with, so the strip has no seams.
    quad[0] = Vertex(p.edgeA, u0, 0.0f, p.colourA);
    quad[1] = Vertex(p.edgeB, u0, 1.0f, p.colourB);
    quad[2] = Vertex(q.edgeB, u1, 1.0f, q.colourB);
    quad[3] = Vertex(q.edgeA, u1, 0.0f, q.colourA);
    Grow(box, p.edgeA);
    Grow(box, p.edgeB);
    Grow(box, q.edgeA);
    Grow(box, q.edgeB);
  }
}
