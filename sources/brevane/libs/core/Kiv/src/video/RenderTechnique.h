/*
 * Plain data holders in an ownership tree: a technique owns its passes, and each pass owns its
 * shader program and keeps a raw, non-owning pointer back to a technique. A pass must therefore
 * not use that pointer once the technique is gone.
 */
#pragma once
// A render technique (how a material is drawn: its ordered passes) and its passes.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/ParameterTable.h"
#include "video/RenderState.h"

namespace kiv::video {

class RenderTechnique;

class RenderPass {
 public:
  static constexpr std::int32_t kTypeNormal = 0, kTypeQuad = 1, kTypeInvisible = 2, kTypeRenderToTexture = 3;

  // Stores the back pointer and nothing else; the pass still has to be put into the owner's list
  // by the caller.
  explicit RenderPass(RenderTechnique* owner) : technique(owner) {}
  virtual ~RenderPass() = default;
  virtual void SetRenderTarget(std::int32_t index) { renderTargetIndex = index; }

  String name;
  std::int32_t tag = 0;
  RenderTechnique* technique = nullptr;
  std::vector<float> lodDistances;
  ParameterTable materialTable;
  ParameterTable driverTable;
  std::unique_ptr<GLES20ShaderProgram> shaderProgram;
  RenderState renderState;
  std::int32_t renderTargetIndex = 0;
  std::int32_t type = kTypeNormal;
  std::vector<String> vertexOutputs;
  std::vector<std::uint16_t> vertexOutputCodes;
  std::vector<String> fragmentOutputs;
  std::vector<std::uint8_t> fragmentOutputPrecisions;
};

class RenderTechnique {
 public:
  virtual ~RenderTechnique() = default;

  String name;
  std::uint8_t loaded = 0;
  std::uint8_t releaseStreamAfterLoad = 0;
  String vertexPrefix;
  String fragmentPrefix;
  std::vector<String> featureSet;
  // Held by pointer because a pass can be neither copied nor moved, and so that its address
  // survives growth of the vector.
  std::vector<std::unique_ptr<RenderPass>> passes;
  std::uint32_t tagMask = 0;
  std::uint8_t readsPrevious = 0;
};

}  // namespace kiv::video
