/*
 * Builds linked OpenGL programs from a pass's shader text, one per combination of flavour values
 * and skin weight count. Compose reads the sources and flavour definitions, Generate then expands
 * alpha samplers, binds flavour variables and compiles the base and precompiled variants, and
 * GetVariant picks or compiles the variant that fits a draw. The first definition is the base: it
 * has no variables and holds the variant that stands in when nothing else fits. SetInterfaces must
 * come before Generate, because each compile reads both parameter tables and writes indices and
 * registration flags back into them. An unskinned compile must come before a skinned one, since it
 * adds the skinning inputs and works out how many bones fit.
 */
#include "video/GLES20/GLES20ShaderProgram.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "core/Log.h"
#include "video/technique/Preprocess.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "video/GLES20/UniformBinding.h"
#include "video/technique/Material.h"
#include "video/technique/RenderTechnique.h"

namespace kiv::video {

// Zero means not measured yet: the program constructor tests this field to decide whether to query
// the device.
std::int32_t ShaderLimits::uniforms = 0;
std::int32_t ShaderLimits::attributes = 0;
std::int32_t ShaderLimits::samplers = 0;

namespace {

// This name and the two below are also written out literally in the shader text of InjectSkinning,
// so a change in one place must be made in the other or the uniform and attributes are no longer
// found.
const String& NodeTransformsName() {
  static const String name("_u_node_transforms_");
  return name;
}
const String& NodeIndicesName() {
  static const String name("_a_node_indices_");
  return name;
}
const String& NodeWeightsName() {
  static const String name("_a_node_weights_");
  return name;
}

bool IsSkinningInput(const String& name) { return name == NodeIndicesName() || name == NodeWeightsName(); }

// Gives null when the active driver cannot be cast to this type; callers test for that.
GLES20Driver* CurrentDriver() { return Cast<GLES20Driver>(Driver::Instance()); }

// The cast matters because isalnum has undefined behaviour for negative values, which a plain char
// can hold for non-ASCII bytes.
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Text made up of blanks leaves both ends at the same place and gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Non-empty pieces between commas and blanks.
std::vector<String> SplitValues(const char* text) {
  std::vector<String> out;
  std::string piece;
  // The terminating zero is handled as one more separator, so the last piece is stored before the
  // loop ends. "0, 1,,2" gives "0", "1" and "2".
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == 0 || c == ',' || IsBlank(c)) {
      if (!piece.empty()) out.emplace_back(piece.c_str());
      piece.clear();
      if (c == 0) break;
    } else {
      piece.push_back(c);
    }
  }
  return out;
}

// Vectors of uniform storage a record takes.
std::uint32_t UniformVectors(const ShaderParameter& p) {
  // An element of a type not listed, a lone int or float included, is charged a whole vector, so
  // the sum in ComputeBoneCapacity leans to the high side. A kParamMat4 array of 2 costs 8.
  switch (p.type) {
    case kParamNone:
      return 0;
    case kParamMat3:
    case kParamMat43:
      return 3u * p.count;
    case kParamMat4:
      return 4u * p.count;
    case kParam2Vec3:
      return 2u * p.count;
    default:
      return p.count;
  }
}

std::string ReadLog(bool program, std::uint32_t name) {
  char buffer[2048];
  GLsizei length = 0;
  if (program) {
    gl.GetProgramInfoLog(name, sizeof(buffer), &length, buffer);
  } else {
    gl.GetShaderInfoLog(name, sizeof(buffer), &length, buffer);
  }
  // The buffer is not initialised, so it is read only when GL reports a length. That length leaves
  // out the terminator, hence the cap at 2047.
  if (length <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(std::min<GLsizei>(length, sizeof(buffer) - 1)));
}

void CountFlush() { ++FrameStats::Counter(FrameStats::kFlushes); }

}  // namespace

// --- limits ---------------------------------------------------------------------------------------

void ShaderLimits::Apply(std::int32_t deviceUniforms, std::int32_t deviceAttributes, std::int32_t deviceSamplers) {
  // Only the uniform count is capped: 1024 becomes 512 while 256 stays 256. Attributes and
  // samplers are kept as reported.
  uniforms = std::min(deviceUniforms, 512);
  attributes = deviceAttributes;
  samplers = deviceSamplers;
  KIV_LOG(kLogInfo72,
          "GPU supports %d uniforms, %d attributes and %d samplers.\n    They are clampped to %d/%d/%d however - "
          "for the minimal platform.",
          deviceUniforms, deviceAttributes, deviceSamplers, uniforms, attributes, samplers);
}

void ShaderLimits::Measure() {
  GLES20Interface* cache = GLES20Interface::Current();
  // Without a current interface or loaded entry points the limits stay as they were; if uniforms
  // is still 0, the next program constructed tries again.
  if (!cache || !gl.GetIntegerv) return;
  cache->ApplyState();
  GLint u = 0, a = 0, s = 0;
  gl.GetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &u);
  gl.GetIntegerv(GL_MAX_VERTEX_ATTRIBS, &a);
  gl.GetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &s);
  Apply(u, a, s);
}

// --- flavour definitions --------------------------------------------------------------------------

ShaderVariant* ShaderFlavorDef::Find(std::uint32_t key, std::uint32_t skin,
                                     const std::vector<std::uint32_t>& indices) const {
  // Different combinations can share a key, so the key only selects a bucket and the skin count
  // and indices decide. The result stays owned by this definition.
  auto found = variants.find(key);
  if (found == variants.end()) return nullptr;
  for (const auto& v : found->second) {
    if (v->skinCount == skin && v->valueIndices == indices) return v.get();
  }
  return nullptr;
}

// No test for duplicates is made, so callers look with Find first. Each variant sits in its own
// unique_ptr, so the returned pointer survives growth of the bucket.
ShaderVariant* ShaderFlavorDef::Store(std::uint32_t key, std::unique_ptr<ShaderVariant> variant) {
  variant->key = key;
  ShaderVariant* raw = variant.get();
  variants[key].push_back(std::move(variant));
  ++count_;
  return raw;
}

// Adds the skin count to each index plus one times a growing weight. With skin 2, indices 1 and 0,
// and 3 texts for the first variable, the key is 2 + 6*2 + 19*1 = 33. Keys are not unique: with 20
// texts for the first variable the second weight is 36, and indices 6,0 and 0,1 both give 78. Key
// 0 comes only from skin 0 with no variables, because one variable already adds at least 6.
std::uint32_t ShaderFlavorDef::ComputeKey(std::uint32_t skin, const std::vector<std::uint32_t>& indices) const {
  std::uint32_t key = skin;
  std::uint32_t weight = 6;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    key += weight * (indices[k] + 1u);
    const std::size_t c = k < varValueTexts.size() ? varValueTexts[k].size() : 0;
    weight += static_cast<std::uint32_t>(c) + 10u;
  }
  return key;
}

std::vector<ShaderVariant*> ShaderFlavorDef::Variants() const {
  std::vector<std::uint32_t> keys;
  keys.reserve(variants.size());
  for (const auto& [key, bucket] : variants) keys.push_back(key);
  // Sorting makes the order independent of how the container iterates. Rebuild relies on it: key 0
  // of the base definition is compiled before its skinned variants, which need the bone capacity
  // found there.
  std::sort(keys.begin(), keys.end());
  std::vector<ShaderVariant*> out;
  for (std::uint32_t key : keys) {
    for (const auto& v : variants.at(key)) out.push_back(v.get());
  }
  return out;
}

