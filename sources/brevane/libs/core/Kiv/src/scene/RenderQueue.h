#pragma once
// kiv::scene::RenderQueue collects the drawables of a frame in 32 buckets, one per shader feature of
// the driver, and draws one bucket at a time: each drawable is prepared, tested against distance,
// projected size, the culling camera's frustum and the occluder boxes, and only then prepared for
// drawing and drawn. Buckets and occluders are filled anew every frame by the game.
//
// kiv::scene::BoundsNode is an occluder: an oriented box that hides whatever lies entirely behind it
// as seen from the camera.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv::scene {

class Camera;
class Renderable;

class BoundsNode {
 public:
  static constexpr std::uint32_t kMaxPlanes = 9;

  // size: the box's full extents.
  explicit BoundsNode(const float boxSize[3]);
  BoundsNode(const BoundsNode&) = delete;
  BoundsNode& operator=(const BoundsNode&) = delete;
  virtual ~BoundsNode() = default;

  virtual std::int32_t Query() const { return 0; }
  // Builds the planes of the volume hidden behind the box from the camera's position: 1 when
  // built, 0 when the camera is inside the box or on its surface (the previous planes stay).
  virtual std::int32_t Setup(Camera& camera);
  // Whether the sphere lies entirely in the hidden volume (always, before any plane was built).
  virtual bool ContainsSphere(const float sphereCentre[3], float sphereRadius) const;
  // Centre = position, radius = half the largest extent.
  virtual void GetSphere(float outCentre[3], float& outRadius) const;

  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float size[3] = {1, 1, 1};
  std::uint32_t planeCount = 0;
  float planes[kMaxPlanes][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0},
                                 {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};
};

class RenderQueue {
 public:
  static constexpr std::uint32_t kBuckets = 32;
  // Culling switches.
  static constexpr std::uint32_t kFrustumCulling = 1u << 0;
  static constexpr std::uint32_t kSmallObjectCulling = 1u << 1;
  static constexpr std::uint32_t kSizeCulling = 1u << 2;
  static constexpr std::uint32_t kOcclusionCulling = 1u << 3;
  static constexpr std::uint32_t kDistanceSizeCulling = 1u << 4;

  // The queue that last started Render; null after any queue is destroyed.
  static RenderQueue* LastRendering();

  RenderQueue() = default;
  RenderQueue(const RenderQueue&) = delete;
  RenderQueue& operator=(const RenderQueue&) = delete;
  virtual ~RenderQueue();

  virtual void Add(Renderable* item) { Add(0u, item); }
  virtual void Remove(Renderable* item) { Remove(0u, item); }
  // Appends (duplicates are kept); a model whose mesh flags lack the bucket's bit is not added.
  virtual void Add(std::uint32_t bucket, Renderable* item);
  // Removes every occurrence.
  virtual void Remove(std::uint32_t bucket, Renderable* item);
  virtual void Add(const String& feature, Renderable* item);
  virtual void Remove(const String& feature, Renderable* item);
  // Add or Remove in bucket 0 and the bucket of every feature id the driver has handed out.
  virtual void AddToAll(Renderable* item);
  virtual void RemoveFromAll(Renderable* item);
  virtual std::uint32_t Count(std::uint32_t bucket) const;
  virtual Renderable* Get(std::uint32_t bucket, std::uint32_t index) const;
  virtual void AddOccluder(BoundsNode* occluder);
  virtual void RemoveOccluder(BoundsNode* occluder);
  virtual std::uint32_t OccluderCount() const { return static_cast<std::uint32_t>(occluders.size()); }
  virtual BoundsNode* GetOccluder(std::uint32_t index) const;
  virtual void SetCullCamera(Camera* c) { cullCamera = c; }
  // The culling camera when set, else the drawing camera.
  virtual Camera* GetCullCamera() const { return cullCamera ? cullCamera : camera; }
  virtual void SetCamera(Camera* c) { camera = c; }
  virtual void Render() { Render(0u); }
  // Culls and draws bucket b, then empties it and the occluder list.
  virtual void Render(std::uint32_t bucket);
  virtual void Render(const String& feature);
  virtual void ClearBucket(std::uint32_t bucket);
  virtual void ClearBucket(const String& feature);
  virtual void ClearAll();

  // The projected-size test of a radius at a camera distance (only for distance >= 0 with size
  // culling on); true when culled. The size, when computed, is written to *size.
  bool ProjectedSizeCulls(float radius, float distance, float* size = nullptr);
  // The occluders left after elimination contain the sphere.
  bool Occluded(const float sphereCentre[3], float sphereRadius) const;

  std::int32_t rendering = 0;
  Camera* camera = nullptr;
  float viewportHeight = 1;
  float tanHalfFov = 1;
  std::vector<BoundsNode*> occluders;
  std::vector<Renderable*> buckets[kBuckets];
  Camera* cullCamera = nullptr;
  std::uint32_t flags = 0;
  float smallDistance = 0, smallRadius = 0;
  float nearDistance = 0, nearMinRadius = 0, farDistance = 0, farMinRadius = 0;
  float minSize = 0;
  float sizeFarDistance = 0, farMinSize = 0;

 private:
  // Sorts the occluders nearest first, builds their planes and drops the ones hidden by nearer
  // ones (and the ones that could not build planes).
  void PrepareOccluders();
  // The distance rules of a drawable at a camera distance; true when culled.
  bool DistanceCulls(float radius, float distance) const;
};

}  // namespace kiv::scene
