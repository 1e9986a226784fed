// Materials on hand-built techniques: value and slot layout across passes, rebinding, lookups of
// registered inputs, clamped and bounded writes, equality rules and the stale hashes; render items
// and off-screen layers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/Material.h"
#include "video/RenderItem.h"
#include "video/technique/RenderTechnique.h"
#include "video/RenderToTexture.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/Texture.h"

namespace {

using kiv::String;
using kiv::video::AttributeDesc;
using kiv::video::Material;
using kiv::video::RenderItem;
using kiv::video::RenderPass;
using kiv::video::RenderState;
using kiv::video::RenderTechnique;
using kiv::video::SamplerDesc;
using kiv::video::ShaderParameter;

struct UniformSpec {
  const char* name;
  std::uint8_t type;
  bool registered;
  float first;  // default of the first component
};

// Adds a pass whose material table holds the uniforms and `samplers` registered samplers.
RenderPass& AddPass(RenderTechnique& technique, std::int32_t tag, std::initializer_list<UniformSpec> uniforms,
                    int samplers, std::uint8_t wrap = 0) {
  technique.passes.push_back(std::make_unique<RenderPass>(&technique));
  RenderPass& pass = *technique.passes.back();
  pass.tag = tag;
  for (const UniformSpec& u : uniforms) {
    ShaderParameter value(u.type, 1);
    value.As<float>()[0] = u.first;
    if (u.registered) value.flags |= 1;
    pass.materialTable.AddUniform(String(u.name), value);
  }
  for (int k = 0; k < samplers; ++k) {
    SamplerDesc sampler;
    sampler.registered = 1;
    sampler.wrapS = wrap;
    sampler.wrapT = wrap;
    sampler.filter = 2;
    sampler.anisotropy = 0x104;
    pass.materialTable.AddSampler(String::Format("tex%d", k), sampler);
  }
  return pass;
}

// Two passes: 20 bytes and 1 sampler, then 48 bytes and 2 samplers.
std::shared_ptr<RenderTechnique> TwoPassTechnique() {
  auto technique = std::make_shared<RenderTechnique>();
  RenderPass& first = AddPass(*technique, 3,
                              {{"strength", kiv::video::kParamFloat, true, 0.25f},
                               {"tint", kiv::video::kParamVec4, true, 0.5f},
                               {"hidden", kiv::video::kParamFloat, false, 0.0f}},
                              1, 1);
  first.materialTable.minimums[0].SetFloats(kiv::video::kParamFloat, std::array<float, 1>{0.0f}.data(), 1);
  first.materialTable.maximums[0].SetFloats(kiv::video::kParamFloat, std::array<float, 1>{1.0f}.data(), 1);
  // "hidden" adds 4 bytes to the table: drop it from the packed total so the pass holds 20.
  first.materialTable.totalSize = 20;
  AddPass(*technique, 5, {{"rows", kiv::video::kParamMat43, true, 7.0f}}, 2);
  AttributeDesc used;
  used.registered = 1;
  used.streamCode = 0;
  first.driverTable.AddAttribute(String("position"), used);
  AttributeDesc unused;
  unused.streamCode = 6;
  first.materialTable.AddAttribute(String("color"), unused);
  AttributeDesc uv;
  uv.registered = 1;
  uv.streamCode = 7;
  technique->passes[1]->materialTable.AddAttribute(String("uv"), uv);
  return technique;
}

// A texture stand-in: materials only hold and compare texture pointers.
class StubTexture final : public kiv::video::Texture {
 public:
  bool Create(const String&, const String&, std::uint32_t, std::uint32_t) override { return true; }
  bool UploadLevel(std::uint32_t, const void*) override { return true; }
  bool AttachSource(std::unique_ptr<kiv::IStream>) override { return false; }
  bool Load() override { return false; }
  void Unload() override {}
};

ShaderParameter Float(float v) {
  ShaderParameter value;
  value.SetFloats(kiv::video::kParamFloat, &v, 1);
  return value;
}

float FloatAt(const Material& m, std::size_t offset) {
  float v;
  std::memcpy(&v, m.values.data() + offset, 4);
  return v;
}

TEST(Material, TwoPassLayout) {
  Material m;
  auto technique = TwoPassTechnique();
  m.SetTechniqueObject(technique);
  ASSERT_EQ(m.PassCount(), 2u);
  EXPECT_EQ(m.passes[0].valueOffset, 0);
  EXPECT_EQ(m.passes[1].valueOffset, 20);
  EXPECT_EQ(m.passes[0].firstTextureSlot, 0);
  EXPECT_EQ(m.passes[1].firstTextureSlot, 1);
  EXPECT_EQ(m.passes[1].textureSlotCount, 2);
  EXPECT_EQ(m.textureSlots.size(), 3u);
  EXPECT_EQ(m.values.size(), 68u);
  EXPECT_FALSE(m.values.IsInline());  // 68 > 64 bytes
  // Defaults are packed at each pass's offset plus the uniform's offset.
  EXPECT_FLOAT_EQ(FloatAt(m, 0), 0.25f);
  EXPECT_FLOAT_EQ(FloatAt(m, 4), 0.5f);
  EXPECT_FLOAT_EQ(FloatAt(m, 20), 7.0f);
  EXPECT_EQ(m.passes[0].passBit, 1u << 3);
  EXPECT_EQ(m.passMask, (1u << 3) | (1u << 5));
  // Only the attributes registered with the program count: position (0) and uv (7), not colour.
  EXPECT_EQ(m.attributeMask, (1u << 0) | (1u << 7));
  // Sampler settings come from the descriptions; anisotropy keeps its low 8 bits.
  EXPECT_EQ(m.textureSlots[0].wrapS, 1);
  EXPECT_EQ(m.textureSlots[0].filter, 2);
  EXPECT_EQ(m.textureSlots[0].anisotropy, 4);
  EXPECT_EQ(m.stateHash, 0u);
}

TEST(Material, SinglePassMaterialStaysInline) {
  auto technique = std::make_shared<RenderTechnique>();
  AddPass(*technique, 0, {{"tint", kiv::video::kParamVec4, true, 1.0f}}, 2);
  Material m;
  m.SetTechniqueObject(technique);
  Material copy = m;
  EXPECT_TRUE(m.values.IsInline());
  EXPECT_TRUE(m.textureSlots.IsInline());
  EXPECT_TRUE(m.passes.IsInline());
  EXPECT_TRUE(copy.values.IsInline());
  EXPECT_NE(copy.values.data(), m.values.data());
  EXPECT_TRUE(copy.Equals(m));
}

TEST(Material, RebindKeepsLeadingTextures) {
  Material m;
  m.SetTechniqueObject(TwoPassTechnique());
  auto a = std::make_shared<StubTexture>();
  auto b = std::make_shared<StubTexture>();
  m.textureSlots[0].texture = a;
  m.textureSlots[2].texture = b;
  auto single = std::make_shared<RenderTechnique>();
  AddPass(*single, 0, {}, 1);
  m.SetTechniqueObject(single);
  ASSERT_EQ(m.textureSlots.size(), 1u);
  EXPECT_EQ(m.textureSlots[0].texture, a);
  EXPECT_EQ(b.use_count(), 1);  // the dropped slot released its texture
  EXPECT_TRUE(m.values.empty());
  m.SetTechniqueObject(nullptr);
  EXPECT_EQ(m.PassCount(), 0u);
  EXPECT_TRUE(m.textureSlots.empty());
}

TEST(Material, LookupsNeedRegisteredInputsAndValidPasses) {
  Material m;
  EXPECT_EQ(m.FindParameter(0, String("strength")), -1);  // unbound
  m.SetTechniqueObject(TwoPassTechnique());
  EXPECT_EQ(m.FindParameter(0, String("strength")), 0);
  EXPECT_EQ(m.FindParameter(0, String("STRENGTH")), 0);
  EXPECT_EQ(m.FindParameter(0, String("hidden")), -1);  // not registered with the program
  EXPECT_EQ(m.FindParameter(2, String("rows")), -1);    // pass index = pass count
  EXPECT_EQ(m.FindParameter(1, String("nothing")), -1);
  EXPECT_NE(m.FindTextureSlot(1, String("tex1")), nullptr);
  EXPECT_EQ(m.FindTextureSlot(1, String("tex1")), &m.textureSlots[2]);
  EXPECT_EQ(m.FindTextureSlot(2, String("tex0")), nullptr);
  EXPECT_EQ(m.FindTextureSlot(0, String("tex1")), nullptr);
}

TEST(Material, ClampedWriteMarksStale) {
  Material m;
  m.SetTechniqueObject(TwoPassTechnique());
  m.stateHash = 11;
  m.passes[0].stateHash = 12;
  m.passes[1].stateHash = 13;
  ASSERT_TRUE(m.SetParameterByName(0, String("strength"), Float(1.5f)));
  EXPECT_FLOAT_EQ(FloatAt(m, 0), 1.0f);
  EXPECT_EQ(m.stateHash, 0u);
  EXPECT_EQ(m.passes[0].stateHash, 0u);
  EXPECT_EQ(m.passes[1].stateHash, 0u);
  // The view of GetParameter reads the current value in place.
  ShaderParameter view = m.GetParameter(0, 0);
  EXPECT_EQ(static_cast<void*>(view.value), static_cast<void*>(m.values.data()));
  EXPECT_FLOAT_EQ(view.As<float>()[0], 1.0f);
  EXPECT_FALSE(m.SetParameterByName(0, String("hidden"), Float(1.0f)));
}

TEST(Material, WritesNeverLeaveTheUniform) {
  Material m;
  m.SetTechniqueObject(TwoPassTechnique());
  const std::vector<std::uint8_t> before(m.values.begin(), m.values.end());
  // Not found: index -1 writes nothing, as does an index past the table or a bad pass.
  m.SetParameter(0, m.FindParameter(0, String("missing")), Float(9.0f));
  m.SetParameter(0, 17, Float(9.0f));
  m.SetParameter(5, 0, Float(9.0f));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), m.values.begin()));
  // A vec4 written into the float "strength" changes only its own 4 bytes, not "tint" after it.
  ShaderParameter wide(kiv::video::kParamVec4, 1);
  for (int i = 0; i < 4; ++i) wide.As<float>()[i] = 0.75f;
  m.SetParameter(0, 0, wide);
  EXPECT_FLOAT_EQ(FloatAt(m, 0), 0.75f);
  EXPECT_FLOAT_EQ(FloatAt(m, 4), 0.5f);
  // Writing into the last uniform of the last pass stays inside the buffer (ASan checks).
  ShaderParameter big(kiv::video::kParamMat4, 2);
  m.SetParameter(1, 0, big);
  EXPECT_EQ(m.values.size(), 68u);
}

