#pragma once
// Standard uniform semantics: the ids by which a shader's uniform reaches engine state. Technique
// reading gives a uniform its id (a standard name such as "matrix.world", a "rendertarget." name
// or a "$" global); the frame's uniform upload sends each id's value. The ids index the driver's
// standard-uniform table and its matrix cache, so they are stable numbers.
#include <cstdint>

namespace kiv::video {

enum StandardSemantic : std::int32_t {
  // Matrices. Every matrix that depends on the view or the projection has an oriented twin right
  // after it (id + 1), which follows the display's orientation; the upload takes the twin for
  // jobs drawn on the display.
  kSemWorld = 2,
  kSemView = 3,
  kSemViewOriented = 4,
  kSemProj = 5,
  kSemProjOriented = 6,
  kSemTexture0 = 7,  // texture slot k's matrix is kSemTexture0 + k (kTextureMatrixCount of them)
  kSemWorldI = 15,
  kSemWorldT = 16,
  kSemWorldIT = 17,
  kSemViewI = 18,
  kSemViewIOriented = 19,
  kSemViewT = 20,
  kSemViewTOriented = 21,
  kSemViewIT = 22,
  kSemViewITOriented = 23,
  kSemProjT = 24,
  kSemProjTOriented = 25,
  kSemProjI = 26,
  kSemProjIOriented = 27,
  kSemWorldViewProj = 28,
  kSemWorldViewProjOriented = 29,
  kSemWorldViewProjI = 30,
  kSemWorldViewProjIOriented = 31,
  kSemWorldViewProjT = 32,
  kSemWorldViewProjTOriented = 33,
  kSemWorldViewProjIT = 34,
  kSemWorldViewProjITOriented = 35,
  kSemWorldView = 36,
  kSemWorldViewOriented = 37,
  kSemWorldViewI = 38,
  kSemWorldViewIOriented = 39,
  kSemWorldViewT = 40,
  kSemWorldViewTOriented = 41,
  kSemWorldViewIT = 42,
  kSemWorldViewITOriented = 43,
  kSemViewProj = 44,
  kSemViewProjOriented = 45,
  kSemViewProjI = 46,
  kSemViewProjIOriented = 47,
  kSemLastMatrix = kSemViewProjIOriented,

  // Scene and camera ("OS": in the object space of the job's world matrix).
  kSemSceneUp = 49,
  kSemSceneFront = 50,
  kSemSceneRight = 51,
  kSemCameraPosition = 53,
  kSemCameraPositionOS = 54,
  kSemCameraFront = 55,
  kSemCameraFrontOS = 56,
  kSemCameraRight = 57,
  kSemCameraRightOS = 58,
  kSemCameraUp = 59,
  kSemCameraUpOS = 60,
  kSemLinearDepthPlane = 61,
  kSemCameraNearDistance = 62,
  kSemCameraFarDistance = 63,

  // Lights: a count, then arrays of one entry per light.
  kSemDirectionalCount = 66,
  kSemDirectionalDirection = 67,
  kSemDirectionalDirectionOS = 68,
  kSemDirectionalAmbient = 69,
  kSemDirectionalDiffuse = 70,
  kSemDirectionalSpecular = 71,
  kSemDirectionalShadow = 72,
  kSemDirectionalMaxShadow = 73,
  kSemPointCount = 74,
  kSemPointPosition = 75,
  kSemPointPositionOS = 76,
  kSemPointAmbient = 77,
  kSemPointDiffuse = 78,
  kSemPointSpecular = 79,
  kSemPointAttenuationConstant = 80,
  kSemPointAttenuationLinear = 81,
  kSemPointAttenuationQuadratic = 82,
  kSemSpotCount = 83,
  kSemSpotPosition = 84,
  kSemSpotPositionOS = 85,
  kSemSpotDirection = 86,
  kSemSpotDirectionOS = 87,
  kSemSpotAmbient = 88,
  kSemSpotDiffuse = 89,
  kSemSpotSpecular = 90,
  kSemSpotConeAngle = 91,
  kSemSpotSmoothBeginAngle = 92,

  // Fog.
  kSemFogEnabled = 95,
  kSemFogColor = 96,
  kSemFogStart = 97,
  kSemFogEnd = 98,
  kSemFogRange = 99,
  kSemFogRangeI = 100,

  // Material and mesh.
  kSemTextureCount = 103,
  kSemMaterialColor = 104,
  kSemMeshCenter = 107,
  kSemMeshLod = 108,
  kSemMeshLodColor = 109,
  kSemNodeTransforms = 110,

  // Driver.
  kSemViewportSize = 115,
  kSemProj2d = 116,
  kSemDriverFrame = 117,
  kSemDriverTime = 118,
  kSemDriverFracTime = 119,
  kSemDriverWrapTime = 120,

  // Render targets by registry index: ratio (used size over allocated size) and size. Each range
  // starts with the display's default target and the previous effect buffer, then registered
  // targets 0 to kAddressableTargets - 1.
  kSemTargetRatioDefault = 123,
  kSemTargetRatioPrevious = 124,
  kSemTargetRatio = 125,
  kSemTargetSizeDefault = 159,
  kSemTargetSizePrevious = 160,
  kSemTargetSize = 161,

  // "$" global parameters: kSemGlobal + the parameter's index.
  kSemGlobal = 194,
};

// Texture matrices: one per texture slot of a pass.
constexpr std::int32_t kTextureMatrixCount = 8;
// Render targets that "rendertarget." uniforms can address by registry index.
constexpr std::int32_t kAddressableTargets = 32;

static_assert(kSemTexture0 + kTextureMatrixCount == kSemWorldI, "texture matrices run into the world inverse");
static_assert(kSemTargetRatio + kAddressableTargets <= kSemTargetSizeDefault, "target ranges overlap");
static_assert(kSemTargetSize + kAddressableTargets <= kSemGlobal, "target sizes run into the globals");

}  // namespace kiv::video
