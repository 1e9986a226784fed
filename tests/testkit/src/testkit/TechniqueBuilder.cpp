#include "testkit/TechniqueBuilder.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20ShaderProgram.h"

namespace testkit {

using kiv::String;
using namespace kiv::video;

namespace {

struct TypeName {
  const char* name;
  std::uint8_t type;
};

const TypeName kTypes[] = {{"int", kParamInt},     {"float", kParamFloat}, {"mat3", kParamMat3},
                           {"mat4", kParamMat4},   {"vec2", kParamVec2},   {"vec3", kParamVec3},
                           {"vec4", kParamVec4},   {"3vec4", kParamMat43}, {"mat43", kParamMat43},
                           {"2vec3", kParam2Vec3}, {"mat32", kParam2Vec3}};

// "vec4" or "vec4[3]" -> type and count.
bool ParseType(const char* text, std::uint8_t& type, std::uint16_t& count) {
  type = kParamNone;
  count = 1;
  if (!text || !*text) return true;
  std::string s(text);
  const std::size_t bracket = s.find('[');
  if (bracket != std::string::npos) {
    count = static_cast<std::uint16_t>(std::strtoul(s.c_str() + bracket + 1, nullptr, 10));
    s.resize(bracket);
  }
  for (const TypeName& t : kTypes) {
    if (s == t.name) {
      type = t.type;
      return true;
    }
  }
  return false;
}

std::int32_t StreamCode(const char* stream) {
  static const std::pair<const char*, std::int32_t> kStreams[] = {
      {"positions", 0}, {"normals", 1},      {"tangents0", 2},   {"tangents1", 3}, {"tangents2", 4},
      {"tangents3", 5}, {"colors", 6},       {"uv0", 7},         {"uv1", 8},       {"uv2", 9},
      {"uv3", 10},      {"nodeindices", 11}, {"nodeweights", 12}};
  for (const auto& [name, code] : kStreams) {
    if (std::strcmp(name, stream) == 0) return code;
  }
  return 13;
}

}  // namespace

std::shared_ptr<RenderTechnique> TechniqueFromXml(const std::string& xml) {
  pugi::xml_document document;
  if (!document.load_string(xml.c_str())) {
    std::fprintf(stderr, "technique XML does not parse\n");
    return nullptr;
  }
  pugi::xml_node root = document.child("technique");
  auto technique = std::make_shared<RenderTechnique>();
  technique->name = String(root.attribute("name").value());
  Driver* driver = Driver::Instance();
  for (pugi::xml_node passNode : root.children("pass")) {
    auto pass = std::make_unique<RenderPass>(technique.get());
    pass->type = passNode.attribute("type").as_int(RenderPass::kTypeNormal);
    pass->tag = passNode.attribute("tag").as_int(0);
    const char* target = passNode.attribute("target").as_string("default");
    pass->renderTargetIndex = driver ? driver->GetRenderTargetIndex(String(target)) : Driver::kDefaultTargetIndex;
    pass->shaderProgram = std::make_unique<GLES20ShaderProgram>(technique.get());
    if (pugi::xml_node shader = passNode.child("shader")) pass->shaderProgram->Compose(pass.get(), shader);
    for (pugi::xml_node input : passNode.children("input")) {
      AttributeDesc record;
      const char* stream = input.attribute("stream").as_string("");
      record.streamCode = StreamCode(stream);
      record.streamName = String(stream);
      GLES20ShaderProgram::AddInput(pass->driverTable, String(input.attribute("name").value()), record);
    }
    for (pugi::xml_node uniform : passNode.children("uniform")) {
      ShaderParameter record;
      std::uint8_t type = 0;
      std::uint16_t count = 1;
      ParseType(uniform.attribute("type").value(), type, count);
      if (type != kParamNone) record = ShaderParameter(type, count);
      const String name(uniform.attribute("name").value());
      if (pugi::xml_attribute bind = uniform.attribute("bind")) {
        if (driver && driver->BindUniforms(record, String(bind.value()))) {
          GLES20ShaderProgram::AddUniform(pass->driverTable, name, record);
        }
        continue;
      }
      if (pugi::xml_attribute value = uniform.attribute("value")) {
        const char* p = value.value();
        const std::uint32_t n = record.ByteSize() / 4;
        for (std::uint32_t i = 0; i < n && *p; ++i) {
          char* end = nullptr;
          if (type == kParamInt) {
            record.As<std::int32_t>()[i] = static_cast<std::int32_t>(std::strtol(p, &end, 0));
          } else {
            record.As<float>()[i] = std::strtof(p, &end);
          }
          if (end == p) break;
          p = end;
        }
      }
      GLES20ShaderProgram::AddUniform(pass->materialTable, name, record);
    }
    for (pugi::xml_node sampler : passNode.children("sampler")) {
      SamplerDesc record;
      const String name(sampler.attribute("name").value());
      if (pugi::xml_attribute source = sampler.attribute("source")) {
        record.textureName = String(source.value());
        if (driver && driver->BindTextures(record, String(source.value()))) pass->driverTable.AddSampler(name, record);
        if (std::strcmp(source.value(), "#previous") == 0) technique->readsPrevious = 1;
        continue;
      }
      pass->materialTable.AddSampler(name, record);
    }
    technique->passes.push_back(std::move(pass));
  }
  for (auto& pass : technique->passes) {
    if (pass->type == RenderPass::kTypeInvisible) continue;
    pass->shaderProgram->SetInterfaces(&pass->driverTable, &pass->materialTable);
    pass->shaderProgram->Generate();
  }
  return technique;
}

std::unique_ptr<Material> MakeMaterial(const std::shared_ptr<RenderTechnique>& technique) {
  auto material = std::make_unique<Material>();
  material->technique = technique;
  std::size_t total = 0;
  std::uint16_t slots = 0;
  for (const auto& pass : technique->passes) {
    MaterialPass p;
    p.valueOffset = static_cast<std::uint16_t>(total);
    p.firstTextureSlot = slots;
    p.textureSlotCount = static_cast<std::uint16_t>(pass->materialTable.samplers.size());
    p.renderState.flags = RenderState::kDepthWrite | RenderState::kBatching;
    p.renderState.srcColor = p.renderState.srcAlpha = 1;
    p.renderState.dstColor = p.renderState.dstAlpha = 0;
    slots = static_cast<std::uint16_t>(slots + p.textureSlotCount);
    material->values.resize(total + static_cast<std::size_t>(pass->materialTable.totalSize));
    for (std::size_t j = 0; j < pass->materialTable.uniforms.size(); ++j) {
      const ShaderParameter& u = pass->materialTable.uniforms[j];
      if (u.value && u.ByteSize()) {
        std::memcpy(material->values.data() + total + static_cast<std::size_t>(pass->materialTable.uniformOffsets[j]),
                    u.value, u.ByteSize());
      }
    }
    total += static_cast<std::size_t>(pass->materialTable.totalSize);
    material->passes.push_back(p);
  }
  material->textureSlots.resize(slots);
  return material;
}

bool SetMaterialValue(Material& material, std::uint32_t pass, const char* name, const void* bytes, std::size_t size) {
  if (!material.technique || pass >= material.technique->passes.size() || pass >= material.passes.size()) return false;
  const ParameterTable& table = material.technique->passes[pass]->materialTable;
  const std::int32_t index = table.FindUniform(String(name));
  if (index < 0 || static_cast<std::size_t>(table.uniformSizes[static_cast<std::size_t>(index)]) < size) return false;
  const std::size_t offset = material.passes[pass].valueOffset +
                             static_cast<std::size_t>(table.uniformOffsets[static_cast<std::size_t>(index)]);
  std::memcpy(material.values.data() + offset, bytes, size);
  material.stateHash = 0;
  material.passes[pass].stateHash = 0;
  return true;
}

bool SetMaterialFloats(Material& material, std::uint32_t pass, const char* name, std::initializer_list<float> values) {
  const std::vector<float> v(values);
  return SetMaterialValue(material, pass, name, v.data(), v.size() * sizeof(float));
}

std::shared_ptr<GLES20Geometry> MakeSquares(Driver& driver, std::uint32_t copies, float half) {
  auto g = driver.CreateGeometry();
  if (!g) return g;
  g->SetVertexCount(4 * copies);
  g->SetIndexCount(6 * copies);
  g->SetPrimitiveType(3);
  g->SetStream(String("positions"), 0, 0, 0, 4);
  g->SetStream(String("nodeindices"), 11, 0, 0, 4);
  g->FinishLayout();
  const std::uint32_t ps = g->GetStream(0).stride, ns = g->GetStream(1).stride;
  std::uint8_t* positions = g->MapAttribute(0, true);
  std::uint8_t* nodes = g->MapAttribute(1, true);
  std::uint16_t* indices = g->MapIndices(true);
  const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  for (std::uint32_t c = 0; c < copies; ++c) {
    for (std::uint32_t v = 0; v < 4; ++v) {
      const float p[4] = {corners[v][0], corners[v][1], 0.0f, 1.0f};
      const float n[4] = {static_cast<float>(c), 0, 0, 0};
      std::memcpy(positions + (c * 4 + v) * ps, p, sizeof(p));
      std::memcpy(nodes + (c * 4 + v) * ns, n, sizeof(n));
    }
    const auto b = static_cast<std::uint16_t>(c * 4);
    const std::uint16_t quad[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                   b, static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    std::memcpy(indices + c * 6, quad, sizeof(quad));
  }
  g->UnmapAll();
  return g;
}

}  // namespace testkit