TEST(Material, EqualityRules) {
  Material a;
  a.SetTechniqueObject(TwoPassTechnique());
  a.textureSlots[1].SetHasMatrix(true);
  Material b = a;
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(b.Equals(a));
  (*b.textureSlots[1].matrix)[5] += 1e-8f;
  EXPECT_TRUE(a.Equals(b));
  (*b.textureSlots[1].matrix)[5] += 1e-3f;
  EXPECT_FALSE(a.Equals(b));
  Material c = a;
  c.textureSlots[0].SetHasMatrix(true);
  EXPECT_FALSE(a.Equals(c));
  // Both hashes set and different reject at once; one stale hash falls through to the fields.
  Material d = a;
  a.stateHash = 1;
  d.stateHash = 2;
  EXPECT_FALSE(a.Equals(d));
  d.stateHash = 0;
  EXPECT_TRUE(a.Equals(d));
  Material e = a;
  e.passes[1].renderState.flags ^= RenderState::kBlend;
  EXPECT_FALSE(a.Equals(e));
  Material f = a;
  f.passes[1].renderState.blendColor[0] = 0.5f;  // the blend colour is not compared
  EXPECT_TRUE(a.Equals(f));
  Material g = a;
  g.variantKey = 4;
  EXPECT_FALSE(a.Equals(g));
}