// --- program --------------------------------------------------------------------------------------

GLES20ShaderProgram::GLES20ShaderProgram(RenderTechnique* technique) : technique_(technique) {
  // Needs an OpenGL interface current on this lane. If the limit stays 0, ComputeBoneCapacity
  // finds room for no bones.
  if (ShaderLimits::uniforms == 0) ShaderLimits::Measure();
}

GLES20ShaderProgram::~GLES20ShaderProgram() {
  // The variants delete their GL objects in their own destructor, which needs a current interface
  // to do so.
  for (auto& definition : flavors_) definition->Clear();
  flavors_.clear();
}

String GLES20ShaderProgram::TechniqueName() const { return technique_ ? technique_->name : String(); }

// The argument order is the reverse of the index order: slot 0 is the material table and slot 1
// the driver's. Searches start at slot 0, so the material wins when both hold a name. The pointers
// are not owned and are written through during compiles, so the tables must outlive the program's
// use of them.
void GLES20ShaderProgram::SetInterfaces(ParameterTable* driverInterface, ParameterTable* materialInterface) {
  interfaces_[1] = driverInterface;
  interfaces_[0] = materialInterface;
}

// Replaces sources and definitions but compiles nothing; Generate does that. Variant pointers
// handed out earlier must not be used after this call. The result tells whether both stages have
// text, and the definitions are rebuilt even when it is false.
bool GLES20ShaderProgram::Compose(RenderPass* pass, const pugi::xml_node& element) {
  pass_ = pass;
  auto compose = [&element](const String& header, const char* child) {
    std::string text(header.CStr());
    // A missing child element yields empty text in pugixml, not null, so only the technique's
    // prefix is left.
    text += element.child(child).text().get();
    // An empty stage stays empty (the preprocessor refuses empty input).
    return text.empty() ? text : Preprocess(text);
  };
  vertexSource_ = compose(technique_ ? technique_->vertexPrefix : String(), "vshader");
  fragmentSource_ = compose(technique_ ? technique_->fragmentPrefix : String(), "fshader");

  for (auto& definition : flavors_) definition->Clear();
  flavors_.clear();
  auto base = std::make_unique<ShaderFlavorDef>();
  auto variant = std::make_unique<ShaderVariant>();
  variant->boneCapacity = boneCapacity_;
  // Stored directly with key 0 and no indices, before any flavour is added, so that the base
  // definition stays at position 0. Generate, CreateVariant and Rebuild depend on that position.
  defaultVariant_ = base->Store(0, std::move(variant));
  flavors_.push_back(std::move(base));

  for (pugi::xml_node flavor : element.children("flavor")) {
    auto definition = std::make_unique<ShaderFlavorDef>();
    for (pugi::xml_node var : flavor.children("var")) {
      // Names and value texts grow together, so one index k addresses the same variable in each
      // per-variable list. A missing val attribute gives no candidates, and a flavour with such a
      // variable cannot be matched.
      definition->varNames.emplace_back(var.attribute("name").value());
      definition->varValueTexts.push_back(SplitValues(var.attribute("val").value()));
    }
    // -1 marks a variable that is not bound to a uniform; BindFlavorParameters fills it in later.
    definition->varParameters.assign(definition->varNames.size(), -1);
    definition->varValues.resize(definition->varNames.size());
    if (pugi::xml_node precompiled = flavor.child("precompiled")) {
      for (pugi::xml_node combination : precompiled.children("flavor")) {
        // Each combination becomes one value index per variable, in the order of varNames. For
        // variables SHADOW "0,1" and FOG "0,1,2", a combination of SHADOW 1 and FOG 2 is stored as
        // 1,2. Anything not recognised stays -1, and Generate then drops the combination.
        std::vector<std::int32_t> indices(definition->varNames.size(), -1);
        for (pugi::xml_node var : combination.children("var")) {
          const char* name = var.attribute("name").value();
          const char* value = var.attribute("val").value();
          for (std::size_t k = 0; k < definition->varNames.size(); ++k) {
            // Case is ignored for names and for values, and the first variable with the name takes
            // the value.
            if (!StringEqualsNoCase(definition->varNames[k], name)) continue;
            const auto& texts = definition->varValueTexts[k];
            for (std::size_t i = 0; i < texts.size(); ++i) {
              if (StringEqualsNoCase(texts[i], value)) {
                indices[k] = static_cast<std::int32_t>(i);
                break;
              }
            }
            break;
          }
        }
        definition->precompiled.push_back(std::move(indices));
      }
    }
    flavors_.push_back(std::move(definition));
  }
  return !vertexSource_.empty() && !fragmentSource_.empty();
}

