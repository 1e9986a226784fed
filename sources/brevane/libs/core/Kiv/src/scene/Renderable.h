#pragma once
// kiv::scene::Renderable: what the render queue draws: prepared before culling, prepared for drawing
// when it survived culling, then drawn. It carries what the queue's culling reads and writes: the
// bounding sphere and box, the camera distance, the projected size, the result of the last culling
// pass and the four culling switches.
#include <cstdint>

#include "core/TypeIdentity.h"

namespace kiv::scene {

class Renderable {
  DECLARE_ROOT_TYPE_IDENTITY(Renderable, "Renderable")
 public:
  // Results of a culling pass (the values of FrustumTest).
  static constexpr std::int32_t kVisible = 0;
  static constexpr std::int32_t kCulled = 1;
  static constexpr std::int32_t kIntersecting = 2;
  static constexpr float kSizeNotComputed = 999999.0f;

  Renderable() = default;
  Renderable(const Renderable&) = delete;
  Renderable& operator=(const Renderable&) = delete;
  virtual ~Renderable() = default;

  // Before culling; non-zero when the object is to be considered.
  virtual std::int32_t Prepare() = 0;
  // For objects that survived culling.
  virtual void PrepareDraw() = 0;
  virtual void Draw() = 0;

  float sphereCentre[3] = {0, 0, 0};
  float sphereRadius = 0;
  float cameraDistance = 0;                // from the culling camera to sphereCentre
  float projectedSize = kSizeNotComputed;  // pixels, from the last projected-size test
  std::int32_t cullState = kVisible;
  float boxMin[3] = {-1, -1, -1};
  float boxMax[3] = {1, 1, 1};
  std::uint8_t distanceCullable = 1, frustumTestable = 1, sizeCullable = 1, boxTestable = 1;
};

}  // namespace kiv::scene
