#pragma once
// PostFXLayers: the level's small stack of post-effect materials. Three layers, each enabled or not
// with its material; the highest enabled layer is the top (layer 0 when none is). A change of the
// top, or a new material on the top, blends over a duration: the drawn material switches to the
// new top at the blend's midpoint, and the new top takes over once the blend ends.
#include <array>
#include <cstdint>
#include <memory>

namespace kiv::video {
class Material;
}  // namespace kiv::video

class PostFXLayers {
 public:
  static constexpr std::int32_t kLayerCount = 3;
  static constexpr std::uint32_t kDefaultBlendMs = 1000;

  struct Layer {
    bool enabled = false;
    std::shared_ptr<const kiv::video::Material> material;
  };

  // Enables or disables a layer; when the top changes, the blend to the new top restarts over ms
  // (0: at once). An index outside the stack does nothing.
  void SetLayerEnabled(std::int32_t index, bool enabled, std::uint32_t ms);
  // Stores a layer's material (null is ignored); on the current top the blend restarts over ms.
  void SetLayerMaterial(std::int32_t index, std::shared_ptr<const kiv::video::Material> material, std::uint32_t ms);
  // Advances the blend; at its end the next top becomes the top.
  void Update(std::uint32_t ms);
  // The material to draw: the top's, or the next top's once the blend is half way.
  const kiv::video::Material* GetMaterial() const;

  std::int32_t GetTop() const { return top_; }
  std::int32_t GetNextTop() const { return nextTop_; }
  float GetBlendValue() const { return blendValue_; }
  bool IsBlending() const { return blendRunning_; }
  const Layer& GetLayer(std::int32_t index) const { return layers_[static_cast<std::size_t>(index)]; }

 private:
  std::int32_t HighestEnabled() const;
  void RestartBlend(std::uint32_t ms);

  std::array<Layer, kLayerCount> layers_{};
  std::int32_t top_ = 0;
  std::int32_t nextTop_ = -1;
  std::uint32_t blendElapsedMs_ = 0;
  float blendValue_ = 0.0f;
  std::uint32_t blendDurationMs_ = kDefaultBlendMs;
  bool blendRunning_ = false;
};
