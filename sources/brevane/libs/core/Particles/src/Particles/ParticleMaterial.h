#pragma once
// The material set-up of an emitter: its render technique with the camera-distance fade prelude,
// the render state of its blend mode, and look-up and setting of named material parameters.
#include <cstdint>

#include "Particles/Particle.h"
#include "core/KivString.h"
#include "video/technique/Material.h"

namespace ps {

// Shader source that every particle technique receives: the vertex prelude computes the fade
// factor from the view depth; the variants multiply alpha or colour by it.
struct FadeShaderSnippet {
  static const char* const kPrelude;
  static const char* const kAlphaFade;
  static const char* const kColourFade;
  static const char* const kAlphaSoftDepthFade;
  static const char* const kColourSoftDepthFade;
};

constexpr const char* kCameraPositionParam = "_ps_camera_position_";
constexpr const char* kDistancesParam = "_ps_min_camera_distances_";

// Binds the technique of that name (with the fade prefixes of the blend mode), writes the blend
// state of modes 0 to 5 into the first pass and finds the two fade parameters.
void SetupMaterial(EmitterDef& def, const kiv::String& technique, std::uint32_t blendMode);
// Writes the blend factors, equation and constant of a blend mode 0 to 5 into a render state;
// answers false (nothing written) for other modes.
bool ApplyBlendMode(kiv::video::RenderState& state, std::uint32_t blendMode);

// Index of a named uniform that the material's first pass takes, or -1.
std::int32_t FindMaterialParameter(const kiv::video::Material& material, const kiv::String& name);
// Sets n floats of the uniform at that index (nothing for -1 or a size mismatch).
void SetMaterialParameter(kiv::video::Material& material, std::int32_t index, const float* values, std::uint32_t n);
// Reads back n floats of a uniform; false when the index is not a uniform of that size.
bool GetMaterialParameter(const kiv::video::Material& material, std::int32_t index, float* values, std::uint32_t n);

// Hash and equality of materials for grouping emitters. Both leave out the camera position that
// each view writes into one material per group, and neither touches the material's own state
// hash (the driver computes and caches that one with its own fold).
std::uint64_t MaterialHash(const kiv::video::Material& material);
bool MaterialsEqual(const kiv::video::Material& a, const kiv::video::Material& b);

}  // namespace ps