// Rewrites each kivAlphaTexture2D(s, uv) in the fragment text. With separate alpha textures it
// becomes (texture2D(s, uv)* vec4(vec3(1.0), texture2D(s_a_l_p_h_a, uv).r)), otherwise a plain
// texture2D(s, uv). All work is done on a copy, and tables are written after the last token, so an
// error leaves both text and tables as they were. After a success no token remains, so a second
// call adds nothing.
void GLES20ShaderProgram::ExpandAlphaTextures() {
  static const char* kToken = "kivAlphaTexture2D";
  const String name = TechniqueName();
  GLES20Driver* driver = CurrentDriver();
  const bool separate = driver && driver->GetSeparateAlphaTextures();
  std::string copy = fragmentSource_;
  struct Remembered {
    std::uint32_t interfaceIndex;
    SamplerDesc record;
    String colour;
  };
  std::map<std::string, Remembered> remembered;  // by alpha name, ascending
  for (;;) {
    const std::size_t at = copy.find(kToken);
    if (at == std::string::npos) break;
    const std::size_t open = at + std::strlen(kToken);
    if (open >= copy.size() || copy[open] != '(') {
      KIV_LOG(kLogError, "(%s): Error parsing %s tag - missing '('", name.CStr(), kToken);
      return;
    }
    // The call is taken to end at the first ')', so with separate alpha textures the coordinate
    // must be an expression without parentheses of its own, such as a varying.
    const std::size_t close = copy.find(')', open);
    if (close == std::string::npos) {
      KIV_LOG(kLogError, "(%s): Error parsing %s tag - missing ')'", name.CStr(), kToken);
      return;
    }
    const std::size_t comma = copy.find(',', open);
    if (comma == std::string::npos) {
      KIV_LOG(kLogError, "(%s): Error parsing %s tag - missing ','", name.CStr(), kToken);
      return;
    }
    const std::string arguments = Trim(copy.substr(open + 1, close - open - 1));
    // A comma after the ')' belongs to later text: the sampler then reaches to the ')'.
    const std::size_t samplerEnd = std::min(comma, close);
    const std::string sampler = Trim(copy.substr(open + 1, samplerEnd - open - 1));
    const std::string coordinate = comma < close ? copy.substr(comma + 1, close - comma - 1) : std::string();
    std::string replacement;
    if (separate) {
      const String samplerName(sampler.c_str());
      const std::string alpha = sampler + "_a_l_p_h_a";
      // The material table is searched first and the search stops at the first table that has the
      // sampler.
      for (std::uint32_t k = 0; k < 2; ++k) {
        ParameterTable* table = interfaces_[k];
        if (!table) continue;
        const std::int32_t index = table->FindSampler(samplerName);
        if (index < 0) continue;
        const SamplerDesc& record = table->samplers[static_cast<std::size_t>(index)];
        // A sampler the driver fills has no alpha companion to go with it here, so the whole
        // expansion is given up.
        if (record.driverBound) {
          KIV_LOG(kLogError, "(%s): Error parsing %s tag - '%s' is an auto sampler. It cannot be used with %s",
                  name.CStr(), kToken, sampler.c_str(), kToken);
          return;
        }
        // emplace keeps the first entry, so a sampler read several times still gets a single alpha
        // declaration.
        remembered.emplace(alpha, Remembered{k, record, samplerName});
        break;
      }
      replacement =
          "(texture2D(" + arguments + ")" + "* vec4(vec3(1.0), texture2D(" + alpha + ", " + coordinate + ").r))";
    } else {
      replacement = "texture2D(" + arguments + ")";
    }
    copy.replace(at, close - at + 1, replacement);
    KIV_LOG(kLogInfo72, "(%s): Detected alpha sampler for texture '%s'", name.CStr(), sampler.c_str());
  }
  std::string header;
  for (const auto& [alpha, entry] : remembered) {
    ParameterTable* table = interfaces_[entry.interfaceIndex];
    const String alphaName(alpha.c_str());
    // An alpha sampler already known to the table, for example from another program sharing it,
    // keeps its slot; the text still needs its declaration below.
    if (table->alphaSamplerIndex.count(alphaName) == 0) {
      const std::int32_t slot = table->FindSampler(entry.colour);
      const std::size_t at = static_cast<std::size_t>(slot);
      // The alpha sampler takes the same slot number as its colour sampler. Slots skipped by the
      // resize hold an empty name, which CompileVariant treats as inactive. With colour samplers 0
      // to 2 and alpha only on 2, slots 0 and 1 are such gaps.
      if (table->alphaSamplers.size() <= at) {
        table->alphaSamplers.resize(at + 1);
        table->alphaSamplerNames.resize(at + 1);
      }
      table->alphaSamplerNames[at] = alphaName;
      table->alphaSamplers[at] = entry.record;
      table->alphaSamplerIndex[alphaName] = slot;
    }
    header += "uniform sampler2D " + alpha + ";\n";
  }
  // The declarations must stand in front of the text that uses them. The map keeps them in
  // ascending name order, so equal input gives equal source.
  fragmentSource_ = header + copy;
}

namespace {

// A record fed by a global parameter of the driver (a "$name" uniform value).
bool IsGlobalReference(const ShaderParameter& record) {
  // Ids from kSemGlobal upwards carry the position in the list of globals: MatchFlavor subtracts
  // kSemGlobal to get the index.
  return (record.flags & ShaderParameter::kFlagSemantic) != 0 && record.semanticId >= kSemGlobal;
}

}  // namespace

// Ties each flavour variable to a uniform and parses its value texts into typed records that
// MatchFlavor can compare bytewise. A variable ends either fully bound or with -1 and no
// candidates; in the second case its flavour matches no draw.
void GLES20ShaderProgram::BindFlavorParameters(ShaderFlavorDef& definition) {
  definition.varParameters.assign(definition.varNames.size(), -1);
  definition.varValues.assign(definition.varNames.size(), {});
  for (std::size_t k = 0; k < definition.varNames.size(); ++k) {
    // A material uniform first; otherwise a driver-supplied uniform that a global parameter feeds,
    // whose candidates then refer to that global.
    const ShaderParameter* parameter = nullptr;
    std::int32_t index = -1;
    for (std::uint32_t t = 0; t < 2 && !parameter; ++t) {
      ParameterTable* table = interfaces_[t];
      if (!table) continue;
      index = table->FindUniform(definition.varNames[k]);
      if (index < 0) continue;
      const ShaderParameter& found = table->uniforms[static_cast<std::size_t>(index)];
      if (t == 0 || IsGlobalReference(found)) parameter = &found;
    }
    if (!parameter) continue;
    // Candidates are parsed as one number each, so vectors, matrices and arrays cannot steer a
    // flavour.
    if ((parameter->type != kParamInt && parameter->type != kParamFloat) || parameter->count != 1) continue;
    const bool global = IsGlobalReference(*parameter);
    std::vector<ShaderParameter> values;
    bool readable = true;
    for (const String& text : definition.varValueTexts[k]) {
      ShaderParameter value(parameter->type, 1);
      char* end = nullptr;
      if (parameter->type == kParamInt) {
        // Base 0 lets the text choose its notation: "16" and "0x10" both give 16, and "010" gives
        // 8.
        value.SetInt(static_cast<std::int32_t>(std::strtol(text.CStr(), &end, 0)));
      } else {
        const float f = std::strtof(text.CStr(), &end);
        value.SetFloats(kParamFloat, &f, 1);
      }
      // The number must reach the end of the text. One bad candidate unbinds the whole variable,
      // because dropping just that one would shift the value indices away from varValueTexts.
      if (!end || *end != 0) readable = false;
      if (global) {
        // The candidate takes over the uniform's global id, which makes MatchFlavor compare it
        // with the list of globals and not with the material's values.
        value.semanticId = parameter->semanticId;
        value.flags |= ShaderParameter::kFlagSemantic;
      }
      values.push_back(value);
    }
    if (!readable) continue;
    // For a variable fed by a global this is an index into the driver table. MatchFlavor uses the
    // index only for material candidates, while Generate just tests that it is not negative.
    definition.varParameters[k] = index;
    definition.varValues[k] = std::move(values);
  }
}

// Returns whether the base variant linked; a precompiled variant that fails does not change the
// result, since the base can be drawn in its place. Alpha expansion goes first because it changes
// the fragment text and adds the alpha samplers that every compile copies.
bool GLES20ShaderProgram::Generate() {
  if (flavors_.empty()) return false;
  if (!fragmentSource_.empty()) ExpandAlphaTextures();
  for (auto& definition : flavors_) BindFlavorParameters(*definition);
  // Compiled before the others: as an unskinned build it declares the skinning inputs and sets
  // boneCapacity_, which CreateVariant passes on below.
  CompileVariant(*flavors_[0], *defaultVariant_, 0);
  for (auto& definition : flavors_) {
    for (const std::vector<std::int32_t>& combination : definition->precompiled) {
      // A combination naming an unknown value, or a variable not bound to a pass parameter, has
      // no key: it is dropped.
      bool usable = combination.size() == definition->varNames.size();
      std::vector<std::uint32_t> indices;
      for (std::size_t k = 0; usable && k < combination.size(); ++k) {
        usable = combination[k] >= 0 && definition->varParameters[k] >= 0;
        // A -1 turns into a huge unsigned number here, but usable is already false by then and the
        // list is discarded.
        indices.push_back(static_cast<std::uint32_t>(combination[k]));
      }
      if (!usable) continue;
      // Precompiled combinations are built unskinned. Their skinned forms have other keys and are
      // compiled when GetVariant first asks for them.
      const std::uint32_t key = definition->ComputeKey(0, indices);
      if (definition->Find(key, 0, indices)) continue;
      CreateVariant(boneCapacity_, 0, *definition, key, indices);
    }
  }
  return defaultVariant_ && defaultVariant_->linked;
}

