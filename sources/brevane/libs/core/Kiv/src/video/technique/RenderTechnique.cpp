/*
 * Builds a render technique from its XML source. Load expands the includes, creates the named
 * render targets, parses one RenderPass for each usable `pass` element and generates the shader
 * programs last. While a pass is parsed, inputs the driver recognises go to its driver table and
 * the remaining uniforms and samplers to its material table. The streams of included files are
 * kept, so that IsModified notices changes in them as well as in the main source.
 */
#include "video/technique/RenderTechnique.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "core/Log.h"
#include "video/technique/Preprocess.h"
#include "stream/StreamManager.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/technique/Keywords.h"
#include "video/technique/ParameterValues.h"
#include "video/technique/RenderTargetDesc.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {

bool VersionAccepted(const pugi::xml_node& element) {
  const pugi::xml_attribute version = element.attribute("version");
  // A missing version is accepted. Text without a number reads as 0 and is refused.
  return !version || std::atoi(version.value()) == 100;
}

std::int32_t AttributeType(const char* text) {
  // Unknown or empty text gives vec4 (3), the same type a fresh AttributeDesc has.
  return KeywordCode(text,
                     {{"float", 0},
                      {"vec2", 1},
                      {"vec3", 2},
                      {"vec4", 3},
                      {"uint", 4},
                      {"uint2", 5},
                      {"uint3", 6},
                      {"uint4", 7},
                      {"int", 8},
                      {"ivec2", 9},
                      {"ivec3", 10},
                      {"ivec4", 11}},
                     3);
}

// "low" needs no entry: it gets 0 like any other word not listed.
std::int32_t Precision(const char* text) { return KeywordCode(text, {{"medium", 1}, {"high", 2}}, 0); }

// An `if_defined` condition that is present and false drops its element.
bool ConditionHolds(const pugi::xml_node& var, Driver* driver) {
  const pugi::xml_attribute condition = var.attribute("if_defined");
  // Without a driver nothing can evaluate the condition, so the element is kept.
  if (!condition || !driver) return true;
  return driver->ParseCondition(String(condition.value()));
}

std::unique_ptr<IStream> OpenByName(const String& name) {
  StreamManager& streams = StreamManager::Instance();
  std::unique_ptr<IStream> stream = streams.CreateStreamOrArchived(name);
  return stream;
}

void ReadUniforms(RenderPass& pass, const pugi::xml_node& uniforms) {
  for (pugi::xml_node var = uniforms.child("var"); var; var = var.next_sibling("var")) {
    ShaderParameter value;
    // The type comes first, because ParseLiteral reads by type and needs the storage SetType
    // prepares.
    SetType(value, var.attribute("type").value());
    ParseLiteral(value, var.attribute("val").value(), true);
    // The flag marks a value the driver has bound; it decides below which table receives the
    // uniform.
    const bool driverSupplied = (value.flags & ShaderParameter::kFlagSemantic) != 0;
    // A bound whose attribute is absent keeps type 0, which disables it.
    ShaderParameter minimum, maximum;
    if (const pugi::xml_attribute min = var.attribute("min")) {
      // The bound starts from the value to get its type and storage; a fresh one has neither, and
      // ParseLiteral would read nothing into it.
      minimum = value;
      ParseLiteral(minimum, min.value(), false);
    }
    if (const pugi::xml_attribute max = var.attribute("max")) {
      maximum = value;
      ParseLiteral(maximum, max.value(), false);
    }
    // The default is read after the bounds are taken, so they start from `val` and not from it. It
    // replaces what `val` gave, component by component, and only this attribute can fill arrays.
    if (const pugi::xml_attribute fallback = var.attribute("default")) {
      if (value.count < 2) {
        ParseLiteral(value, fallback.value(), false);
      } else {
        ParseList(value, fallback.value());
      }
    }
    if (value.type == kParamNone) continue;
    const String name(var.attribute("name").value());
    if (driverSupplied) {
      pass.driverTable.AddUniform(name, value);
    } else {
      const auto index = static_cast<std::size_t>(pass.materialTable.AddUniform(name, value));
      // AddUniform has already padded both bound lists up to this index.
      pass.materialTable.minimums[index] = minimum;
      pass.materialTable.maximums[index] = maximum;
    }
  }
}

