/*
 * Takes a bucket of drawables through culling and draws the survivors in the order they were
 * added. Render first hands the drawing camera's view to the driver, then turns the occluder boxes
 * into planes, then sets the viewport figures that the projected-size test reads, so these steps
 * must stay ahead of the item loop. Each item meets the tests in a fixed order, and the first one
 * that rejects it ends its turn. The queue holds plain pointers and deletes nothing, so items and
 * occluders must outlive their stay in the lists.
 */
#include "scene/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/Quaternion.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Renderable.h"
#include "video/Driver/Driver.h"

namespace kiv::scene {

namespace {

RenderQueue* g_lastRendering = nullptr;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Distance(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot(d, d));
}

bool BucketValid(std::uint32_t bucket) {
  if (bucket < RenderQueue::kBuckets) return true;
  KIV_LOG(kLogWarning, "Render queue bucket %u is outside 0-31", bucket);
  return false;
}

// Without a driver the result is 32, one past the last bucket, so BucketValid turns the call into
// a logged no-op instead of letting it land in bucket 0.
std::uint32_t FeatureBucket(const String& feature) {
  video::Driver* driver = video::Driver::Instance();
  return driver ? driver->GetFeatureId(feature) : RenderQueue::kBuckets;
}

// Buckets in use: 0 for passes without a feature, then one per feature id the driver handed out
// (ids count from 1).
std::uint32_t FeatureBucketCount() {
  video::Driver* driver = video::Driver::Instance();
  // With 3 feature ids this gives 4, buckets 0 to 3; with 40 ids it stops at 32; without a driver
  // only bucket 0 is left.
  return std::min(driver ? driver->GetFeatureIdCount() + 1 : 1u, RenderQueue::kBuckets);
}

}  // namespace

// --- occluder ------------------------------------------------------------------------------------

BoundsNode::BoundsNode(const float boxSize[3]) { std::copy(boxSize, boxSize + 3, size); }

// Not a bounding sphere: a cube of size 2 gets radius 1 while its corners lie about 1.73 from the
// centre. PrepareOccluders uses it to drop occluders, and a dropped occluder can only make the
// queue hide less.
void BoundsNode::GetSphere(float outCentre[3], float& outRadius) const {
  std::copy(position, position + 3, outCentre);
  outRadius = std::max({size[0], size[1], size[2]}) / 2;
}

bool BoundsNode::ContainsSphere(const float sphereCentre[3], float sphereRadius) const {
  for (std::uint32_t p = 0; p < planeCount; ++p) {
    // Plane normals point out of the hidden volume. A centre 5 behind a plane with radius 2 gives
    // -5 + 2 = -3 and passes; with radius 6 it gives 1, so part of the sphere sticks out and one
    // such plane settles the answer.
    if (Dot(planes[p], sphereCentre) + planes[p][3] + sphereRadius > 0) return false;
  }
  return true;
}

