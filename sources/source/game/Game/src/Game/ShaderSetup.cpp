/*
 * Turns the rendering switches and the GPU's description into a plain result and changes no driver
 * state itself. The checks append their defines in a fixed order and are mostly independent, so
 * one renderer string can match several of them.
 */
#include "Game/ShaderSetup.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::int32_t kMinShadowSize = 128;
constexpr std::int32_t kMaxShadowSize = 2048;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, which a plain char may
           // hold, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

ShaderSetup ChooseShaderSetup(const RenderToggles& t, const ShaderSetupInputs& in) {
  ShaderSetup s;
  const auto define = [&s](const char* name, const char* value = "") { s.defines.emplace_back(name, value); };
  if (in.colorCorrection) {
    define("COLOR_CORRECTION");
    define(t.postFX && t.useColorCorrectionPostFX ? "COLOR_CORRECTION_POSTFX" : "COLOR_CORRECTION_SIMPLE");
  }
  if (in.renderer == "NVIDIA Tegra 3") define("USE_TEGRA3");
  // "NVIDIA Tegra 3" passes this test too and gets both defines while depthFullEnabled is off.
  if ((Contains(in.renderer, "Tegra") || Contains(in.renderer, "tegra")) && !in.depthFullEnabled)
    define("USE_ULP_GEFORCE");
  if (Contains(in.renderer, "PowerVR") || Contains(in.renderer, "powervr")) define("USE_POWERVR");
  if (in.renderer == "Adreno (TM) 306") s.disableMapBufferRange = true;
  if (in.renderer == "Immersion.16" || !t.useBatching) s.batchingOff = true;
  if (t.useFog) define("USE_FOG");
  if (t.shadowsCastGroup != 0 && !in.shadowTargetExists) {
    define("USE_SHADOWS");
    static const char* const kPcf[] = {"SHADOWS_PCF_NO", "SHADOWS_PCF_LOW", "SHADOWS_PCF_NORMAL", "SHADOWS_PCF_HIGH"};
    // A quality outside 0 to 3 adds no PCF define, yet the shadows stay on.
    if (t.shadowsPCFQuality >= 0 && t.shadowsPCFQuality <= 3) define(kPcf[t.shadowsPCFQuality]);
    s.shadows = true;
    // The lower bound comes first so that the driver's limit wins over it: 64 becomes 128 x 64,
    // 4096 becomes 2048 x 1024 where the driver allows it, and a limit of 0 gives 0 x 0.
    std::int32_t width = std::max(t.shadowsResolution, kMinShadowSize);
    width = std::min(width, in.maxTextureSize);
    width = std::min(width, kMaxShadowSize);
    s.shadowWidth = static_cast<std::uint32_t>(std::max(width, 0));
    s.shadowHeight = s.shadowWidth / 2;
  }
  if (t.useLightingWithSpecular) define("LIGHTING_WITH_SPECULAR");
  if (t.useSpotlights) define("LIGHTING_USE_SPOTLIGHTS");
  if (t.usePointLights) define("LIGHTING_USE_POINT_LIGHTS");
  if (Contains(in.renderer, "VideoCore IV HW")) define("LIGHTING_DIRECTIONAL_WITHOUT_ARRAY");
  define("USE_CAR_QUALITY_LIGHTING");
  if (t.useVertexFresnel) define("USE_VERTEX_FRESNEL");
  // The whole model name has to match, so at most one round adds the define.
  for (const char* model : {"GT-P3100", "SM-T110", "SM-T111"}) {
    if (EqualsIgnoringCase(in.deviceModel, model)) define("USE_P3100_MODEL");
  }
  if (in.depthTexture) define("COMPUTE_LINEAR_DEPTH");
  if (t.useDoubleDiffuseMap) define("ENABLE_DOUBLE_DIFFUSE_MAP");
  define("WORLD_COORDS_TO_UV1", "0.00048828125+0.5");
  if (t.lowGPUConfig) define("USE_LOW_SHADER");
  define("GAME");
  return s;
}

bool UsesDepthTexture(const RenderToggles& t, bool driverHasDepthTextures) {
  // Depth of field counts only together with customPostFX, while useSSAO is enough by itself; both
  // need postFX.
  return driverHasDepthTextures && t.postFX && ((t.useDof && t.customPostFX) || t.useSSAO);
}