// Follows the order of ReadUniforms: type first, then the offer to the driver.
void AddDriverUniform(RenderPass& pass, const char* name, const char* type, const char* source) {
  ShaderParameter value;
  SetType(value, type);
  ParseLiteral(value, source, true);
  if (value.type != kParamNone) pass.driverTable.AddUniform(String(name), value);
}

void ReadSamplers(RenderPass& pass, const pugi::xml_node& samplers, Driver* driver) {
  for (pugi::xml_node var = samplers.child("var"); var; var = var.next_sibling("var")) {
    SamplerDesc sampler;
    sampler.wrapS = 0;
    sampler.wrapT = 0;
    // These defaults also serve as fallbacks for the keyword lookups below, so an unknown word
    // keeps them: wrapS="mirror" stays at repeat (0).
    sampler.filter = TextureLoader::Instance().defaultFilter;
    sampler.channel = 12;
    sampler.kind = 1;
    sampler.uvSet = std::atoi(var.attribute("uvSet").value());
    sampler.anisotropy = std::atoi(var.attribute("anisotropy").value());
    if (const pugi::xml_attribute kind = var.attribute("type")) {
      // 1d and 2d textures share kind 1.
      sampler.kind = KeywordCode(kind.value(), {{"1d", 1}, {"2d", 1}, {"3d", 2}, {"cube", 3}}, sampler.kind);
    }
    if (const pugi::xml_attribute wrap = var.attribute("wrapS")) {
      sampler.wrapS =
          static_cast<std::uint8_t>(KeywordCode(wrap.value(), {{"repeat", 0}, {"clamp", 1}}, sampler.wrapS));
    }
    if (const pugi::xml_attribute wrap = var.attribute("wrapT")) {
      sampler.wrapT =
          static_cast<std::uint8_t>(KeywordCode(wrap.value(), {{"repeat", 0}, {"clamp", 1}}, sampler.wrapT));
    }
    if (const pugi::xml_attribute filter = var.attribute("filter")) {
      sampler.filter = static_cast<std::uint8_t>(
          KeywordCode(filter.value(), {{"nearest", 0}, {"bilinear", 1}, {"trilinear", 2}}, sampler.filter));
    }
    if (const pugi::xml_attribute semantic = var.attribute("semantic")) {
      // 12 stays as the channel when the semantic is absent or not in this list.
      sampler.channel = KeywordCode(semantic.value(),
                                    {{"Diffuse", 0},
                                     {"Ambient", 1},
                                     {"Bump", 2},
                                     {"SpecularCol", 3},
                                     {"SpecularLvl", 4},
                                     {"Glossiness", 5},
                                     {"SelfIllum", 6},
                                     {"Opacity", 7},
                                     {"FilterCol", 8},
                                     {"Reflection", 9},
                                     {"Refraction", 10},
                                     {"Displacement", 11}},
                                    sampler.channel);
    }
    const String name(var.attribute("name").value());
    bool driverBound = false;
    if (const pugi::xml_attribute val = var.attribute("val")) {
      // The name is stored before the driver is asked and stays when the driver declines, so the
      // material table still records which texture the file named.
      sampler.textureName = String(val.value());
      driverBound = driver && driver->BindTextures(sampler, sampler.textureName);
    }
    if (driverBound) {
      pass.driverTable.AddSampler(name, sampler);
    } else {
      pass.materialTable.AddSampler(name, sampler);
    }
  }
}

}  // namespace

