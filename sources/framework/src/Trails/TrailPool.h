#pragma once
// The one pool of 256 trails. Owners take a trail, set its parameters and feed it segments every
// frame, and give it back at once or after a fade time; the pool updates every taken trail once per
// frame and draws the visible ones of a layer with its own painter.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Trails/Trail.h"
#include "video/Painter.h"

namespace kiv::scene {
class Camera;
}

class TrailPool {
 public:
  static constexpr std::uint32_t kTrailCount = 256;
  // Trails whose box lies farther than this from the camera are not drawn.
  static constexpr float kDrawDistance = 30.0f;

  // Becomes the process-wide pool; the destructor clears that again.
  TrailPool();
  virtual ~TrailPool();
  TrailPool(const TrailPool&) = delete;
  TrailPool& operator=(const TrailPool&) = delete;

  // The process-wide pool, or null.
  static TrailPool* Instance();

  // The first free trail, emptied, with the parameters its last owner left; null when all are taken.
  Trail* Acquire();
  // Gives a trail back: at once, or with fadeMs > 0 after that many milliseconds of further
  // updates and drawing. Null and foreign trails are ignored.
  void Release(Trail* trail, float fadeMs);
  // Updates every taken trail and frees released ones whose time has run out.
  void Update(std::int32_t dtMs);
  // Draws the taken, visible trails of the layer with at least 3 points, in view and near the
  // camera, then flushes the painter. Nothing without a camera.
  void Render(std::uint8_t layer, kiv::scene::Camera* camera);

  kiv::video::Painter& GetPainter() { return *painter_; }
  // Vertices of the last trail drawn (four per quad).
  const std::vector<kiv::video::PainterVertex>& Scratch() const { return scratch_; }
  bool InUse(std::uint32_t slot) const { return inUse_[slot] != 0; }
  Trail& Slot(std::uint32_t slot) { return trails_[slot]; }

 private:
  std::int32_t IndexOf(const Trail* trail) const;
  void Free(std::uint32_t slot);
  // Fills the scratch array with the trail's quads and its box (min x, y, z, max x, y, z).
  void BuildQuads(const Trail& trail, float box[6]);

  std::array<Trail, kTrailCount> trails_;
  std::array<std::uint8_t, kTrailCount> inUse_{};
  std::array<float, kTrailCount> releaseMs_{};
  std::vector<kiv::video::PainterVertex> scratch_;
  std::unique_ptr<kiv::video::Painter> painter_;
};