// Seeing one face of the box gives 4 silhouette planes and 1 face plane; two faces give 6 + 2, and
// three give 6 + 3 = 9, which is where kMaxPlanes comes from.
std::int32_t BoundsNode::Setup(Camera& camera) {
  // Row i of the rotation matrix is local axis i in world space.
  float axes[3][3];
  Quaternion::ToRotationRows(rotation, axes[0], axes[1], axes[2]);
  const float* eye = camera.position;
  const float offset[3] = {eye[0] - position[0], eye[1] - position[1], eye[2] - position[2]};
  // The camera in the box's space: the rotation is orthonormal, so its inverse is its transpose.
  float local[3], half[3];
  int side[3];
  bool front[3];
  std::uint32_t faces = 0;
  for (int a = 0; a < 3; ++a) {
    local[a] = Dot(offset, axes[a]);
    half[a] = size[a] / 2;
    side[a] = local[a] > 0 ? 1 : -1;
    // The camera is in front of a face on this axis only when it is strictly beyond the half
    // extent. With half extents of 1, a local position of (5, 0.5, -3) sees the +x and -z faces,
    // so faces is 2.
    front[a] = std::fabs(local[a]) > half[a];
    if (front[a]) ++faces;
  }
  if (faces == 0) return 0;

  // World position of the box corner with the given signs per axis.
  auto corner = [&](const int signs[3], float out[3]) {
    for (int c = 0; c < 3; ++c) {
      out[c] = position[c];
      for (int a = 0; a < 3; ++a) out[c] += static_cast<float>(signs[a]) * half[a] * axes[a][c];
    }
  };
  // Whether face (axis, sign) faces the camera.
  auto facing = [&](int axis, int sign) { return front[axis] && side[axis] == sign; };

  std::uint32_t count = 0;
  // Silhouette edges: box edges between a face that faces the camera and one that does not. Each
  // gives a plane through the camera and the edge, turned so that the box lies behind it.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    for (int sb = -1; sb <= 1; sb += 2) {
      for (int sc = -1; sc <= 1; sc += 2) {
        // The signs sb and sc pick one of the four edges parallel to axis a, and that edge joins
        // faces (b, sb) and (c, sc). When both or neither face the camera, the edge is not on the
        // outline.
        if (facing(b, sb) == facing(c, sc)) continue;
        int s0[3], s1[3];
        s0[a] = -1;
        s1[a] = 1;
        s0[b] = s1[b] = sb;
        s0[c] = s1[c] = sc;
        float p0[3], p1[3];
        corner(s0, p0);
        corner(s1, p1);
        const float u[3] = {p0[0] - eye[0], p0[1] - eye[1], p0[2] - eye[2]};
        const float v[3] = {p1[0] - eye[0], p1[1] - eye[1], p1[2] - eye[2]};
        float n[3];
        // The rays from the eye to both ends of the edge span the plane, so their cross product is
        // its normal. It has zero length when the eye is in line with the edge, and such an edge
        // is skipped before the division.
        Cross(u, v, n);
        const float length = std::sqrt(Dot(n, n));
        if (!(length > 0) || count >= kMaxPlanes) continue;
        for (float& value : n) value /= length;
        float d = -Dot(n, eye);
        // ContainsSphere reads positive as outside, so the box centre must come out negative.
        // Flipping n and d together keeps the same plane and only swaps its sides.
        if (Dot(n, position) + d > 0) {
          for (float& value : n) value = -value;
          d = -d;
        }
        planes[count][0] = n[0];
        planes[count][1] = n[1];
        planes[count][2] = n[2];
        planes[count][3] = d;
        ++count;
      }
    }
  }
  // The faces the camera sees: the hidden volume lies behind each of them.
  for (int a = 0; a < 3 && count < kMaxPlanes; ++a) {
    // These planes keep objects between the camera and the box visible. For an unrotated box of
    // size 2 at the origin seen from x = 5, n is +x and d is -1: a centre at x = 3 gives 2 and is
    // not hidden, one at x = -10 gives -11.
    if (!front[a]) continue;
    float n[3], point[3];
    for (int c = 0; c < 3; ++c) {
      n[c] = static_cast<float>(side[a]) * axes[a][c];
      point[c] = position[c] + n[c] * half[a];
    }
    planes[count][0] = n[0];
    planes[count][1] = n[1];
    planes[count][2] = n[2];
    planes[count][3] = -Dot(n, point);
    ++count;
  }
  planeCount = count;
  return 1;
}

// --- render queue --------------------------------------------------------------------------------

RenderQueue* RenderQueue::LastRendering() { return g_lastRendering; }

// Clears the pointer even when it names another queue; the next Render sets it again.
RenderQueue::~RenderQueue() { g_lastRendering = nullptr; }

void RenderQueue::Add(std::uint32_t bucket, Renderable* item) {
  if (!item || !BucketValid(bucket)) return;
  if (Model* model = kiv::Cast<Model>(item)) {
    // Bucket 5 tests bit 0x20 of the mesh flags. Renderables that are not models skip this filter,
    // and AddToAll passes through it once per bucket, so a model ends up only where its flags
    // allow.
    if ((model->GetMeshFlags() & (1u << (bucket % kBuckets))) == 0) return;
  }
  buckets[bucket].push_back(item);
}

