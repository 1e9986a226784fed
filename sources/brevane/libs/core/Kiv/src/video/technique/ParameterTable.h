#pragma once
// The shader inputs of a render pass: uniforms, vertex attributes and samplers, each with a
// name-to-index map. A pass holds two: one the driver supplies, one a material supplies.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/KivString.h"
#include "video/Driver/ShaderParameter.h"

namespace kiv::video {

// A vertex input of a pass.
struct AttributeDesc {
  std::uint8_t registered = 0;     // set when the shader program registered the input
  std::uint32_t programIndex = 0;  // index in the program variant's input table
  std::int32_t streamCode = 13;    // vertex stream code (13 = custom)
  String streamName;               // short stream name ("uv0", "positions", ...)
  std::int32_t typeCode = 3;       // attribute type (3 = vec4)
};

struct SamplerDesc {
  std::uint8_t registered = 0;
  std::uint8_t driverBound = 0;
  std::int32_t programIndex = 0;
  std::int32_t sourceId = 0;
  std::uint8_t wrapS = 0, wrapT = 0;
  std::uint8_t filter = 0;
  std::int32_t channel = 12;
  std::int32_t kind = 1;
  std::int32_t uvSet = 0;
  std::int32_t anisotropy = 0;
  String textureName;
};

class ParameterTable {
 public:
  // Appends a uniform and maps its name; pads the bound lists and records offset and size.
  std::int32_t AddUniform(const String& name, const ShaderParameter& value);
  std::int32_t AddAttribute(const String& name, const AttributeDesc& description);
  std::int32_t AddSampler(const String& name, const SamplerDesc& description);

  std::int32_t FindUniform(const String& name) const;
  std::int32_t FindAttribute(const String& name) const;
  std::int32_t FindSampler(const String& name) const;

  // Uniforms.
  std::unordered_map<String, std::int32_t> uniformIndex;
  std::vector<String> uniformNames;
  std::vector<ShaderParameter> uniforms;
  std::vector<ShaderParameter> minimums;
  std::vector<ShaderParameter> maximums;
  std::vector<std::int32_t> uniformOffsets;
  std::vector<std::int32_t> uniformSizes;
  std::int32_t totalSize = 0;
  // Attributes.
  std::unordered_map<String, std::int32_t> attributeIndex;
  std::vector<String> attributeNames;
  std::vector<AttributeDesc> attributes;
  // Samplers.
  std::unordered_map<String, std::int32_t> samplerIndex;
  std::vector<String> samplerNames;
  std::vector<SamplerDesc> samplers;
  std::vector<String> boundTextureNames;
  std::vector<SamplerDesc> boundStates;
  // Alpha companions of the samplers.
  std::unordered_map<String, std::int32_t> alphaSamplerIndex;
  std::vector<String> alphaSamplerNames;
  std::vector<SamplerDesc> alphaSamplers;
};

}  // namespace kiv::video