void RenderPass::Parse(const pugi::xml_node& element, const pugi::xml_node& shader) {
  // A refused version leaves the pass as it was constructed.
  if (!VersionAccepted(element)) return;
  Driver* driver = Driver::Instance();
  name = String(element.attribute("name").value());
  if (const pugi::xml_attribute kind = element.attribute("type")) {
    // "auto" and "quad" mean the same. An unknown type is logged and the pass keeps the type it
    // had, while parsing goes on.
    const std::int32_t code = KeywordCode(kind.value(),
                                          {{"auto", kTypeQuad},
                                           {"quad", kTypeQuad},
                                           {"invisible", kTypeInvisible},
                                           {"renderToTexture", kTypeRenderToTexture}},
                                          -1);
    if (code < 0) {
      KIV_LOG(kLogError, "Cannot load render pass of type %s", kind.value());
    } else {
      type = code;
    }
  }
  if (const pugi::xml_attribute tagName = element.attribute("tag")) {
    // The feature id becomes the tag, from which Load sets a bit in tagMask.
    tag = driver ? static_cast<std::int32_t>(driver->GetFeatureId(String(tagName.value()))) : 0;
  }
  const pugi::xml_node target = element.child("rendertarget");
  const String targetName(target ? target.attribute("val").value() : "default");
  // Targets are looked up by name, so those the technique defines must be registered with the
  // driver before its passes are parsed. Load keeps that order.
  renderTargetIndex = driver ? driver->GetRenderTargetIndex(targetName) : -1;

  ReadUniforms(*this, element.child("uniforms"));
  if (Driver::lodDebug) {
    AddDriverUniform(*this, "_kiv_debugColor", "vec4", "mesh.lodColor");
    AddDriverUniform(*this, "_kiv_debugLod", "int", "mesh.lod");
  }
  for (pugi::xml_node var = element.child("attributes").child("var"); var; var = var.next_sibling("var")) {
    if (!ConditionHolds(var, driver)) continue;
    AttributeDesc attribute;
    const pugi::xml_attribute typeText = var.attribute("type");
    RenderTechnique::ParseVertexStreams(attribute, String(var.attribute("val").value()),
                                        typeText ? typeText.value() : "vec4");
    // Attributes go to the driver table whatever stream they name; custom streams are told apart
    // by their code 13.
    driverTable.AddAttribute(String(var.attribute("name").value()), attribute);
  }
  for (pugi::xml_node var = element.child("vertexOutputs").child("var"); var; var = var.next_sibling("var")) {
    if (!ConditionHolds(var, driver)) continue;
    vertexOutputs.emplace_back(var.attribute("name").value());
    // Precision goes in the high byte and type in the low one: a "high" vec2 is 2 * 256 + 1 = 513.
    const std::int32_t code =
        Precision(var.attribute("precision").value()) * 256 + AttributeType(var.attribute("type").value());
    vertexOutputCodes.push_back(static_cast<std::uint16_t>(code));
  }
  if (const pugi::xml_node outputs = element.child("fragmentOutputs")) {
    for (pugi::xml_node var = outputs.child("var"); var; var = var.next_sibling("var")) {
      if (!ConditionHolds(var, driver)) continue;
      fragmentOutputs.emplace_back(var.attribute("name").value());
      fragmentOutputPrecisions.push_back(static_cast<std::uint8_t>(Precision(var.attribute("precision").value())));
    }
  } else {
    // Without a `fragmentOutputs` element the pass gets one medium-precision "color" output. An
    // element that is present but empty gives none.
    fragmentOutputs.emplace_back("color");
    fragmentOutputPrecisions.push_back(1);
  }
  ReadSamplers(*this, element.child("samplers"), driver);
  if (const pugi::xml_node state = element.child("renderstate")) renderState.Read(state);
  // Compose receives this pass, so it runs once the inputs, outputs and render state are filled
  // in. It is skipped when Load passes an empty shader node or no program was created.
  if (shader && shaderProgram && VersionAccepted(shader)) shaderProgram->Compose(this, shader);
  for (pugi::xml_node lod = element.child("lods").child("lod"); lod; lod = lod.next_sibling("lod")) {
    lodDistances.push_back(static_cast<float>(std::strtod(lod.attribute("distance").value(), nullptr)));
  }
}

