// Technique files read on the OpenGL ES driver: every element kind into the pass tables, the
// technique cache's keys and fallback, and modification tracking through included files.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/TestPictures.h"
#include "testkit/PngWriter.h"
#include "stream/StreamManager.h"
#include "testkit/LogCapture.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/ShaderVariant.h"
#include "video/technique/RenderTechnique.h"
#include "video/technique/ParameterValues.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/Texture.h"

namespace {

using kiv::String;
using kiv::video::Driver;
using kiv::video::ParameterTable;
using kiv::video::RenderPass;
using kiv::video::RenderState;
using kiv::video::RenderTechnique;
using kiv::video::ShaderParameter;
using kiv::video::TechniqueCache;

// Loads whole technique files through the TechniqueCache singleton on a live OpenGL ES driver and
// checks the objects that come out. A test writes its files into a temporary project directory,
// asks the cache for a name, and then looks at the passes, their driver and material tables,
// render state and shader programs. Files, defines and debug switches have to be in place before
// the load, since they decide what is built. The large text here belongs to the first test, which
// checks exact indices, counts and offsets, so adding or moving an element means updating those
// numbers. Later tests cover cache keys, the fallback technique, includes and release.
const char* kFullTechnique = R"(<technique version="100">
  <rendertargets>
    <target name="halfTarget" format="8888 D16" width="7" height="9" screenRatio="0.5" clear="c" color="80FF0040"/>
    <target name="fixedTarget" format="8888" width="16" height="8" clear=""/>
    <target format="8888" width="4" height="4"/>
  </rendertargets>
  <rendertargets>
    <target name="bothCleared" format="8888" width="2" height="2" clear="dc"/>
  </rendertargets>
  <pass name="main" type="QUAD" tag="shadowPass">
    <rendertarget val="halfTarget"/>
    <uniforms>
      <var name="tint" type="vec4" val="0.5 0.25"/>
      <var name="strength" type="float" val="1.5" min="0" max="1"/>
      <var name="weights" type="float[3]" val="9" default="1 2 3 4"/>
      <var name="offsets" type="vec3[2]" default="1 2 3, 4 5 6"/>
      <var name="wind" type="vec2" val="$windStrength"/>
      <var name="worldViewProj" type="mat4" val="matrix.worldViewProj"/>
      <var name="count" type="int" val="7" max="5"/>
    </uniforms>
    <attributes>
      <var name="position" val="mesh.positions" type="vec3"/>
      <var name="tangent" val="mesh.tangents"/>
      <var name="custom" val="extra.stream" type="ivec2"/>
      <var name="weightsIn" if_defined="SKINNING" val="mesh.nodeweights"/>
      <var name="uv1" if_defined="FOG || SKINNING" val="mesh.uv1" type="bogus"/>
    </attributes>
    <vertexOutputs>
      <var name="vUv" type="vec2" precision="high"/>
      <var name="vSkin" type="vec4" if_defined="SKINNING"/>
      <var name="vColor"/>
    </vertexOutputs>
    <fragmentOutputs>
      <var name="color" precision="medium"/>
      <var name="glow" precision="low"/>
    </fragmentOutputs>
    <samplers>
      <var name="diffuse" semantic="DIFFUSE" wrapS="clamp"/>
      <var name="ramp" val="ramp.png" type="2d" filter="nearest" uvSet="1" anisotropy="4"/>
      <var name="missing" val="nowhere.png" type="3d" wrapT="clamp"/>
      <var name="previousFrame" val="#previous" type="cube" filter="trilinear" semantic="Reflection"/>
      <var name="environment" val="$envMap" semantic="bogus" type="bogus" wrapS="bogus" filter="bogus"/>
      <var name="shadow" val="shadowTarget"/>
    </samplers>
    <renderstate>
      <blending val="true" src="srcAlpha" dst="invSrcAlpha" eq="substract"/>
      <winding val="cw"/>
      <culling val="true" face="front"/>
      <depthTest val="false"/>
      <depthWrite val="false"/>
      <batching val="false"/>
      <stencil val="true" func="equal" ref="3" mask="15" SFail="keep" ZFail="replace" frontPass="invert" backPass="zero"/>
      <polygonOffset val="true" factor="2" units="4"/>
    </renderstate>
    <shader target="OTHERAPI"><vshader>wrong</vshader><fshader>wrong</fshader></shader>
    <shader target="gles2.0"><vshader>void main() { gl_Position = vec4(0.0); }</vshader><fshader>void main() { gl_FragColor = vec4(1.0); }</fshader></shader>
    <lods><lod distance="10"/><lod/></lods>
  </pass>
  <pass name="onlyOther"><shader target="DX9"><vshader/><fshader/></shader></pass>
  <pass name="second" type="fullscreen"><rendertarget val="PREVIOUS"/></pass>
  <pass version="101" name="ignoredName" type="quad"><rendertarget val="halfTarget"/></pass>
  <pass type="invisible"><rendertarget val="nowhere"/></pass>
  <feature_set val="FOG  LIGHTS"/>
</technique>)";

