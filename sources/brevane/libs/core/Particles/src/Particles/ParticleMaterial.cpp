/*
 * Binds an emitter's material to a render technique whose shaders receive distance-fade code
 * suited to the blend mode, and gives access to the material's uniform values. SetupMaterial does
 * the binding first, because parameter indices come from the bound technique's first pass and mean
 * nothing without it. Reads and writes of values go through one bounds and size check,
 * UniformBytes. Hashing and comparison both work on the same byte signature, so equal materials
 * get equal hashes.
 */
#include "Particles/ParticleMaterial.h"

#include <cstring>
#include <vector>

#include "video/technique/RenderTechnique.h"
#include "video/technique/TechniqueCache.h"

namespace ps {

// The factor rises from 0 to 1 across the window: with distances 10 and 20, a depth of 15 gives
// 0.5. It reads gl_Position.w, so a shader must write gl_Position before calling it. The uniform
// names must match kCameraPositionParam and kDistancesParam, by which the code looks them up.
const char* const FadeShaderSnippet::kPrelude =
    "uniform highp vec3 _ps_camera_position_;\n"
    "uniform highp vec2 _ps_min_camera_distances_; //x - distance full transparent, y - distance for fully visible. "
    "So y - x is the visibility range \n"
    "float _ps_computeFadeFactor_()\n"
    "{\n"
    "\thighp float range = _ps_min_camera_distances_.y - _ps_min_camera_distances_.x;\n"
    "\thighp float factor = (gl_Position.w - _ps_min_camera_distances_.x) / range;\n"
    "\treturn clamp(factor, 0.0, 1.0);\n"
    "}\n";
const char* const FadeShaderSnippet::kAlphaFade =
    "lowp vec4 _ps_fadeOut_(lowp vec4 color) { color.a *= _ps_computeFadeFactor_(); return color; }\n";
// Scaling the colour suits the blend modes that do not weigh by source alpha: in modes 0, 2, 3 and
// 4 a black source leaves the target unchanged. The function has the same name in each variant, so
// a shader calls it without knowing the mode.
const char* const FadeShaderSnippet::kColourFade =
    "lowp vec4 _ps_fadeOut_(lowp vec4 color) { color.rgb *= _ps_computeFadeFactor_(); return color; }\n";
const char* const FadeShaderSnippet::kAlphaSoftDepthFade =
    "lowp vec4 _ps_fadeOut_(lowp vec4 color, lowp float softDepth) { color.a *= softDepth; return color; }\n";
const char* const FadeShaderSnippet::kColourSoftDepthFade =
    "lowp vec4 _ps_fadeOut_(lowp vec4 color, lowp float softDepth) { color.rgb *= softDepth; return color; }\n";

namespace {

using kiv::video::Material;
using kiv::video::RenderState;

// Blend-factor codes: 0 zero, 1 one, 3 invSrcColor, 4 dstColor, 6 srcAlpha, 7 invSrcAlpha.
struct BlendRow {
  std::uint8_t src, dst;
};
// Indexed by blend mode. Row 1 is ordinary transparency: a source alpha of 0.25 gives 0.25 of the
// source plus 0.75 of the target. It is the only row that uses source alpha, hence kAlphaFadeMode.
constexpr BlendRow kBlendRows[6] = {{1, 1}, {6, 7}, {0, 3}, {1, 3}, {4, 1}, {1, 0}};
constexpr std::uint32_t kAlphaFadeMode = 1;

kiv::video::RenderTechnique* Technique(const Material& m) { return m.technique.get(); }

// The table belongs to the technique, so the pointer is good only while the material keeps that
// technique. Null covers a missing technique and one without passes.
const kiv::video::ParameterTable* FirstPassTable(const Material& m) {
  const auto* t = Technique(m);
  if (!t || t->passes.empty() || m.passes.empty()) return nullptr;
  return &t->passes[0]->materialTable;
}

// Where a uniform of the first pass lives in the material's value bytes; false when it does not.
bool UniformBytes(const Material& m, std::int32_t index, std::uint32_t n, std::size_t& offset) {
  const auto* table = FirstPassTable(m);
  if (!table || index < 0 || static_cast<std::size_t>(index) >= table->uniforms.size()) return false;
  const auto i = static_cast<std::size_t>(index);
  if (i >= table->uniformOffsets.size() || i >= table->uniformSizes.size()) return false;
  // The size must match exactly, so a float is never written into part of a vector. With a pass
  // offset of 32, a uniform offset of 16 and three floats, the value sits at 48 and needs 60 bytes
  // of storage.
  if (table->uniformSizes[i] != static_cast<std::int32_t>(n * sizeof(float))) return false;
  offset = static_cast<std::size_t>(m.passes[0].valueOffset) + static_cast<std::size_t>(table->uniformOffsets[i]);
  return offset + n * sizeof(float) <= m.values.size();
}

// Copies field by field, so padding bytes never enter the comparison. A field added to RenderState
// must be added here too, or materials that differ only in it will count as equal.
void AppendState(std::vector<std::uint8_t>& out, const RenderState& s) {
  const std::uint8_t bytes[] = {s.flags,           s.cullFace,      s.winding,          s.depthFunc,      s.stencilFunc,
                                s.colorMask,       s.frontPass,     s.frontStencilFail, s.frontDepthFail, s.backPass,
                                s.backStencilFail, s.backDepthFail, s.srcColor,         s.srcAlpha,       s.dstColor,
                                s.dstAlpha,        s.blendEquation};
  out.insert(out.end(), bytes, bytes + sizeof bytes);
  auto put = [&out](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // Floats are compared by their bits, so 0.0 and -0.0 count as different.
  put(s.blendColor, sizeof s.blendColor);
  put(&s.stencilRef, 4);
  put(&s.stencilMask, 4);
  put(&s.polygonOffsetFactor, 4);
  put(&s.polygonOffsetUnits, 4);
  put(&s.lineWidth, 4);
}

// The bytes that decide whether two materials draw alike.
std::vector<std::uint8_t> Signature(const Material& m) {
  std::vector<std::uint8_t> out;
  const auto* t = m.technique.get();
  // This takes the pointer's own value, not the technique's contents: two materials match only if
  // they share the same technique object. Textures below are treated likewise, so a signature has
  // no meaning outside the running process.
  out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&t),
             reinterpret_cast<const std::uint8_t*>(&t) + sizeof t);
  out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&m.renderOrder),
             reinterpret_cast<const std::uint8_t*>(&m.renderOrder) + 4);
  for (const auto& pass : m.passes) AppendState(out, pass.renderState);
  // The camera position is rewritten every view into one material of each group; it does not
  // make materials different.
  const std::size_t valuesAt = out.size();
  out.insert(out.end(), m.values.begin(), m.values.end());
  std::size_t offset = 0;
  // The zeros go into the copy; the material keeps its camera position. The fade window is not
  // masked, so emitters with different windows stay apart.
  if (UniformBytes(m, FindMaterialParameter(m, kCameraPositionParam), 3, offset))
    std::memset(out.data() + valuesAt + offset, 0, 3 * sizeof(float));
  for (const auto& slot : m.textureSlots) {
    const void* pair[2] = {slot.texture.get(), slot.alphaTexture.get()};
    out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(pair),
               reinterpret_cast<const std::uint8_t*>(pair) + sizeof pair);
  }
  return out;
}

