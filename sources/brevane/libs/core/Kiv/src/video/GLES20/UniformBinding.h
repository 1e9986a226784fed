#pragma once
// Standard uniform semantics: the names by which shaders reach engine state, their ids and types.
#include <cstdint>

#include "core/KivString.h"

namespace kiv::video {

class Driver;

enum StandardSemantic : std::int32_t {
  kSemWorld = 2,
  kSemView = 3,
  kSemViewOriented = 4,
  kSemProj = 5,
  kSemProjOriented = 6,
  kSemTexture0 = 7,
  kSemWorldI = 15,
  kSemWorldViewProj = 28,
  kSemWorldView = 36,
  kSemViewProj = 44,
  kSemLastMatrix = 47,
  kSemSceneUp = 49,
  kSemCameraPosition = 53,
  kSemLinearDepthPlane = 61,
  kSemDirectionalCount = 66,
  kSemPointCount = 74,
  kSemSpotCount = 83,
  kSemFogEnabled = 95,
  kSemTextureCount = 103,
  kSemMaterialColor = 104,
  kSemMeshCenter = 107,
  kSemMeshLod = 108,
  kSemNodeTransforms = 110,
  kSemViewportSize = 115,
  kSemProj2d = 116,
  kSemTargetRatioDefault = 123,
  kSemTargetRatioPrevious = 124,
  kSemTargetRatio = 125,
  kSemTargetSizeDefault = 159,
  kSemTargetSizePrevious = 160,
  kSemTargetSize = 161,
  kSemGlobal = 194,
};

// Render targets that "rendertarget." uniforms can address by registry index.
constexpr std::int32_t kAddressableTargets = 32;

struct SemanticInfo {
  std::int32_t id = -1;
  std::uint8_t type = 0;
  std::uint16_t count = 0;
};

// The semantic of a standard name (letter case ignored); id -1 when the name is not standard.
// "rendertarget." names are resolved through the driver's registry; "$" globals are not handled.
SemanticInfo LookupSemantic(const String& name, const Driver& driver);

}  // namespace kiv::video
