#pragma once
// One compiled combination of a shader program: flavour values and skinning weight count, with
// the tables that tell frame execution which input sits at which attribute location, which
// uniform at which location and which sampler on which texture unit.
#include <cstdint>
#include <vector>

#include "core/KivString.h"
#include "video/Driver/ShaderParameter.h"
#include "video/technique/ParameterTable.h"

namespace kiv::video {

struct VariantInput {
  AttributeDesc record;
  String name;
  bool active = false;
  std::int32_t location = -1;
};

struct VariantSampler {
  SamplerDesc record;
  String name;
  bool active = false;
  std::int32_t unit = -1;
};

class ShaderVariant {
 public:
  static constexpr std::uint8_t kActive = 1;  // uniform record flag: active in the linked program

  ShaderVariant() = default;
  ShaderVariant(const ShaderVariant&) = delete;
  ShaderVariant& operator=(const ShaderVariant&) = delete;
  // Deletes the program (forgotten on every lane) and the shaders on the calling lane.
  virtual ~ShaderVariant();
  virtual std::uint32_t GetSkinCount() const { return skinCount; }

  bool IsUniformActive(std::size_t index) const {
    return index < uniformTable.size() && (uniformTable[index].flags & kActive) != 0;
  }

  std::uint8_t skinCount = 0;
  std::int32_t boneCapacity = 0;
  std::uint32_t vertexShader = 0, fragmentShader = 0, program = 0;
  // Whether the last compile of this variant linked; a variant that did not is never drawn with.
  bool linked = false;
  std::uint32_t key = 0;
  std::vector<std::uint32_t> valueIndices;
  std::int32_t activeSamplerCount = 0, activeAlphaSamplerCount = 0;
  std::vector<VariantInput> inputTable;
  std::vector<ShaderParameter> uniformTable;
  std::vector<VariantSampler> samplerTable, alphaSamplerTable;
};

}  // namespace kiv::video