TEST(Material, ColourIsPartOfEqualityAndPassMatching) {
  // The driver binds the colour as "material.color": two materials of other colours must never
  // stand for each other, neither whole nor pass by pass.
  Material a;
  a.SetTechniqueObject(TwoPassTechnique());
  Material b = a;
  b.color = 0xFF00FF00u;
  EXPECT_FALSE(a.Equals(b));
  EXPECT_FALSE(b.Equals(a));
  for (std::uint32_t pass : {0u, 1u}) EXPECT_FALSE(a.MatchesPass(b, pass)) << pass;
  b.color = a.color;
  EXPECT_TRUE(a.Equals(b));
  for (std::uint32_t pass : {0u, 1u}) EXPECT_TRUE(a.MatchesPass(b, pass)) << pass;
}

TEST(Material, MatchesPassLooksAtOnePass) {
  Material a;
  a.SetTechniqueObject(TwoPassTechnique());
  Material b = a;
  ShaderParameter rows(kiv::video::kParamMat43, 1);
  rows.As<float>()[3] = 2.0f;
  b.SetParameter(1, 0, rows);
  EXPECT_TRUE(a.MatchesPass(b, 0));
  EXPECT_FALSE(a.MatchesPass(b, 1));
  EXPECT_FALSE(a.Equals(b));
  b.textureSlots[0].texture = std::make_shared<StubTexture>();
  EXPECT_FALSE(a.MatchesPass(b, 0));
  EXPECT_FALSE(a.MatchesPass(b, 2));
}

