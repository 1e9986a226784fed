#pragma once
// Where a driver-bound sampler takes its texture from, coded in one number (the sampler's
// `sourceId`): the colour or the depth texture of a render target, a texture a technique pins, or
// a global texture, each as an index above the base of its own range; or no source at all (a
// render target that could not be reserved). Codes below the first range are samplers the driver
// does not resolve. Technique reading writes the codes, the frame's texture binding reads them.
#include <cstdint>

namespace kiv::video {

enum class SamplerSourceKind : std::uint8_t {
  kNotDriverBound,  // below the first range
  kColorTarget,     // a render target's colour texture
  kDepthTarget,     // a render target's depth texture
  kPinnedTexture,   // a texture file a technique names (the driver's pinned list)
  kGlobalTexture,   // a "$" name (the driver's global textures)
  kNone,            // bound to nothing
};

struct SamplerSource {
  SamplerSourceKind kind = SamplerSourceKind::kNotDriverBound;
  std::int32_t index = 0;  // in the kind's list (render targets, pinned or global textures)
};

namespace sampler_source {
inline constexpr std::int32_t kColorTargetBase = 0x10000;
inline constexpr std::int32_t kDepthTargetBase = 0x15000;
inline constexpr std::int32_t kPinnedTextureBase = 0x20000;
inline constexpr std::int32_t kGlobalTextureBase = 0x30000;
// Global textures stay below this, so that no index reaches the code of no source.
inline constexpr std::int32_t kGlobalTextureEnd = 0x40000;
inline constexpr std::int32_t kNoSource = 0x99999;
}  // namespace sampler_source

static_assert(sampler_source::kColorTargetBase < sampler_source::kDepthTargetBase &&
                  sampler_source::kDepthTargetBase < sampler_source::kPinnedTextureBase &&
                  sampler_source::kPinnedTextureBase < sampler_source::kGlobalTextureBase &&
                  sampler_source::kGlobalTextureBase < sampler_source::kGlobalTextureEnd &&
                  sampler_source::kGlobalTextureEnd <= sampler_source::kNoSource,
              "the sampler source ranges must not overlap");

// The code of a source; an index at or past the end of its kind's range gives no source.
constexpr std::int32_t EncodeSamplerSource(SamplerSourceKind kind, std::int32_t index) {
  using namespace sampler_source;
  std::int32_t base = 0, end = 0;
  switch (kind) {
    case SamplerSourceKind::kColorTarget:
      base = kColorTargetBase, end = kDepthTargetBase;
      break;
    case SamplerSourceKind::kDepthTarget:
      base = kDepthTargetBase, end = kPinnedTextureBase;
      break;
    case SamplerSourceKind::kPinnedTexture:
      base = kPinnedTextureBase, end = kGlobalTextureBase;
      break;
    case SamplerSourceKind::kGlobalTexture:
      base = kGlobalTextureBase, end = kGlobalTextureEnd;
      break;
    case SamplerSourceKind::kNotDriverBound:
      return index >= 0 && index < kColorTargetBase ? index : kNoSource;
    case SamplerSourceKind::kNone:
      return kNoSource;
  }
  return index >= 0 && index < end - base ? base + index : kNoSource;
}

constexpr SamplerSource DecodeSamplerSource(std::int32_t code) {
  using namespace sampler_source;
  if (code < kColorTargetBase) return {SamplerSourceKind::kNotDriverBound, code};
  if (code == kNoSource || code >= kGlobalTextureEnd) return {SamplerSourceKind::kNone, 0};
  if (code >= kGlobalTextureBase) return {SamplerSourceKind::kGlobalTexture, code - kGlobalTextureBase};
  if (code >= kPinnedTextureBase) return {SamplerSourceKind::kPinnedTexture, code - kPinnedTextureBase};
  if (code >= kDepthTargetBase) return {SamplerSourceKind::kDepthTarget, code - kDepthTargetBase};
  return {SamplerSourceKind::kColorTarget, code - kColorTargetBase};
}

}  // namespace kiv::video