std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

}  // namespace

bool ApplyBlendMode(RenderState& state, std::uint32_t blendMode) {
  if (blendMode > 5) return false;
  const BlendRow& row = kBlendRows[blendMode];
  // The other flags are kept. Mode 5 also turns blending on, but its factors one and zero simply
  // replace the target.
  state.flags |= RenderState::kBlend;
  state.srcColor = state.srcAlpha = row.src;
  state.dstColor = state.dstAlpha = row.dst;
  state.blendEquation = 0;
  for (float& c : state.blendColor) c = 0.0f;
  return true;
}

// The near distance and fade range in def must be set beforehand. A mode above 5 still gets the
// prelude, but no fade function and no blend state. An empty technique name binds none, and both
// parameter indices become -1.
void SetupMaterial(EmitterDef& def, const kiv::String& technique, std::uint32_t blendMode) {
  def.blendMode = blendMode;
  kiv::String vertexPrefix = FadeShaderSnippet::kPrelude;
  kiv::String fragmentPrefix;
  if (blendMode <= 5) {
    const bool alpha = blendMode == kAlphaFadeMode;
    vertexPrefix.AppendCStr(alpha ? FadeShaderSnippet::kAlphaFade : FadeShaderSnippet::kColourFade);
    fragmentPrefix = alpha ? FadeShaderSnippet::kAlphaSoftDepthFade : FadeShaderSnippet::kColourSoftDepthFade;
  }
  Material& m = def.material;
  m.SetTechniqueObject(technique.IsEmpty()
                           ? nullptr
                           : kiv::video::TechniqueCache::Instance().Load(technique, vertexPrefix, fragmentPrefix));
  if (m.technique && !m.technique->passes.empty() && !m.passes.empty() && blendMode <= 5)
    ApplyBlendMode(m.passes[0].renderState, blendMode);
  def.cameraPositionParam = FindMaterialParameter(m, kCameraPositionParam);
  def.distancesParam = FindMaterialParameter(m, kDistancesParam);
  if (def.distancesParam >= 0) {
    // A near distance of 10 and a fade range of 5 give the window 10 to 15: invisible up to 10,
    // fully visible from 15.
    const float window[2] = {def.nearDistance, def.nearDistance + def.fadeRange};
    SetMaterialParameter(m, def.distancesParam, window, 2);
  }
}

// The first pass's material table is searched directly: the material keeps a value for every
// uniform of the table, whether or not a compiled program has registered it yet.
std::int32_t FindMaterialParameter(const Material& material, const kiv::String& name) {
  const auto* table = FirstPassTable(material);
  return table ? table->FindUniform(name) : -1;
}

void SetMaterialParameter(Material& material, std::int32_t index, const float* values, std::uint32_t n) {
  std::size_t offset = 0;
  // The limit of three matches the type table below, which is indexed by the number of floats; its
  // entry 0 is never used.
  if (n == 0 || n > 3 || !UniformBytes(material, index, n, offset)) return;
  static constexpr std::uint8_t kTypes[4] = {kiv::video::kParamNone, kiv::video::kParamFloat, kiv::video::kParamVec2,
                                             kiv::video::kParamVec3};
  kiv::video::ShaderParameter value(kTypes[n], 1);
  value.SetFloats(kTypes[n], values, n);
  material.SetParameter(0, index, value);
}

bool GetMaterialParameter(const Material& material, std::int32_t index, float* values, std::uint32_t n) {
  std::size_t offset = 0;
  // On failure the caller's array is left untouched.
  if (!UniformBytes(material, index, n, offset)) return false;
  std::memcpy(values, material.values.data() + offset, n * sizeof(float));
  return true;
}

// Different materials can share a hash, so a match has to be confirmed with MaterialsEqual. Each
// call builds the whole signature anew.
std::uint64_t MaterialHash(const Material& material) { return Fnv(Signature(material)); }

bool MaterialsEqual(const Material& a, const Material& b) { return Signature(a) == Signature(b); }

}  // namespace ps