RenderTechnique::~RenderTechnique() = default;

bool RenderTechnique::AttachSource(std::unique_ptr<IStream> stream) {
  // Takes ownership and lets go of any earlier source. Nothing is read until Load.
  source = std::move(stream);
  return true;
}

void RenderTechnique::Unload() {
  // The source and the included streams stay attached, so Load can build the passes again.
  passes.clear();
  tagMask = 0;
  readsPrevious = 0;
}

bool RenderTechnique::IsModified() {
  // The source may be null after Load has released it; then only the included files are checked.
  if (source && source->IsModified()) return true;
  for (const auto& included : includedStreams) {
    if (included && included->IsModified()) return true;
  }
  return false;
}

void RenderTechnique::ParseUniformType(ShaderParameter& record, const char* type) { SetType(record, type); }

bool RenderTechnique::ParseUniformValue(ShaderParameter& record, const char* text, bool driver) {
  ParseLiteral(record, text, driver);
  // True only when the text was offered to the driver and the value now carries its mark. A
  // literal that was read answers false.
  return driver && (record.flags & ShaderParameter::kFlagSemantic) != 0;
}

void RenderTechnique::ParseVertexStreams(AttributeDesc& record, const String& stream, const char* type) {
  // "mesh.tangents" is another spelling of "mesh.tangents0", and a name not listed counts as a
  // custom stream (13).
  record.streamCode = KeywordCode(stream.CStr(),
                                  {{"mesh.positions", 0},
                                   {"mesh.normals", 1},
                                   {"mesh.tangents", 2},
                                   {"mesh.tangents0", 2},
                                   {"mesh.tangents1", 3},
                                   {"mesh.tangents2", 4},
                                   {"mesh.tangents3", 5},
                                   {"mesh.colors", 6},
                                   {"mesh.uv0", 7},
                                   {"mesh.uv1", 8},
                                   {"mesh.uv2", 9},
                                   {"mesh.uv3", 10},
                                   {"mesh.nodeindices", 11},
                                   {"mesh.nodeweights", 12}},
                                  13);
  const char* text = stream.CStr();
  if (std::strncmp(text, "mesh.", 5) == 0) {
    const char* rest = text + 5;
    // Drops the "mesh." prefix, so "mesh.uv0" becomes "uv0". Both spellings of the first tangent
    // stream end up as "tangents0", matching their shared code.
    record.streamName = KeywordEquals(rest, "tangents") ? String("tangents0") : String(rest);
  } else {
    record.streamName = stream;
  }
  record.typeCode = AttributeType(type);
}