ShaderVariant* GLES20ShaderProgram::CreateVariant(std::int32_t boneCapacity, std::uint32_t skin,
                                                  ShaderFlavorDef& definition, std::uint32_t key,
                                                  const std::vector<std::uint32_t>& indices) {
  auto variant = std::make_unique<ShaderVariant>();
  variant->skinCount = static_cast<std::uint8_t>(std::min(skin, kMaxSkinWeights));
  variant->boneCapacity = boneCapacity;
  variant->valueIndices = indices;
  // The variant is stored before it is compiled and stays stored if that fails. Later requests
  // find it with linked false and fall back to the base, without compiling the same text on each
  // draw.
  ShaderVariant* raw = definition.Store(key, std::move(variant));
  // The base variant keeps its base-flavour prelude when it is re-created.
  const bool base = &definition == flavors_.front().get() && key == 0;
  // Ordinal 0 makes BuildPrelude define BASE_FLAVOR. It is kept for key 0 of the first definition;
  // a skinned variant of that definition has a key above 0 and is numbered like the rest.
  CompileVariant(definition, *raw, base ? 0 : static_cast<std::uint32_t>(definition.VariantCount()));
  return raw;
}

bool GLES20ShaderProgram::MatchFlavor(const ShaderFlavorDef& definition, const Material* material, std::uint32_t pass,
                                      const std::vector<ShaderParameter>* globals,
                                      std::vector<std::uint32_t>& indices) const {
  // Succeeds when each variable has a candidate equal to its current value, leaving one index per
  // variable in indices. A definition without variables matches with an empty list. After a
  // failure the list may be partly filled and must not be used.
  indices.clear();
  // The material's current value of material uniform p when it has the candidate's type and
  // count; null otherwise.
  auto materialValue = [&](std::int32_t p, const ShaderParameter& candidate) -> const std::uint8_t* {
    const ParameterTable* table = interfaces_[0];
    if (!table || !material || pass >= material->passes.size()) return nullptr;
    if (p < 0 || static_cast<std::size_t>(p) >= table->uniforms.size()) return nullptr;
    const ShaderParameter& parameter = table->uniforms[static_cast<std::size_t>(p)];
    if (candidate.type != parameter.type || candidate.count != parameter.count) return nullptr;
    // The pass's block start plus the uniform's offset in it. With a block at 64, an offset of 16
    // and a 4-byte value, bytes 80 to 83 are read, so values must hold at least 84 bytes.
    // uniformOffsets must have an entry for each uniform.
    const std::size_t offset = material->passes[pass].valueOffset +
                               static_cast<std::size_t>(table->uniformOffsets[static_cast<std::size_t>(p)]);
    if (offset + parameter.ByteSize() > material->values.size()) return nullptr;
    return material->values.data() + offset;
  };
  // The given value of the global parameter a candidate refers to, when it has the candidate's
  // type and count; null otherwise.
  auto globalValue = [&](const ShaderParameter& candidate) -> const std::uint8_t* {
    // The candidate passed IsGlobalReference, so its id is at least kSemGlobal and the difference
    // is a valid unsigned index, checked against the list below.
    const auto g = static_cast<std::size_t>(candidate.semanticId - kSemGlobal);
    if (!globals || g >= globals->size()) return nullptr;
    const ShaderParameter& value = (*globals)[g];
    if (value.type != candidate.type || value.count != candidate.count) return nullptr;
    return static_cast<const std::uint8_t*>(value.value);
  };
  for (std::size_t k = 0; k < definition.varNames.size(); ++k) {
    bool matched = false;
    for (std::size_t i = 0; i < definition.varValues[k].size() && !matched; ++i) {
      const ShaderParameter& candidate = definition.varValues[k][i];
      const std::uint8_t* current =
          IsGlobalReference(candidate) ? globalValue(candidate) : materialValue(definition.varParameters[k], candidate);
      // Values are compared as bytes, so floats must be bit-identical: 0.0 and -0.0 differ, and a
      // computed value close to the candidate does not match. A value that cannot be read counts
      // as a mismatch.
      if (!current || !candidate.value || std::memcmp(candidate.value, current, candidate.ByteSize()) != 0) continue;
      indices.push_back(static_cast<std::uint32_t>(i));
      matched = true;
    }
    if (!matched) return false;
  }
  return true;
}

// Tries the definitions in order and uses the first that matches. A combination asked for the
// first time is compiled during this call, so it can take long and needs an OpenGL context on the
// lane. The base variant returned as a fallback may itself be unlinked when Generate failed, so
// callers must look at linked.
ShaderVariant* GLES20ShaderProgram::GetVariant(std::uint32_t skin, const Material* material, std::uint32_t pass,
                                               const std::vector<ShaderParameter>* globals) {
  skin = std::min(skin, kMaxSkinWeights);
  std::vector<std::uint32_t> indices;
  for (auto& definition : flavors_) {
    if (!MatchFlavor(*definition, material, pass, globals, indices)) continue;
    const std::uint32_t key = definition->ComputeKey(skin, indices);
    // Key 0 is the unskinned base. Skipping it lets the loop go on to the real flavours; if none
    // of them matches, the base is returned at the end.
    if (key < 1) continue;
    ShaderVariant* variant = definition->Find(key, skin, indices);
    if (!variant) variant = CreateVariant(boneCapacity_, skin, *definition, key, indices);
    // A variant that did not link is never drawn with: the base variant stands in.
    return variant->linked ? variant : defaultVariant_;
  }
  return defaultVariant_;
}

// Compiles every known variant again from the stored sources, with the same keys, skin counts and
// value indices. Variant pointers obtained before the call are no longer valid after it.
void GLES20ShaderProgram::Rebuild() {
  if (Driver* driver = Driver::Instance()) driver->Present();
  struct Recorded {
    std::uint32_t key;
    std::uint32_t skin;
    std::vector<std::uint32_t> indices;
  };
  // The identity of each variant is copied out first, because Clear drops the objects that hold
  // it.
  std::vector<std::vector<Recorded>> recorded(flavors_.size());
  for (std::size_t d = 0; d < flavors_.size(); ++d) {
    for (ShaderVariant* v : flavors_[d]->Variants()) recorded[d].push_back({v->key, v->skinCount, v->valueIndices});
    flavors_[d]->Clear();
  }
  defaultVariant_ = nullptr;
  for (std::size_t d = 0; d < flavors_.size(); ++d) {
    // Recorded in ascending key order, so the base's key 0 is compiled first and refreshes
    // boneCapacity_ before a skinned variant sizes its transform array with it.
    for (const Recorded& r : recorded[d]) {
      ShaderVariant* v = CreateVariant(boneCapacity_, r.skin, *flavors_[d], r.key, r.indices);
      if (d == 0 && r.key == 0 && !defaultVariant_) defaultVariant_ = v;
    }
  }
  // Covers a base definition that had no key 0 variant recorded, so that GetVariant still has
  // something to fall back on.
  if (!defaultVariant_ && !flavors_.empty()) {
    auto variant = std::make_unique<ShaderVariant>();
    defaultVariant_ = flavors_[0]->Store(0, std::move(variant));
    CompileVariant(*flavors_[0], *defaultVariant_, 0);
  }
}

