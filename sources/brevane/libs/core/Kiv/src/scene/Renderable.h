#pragma once
// kiv::scene::Renderable: what the render queue draws: prepared before culling, prepared for drawing
// when it survived culling, then drawn.
#include <cstdint>

#include "core/TypeIdentity.h"

namespace kiv::scene {

class Renderable {
  DECLARE_ROOT_TYPE_IDENTITY(Renderable, "Renderable")
 public:
  Renderable() = default;
  Renderable(const Renderable&) = delete;
  Renderable& operator=(const Renderable&) = delete;
  virtual ~Renderable() = default;

  // Before culling; 1 when the object is drawable.
  virtual std::int32_t Prepare() = 0;
  // For objects that survived culling.
  virtual void PrepareDraw() = 0;
  virtual void Draw() = 0;
};

}  // namespace kiv::scene
