#pragma once
// A render technique (how a material is drawn: its off-screen targets and ordered passes) and its
// passes, read from a technique file ("<name>.xml", after "#include" expansion).
#include <cstdint>
#include <memory>
#include <vector>

#include "KivSystem/Resource.h"
#include "core/KivString.h"
#include "video/GLES20/GLES20ShaderProgram.h"
#include "video/technique/ParameterTable.h"
#include "video/technique/RenderState.h"

namespace pugi {
class xml_node;
}

namespace kiv::video {

class Driver;
class RenderTechnique;

class RenderPass {
 public:
  static constexpr std::int32_t kTypeNormal = 0, kTypeQuad = 1, kTypeInvisible = 2, kTypeRenderToTexture = 3;

  explicit RenderPass(RenderTechnique* owner) : technique(owner) {}
  virtual ~RenderPass() = default;
  virtual void SetRenderTarget(std::int32_t index) { renderTargetIndex = index; }

  // Reads a `pass` element (version rule first). The technique has already chosen the `shader`
  // child it uses (null when the pass has none) and given the pass its shader program.
  void Parse(const pugi::xml_node& element, const pugi::xml_node& shader);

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
  std::vector<std::uint16_t> vertexOutputCodes;  // precision * 256 + attribute type
  std::vector<String> fragmentOutputs;
  std::vector<std::uint8_t> fragmentOutputPrecisions;
};

class RenderTechnique : public Resource {
 public:
  RenderTechnique() = default;
  ~RenderTechnique() override;

  // Takes ownership of the stream the technique is read from.
  bool AttachSource(std::unique_ptr<IStream> stream) override;
  bool SetStream(std::unique_ptr<IStream> stream) { return AttachSource(std::move(stream)); }
  // Builds the passes from the stream; true when at least one pass exists afterwards.
  bool Load() override;
  // Destroys every pass (their shader programs and tables go with them).
  void Unload() override;
  // The technique's own stream, then every included file, reports a modification.
  bool IsModified() override;

  // Type text ("vec4[3]") of a uniform record: sets its type code and count.
  static void ParseUniformType(ShaderParameter& record, const char* type);
  // Value text of a uniform record: offered to the driver when `driver` is set, else a literal.
  static bool ParseUniformValue(ShaderParameter& record, const char* text, bool driver);
  // Fills a vertex input from a stream name ("mesh.uv0") and an attribute type ("vec2").
  static void ParseVertexStreams(AttributeDesc& record, const String& stream, const char* type);

  std::uint8_t loaded = 0;
  std::uint8_t releaseStreamAfterLoad = 0;
  String vertexPrefix;
  String fragmentPrefix;
  std::vector<String> featureSet;
  std::vector<std::unique_ptr<RenderPass>> passes;
  std::uint32_t tagMask = 0;
  std::uint8_t readsPrevious = 0;
  std::vector<std::shared_ptr<IStream>> includedStreams;
};

}  // namespace kiv::video