void RenderQueue::Remove(std::uint32_t bucket, Renderable* item) {
  if (!BucketValid(bucket)) return;
  auto& list = buckets[bucket];
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void RenderQueue::Add(const String& feature, Renderable* item) { Add(FeatureBucket(feature), item); }
void RenderQueue::Remove(const String& feature, Renderable* item) { Remove(FeatureBucket(feature), item); }

void RenderQueue::AddToAll(Renderable* item) {
  for (std::uint32_t b = 0; b < FeatureBucketCount(); ++b) Add(b, item);
}

void RenderQueue::RemoveFromAll(Renderable* item) {
  for (std::uint32_t b = 0; b < FeatureBucketCount(); ++b) Remove(b, item);
}

std::uint32_t RenderQueue::Count(std::uint32_t bucket) const {
  return bucket < kBuckets ? static_cast<std::uint32_t>(buckets[bucket].size()) : 0;
}

Renderable* RenderQueue::Get(std::uint32_t bucket, std::uint32_t index) const {
  // Out-of-range requests are answered quietly here and in Count, without the warning that Add and
  // Remove log.
  if (bucket >= kBuckets || index >= buckets[bucket].size()) return nullptr;
  return buckets[bucket][index];
}

void RenderQueue::AddOccluder(BoundsNode* occluder) {
  if (occluder) occluders.push_back(occluder);
}

void RenderQueue::RemoveOccluder(BoundsNode* occluder) {
  occluders.erase(std::remove(occluders.begin(), occluders.end(), occluder), occluders.end());
}

BoundsNode* RenderQueue::GetOccluder(std::uint32_t index) const {
  return index < occluders.size() ? occluders[index] : nullptr;
}

void RenderQueue::Render(const String& feature) { Render(FeatureBucket(feature)); }

void RenderQueue::ClearBucket(std::uint32_t bucket) {
  if (BucketValid(bucket)) buckets[bucket].clear();
}

void RenderQueue::ClearBucket(const String& feature) { ClearBucket(FeatureBucket(feature)); }

void RenderQueue::ClearAll() {
  for (auto& bucket : buckets) bucket.clear();
}

bool RenderQueue::ProjectedSizeCulls(float radius, float distance, float* size) {
  // Written as a negated comparison so that a NaN distance also leaves the object uncull‑tested.
  if (!(distance >= 0) || !(flags & kSizeCulling)) return false;
  ++SceneStatistics::counters[SceneStatistics::kVisibilityTests];
  // The sphere's diameter in pixels, with the field of view taken as vertical; the factors of two
  // in diameter and view height cancel. A height of 720, radius 1, tangent 0.5 and distance 10
  // give 720 / 5 = 144.
  const float projected = viewportHeight * radius / (tanHalfFov * distance);
  if (size) *size = projected;
  // Beyond sizeFarDistance a second limit joins the first. With minSize 4, sizeFarDistance 100 and
  // farMinSize 10, an object 8 pixels large stays at distance 50 and is culled at 150.
  if (projected < minSize || (distance > sizeFarDistance && projected < farMinSize)) {
    ++SceneStatistics::counters[SceneStatistics::kCulledBySize];
    return true;
  }
  return false;
}

// A single occluder must hide the whole sphere; two that cover half of it each do not add up. The
// planes are those PrepareOccluders built for the current Render.
bool RenderQueue::Occluded(const float sphereCentre[3], float sphereRadius) const {
  for (const BoundsNode* occluder : occluders) {
    if (occluder->ContainsSphere(sphereCentre, sphereRadius)) return true;
  }
  return false;
}

bool RenderQueue::DistanceCulls(float radius, float distance) const {
  if ((flags & kSmallObjectCulling) && radius <= smallRadius && distance - radius >= smallDistance) return true;
  if (flags & kDistanceSizeCulling) {
    const float beyond = distance - radius - nearDistance;
    const float range = farDistance - nearDistance;
    // A degenerate range is a step at the near distance.
    const float t = range > 0 ? std::clamp(beyond / range, 0.0f, 1.0f) : (beyond >= 0 ? 1.0f : 0.0f);
    // The least radius grows linearly from the near to the far distance, measured to the sphere's
    // near side. For distances 100 and 300 and radii 1 and 5, a sphere of radius 3 at 203 has t =
    // 0.5 and a limit of 3, so it is culled. Closer than the near distance t stays 0 and
    // nearMinRadius still applies.
    if (radius <= nearMinRadius + (farMinRadius - nearMinRadius) * t) return true;
  }
  return false;
}

void RenderQueue::PrepareOccluders() {
  if (occluders.empty()) return;
  if (camera) {
    // Nearest first: the largest z in the drawing camera's view space.
    const float* view = camera->GetView();
    auto depth = [view](const BoundsNode* o) {
      return o->position[0] * view[2] + o->position[1] * view[6] + o->position[2] * view[10] + view[14];
    };
    // The view looks down negative z, so a depth of -5 is nearer than -20 and sorts first. The
    // order matters below, where an occluder is only tested against those sorted ahead of it.
    std::stable_sort(occluders.begin(), occluders.end(),
                     [&](const BoundsNode* a, const BoundsNode* b) { return depth(a) > depth(b); });
    // An occluder that builds no planes (the camera is inside it) hides nothing this frame.
    std::erase_if(occluders, [this](BoundsNode* o) { return o->Setup(*camera) == 0; });
  } else {
    // Without a camera no occluder can know what it hides.
    occluders.clear();
  }
  if (occluders.size() >= 2) {
    std::vector<bool> removed(occluders.size(), false);
    for (std::size_t j = 0; j < occluders.size(); ++j) {
      if (removed[j]) continue;
      for (std::size_t k = j + 1; k < occluders.size(); ++k) {
        if (removed[k]) continue;
        float centre[3], radius = 0;
        occluders[k]->GetSphere(centre, radius);
        if (occluders[j]->ContainsSphere(centre, radius)) removed[k] = true;
      }
    }
    // Packs the survivors to the front in their sorted order; kept never passes j, so no entry is
    // overwritten before it is read.
    std::size_t kept = 0;
    for (std::size_t j = 0; j < occluders.size(); ++j) {
      if (!removed[j]) occluders[kept++] = occluders[j];
    }
    occluders.resize(kept);
  }
  SceneStatistics::counters[SceneStatistics::kOccludersInUse] += static_cast<std::uint32_t>(occluders.size());
}

void RenderQueue::Render(std::uint32_t bucket) {
  if (!BucketValid(bucket)) return;
  g_lastRendering = this;
  rendering = 1;
  video::Driver* driver = video::Driver::Instance();
  if (camera && driver) {
    const video::View view = camera->MakeView();
    driver->AddView(&view);
  }
  PrepareOccluders();

  Camera* c = GetCullCamera();
  viewportHeight = 1;
  tanHalfFov = 1;
  if (c) {
    std::uint32_t viewport[4];
    c->GetViewport(viewport);
    // The viewport corners are inclusive: rows 0 to 719 make a height of 720.
    viewportHeight = static_cast<float>(viewport[3] - viewport[1] + 1);
    tanHalfFov = std::tan(c->fieldOfView / 2);
  }
  if (driver) driver->passMask = 1u << bucket;

  // Index and size are read afresh on each turn, so an item that a Draw appends to this bucket is
  // drawn in the same pass and growth of the list does not upset the loop.
  for (std::size_t i = 0; i < buckets[bucket].size(); ++i) {
    Renderable* item = buckets[bucket][i];
    // Runs before the sphere and box are read, so an item can bring its bounds up to date here. A
    // zero skips the item and leaves its last cullState as it was.
    if (!item->Prepare()) continue;
    if (!c) {
      item->PrepareDraw();
      item->Draw();
      continue;
    }
    ++SceneStatistics::counters[SceneStatistics::kVisibilityTests];
    const float distance = Distance(item->sphereCentre, c->position);
    item->cameraDistance = distance;
    if (item->distanceCullable && DistanceCulls(item->sphereRadius, distance)) {
      ++SceneStatistics::counters[SceneStatistics::kCulledByDistance];
      item->cullState = Renderable::kCulled;
      continue;
    }
    // Reset first, so a size from an earlier pass does not linger when the size test is off or not
    // allowed for this item.
    item->projectedSize = Renderable::kSizeNotComputed;
    if (item->sizeCullable && ProjectedSizeCulls(item->sphereRadius, distance, &item->projectedSize)) {
      item->cullState = Renderable::kCulled;
      continue;
    }
    if ((flags & kFrustumCulling) && item->frustumTestable) {
      Frustum& frustum = c->GetFrustum();
      FrustumTest result = frustum.IntersectsSphere(item->sphereCentre, item->sphereRadius);
      item->cullState = static_cast<std::int32_t>(result);
      // The box is tried only when the sphere straddles the frustum, where it can still settle the
      // case; its result then replaces the sphere's in cullState.
      if (result == FrustumTest::Intersecting && item->boxTestable) {
        const float box[6] = {item->boxMin[0], item->boxMin[1], item->boxMin[2],
                              item->boxMax[0], item->boxMax[1], item->boxMax[2]};
        result = frustum.IntersectsBox(box);
        item->cullState = static_cast<std::int32_t>(result);
      }
      if (result == FrustumTest::Outside) {
        ++SceneStatistics::counters[SceneStatistics::kCulledByFrustum];
        continue;
      }
    } else {
      item->cullState = Renderable::kVisible;
    }
    if (flags & kOcclusionCulling) {
      ++SceneStatistics::counters[SceneStatistics::kVisibilityTests];
      if (Occluded(item->sphereCentre, item->sphereRadius)) {
        ++SceneStatistics::counters[SceneStatistics::kCulledByOccluders];
        item->cullState = Renderable::kCulled;
        continue;
      }
    }
    item->PrepareDraw();
    item->Draw();
  }

  // Occluders go together with the bucket, so they must be added again before the next bucket is
  // rendered, even within one frame. The pass mask returns to bucket 0's bit.
  ClearBucket(bucket);
  occluders.clear();
  rendering = 0;
  if (driver) driver->passMask = 1;
}

}  // namespace kiv::scene