// Gives the sources without the flavour prelude. A skinned vertex source needs an earlier compile,
// because InjectSkinning looks for attributes marked as registered; if it cannot find what it
// needs, the vertex text comes back unskinned.
void GLES20ShaderProgram::GetSources(std::string& vertex, std::string& fragment, std::uint32_t skin) {
  vertex = vertexSource_;
  fragment = fragmentSource_;
  if (skin != 0) InjectSkinning(vertex, std::min(skin, kMaxSkinWeights));
}

const char* GLES20ShaderProgram::SkinningFlavorName(std::uint32_t skin) {
  static const char* kNames[] = {"NORMAL", "SKINNING_1", "SKINNING_2", "SKINNING_3", "SKINNING_4", "COUNT"};
  return skin < 6 ? kNames[skin] : "";
}

// --- skinning -------------------------------------------------------------------------------------

std::size_t GLES20ShaderProgram::FindMainBody(const std::string& source) {
  // Returns the offset just behind the opening brace of main, or npos. For "void main() {" that is
  // 13. Blanks may stand between the parts, but main(void) is not recognised. This is a plain text
  // search, so a main inside a comment would match too.
  std::size_t from = 0;
  for (;;) {
    const std::size_t v = source.find("void", from);
    if (v == std::string::npos) return std::string::npos;
    from = v + 4;
    std::size_t p = source.find("main", from);
    if (p == std::string::npos) return std::string::npos;
    p += 4;
    auto skip = [&source](std::size_t q) {
      while (q < source.size() && IsBlank(source[q])) ++q;
      return q;
    };
    p = skip(p);
    // The word found may be part of another name such as mainColor. The search then resumes behind
    // the current void, so it moves forward on every round.
    if (p >= source.size() || source[p] != '(') continue;
    p = skip(p + 1);
    if (p >= source.size() || source[p] != ')') continue;
    p = skip(p + 1);
    if (p >= source.size() || source[p] != '{') continue;
    return p + 1;
  }
}

std::string GLES20ShaderProgram::FindAttributeType(const std::string& source, const String& name, std::size_t limit) {
  const std::string wanted(name.CStr());
  // The limit is the start of main's body, which keeps the search to the declarations in front of
  // it.
  limit = std::min(limit, source.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = source.find("attribute", from);
    if (at == std::string::npos || at >= limit) return {};
    from = at + 1;
    std::size_t p = at + 9;
    // The keyword must stand alone: at the start of the text or after a blank, and followed by a
    // blank.
    if ((at > 0 && !IsBlank(source[at - 1])) || p >= source.size() || !IsBlank(source[p])) continue;
    // Three words cover both forms: "attribute highp vec4 aPos;" gives highp, vec4, aPos, and
    // "attribute vec3 aPos;" gives vec3 and aPos with an empty third word. Types other than vec3
    // and vec4 are not accepted, and the result is then empty.
    std::string idents[3];
    for (int i = 0; i < 3; ++i) {
      while (p < source.size() && IsBlank(source[p])) ++p;
      const std::size_t b = p;
      while (p < source.size() && IsIdentifierChar(source[p])) ++p;
      idents[i] = source.substr(b, p - b);
      if (idents[i].empty()) break;
    }
    auto isVec = [](const std::string& s) { return s == "vec3" || s == "vec4"; };
    std::string type;
    if (isVec(idents[0])) type = idents[0];
    if (isVec(idents[1])) type = idents[1];
    if (!type.empty() && (idents[1] == wanted || idents[2] == wanted)) return type;
  }
}

// Finds whole identifiers only: aPos is found in "aPos.xyz" but not in "aPos2" or "v_aPos". An
// empty token gives no hits, since find would otherwise match at every position.
std::vector<std::size_t> GLES20ShaderProgram::FindIdentifier(const std::string& text, std::size_t start,
                                                             const std::string& token) {
  std::vector<std::size_t> out;
  if (token.empty()) return out;
  for (std::size_t at = text.find(token, start); at != std::string::npos; at = text.find(token, at + 1)) {
    const bool before = at > 0 && IsIdentifierChar(text[at - 1]);
    const std::size_t end = at + token.size();
    const bool after = end < text.size() && IsIdentifierChar(text[end]);
    if (!before && !after) out.push_back(at);
  }
  return out;
}

