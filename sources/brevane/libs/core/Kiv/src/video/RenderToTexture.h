#pragma once
// An off-screen layer: a material for one full-screen post effect plus where its output goes.
// The driver draws its layer list after the scene, one full-screen quad per layer, ping-ponging
// between two intermediate targets. Layers never test or write depth.
#include <cstdint>

#include "core/KivString.h"
#include "video/technique/Material.h"

namespace kiv::video {

class RenderToTexture : public Material {
 public:
  static constexpr const char* kDefaultFormat = "T888 D16";

  // Binds the named technique from the technique cache, with depth test and write off in every
  // pass record (the technique itself is unchanged).
  explicit RenderToTexture(const String& techniqueName);
  // A copy of a material, with depth test and write off in every pass record.
  explicit RenderToTexture(const Material& material);

  // Where the layer draws is the material's effectTarget (-1: the current ping-pong target, else
  // a driver render-target index, default -1), and whether the driver toggles its ping-pong
  // buffer before the layer is the material's pingPong (default 1 for layers).
  std::int32_t TargetIndex() const { return effectTarget; }
  void SetTargetIndex(std::int32_t index) { effectTarget = index; }
  bool Swaps() const { return pingPong != 0; }

  String format{kDefaultFormat};  // render-target format text in the driver's syntax
  std::int32_t spareValue = 0;

 private:
  // Layer defaults, and depth test and write off in every pass record.
  void PrepareLayer();
};

}  // namespace kiv::video
