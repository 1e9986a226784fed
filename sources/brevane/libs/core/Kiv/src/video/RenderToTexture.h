#pragma once
// An off-screen layer: a material for one full-screen post effect plus where its output goes.
// The driver draws its layer list after the scene, one full-screen quad per layer, ping-ponging
// between two intermediate targets. Layers never test or write depth.
#include <cstdint>

#include "core/KivString.h"
#include "video/Material.h"

namespace kiv::video {

class RenderToTexture : public Material {
 public:
  static constexpr const char* kDefaultFormat = "T888 D16";

  // Binds the named technique from the technique cache, with depth test and write off in every
  // pass record (the technique itself is unchanged).
  explicit RenderToTexture(const String& techniqueName);
  // A copy of a material, with depth test and write off in every pass record.
  explicit RenderToTexture(const Material& material);

  String format{kDefaultFormat};  // render-target format text in the driver's syntax
  std::int32_t spareValue = 0;
  std::int32_t targetIndex = -1;  // -1: the current ping-pong target; else a driver target index
  std::uint8_t swap = 1;          // toggle the ping-pong buffer before drawing this layer

 private:
  void DisableDepth();
};

}  // namespace kiv::video