// Adds bone transforms to a vertex source: main gets a prologue that computes skinned copies of
// position, normal and tangent, and the body is changed to read the copies, as GLSL attributes
// cannot be written. Every check that can fail comes before the first edit, so a logged error
// leaves the source unchanged.
void GLES20ShaderProgram::InjectSkinning(std::string& source, std::uint32_t skin) {
  const String technique = TechniqueName();
  if (skin < 1 || skin > kMaxSkinWeights) return;
  String position, normal, tangent;
  for (ParameterTable* table : {interfaces_[0], interfaces_[1]}) {
    if (!table) continue;
    for (std::size_t i = 0; i < table->attributes.size(); ++i) {
      const AttributeDesc& input = table->attributes[i];
      // The flag comes from an earlier compile: AddPassInputs sets it and CompileVariant clears it
      // for attributes the linked program does not use. If several attributes have the same stream
      // code, the last one wins, with the driver table after the material's.
      if (!input.registered) continue;
      if (input.streamCode == 0) position = table->attributeNames[i];
      if (input.streamCode == 1) normal = table->attributeNames[i];
      if (input.streamCode == 2) tangent = table->attributeNames[i];
    }
  }
  if (position.IsEmpty()) {
    KIV_LOG(kLogError, "(%s) Cannot find position attribute for skinning.", technique.CStr());
    return;
  }
  const std::size_t body = FindMainBody(source);
  if (body == std::string::npos) {
    KIV_LOG(kLogError, "(%s) Cannot find the main function for skinning.", technique.CStr());
    return;
  }
  const std::string positionType = FindAttributeType(source, position, body);
  if (positionType.empty()) {
    KIV_LOG(kLogError, "(%s) Cannot find %s attribute type.", technique.CStr(), position.CStr());
    return;
  }
  std::string normalType, tangentType;
  // Normal and tangent are optional: if the type cannot be read, the attribute is left as it is
  // and position skinning goes on.
  if (!normal.IsEmpty()) {
    normalType = FindAttributeType(source, normal, body);
    if (normalType.empty()) KIV_LOG(kLogInfo72, "(%s) Cannot find %s attribute type.", technique.CStr(), normal.CStr());
  }
  if (!tangent.IsEmpty()) {
    tangentType = FindAttributeType(source, tangent, body);
    if (tangentType.empty())
      KIV_LOG(kLogInfo72, "(%s) Cannot find %s attribute type.", technique.CStr(), tangent.CStr());
  }

  // Each bone takes three vec4 rows, so a capacity of 83 declares an array of 249. The size is
  // fixed into the text, which is why boneCapacity_ must be known by now.
  std::string header = "uniform highp vec4 _u_node_transforms_[" + std::to_string(3 * boneCapacity_) + "];\n";
  header += "attribute highp vec4 _a_node_indices_;\n";
  // A single influence is applied in full, so no weight attribute is declared for it.
  if (skin >= 2) header += "attribute highp vec4 _a_node_weights_;\n";
  // mul4x3 takes each row's dot product with the whole vector, so the fourth column adds the
  // translation. mul3x3 reads just xyz of the rows and leaves translation out, as needed for
  // directions.
  static const char* kFunctions =
      "highp vec4 mul4x3(highp vec4 trans[3], highp vec4 v)\n{\n\thighp vec4 ret;\n\tret.x = dot(trans[0], "
      "v);\n\tret.y "
      "= dot(trans[1], v);\n\tret.z = dot(trans[2], v);\n\tret.w = 1.0;\n\treturn ret;\n}\nhighp vec3 mul3x3(highp "
      "vec4 trans[3], highp vec3 v)\n{\n\thighp vec3 ret;\n\tret.x = dot(trans[0].xyz, v);\n\tret.y = "
      "dot(trans[1].xyz, v);\n\tret.z = dot(trans[2].xyz, v);\n\treturn ret;\n}\n";

  std::string prologue;
  if (skin == 1) {
    // The index attribute holds a bone number, and times 3 it gives the bone's first row: bone 5
    // uses rows 15, 16 and 17.
    prologue =
        "\nint _kiv_indices_ = int(3.0*_a_node_indices_.x);\nhighp vec4 _kiv_skin_trans_[3];\n_kiv_skin_trans_[0] = "
        "_u_node_transforms_[_kiv_indices_];\n_kiv_skin_trans_[1] = "
        "_u_node_transforms_[_kiv_indices_+1];\n_kiv_skin_trans_[2] = _u_node_transforms_[_kiv_indices_+2];\n";
  } else {
    // Indexed by skin count. The first two entries are fillers because a count of 1 is handled
    // above and 0 returns early. The table ends at 4, so kMaxSkinWeights must not exceed that
    // unless lines are added here and in kComponents.
    static const char* kIndexLines[] = {"", "", "\nivec2 _kiv_indices_ = ivec2(3.0*_a_node_indices_.xy);\n",
                                        "\nivec3 _kiv_indices_ = ivec3(3.0*_a_node_indices_.xyz);\n",
                                        "\nivec4 _kiv_indices_ = ivec4(3.0 * _a_node_indices_);\n"};
    prologue = kIndexLines[skin];
    prologue += "highp vec4 _kiv_skin_trans_[3];\n";
    static const char kComponents[] = {'x', 'y', 'z', 'w'};
    for (std::uint32_t c = 0; c < skin; ++c) {
      const std::string x(1, kComponents[c]);
      // The first influence assigns and the later ones add, because a GLSL local has no defined
      // starting value. Weights are used as given and not normalised.
      const std::string op = c == 0 ? " = " : " += ";
      prologue +=
          "_kiv_skin_trans_[0]" + op + "_u_node_transforms_[_kiv_indices_." + x + " ]*_a_node_weights_." + x + ";\n";
      prologue +=
          "_kiv_skin_trans_[1]" + op + "_u_node_transforms_[_kiv_indices_." + x + "+1]*_a_node_weights_." + x + ";\n";
      prologue +=
          "_kiv_skin_trans_[2]" + op + "_u_node_transforms_[_kiv_indices_." + x + "+2]*_a_node_weights_." + x + ";\n";
    }
  }
  // mul4x3 yields a vec4; the constructor of the declared type cuts it to a vec3 where needed, so
  // the copy can replace the attribute in any expression of the body.
  prologue += "\nhighp " + positionType + " _kiv_inPos_ = " + positionType + "(mul4x3(_kiv_skin_trans_, vec4(" +
              position.CStr() + ".xyz, 1.0)));";
  if (!normal.IsEmpty() && !normalType.empty()) {
    if (normalType == "vec3") {
      prologue += std::string("\nhighp vec3 _kiv_inNormal_ = mul3x3(_kiv_skin_trans_, ") + normal.CStr() + ".xyz);";
    } else {
      prologue +=
          std::string("\nhighp vec4 _kiv_inNormal_ = vec4(mul3x3(_kiv_skin_trans_, ") + normal.CStr() + ".xyz), 0.0);";
    }
  }
  if (!tangent.IsEmpty() && !tangentType.empty()) {
    if (tangentType == "vec3") {
      prologue += "\nhighp " + tangentType + " _kiv_inTangent_ = " + tangentType + "(mul3x3(_kiv_skin_trans_, " +
                  tangent.CStr() + ".xyz));";
    } else {
      // The fourth component of a tangent is carried over untransformed, unlike the normal's,
      // which is set to 0.
      prologue += "\nhighp " + tangentType + " _kiv_inTangent_ = " + tangentType + "(mul3x3(_kiv_skin_trans_, " +
                  tangent.CStr() + ".xyz).xyz, " + tangent.CStr() + ".w);";
    }
  }
  prologue += "\n";

  // Edits by position, applied from the last one back so earlier positions stay valid.
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> edits;
  // The prologue reads the original attributes. The renames below are searched in the unedited
  // source, so those reads keep their names and the copies are not defined by themselves.
  edits.emplace_back(body, 0, prologue);
  auto rename = [&](const String& from, const std::string& type, const char* to) {
    if (from.IsEmpty() || type.empty()) return;
    // The search starts at main's body, so the attribute declarations and helper functions in
    // front of it keep the original name.
    for (std::size_t at : FindIdentifier(source, body, from.CStr())) edits.emplace_back(at, from.Length(), to);
  };
  rename(position, positionType, "_kiv_inPos_");
  rename(normal, normalType, "_kiv_inNormal_");
  rename(tangent, tangentType, "_kiv_inTangent_");
  std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
  for (const auto& [at, length, text] : edits) source.replace(at, length, text);
  // Put in front last, since any earlier the stored edit positions would no longer fit. The helper
  // functions have to be declared before main calls them.
  source = header + kFunctions + source;
}

// --- compilation ----------------------------------------------------------------------------------

ShaderParameter& GLES20ShaderProgram::AddUniform(ParameterTable& table, const String& name,
                                                 const ShaderParameter& record) {
  // The returned reference points into the table's list, so it should not be kept across another
  // add, which may move the elements.
  const std::int32_t index = table.AddUniform(name, record);
  return table.uniforms[static_cast<std::size_t>(index)];
}

std::int32_t GLES20ShaderProgram::AddInput(ParameterTable& table, const String& name, const AttributeDesc& record) {
  return table.AddAttribute(name, record);
}

