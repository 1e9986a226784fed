#pragma once
// The per-device switches that shape pre-rendered icon pages, taken from the rendering switches.
#include <cstdint>

#include "TogglesManager/RenderToggles.h"

struct PreRenderSettings {
  // The pre-render switches of the device's rendering switches.
  static PreRenderSettings FromToggles(const RenderToggles& toggles) {
    PreRenderSettings s;
    s.preRenderTargetSizeFactor = toggles.preRenderTargetSizeFactor;
    s.specialPreRenderTargetSizeFactor = toggles.specialPreRenderTargetSizeFactor;
    s.preRenderAALevel = toggles.preRenderAALevel;
    s.preRenderAAScale = toggles.preRenderAAScale;
    s.use5551TextureModePreRenderLib = toggles.use5551TextureModePreRenderLib;
    s.useDepthHalfPreRenderLib = toggles.useDepthHalfPreRenderLib;
    s.removeDepthTexturePreRenderLib = toggles.removeDepthTexturePreRenderLib;
    return s;
  }

  float preRenderTargetSizeFactor = 1.0f;
  // Used instead of the factor above when not 0.
  float specialPreRenderTargetSizeFactor = 0.0f;
  // Sample count of the pages (2, 4, 8 or 16 make multisampled targets; 1 or more draws the pages
  // as an anti-aliased pass) and the render-target scale used while drawing them.
  std::int32_t preRenderAALevel = 0;
  float preRenderAAScale = 0.0f;
  bool use5551TextureModePreRenderLib = false;
  bool useDepthHalfPreRenderLib = false;
  bool removeDepthTexturePreRenderLib = false;

  float SizeFactor() const {
    return specialPreRenderTargetSizeFactor != 0.0f ? specialPreRenderTargetSizeFactor : preRenderTargetSizeFactor;
  }
};