class GlTechnique : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    GlTechniquesTest::SetUp();
    // A skip in the base set-up does not leave this function by itself, so without the return the
    // lines below would go on to use a driver that may not be there.
    if (IsSkipped()) return;
    // With FOG defined and SKINNING not, the condition "FOG || SKINNING" holds and "SKINNING"
    // alone fails. The attribute and vertex output checks rest on this.
    driver_->AddDefine(String("FOG"), String("1"));
    // The picture must exist before the load: a sampler whose file is found goes to the driver
    // table, while one whose file is missing, like "nowhere.png", stays with the material.
    File("ramp.png", testkit::EncodePng(2, 2, testkit::TestPixels(2, 2, 3)));
  }

  // The pointer leads into the parameter's own storage, so it must not be kept longer than the
  // parameter.
  static const float* Floats(const ShaderParameter& p) { return p.As<float>(); }
};

TEST_F(GlTechnique, EveryElementKindLoadsIntoItsTables) {
  File("full.xml", kFullTechnique);
  // Capturing starts before the load because the message about the unknown pass type is logged
  // during it.
  testkit::LogCapture log;
  std::shared_ptr<RenderTechnique> technique = TechniqueCache::Instance().Load(String("full"));
  ASSERT_TRUE(technique);
  EXPECT_STREQ(technique->name.CStr(), "full.xml");
  ASSERT_EQ(technique->passes.size(), 4u);  // "onlyOther" has no shader for this API
  EXPECT_TRUE(log.Contains("Cannot load render pass of type fullscreen"));

  // Render targets: screen ratio over width and height, clear switches and colour; a nameless
  // target is ignored.
  const auto& half = driver_->GetRenderTarget(String("halfTarget"));
  ASSERT_TRUE(half);
  // The screen ratio replaces the written 7 by 9: half of the 64 by 32 screen is 32 by 16.
  EXPECT_EQ(half->GetSize(), (kiv::SizeU32{32, 16}));
  EXPECT_STREQ(half->GetFormat().CStr(), "8888 D16");
  EXPECT_TRUE(half->IsClearColorEnabled());
  EXPECT_FALSE(half->IsClearDepthEnabled());
  // The colour text is in the order alpha, red, green, blue. "80FF0040" gives alpha 128/255, red
  // 1, green 0 and blue 64/255, while GetClearColor returns red first and alpha last.
  EXPECT_FLOAT_EQ(half->GetClearColor()[0], 1.0f);
  EXPECT_FLOAT_EQ(half->GetClearColor()[1], 0.0f);
  EXPECT_FLOAT_EQ(half->GetClearColor()[2], 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(half->GetClearColor()[3], 128.0f / 255.0f);
  const auto& fixed = driver_->GetRenderTarget(String("fixedTarget"));
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->GetSize(), (kiv::SizeU32{16, 8}));
  EXPECT_FALSE(fixed->IsClearColorEnabled());
  EXPECT_FALSE(fixed->IsClearDepthEnabled());
  const auto& both = driver_->GetRenderTarget(String("bothCleared"));
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->IsClearColorEnabled());
  EXPECT_TRUE(both->IsClearDepthEnabled());

  const RenderPass& main = *technique->passes[0];
  EXPECT_STREQ(main.name.CStr(), "main");
  EXPECT_EQ(main.type, RenderPass::kTypeQuad);
  // The tag text is turned into the driver's feature id, so the pass holds a number and not the
  // name.
  EXPECT_EQ(main.tag, static_cast<std::int32_t>(driver_->GetFeatureId(String("shadowPass"))));
  EXPECT_EQ(main.renderTargetIndex, driver_->GetRenderTargetIndex(String("halfTarget")));
  EXPECT_EQ(main.technique, technique.get());

  // Material uniforms with their packed layout and bounds.
  const ParameterTable& material = main.materialTable;
  // Seven uniforms are declared. "wind" and "worldViewProj" have values the driver supplies and go
  // to the other table, which leaves five.
  ASSERT_EQ(material.uniformNames.size(), 5u);
  const int tint = material.FindUniform(String("tint"));
  ASSERT_EQ(tint, 0);
  EXPECT_EQ(material.uniforms[0].type, kiv::video::kParamVec4);
  // The literal gives two of four components, and the other two keep the zeros that setting the
  // type left.
  const float tintValue[4] = {0.5f, 0.25f, 0.0f, 0.0f};
  EXPECT_EQ(std::memcmp(Floats(material.uniforms[0]), tintValue, sizeof(tintValue)), 0);
  const int strength = material.FindUniform(String("strength"));
  // Loading keeps the written 1.5 although the maximum is 1. Bounds are stored next to the value
  // and take effect in AssignClamped, which gives 1 below.
  EXPECT_FLOAT_EQ(Floats(material.uniforms[strength])[0], 1.5f);
  EXPECT_EQ(material.minimums[strength].type, kiv::video::kParamFloat);
  EXPECT_FLOAT_EQ(Floats(material.minimums[strength])[0], 0.0f);
  EXPECT_FLOAT_EQ(Floats(material.maximums[strength])[0], 1.0f);
  ShaderParameter assigned;
  kiv::video::AssignClamped(assigned, material.uniforms[strength], material.minimums[strength],
                            material.maximums[strength]);
  EXPECT_FLOAT_EQ(Floats(assigned)[0], 1.0f);
  const int weights = material.FindUniform(String("weights"));
  // The default list has four numbers for a count of three, so the last one is dropped and element
  // 2 is 3.
  EXPECT_EQ(material.uniforms[weights].count, 3);
  EXPECT_FLOAT_EQ(Floats(material.uniforms[weights])[0], 1.0f);  // the val is no literal for an array
  EXPECT_FLOAT_EQ(Floats(material.uniforms[weights])[2], 3.0f);
  const int offsets = material.FindUniform(String("offsets"));
  const float offsetValue[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(std::memcmp(Floats(material.uniforms[offsets]), offsetValue, sizeof(offsetValue)), 0);
  const int count = material.FindUniform(String("count"));
  EXPECT_EQ(material.uniforms[count].As<std::int32_t>()[0], 7);
  EXPECT_EQ(material.minimums[count].type, kiv::video::kParamNone);  // no min: capped above only
  kiv::video::AssignClamped(assigned, material.uniforms[count], material.minimums[count], material.maximums[count]);
  EXPECT_EQ(assigned.As<std::int32_t>()[0], 5);
  // Uniforms are packed in order of declaration with no padding: tint takes 16 bytes, strength 4,
  // weights 12, offsets 24 and count 4. The running sums are 0, 16, 20, 32, 56, with 60 as the
  // total.
  EXPECT_EQ(material.uniformOffsets, (std::vector<std::int32_t>{0, 16, 20, 32, 56}));
  EXPECT_EQ(material.totalSize, 60);

  // Driver-bound uniforms: a global parameter registered with the uniform's type and one of the
  // driver's standard sources. (The compiled program adds the skinning transforms and the two
  // skinning inputs after the pass's own.)
  const ParameterTable& driverTable = main.driverTable;
  ASSERT_GE(driverTable.uniformNames.size(), 3u);
  EXPECT_EQ(driverTable.FindUniform(String("wind")), 0);
  EXPECT_EQ(driverTable.FindUniform(String("worldViewProj")), 1);
  EXPECT_EQ(driverTable.uniformNames[2], String("_u_node_transforms_"));
  const ShaderParameter& matrix = driverTable.uniforms[1];
  EXPECT_TRUE(matrix.flags & ShaderParameter::kFlagSemantic);
  EXPECT_EQ(matrix.type, kiv::video::kParamMat4);
  // Ids below 194 are the driver's standard sources, and a global parameter gets 194 plus its
  // index, as checked for "wind" below. Both share one field, so the two ranges must not overlap.
  EXPECT_LT(matrix.semanticId, 194);
  const ShaderParameter& wind = driverTable.uniforms[0];
  EXPECT_TRUE(wind.flags & ShaderParameter::kFlagSemantic);
  // The test does not register this name itself. A valid index shows that loading a "$" value did
  // it.
  const std::int32_t windIndex = driver_->GetGlobalParameterIndex(String("windStrength"));
  ASSERT_GE(windIndex, 0);
  EXPECT_EQ(wind.semanticId, 194 + windIndex);
  EXPECT_EQ(wind.type, kiv::video::kParamVec2);

  // Attributes (all driver side), conditions against the driver's defines.
  ASSERT_EQ(driverTable.attributeNames.size(), 6u);
  EXPECT_EQ(driverTable.attributeNames[4], String("_a_node_indices_"));
  struct AttributeCase {
    const char* name;
    std::int32_t code;
    const char* stream;
    std::int32_t type;
  };
  // The "mesh." prefix is removed and "tangents" becomes "tangents0", while an unknown source
  // keeps its full text and gets code 13. A missing or unknown type reads as 3. These type codes
  // are not those of ShaderParameter: vec3 is 2 here and 6 there.
  const AttributeCase attributes[] = {{"position", 0, "positions", 2},
                                      {"tangent", 2, "tangents0", 3},
                                      {"custom", 13, "extra.stream", 9},
                                      {"uv1", 8, "uv1", 3}};
  for (const auto& a : attributes) {
    const int index = driverTable.FindAttribute(String(a.name));
    ASSERT_GE(index, 0) << a.name;
    EXPECT_EQ(driverTable.attributes[index].streamCode, a.code) << a.name;
    EXPECT_STREQ(driverTable.attributes[index].streamName.CStr(), a.stream) << a.name;
    EXPECT_EQ(driverTable.attributes[index].typeCode, a.type) << a.name;
  }
  EXPECT_EQ(driverTable.FindAttribute(String("weightsIn")), -1);

  ASSERT_EQ(main.vertexOutputs.size(), 2u);
  EXPECT_STREQ(main.vertexOutputs[0].CStr(), "vUv");
  // Each code holds the precision in the high byte and the type in the low byte. "vUv" is high (2)
  // and vec2 (1), so 2 * 256 + 1 = 513. "vColor" names neither and gets precision 0 and type 3.
  // "vSkin" is absent because its condition fails.
  EXPECT_EQ(main.vertexOutputCodes, (std::vector<std::uint16_t>{2 * 256 + 1, 3}));
  ASSERT_EQ(main.fragmentOutputs.size(), 2u);
  EXPECT_EQ(main.fragmentOutputPrecisions, (std::vector<std::uint8_t>{1, 0}));

  // Samplers: material-supplied ones and the kinds the driver resolves.
  ASSERT_EQ(material.samplerNames.size(), 2u);
  const auto& diffuse = material.samplers[material.FindSampler(String("diffuse"))];
  EXPECT_EQ(diffuse.channel, 0);
  EXPECT_EQ(diffuse.wrapS, 1);
  EXPECT_EQ(diffuse.wrapT, 0);
  EXPECT_EQ(diffuse.filter, 1);
  EXPECT_EQ(diffuse.kind, 1);
  EXPECT_EQ(diffuse.driverBound, 0);
  const auto& missing = material.samplers[material.FindSampler(String("missing"))];
  EXPECT_EQ(missing.kind, 2);
  EXPECT_EQ(missing.wrapT, 1);
  EXPECT_STREQ(missing.textureName.CStr(), "nowhere.png");
  // Bound states run parallel to the samplers, one per entry, and an index found for a sampler is
  // valid in both lists.
  EXPECT_EQ(material.boundStates.size(), 2u);
  EXPECT_EQ(material.boundStates[0].uvSet, -1);

  ASSERT_EQ(driverTable.samplerNames.size(), 4u);
  const auto& ramp = driverTable.samplers[driverTable.FindSampler(String("ramp"))];
  EXPECT_EQ(ramp.filter, 0);
  EXPECT_EQ(ramp.uvSet, 1);
  EXPECT_EQ(ramp.anisotropy, 4);
  EXPECT_EQ(ramp.driverBound, 1);
  // The source id tells by its range where the texture comes from: 0x10000 plus a render target
  // index, 0x15000 for the previous target, 0x20000 plus a pinned texture index, and 0x30000
  // upwards for "$" names. This check also guards the next line, where a smaller id would wrap to
  // a huge index in the cast to size_t.
  ASSERT_GE(ramp.sourceId, 0x20000);
  const auto& pinned = driver_->GetPinnedTextures()[static_cast<std::size_t>(ramp.sourceId - 0x20000)];
  ASSERT_TRUE(pinned);
  EXPECT_STREQ(pinned->name.CStr(), "ramp.png");
  EXPECT_EQ(pinned->fileBacked, 0);
  const auto& previous = driverTable.samplers[driverTable.FindSampler(String("previousFrame"))];
  EXPECT_EQ(previous.sourceId, 0x15000 + Driver::kPreviousTargetIndex);
  EXPECT_EQ(previous.kind, 3);
  EXPECT_EQ(previous.filter, 2);
  EXPECT_EQ(previous.channel, 9);
  const auto& environment = driverTable.samplers[driverTable.FindSampler(String("environment"))];
  EXPECT_GE(environment.sourceId, 0x30000);
  // Unknown words are not an error. They give the same codes as leaving the attribute out: channel
  // 12, kind 1, wrap 0 and filter 1.
  EXPECT_EQ(environment.channel, 12);
  EXPECT_EQ(environment.kind, 1);
  EXPECT_EQ(environment.wrapS, 0);
  EXPECT_EQ(environment.filter, 1);
  const auto& shadow = driverTable.samplers[driverTable.FindSampler(String("shadow"))];
  EXPECT_EQ(shadow.sourceId, 0x10000 + driver_->GetRenderTargetIndex(String("shadowTarget")));
  // Both the "previousFrame" sampler and the target of the pass "second" refer to the previous
  // target, so this check does not tell which of them set the mark.
  EXPECT_EQ(technique->readsPrevious, 1);

  // The full render state.
  const RenderState& state = main.renderState;
  // The comparison is for equality, so it also proves that depth test, depth write and batching,
  // which are on by default, were cleared by their false values.
  EXPECT_EQ(state.flags,
            RenderState::kBlend | RenderState::kCull | RenderState::kStencil | RenderState::kPolygonOffset);
  EXPECT_EQ(state.srcColor, 6);
  EXPECT_EQ(state.dstAlpha, 7);
  EXPECT_EQ(state.blendEquation, 1);
  EXPECT_EQ(state.winding, 0);
  EXPECT_EQ(state.cullFace, 1);
  EXPECT_EQ(state.stencilFunc, 2);
  EXPECT_EQ(state.stencilRef, 3);
  EXPECT_EQ(state.stencilMask, 15u);
  // SFail and ZFail apply to both faces, while frontPass and backPass differ here: "invert" is 3
  // and "zero" is 1.
  EXPECT_EQ(state.frontStencilFail, 0);
  EXPECT_EQ(state.backDepthFail, 2);
  EXPECT_EQ(state.frontPass, 3);
  EXPECT_EQ(state.backPass, 1);
  EXPECT_FLOAT_EQ(state.polygonOffsetFactor, 2.0f);
  EXPECT_FLOAT_EQ(state.polygonOffsetUnits, 4.0f);

  // The selected shader element reached the pass's program.
  ASSERT_TRUE(main.shaderProgram);
  // The OTHERAPI element comes first in the file but is passed over, and the text is that of the
  // gles2.0 element.
  EXPECT_EQ(main.shaderProgram->GetVertexSource(), "void main() { gl_Position = vec4(0.0); }");
  // The program holds the addresses of the pass's own tables, not copies. The tables must
  // therefore stay where they are for as long as the program uses them.
  EXPECT_EQ(main.shaderProgram->GetDriverInterface(), &main.driverTable);
  EXPECT_EQ(main.shaderProgram->GetMaterialInterface(), &main.materialTable);
  // A lod element without a distance still takes a place in the list, with 0, so positions keep
  // matching the elements.
  EXPECT_EQ(main.lodDistances, (std::vector<float>{10.0f, 0.0f}));

  // The other passes.
  const RenderPass& second = *technique->passes[1];
  // The unknown type "fullscreen" is logged and the pass is kept with type 0. It is not dropped,
  // unlike the pass that has no shader for this API.
  EXPECT_EQ(second.type, 0);
  EXPECT_EQ(second.renderTargetIndex, Driver::kPreviousTargetIndex);
  // A pass that declares no fragment outputs gets a single one named "color" with precision 1, the
  // code that "medium" reads as.
  ASSERT_EQ(second.fragmentOutputs.size(), 1u);
  EXPECT_STREQ(second.fragmentOutputs[0].CStr(), "color");
  EXPECT_EQ(second.fragmentOutputPrecisions[0], 1);
  const RenderPass& ignored = *technique->passes[2];
  // The wrong version keeps name, type and target from being read, so they stay empty, 0 and 0.
  // The pass itself is still added and still gets a program.
  EXPECT_TRUE(ignored.name.IsEmpty());
  EXPECT_EQ(ignored.type, 0);
  EXPECT_EQ(ignored.renderTargetIndex, 0);
  EXPECT_TRUE(ignored.shaderProgram);
  const RenderPass& invisible = *technique->passes[3];
  EXPECT_EQ(invisible.type, RenderPass::kTypeInvisible);
  // An unknown target name gives -1, which sets it apart from 0, the index of a pass that names no
  // target.
  EXPECT_EQ(invisible.renderTargetIndex, -1);
  EXPECT_EQ(invisible.shaderProgram->GetDriverInterface(), nullptr);  // never given its tables

  // Each pass sets the bit of its tag modulo 32, so a tag of 35 would set bit 3. The three
  // untagged passes have tag 0 and account for the 1. The mask with 31 keeps the shift below the
  // width of the type, beyond which it would be undefined.
  EXPECT_EQ(technique->tagMask, (1u << (static_cast<std::uint32_t>(main.tag) & 31u)) | 1u);
  // The two spaces between the words do not produce an empty entry.
  ASSERT_EQ(technique->featureSet.size(), 2u);
  EXPECT_STREQ(technique->featureSet[1].CStr(), "LIGHTS");
}