// Appends one table's inputs to the variant and notes in each table record where its copy went.
// CompileVariant later walks tables and copies with one running index, so the tables must not
// change in between. They are shared by all variants, and their indices agree only while each
// variant is filled in the same order.
void GLES20ShaderProgram::AddPassInputs(ShaderVariant& variant, std::uint32_t interfaceIndex) {
  ParameterTable* table = interfaces_[interfaceIndex & 1u];
  if (!table) return;
  for (std::size_t i = 0; i < table->attributes.size(); ++i) {
    AttributeDesc& record = table->attributes[i];
    record.programIndex = static_cast<std::uint32_t>(variant.inputTable.size());
    record.registered = 1;
    variant.inputTable.push_back({record, table->attributeNames[i], false, -1});
  }
  for (std::size_t i = 0; i < table->uniforms.size(); ++i) {
    ShaderParameter& record = table->uniforms[i];
    variant.uniformTable.push_back(record);
    ShaderParameter& entry = variant.uniformTable.back();
    // The copy starts inactive with auxValue -1 and receives its GL location after linking. In the
    // table's own record, auxValue means something else: the position of the copy in uniformTable.
    entry.flags = static_cast<std::uint8_t>(entry.flags & ~ShaderVariant::kActive);
    entry.auxValue = -1;
    record.auxValue = static_cast<std::int32_t>(variant.uniformTable.size() - 1);
    record.flags = static_cast<std::uint8_t>(record.flags | 1u);
  }
  auto addSamplers = [](std::vector<SamplerDesc>& records, const std::vector<String>& names,
                        std::vector<VariantSampler>& out) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].programIndex = static_cast<std::int32_t>(out.size());
      records[i].registered = 1;
      // A sampler without a name gets an empty one, which later counts as not present in the
      // program.
      out.push_back({records[i], i < names.size() ? names[i] : String(), false, -1});
    }
  };
  addSamplers(table->samplers, table->samplerNames, variant.samplerTable);
  addSamplers(table->alphaSamplers, table->alphaSamplerNames, variant.alphaSamplerTable);
}

// Adds the skinning uniform and attributes to the driver table if they are missing, so repeated
// calls change nothing. They are declared for unskinned passes too, which keeps attribute
// numbering equal across variants.
void GLES20ShaderProgram::EnsureSkinningDeclarations() {
  ParameterTable* table = interfaces_[1];
  if (!table) return;
  if (table->FindUniform(NodeTransformsName()) < 0) {
    // The count is 1 because the array size is not known until ComputeBoneCapacity has run, and
    // that sum charges one vector for this record.
    ShaderParameter record(kParamVec4, 1);
    if (GLES20Driver* driver = CurrentDriver()) driver->BindUniforms(record, String("mesh.nodetransforms"));
    AddUniform(*table, NodeTransformsName(), record);
  }
  if (table->FindAttribute(NodeIndicesName()) < 0) {
    AttributeDesc indices;
    indices.streamCode = 11;
    indices.streamName = String("nodeindices");
    AddInput(*table, NodeIndicesName(), indices);
  }
  if (table->FindAttribute(NodeWeightsName()) < 0) {
    AttributeDesc weights;
    weights.streamCode = 12;
    weights.streamName = String("nodeweights");
    AddInput(*table, NodeWeightsName(), weights);
  }
}

// What the declared uniforms leave of the limit is divided by three rows per bone. With a limit of
// 256, the transform record (1), one kParamMat4 (4) and two kParamVec4 (2), 249 vectors remain and
// 83 bones fit.
void GLES20ShaderProgram::ComputeBoneCapacity() {
  std::uint64_t vectors = 0;
  for (ParameterTable* table : {interfaces_[0], interfaces_[1]}) {
    if (!table) continue;
    for (const ShaderParameter& p : table->uniforms) vectors += UniformVectors(p);
  }
  const auto limit = static_cast<std::uint64_t>(std::max(ShaderLimits::uniforms, 0));
  // A pass that declares more vectors than the limit leaves no room for bones (never a wrapped
  // huge count).
  boneCapacity_ = vectors >= limit ? 0 : static_cast<std::int32_t>((limit - vectors) / 3);
}

// Writes the defines that go in front of both stages. Ordinal 3 with variable FOG at value text
// "2" gives "#define IS_FLAVOR 3" and "#define DU_FOG 2". The value is pasted in as written in the
// definition and not as the parsed number.
std::string GLES20ShaderProgram::BuildPrelude(const ShaderFlavorDef& definition, const ShaderVariant& variant,
                                              std::uint32_t ordinal) {
  std::string prelude;
  if (ordinal > 0) {
    prelude = "#define IS_FLAVOR " + std::to_string(ordinal) + "\n";
    for (std::size_t i = 0; i < definition.varNames.size() && i < variant.valueIndices.size(); ++i) {
      const auto& texts = definition.varValueTexts[i];
      const std::uint32_t v = variant.valueIndices[i];
      if (v >= texts.size()) continue;
      prelude += std::string("#define DU_") + definition.varNames[i].CStr() + " " + texts[v].CStr() + "\n";
    }
  } else {
    prelude = "#define BASE_FLAVOR\t1\n#define IS_FLAVOR 0\n";
  }
  prelude += "\n\n\n";
  if (variant.skinCount > 0) prelude += "#define HAS_SKINNING " + std::to_string(variant.skinCount) + "\n";
  return prelude;
}