bool RenderTechnique::Load() {
  // Starting from empty lists lets Load run again without doubling the passes or keeping old tag
  // bits.
  passes.clear();
  tagMask = 0;
  readsPrevious = 0;
  Driver* driver = Driver::Instance();
  std::string text;
  if (source && source->Open()) {
    source->Seek(0);
    text.resize(source->GetSize());
    // Trims the text to the bytes really read. If the source is missing or does not open, the text
    // stays empty and Load ends with no passes.
    text.resize(source->Read(text.data(), static_cast<std::uint32_t>(text.size())));
  }
  std::string expanded;
  std::set<String> included;
  // When expansion fails partway, `included` still holds the files loaded until then, so the loop
  // below keeps watching them.
  const bool preprocessed = !text.empty() && PreprocessText(text, expanded, included);
  includedStreams.clear();
  for (const String& file : included) {
    std::shared_ptr<IStream> stream = OpenByName(file);
    if (!stream) continue;
    // Opening once records the file's current state for IsModified.
    stream->Open();
    stream->Close();
    includedStreams.push_back(std::move(stream));
  }
  pugi::xml_document document;
  // After a failed expansion the document stays empty, `root` is a null node and the whole build
  // below is skipped.
  if (preprocessed) document.load_buffer(expanded.data(), expanded.size());
  const pugi::xml_node root = document.child("technique");
  if (root && VersionAccepted(root)) {
    const String api = driver ? driver->GetApiName() : String("GLES2.0");
    // Targets come before passes because RenderPass::Parse resolves target names to indexes.
    for (pugi::xml_node targets = root.child("rendertargets"); targets;
         targets = targets.next_sibling("rendertargets")) {
      for (pugi::xml_node target = targets.child("target"); target; target = target.next_sibling("target")) {
        const pugi::xml_attribute targetName = target.attribute("name");
        // A target name the driver already knows is left alone, so the first definition stands,
        // also when the technique is loaded again.
        if (!targetName || !driver || driver->GetRenderTarget(String(targetName.value()))) continue;
        std::shared_ptr<RenderTarget> created = driver->CreateRenderTarget();
        if (!created || RenderTargetDesc::Load(*created, target, driver) != 100) continue;
        driver->SetRenderTarget(created, false);
      }
    }
    for (pugi::xml_node element = root.child("pass"); element; element = element.next_sibling("pass")) {
      pugi::xml_node shader;
      // A pass with no `shader` element at all is still built, with an empty shader node. One that
      // has shaders but none for this API is dropped.
      if (element.child("shader")) {
        for (pugi::xml_node candidate = element.child("shader"); candidate;
             candidate = candidate.next_sibling("shader")) {
          const pugi::xml_attribute target = candidate.attribute("target");
          // The first match wins and a shader without `target` fits every API, so a general one
          // hides the specific ones listed after it.
          if (!target || String(target.value()) == api) {
            shader = candidate;
            break;
          }
        }
        if (!shader) continue;  // no shader for this API: the pass is not built
      }
      auto pass = std::make_unique<RenderPass>(this);
      // Must be set before Parse, which calls Compose on it.
      if (driver) pass->shaderProgram = driver->CreateShaderProgram(this);
      pass->Parse(element, shader);
      if (shader) {
        // Looks only at samplers the driver has bound; a "#previous" left in the material table
        // does not count.
        for (const SamplerDesc& sampler : pass->driverTable.samplers) {
          if (StringEqualsNoCase(sampler.textureName, "#previous")) readsPrevious = 1;
        }
      }
      // Masking keeps the shift within 32 bits, so tags 32 apart share a bit: 1 and 33 both set
      // bit 1.
      tagMask |= 1u << (static_cast<std::uint32_t>(pass->tag) & 31u);
      passes.push_back(std::move(pass));
    }
    const pugi::xml_node features = root.child("feature_set");
    if (const pugi::xml_attribute val = features.attribute("val")) {
      // The old set is replaced only when the file gives a new one; without `val` it stays.
      featureSet.clear();
      const std::string list = val.value();
      std::size_t at = 0;
      // Splits at spaces and skips empty pieces. After a trailing space `at` equals the size,
      // where substr still gives an empty piece, and the loop then ends.
      while (at <= list.size()) {
        const std::size_t end = list.find(' ', at);
        const std::string piece = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!piece.empty()) featureSet.emplace_back(piece.c_str());
        if (end == std::string::npos) break;
        at = end + 1;
      }
    }
    for (auto& pass : passes) {
      if (pass->type == RenderPass::kTypeInvisible || !pass->shaderProgram) continue;
      // The program gets the addresses of tables inside the pass. Each pass sits behind its own
      // pointer, so these stay valid when the list grows.
      pass->shaderProgram->SetInterfaces(&pass->driverTable, &pass->materialTable);
      pass->shaderProgram->Generate();
    }
  }
  // Set even when no pass was built; the return value tells the two cases apart.
  loaded = 1;
  if (releaseStreamAfterLoad && source) {
    if (source->IsOpen()) source->Close();
    // Once the source is released, another Load finds no text until AttachSource supplies a
    // stream.
    source.reset();
  }
  if (passes.empty()) KIV_LOG(kLogError, "An error occured while loading render technique '%s'", name.CStr());
  // A source that is kept stays attached but closed, ready for IsModified and the next Load.
  if (source && source->IsOpen()) source->Close();
  return !passes.empty();
}

}  // namespace kiv::video