TEST_F(GlTechnique, LodDebugAddsDriverUniforms) {
  File("plain.xml", R"(<technique><pass name="p"/></technique>)");
  // The switch is static and is read while the technique is built, so it has to be on before the
  // load. It is reset before the first ASSERT, because a failing ASSERT leaves the test and would
  // keep it on for the tests that follow.
  Driver::lodDebug = true;
  auto technique = TechniqueCache::Instance().Load(String("plain"));
  Driver::lodDebug = false;
  ASSERT_TRUE(technique);
  const ParameterTable& table = technique->passes[0]->driverTable;
  ASSERT_EQ(table.uniformNames.size(), 2u);
  EXPECT_EQ(table.uniforms[table.FindUniform(String("_kiv_debugColor"))].type, kiv::video::kParamVec4);
  EXPECT_EQ(table.uniforms[table.FindUniform(String("_kiv_debugLod"))].type, kiv::video::kParamInt);
}

TEST_F(GlTechnique, CacheKeysFollowCaseAndExtension) {
  File("glow.xml", R"(<technique><pass name="glow"/></technique>)");
  auto& cache = TechniqueCache::Instance();
  // The key ignores letter case and a missing ".xml", so the three spellings meet in one entry and
  // share one object. The count of 1 confirms that no second entry was made.
  auto a = cache.Load(String("glow"));
  auto b = cache.Load(String("GLOW.XML"));
  auto c = cache.Load(String("Glow"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(cache.Count(), 1u);
  // Other prefixes: another technique from the same file, with its prefixes in its sources.
  File(
      "lit.xml",
      R"(<technique><pass><shader><vshader>void main() {}</vshader><fshader>void f() {}</fshader></shader></pass></technique>)");
  auto plain = cache.Load(String("lit"));
  auto fading = cache.Load(String("lit"), String("#define FADE 1\n"), String("#define FADE 2\n"));
  // The second prefix differs from the first request only in letter case, and the key ignores that
  // too. The technique loaded first is returned, which is why the fragment source below still
  // reads FADE.
  auto fadingAgain = cache.Load(String("lit.xml"), String("#define FADE 1\n"), String("#define fade 2\n"));
  ASSERT_TRUE(plain && fading);
  EXPECT_NE(plain, fading);
  EXPECT_EQ(fading, fadingAgain);
  // The prefix is put directly before the source with nothing in between, so it has to end with
  // its own line break.
  EXPECT_EQ(fading->passes[0]->shaderProgram->GetVertexSource(), "#define FADE 1\nvoid main() {}");
  EXPECT_EQ(fading->passes[0]->shaderProgram->GetFragmentSource(), "#define FADE 2\nvoid f() {}");
  // A name with any dot keeps its form: "lit.v2" is not "lit.v2.xml".
  File("lit.v2", R"(<technique><pass/></technique>)");
  EXPECT_TRUE(cache.Load(String("lit.v2")));
  EXPECT_FALSE(cache.Load(String("lit.v2.xml")));
}

TEST_F(GlTechnique, MissingFileGivesEmptyAndPasslessFileGivesPinkError) {
  testkit::LogCapture log;
  auto& cache = TechniqueCache::Instance();
  // A file that does not exist gives an empty result and leaves no entry behind. This differs from
  // a file that exists but yields no pass, which is answered with the fallback technique.
  EXPECT_FALSE(cache.Load(String("does_not_exist")));
  EXPECT_EQ(cache.Count(), 0u);
  // Version 99 is not accepted, so the pass inside is not read and the technique ends up without
  // passes.
  File("broken.xml", R"(<technique version="99"><pass/></technique>)");
  auto broken = cache.Load(String("broken"));
  ASSERT_TRUE(broken);
  EXPECT_STREQ(broken->name.CStr(), "pink_error.xml");
  // The fallback is cached under its own name, so asking for it directly returns the same object.
  EXPECT_EQ(broken, cache.Load(String("pink_error")));
  EXPECT_TRUE(log.Contains("An error occured while loading render technique 'broken.xml'"));
  // The failed file is not cached: fixing it is seen by the next request.
  File("broken.xml", R"(<technique version="100"><pass name="fixed"/></technique>)");
  auto fixed = cache.Load(String("broken"));
  ASSERT_TRUE(fixed);
  EXPECT_STREQ(fixed->passes[0]->name.CStr(), "fixed");
}

TEST_F(GlTechnique, PinkErrorWithoutPassesDoesNotRecurse) {
  // A project whose fallback itself yields no pass: both requests end empty instead of looping.
  kiv::StreamManager::Destroy();
  // The stream manager was just destroyed, so the test directory is now the single mount, and the
  // pink_error.xml written below is the one that is found.
  kiv::StreamManager::Instance().Mount(kiv::String(dir_.Str().c_str()), "*");
  File("pink_error.xml", "<technique/>");
  File("bad.xml", "<nothing/>");
  testkit::LogCapture log;
  EXPECT_FALSE(TechniqueCache::Instance().Load(String("bad")));
  EXPECT_FALSE(TechniqueCache::Instance().Load(String("pink_error")));
  // The first request logs twice, once for bad.xml and once for the fallback that fails in turn.
  // Asking for pink_error directly adds the third message, and a failing fallback does not try
  // itself again.
  EXPECT_EQ(log.Count("An error occured while loading render technique"), 3u);
}

TEST_F(GlTechnique, ChangedIncludeMarksTheTechniqueModified) {
  File("common.inc", R"(<pass name="fromInclude"/>)");
  // The include has to stand on its own line. Its text becomes part of the technique, which is how
  // the pass declared in common.inc ends up in the list.
  File("uses_include.xml", "<technique>\n#include \"common.inc\"\n</technique>\n");
  auto technique = TechniqueCache::Instance().Load(String("uses_include"));
  ASSERT_TRUE(technique);
  ASSERT_EQ(technique->passes.size(), 1u);
  EXPECT_STREQ(technique->passes[0]->name.CStr(), "fromInclude");
  ASSERT_EQ(technique->includedStreams.size(), 1u);
  // This baseline is needed: without it, a technique that reported itself as modified from the
  // start would pass the last check too.
  EXPECT_FALSE(technique->IsModified());
  const std::filesystem::path include = std::filesystem::path(dir_.Str()) / "common.inc";
  // The content stays the same and the time alone moves. Five seconds is far enough to show even
  // where a file system stores coarse times, and setting it avoids waiting.
  std::filesystem::last_write_time(include, std::filesystem::last_write_time(include) + std::chrono::seconds(5));
  EXPECT_TRUE(technique->IsModified());
}

TEST_F(GlTechnique, ReleaseGpuEmptiesAndDestroyForgets) {
  File("once.xml", R"(<technique><pass/></technique>)");
  auto technique = TechniqueCache::Instance().Load(String("once"));
  ASSERT_TRUE(technique);
  TechniqueCache::Instance().ReleaseGpu();
  // The test still holds the object, but its passes are gone, so code that keeps a technique
  // across a release must not count on passes[0].
  EXPECT_TRUE(technique->passes.empty());
  EXPECT_EQ(TechniqueCache::Instance().Load(String("once")), technique);  // still keyed, never reloaded
  TechniqueCache::Destroy();
  auto again = TechniqueCache::Instance().Load(String("once"));
  ASSERT_TRUE(again);
  // The old technique is still held here, so its memory cannot be reused and a different address
  // really means a new object.
  EXPECT_NE(again, technique);
  EXPECT_EQ(again->passes.size(), 1u);
}

// The project's own technique files load, their passes' programs link on the driver, and their
// shader texts compile and link as plain GLSL ES 1.00 too.
TEST_F(GlTechnique, ProjectTechniquesCompile) {
  // These names come from the project's own data and are not written by the test, so a broken
  // shader in one of them fails here under its name.
  for (const char* name : {"pink_error", "_primitive", "_default3d"}) {
    SCOPED_TRACE(name);
    auto technique = TechniqueCache::Instance().Load(String(name));
    ASSERT_TRUE(technique);
    EXPECT_STREQ(technique->name.CStr(), (std::string(name) + ".xml").c_str());
    for (const auto& pass : technique->passes) {
      ASSERT_TRUE(pass->shaderProgram);
      // The default variant is checked before it is used, since the next line reads its link
      // result through the pointer.
      ASSERT_TRUE(pass->shaderProgram->GetDefaultVariant());
      EXPECT_TRUE(pass->shaderProgram->GetDefaultVariant()->linked);
      // CompileAndLink returns the error text, and an empty string means success. Comparing with
      // "" prints the compiler's message when a shader fails.
      EXPECT_EQ(
          testkit::CompileAndLink(pass->shaderProgram->GetVertexSource(), pass->shaderProgram->GetFragmentSource()),
          "");
    }
  }
}

}  // namespace