// Builds one variant from start to finish, and can be run again on the same object. linked turns
// true only at the end, so each early return leaves a variant that GetVariant will not draw with;
// ready_ reflects the most recent compile of any variant.
void GLES20ShaderProgram::CompileVariant(ShaderFlavorDef& definition, ShaderVariant& variant, std::uint32_t ordinal) {
  ready_ = false;
  variant.linked = false;
  const String technique = TechniqueName();
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) {
    KIV_LOG(kLogError, "(%s) No OpenGL context on this lane to compile the shader", technique.CStr());
    return;
  }
  // A variant compiled again (the pass's inputs changed) gives up its old GL objects first.
  if (variant.program) cache->DeleteProgram(variant.program);
  cache->ApplyState();
  if (variant.vertexShader) gl.DeleteShader(variant.vertexShader);
  if (variant.fragmentShader) gl.DeleteShader(variant.fragmentShader);
  // Cleared so that an early return below cannot lead to the old names being deleted a second time
  // by the destructor or a later compile.
  variant.program = variant.vertexShader = variant.fragmentShader = 0;
  // Done for unskinned builds only. Skinned variants reuse the capacity found then, and the inputs
  // must be declared before AddPassInputs copies the tables.
  if (variant.skinCount == 0) {
    EnsureSkinningDeclarations();
    ComputeBoneCapacity();
  }
  std::string vertex = vertexSource_, fragment = fragmentSource_;
  // Must run before AddPassInputs, which marks all attributes as registered again and would hide
  // which ones the earlier build really used.
  if (variant.skinCount > 0) InjectSkinning(vertex, variant.skinCount);
  variant.inputTable.clear();
  variant.uniformTable.clear();
  variant.samplerTable.clear();
  variant.alphaSamplerTable.clear();
  // Material inputs first, then the driver's. The loops over both tables further down rely on this
  // order.
  AddPassInputs(variant, 0);
  AddPassInputs(variant, 1);
  const std::string prelude = BuildPrelude(definition, variant, ordinal);

  // Leaves no program current. Shader and program names stay in the variant and are deleted by its
  // destructor or by the next compile.
  auto fail = [cache] {
    cache->SetProgram(0);
    cache->ApplyState();
    gl.Flush();
    CountFlush();
  };
  GLES20Driver* driver = CurrentDriver();
  auto compile = [driver](int stage, const std::string& text) {
    return driver ? driver->BuildShaderDefines(stage, text) : GLES20Driver::CompileStage(stage, {}, text, nullptr);
  };
  // Both stages are compiled before either result is tested, so one attempt covers errors in both.
  variant.vertexShader = compile(0, prelude + vertex);
  variant.fragmentShader = compile(1, prelude + fragment);
  if (!variant.vertexShader || !variant.fragmentShader) {
    fail();
    return;
  }
  cache->ApplyState();
  variant.program = gl.CreateProgram();
  if (!variant.program) {
    fail();
    return;
  }
  gl.AttachShader(variant.program, variant.vertexShader);
  gl.AttachShader(variant.program, variant.fragmentShader);

  // Locations follow the variant's input table (interface 0, then 1), so an input has the same
  // location in every variant and the two interfaces never share one.
  for (std::size_t i = 0; i < variant.inputTable.size(); ++i) {
    VariantInput& input = variant.inputTable[i];
    // A skipped skinning input still uses up its index, so the inputs behind it keep the same
    // location as in a skinned variant.
    if (variant.skinCount == 0 && IsSkinningInput(input.name)) continue;
    gl.BindAttribLocation(variant.program, static_cast<GLuint>(i), input.name.CStr());
    input.active = true;
    input.location = static_cast<std::int32_t>(i);
  }
  cache->ApplyState();
  // glBindAttribLocation takes effect at the next link, so the bindings above have to come first.
  gl.LinkProgram(variant.program);
  cache->SetProgram(variant.program);
  // Set before the link status is read, so it says that a build with this skin count was linked,
  // not that it succeeded.
  skinningBuilt_[variant.skinCount] = true;

  // Read before the status is tested, so that warnings from a successful link are logged as well.
  const std::string logs[3] = {ReadLog(true, variant.program), ReadLog(false, variant.vertexShader),
                               ReadLog(false, variant.fragmentShader)};
  if (!logs[0].empty()) KIV_LOG(kLogInfo72, "<Program Log>\nshader: %s\n%s", technique.CStr(), logs[0].c_str());
  if (!logs[1].empty()) KIV_LOG(kLogInfo72, "<VShader Log>\nshader: %s\n%s", technique.CStr(), logs[1].c_str());
  if (!logs[2].empty()) KIV_LOG(kLogInfo72, "<FShader Log>\nshader: %s\n%s", technique.CStr(), logs[2].c_str());

  GLint status = 0;
  gl.GetProgramiv(variant.program, GL_LINK_STATUS, &status);
  if (!status) {
    KIV_LOG(kLogError, "(%s) Error linking program:", technique.CStr());
    fail();
    return;
  }

  // Every attribute the program reads must be declared by the pass.
  GLint attributes = 0;
  gl.GetProgramiv(variant.program, GL_ACTIVE_ATTRIBUTES, &attributes);
  for (GLint a = 0; a < attributes; ++a) {
    char name[256] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gl.GetActiveAttrib(variant.program, static_cast<GLuint>(a), sizeof(name), &length, &size, &type, name);
    const String attribute(name);
    bool declared = false;
    for (ParameterTable* table : {interfaces_[0], interfaces_[1]}) {
      if (table && table->FindAttribute(attribute) >= 0) declared = true;
    }
    // An undeclared attribute would have no stream to feed it, so the program is rejected although
    // it linked.
    if (!declared) {
      KIV_LOG(kLogError, "(%s) Attribute %s not being set", technique.CStr(), name);
      fail();
      return;
    }
  }

  cache->ApplyState();  // the program is current for the uniform calls below
  // Runs on across both tables and matches the order in which AddPassInputs filled uniformTable.
  std::size_t entry = 0;
  for (ParameterTable* table : {interfaces_[0], interfaces_[1]}) {
    if (!table) continue;
    for (std::size_t i = 0; i < table->uniforms.size(); ++i, ++entry) {
      ShaderParameter& record = variant.uniformTable[entry];
      const GLint location = gl.GetUniformLocation(variant.program, table->uniformNames[i].CStr());
      // GL also gives -1 for a uniform that is declared but not used. The record then stays in the
      // table as inactive, so later indices do not shift.
      if (location < 0) {
        record.flags = static_cast<std::uint8_t>(record.flags & ~ShaderVariant::kActive);
        continue;
      }
      record.flags = static_cast<std::uint8_t>(record.flags | ShaderVariant::kActive);
      record.auxValue = location;
      if (!record.value || record.count == 0) continue;
      // Uniform values belong to the program object, so a freshly linked program has to be given
      // the stored ones.
      SendUniform(record.type, location, record.count, record.value);
    }
  }
  // Samplers, then their alpha companions, take dense texture units.
  GLint unit = 0;
  auto assignUnits = [&variant, &unit](std::vector<VariantSampler>& samplers, std::int32_t& active) {
    active = 0;
    for (VariantSampler& sampler : samplers) {
      const GLint location = sampler.name.IsEmpty() ? -1 : gl.GetUniformLocation(variant.program, sampler.name.CStr());
      if (location < 0) {
        sampler.active = false;
        continue;
      }
      sampler.active = true;
      // Units are handed out to active samplers only and the count runs on into the alpha
      // samplers. With three samplers, the second unused, and one alpha sampler, the units are 0
      // and 1 for colour and 2 for alpha.
      sampler.unit = unit;
      gl.Uniform1i(location, unit);
      ++active;
      ++unit;
    }
  };
  assignUnits(variant.samplerTable, variant.activeSamplerCount);
  assignUnits(variant.alphaSamplerTable, variant.activeAlphaSamplerCount);

  // Replaces the locations assumed before linking with what the linked program reports, and
  // switches off inputs the linker dropped.
  entry = 0;
  for (ParameterTable* table : {interfaces_[0], interfaces_[1]}) {
    if (!table) continue;
    for (std::size_t i = 0; i < table->attributes.size(); ++i, ++entry) {
      VariantInput& input = variant.inputTable[entry];
      const bool skinning = IsSkinningInput(input.name);
      if (variant.skinCount == 0 && skinning) {
        input.active = false;
        continue;
      }
      const GLint location = gl.GetAttribLocation(variant.program, input.name.CStr());
      if (location < 0) {
        KIV_LOG(kLogInfo72, "(%s) Attribute shader '%s' , flavor %s not linked ", technique.CStr(), input.name.CStr(),
                SkinningFlavorName(variant.skinCount));
        input.active = false;
        // A later InjectSkinning then ignores this attribute. Skinning inputs keep their flag,
        // since a variant with one influence declares no weights while others still need them.
        if (!skinning) table->attributes[i].registered = 0;
        continue;
      }
      input.active = true;
      input.location = location;
    }
  }
  ready_ = true;
  variant.linked = true;
  // Away from the render lane the commands are flushed, so GL starts on them without waiting for
  // more to be queued.
  if (!CallerServesRenderLane()) {
    cache->ApplyState();
    gl.Flush();
    CountFlush();
  }
  // Records the bone count this program was built for, which can differ from boneCapacity_ after a
  // later unskinned compile.
  variant.boneCapacity = boneCapacity_;
}

// --- variant --------------------------------------------------------------------------------------

ShaderVariant::~ShaderVariant() {
  // GL names can be deleted only with a context at hand; without an interface on this lane they
  // are not deleted. The program goes through the interface, as in CompileVariant, and the shaders
  // directly to GL.
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  if (program) cache->DeleteProgram(program);
  cache->ApplyState();
  if (vertexShader) gl.DeleteShader(vertexShader);
  if (fragmentShader) gl.DeleteShader(fragmentShader);
}

}  // namespace kiv::video
