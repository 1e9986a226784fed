/*
 * Keeps one blend timer for the whole stack: the setters restart it, Update advances it and
 * commits nextTop_ to top_, and GetMaterial picks one of the two from the blend value.
 */
#include "GameLevel/PostFXLayers.h"

#include <utility>

namespace {

bool InRange(std::int32_t index) { return index >= 0 && index < PostFXLayers::kLayerCount; }

}  // namespace

std::int32_t PostFXLayers::HighestEnabled() const {
  for (std::int32_t i = kLayerCount - 1; i >= 0; --i) {
    if (layers_[static_cast<std::size_t>(i)].enabled) return i;
  }
  return 0;
}

void PostFXLayers::RestartBlend(std::uint32_t ms) {
  blendElapsedMs_ = 0;
  blendValue_ = 0.0f;
  blendDurationMs_ = ms;
  blendRunning_ = true;
  // A zero duration ends inside this call, so no later Update is needed.
  if (ms == 0) Update(0);
}

void PostFXLayers::SetLayerEnabled(std::int32_t index, bool enabled, std::uint32_t ms) {
  if (!InRange(index)) return;
  const std::int32_t oldTop = HighestEnabled();
  layers_[static_cast<std::size_t>(index)].enabled = enabled;
  const std::int32_t newTop = HighestEnabled();
  if (oldTop == newTop) return;
  nextTop_ = newTop;
  RestartBlend(ms);
}

void PostFXLayers::SetLayerMaterial(std::int32_t index, std::shared_ptr<const kiv::video::Material> material,
                                    std::uint32_t ms) {
  if (!InRange(index) || !material) return;
  layers_[static_cast<std::size_t>(index)].material = std::move(material);
  // A layer that is not the top changes nothing drawn, so its material is stored without a blend.
  if (index == top_) RestartBlend(ms);
}

void PostFXLayers::Update(std::uint32_t ms) {
  if (!blendRunning_) return;
  blendElapsedMs_ += ms;
  blendValue_ = blendDurationMs_ == 0 || blendElapsedMs_ >= blendDurationMs_
                    ? 1.0f
                    : static_cast<float>(blendElapsedMs_) / static_cast<float>(blendDurationMs_);
  if (blendValue_ < 1.0f) return;
  // nextTop_ is -1 when only the top's material changed; top_ then stays.
  if (nextTop_ >= 0) top_ = nextTop_;
  nextTop_ = -1;
  blendRunning_ = false;
  blendElapsedMs_ = 0;
  blendValue_ = 0.0f;
}

const kiv::video::Material* PostFXLayers::GetMaterial() const {
  // Over 1000 ms, 499 ms still draws the old top and 500 ms the next.
  const std::int32_t shown = nextTop_ >= 0 && blendValue_ >= 0.5f ? nextTop_ : top_;
  return layers_[static_cast<std::size_t>(shown)].material.get();
}