TEST(Material, ResetUnbindsButKeepsStorage) {
  Material m;
  m.SetTechniqueObject(TwoPassTechnique());
  auto texture = std::make_shared<StubTexture>();
  m.GetTextureSlot(0, String("tex0"))->texture = texture;
  m.variantKey = 3;
  m.Reset();
  EXPECT_EQ(m.FindParameter(0, String("strength")), -1);
  EXPECT_EQ(m.textureSlots.size(), 3u);
  EXPECT_EQ(m.textureSlots[0].texture, nullptr);
  EXPECT_EQ(m.values.size(), 68u);
  EXPECT_EQ(m.variantKey, -1);
  EXPECT_EQ(m.passMask, 0u);
  EXPECT_EQ(texture.use_count(), 1);
  // No technique: writes do nothing.
  m.SetParameter(0, 0, Float(0.9f));
  EXPECT_FLOAT_EQ(FloatAt(m, 0), 0.25f);
}

TEST(RenderItem, ReadinessFollowsSetters) {
  RenderItem item;
  EXPECT_FALSE(item.IsReady());
  item.SetGeometry(std::make_shared<kiv::video::Geometry>());
  EXPECT_FALSE(item.IsReady());
  Material material;
  item.SetMaterial(&material);
  EXPECT_FALSE(item.IsReady());
  auto technique = std::make_shared<RenderTechnique>();
  AddPass(*technique, 0, {}, 0);
  material.SetTechniqueObject(technique);
  EXPECT_FALSE(item.IsReady());  // not until a setter runs again
  item.SetMaterial(&material);
  EXPECT_TRUE(item.IsReady());
  item.SetGeometry(nullptr);
  EXPECT_FALSE(item.IsReady());
}

TEST(RenderItem, SetTransformAppliesOffsetAndScale) {
  RenderItem item;
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float offset[3] = {1, 2, 3};
  const float scale[3] = {2, 2, 2};
  item.SetTransform(identity, offset, scale);
  EXPECT_EQ(item.world[0], 2.0f);
  EXPECT_EQ(item.world[5], 2.0f);
  EXPECT_EQ(item.world[10], 2.0f);
  EXPECT_EQ(item.world[15], 1.0f);
  EXPECT_EQ(item.world[12], 1.0f);
  EXPECT_EQ(item.world[13], 2.0f);
  EXPECT_EQ(item.world[14], 3.0f);
  EXPECT_EQ(item.flags & RenderItem::kFlagRefreshWorld, 0);
  // With a rotation and translation: q maps to (o + s * q) . M.
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const float s[3] = {2, 3, 4};
  item.SetTransform(m, offset, s);
  const float q[3] = {1, 1, 1};
  const float expectedPoint[3] = {1 + 2 * 1, 2 + 3 * 1, 3 + 4 * 1};  // o + s * q = (3, 5, 7)
  for (int col = 0; col < 3; ++col) {
    const float want =
        expectedPoint[0] * m[col] + expectedPoint[1] * m[4 + col] + expectedPoint[2] * m[8 + col] + m[12 + col];
    const float got =
        q[0] * item.world[col] + q[1] * item.world[4 + col] + q[2] * item.world[8 + col] + item.world[12 + col];
    EXPECT_FLOAT_EQ(got, want) << col;
  }
}

TEST(RenderToTexture, LayersNeverUseDepth) {
  auto technique = std::make_shared<RenderTechnique>();
  RenderPass& pass = AddPass(*technique, 0, {}, 1);
  pass.renderState.flags = RenderState::kDepthTest | RenderState::kDepthWrite | RenderState::kBlend;
  kiv::video::TechniqueCache::Instance().Insert(String("layer_under_test"), technique);
  kiv::video::RenderToTexture layer(String("layer_under_test"));
  ASSERT_EQ(layer.PassCount(), 1u);
  EXPECT_EQ(layer.passes[0].renderState.flags, RenderState::kBlend);
  EXPECT_EQ(pass.renderState.flags, RenderState::kDepthTest | RenderState::kDepthWrite | RenderState::kBlend);
  EXPECT_EQ(layer.format, String("T888 D16"));
  // The driver's effect chain reads where to draw and whether to swap from the material.
  EXPECT_EQ(layer.TargetIndex(), -1);
  EXPECT_EQ(layer.effectTarget, -1);
  EXPECT_TRUE(layer.Swaps());
  EXPECT_EQ(layer.pingPong, 1);
  layer.SetTargetIndex(3);
  EXPECT_EQ(layer.effectTarget, 3);
  Material plain;
  plain.SetTechniqueObject(technique);
  kiv::video::RenderToTexture copy(plain);
  EXPECT_EQ(copy.passes[0].renderState.flags, RenderState::kBlend);
  EXPECT_EQ(copy.technique, technique);
  kiv::video::TechniqueCache::Instance().Clear();
}

}  // namespace
