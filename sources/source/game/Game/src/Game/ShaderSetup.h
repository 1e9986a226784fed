#pragma once
// The shader set-up chosen at start from the rendering switches and the GPU: the defines every
// shader is compiled with (in order), the driver features to switch off and the shadow map's size.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TogglesManager/RenderToggles.h"

struct ShaderSetupInputs {
  std::string renderer;             // the OpenGL renderer string
  std::string deviceModel;          // kiv::System::GetDeviceModel
  bool colorCorrection = false;     // the remote options enable colour correction
  bool depthFullEnabled = false;    // driver feature 3 supported and switched on
  bool shadowTargetExists = false;  // a shadow map was made before
  bool depthTexture = false;        // the depth-texture switch
  std::int32_t maxTextureSize = 0;  // the driver's largest texture side
};

struct ShaderSetup {
  std::vector<std::pair<std::string, std::string>> defines;
  bool disableMapBufferRange = false;  // driver feature 19 off
  bool batchingOff = false;
  bool shadows = false;
  std::uint32_t shadowWidth = 0, shadowHeight = 0;
};

ShaderSetup ChooseShaderSetup(const RenderToggles& toggles, const ShaderSetupInputs& in);

// The depth-texture switch: on where the driver has depth textures and a post effect reads the
// scene's linear depth (the depth of field, or screen-space ambient occlusion) with the post-effect
// chain on.
bool UsesDepthTexture(const RenderToggles& toggles, bool driverHasDepthTextures);
