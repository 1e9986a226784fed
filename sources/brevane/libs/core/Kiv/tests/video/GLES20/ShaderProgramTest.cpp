// Shader program composition, variant keys and lookup, skinning injection and variant compilation.
#include <pugixml.hpp>

#include <string>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/LogCapture.h"
#include "testkit/TechniqueBuilder.h"
#include "video/GLES20/GLES20ShaderProgram.h"

namespace {

using kiv::String;
using kiv::video::FrameStats;
using kiv::video::GLES20ShaderProgram;
using kiv::video::ShaderFlavorDef;
using kiv::video::ShaderLimits;
using kiv::video::ShaderVariant;
namespace glcalls = kiv::video::glcalls;

// Builds a definition with one variable for each count, leaving the variants empty. {3, 2} gives
// V0 with the values x0, x1, x2 and V1 with x0, x1. The names and the value lists are parallel
// arrays, so entry n of one belongs to entry n of the other.
ShaderFlavorDef Definition(std::initializer_list<std::size_t> valueCounts) {
  ShaderFlavorDef d;
  int k = 0;
  for (std::size_t c : valueCounts) {
    d.varNames.emplace_back(("V" + std::to_string(k++)).c_str());
    std::vector<String> values;
    for (std::size_t i = 0; i < c; ++i) values.emplace_back(("x" + std::to_string(i)).c_str());
    d.varValueTexts.push_back(values);
  }
  return d;
}

// A key is the skin count plus, for each variable, its weight times the value index plus one. The
// first variable weighs 6 here, so index 2 gives 6 * 3 = 18 and skin count 2 with index 0 gives 2
// + 6 = 8. Counting from one lets index 0 add to the key as well, and the step of 6 leaves room
// for skin counts 0 to 4 between two values.
TEST(ShaderProgram, VariantKeysWeighEachVariable) {
  ShaderFlavorDef one = Definition({3});
  EXPECT_EQ(one.ComputeKey(0, {0}), 6u);
  EXPECT_EQ(one.ComputeKey(0, {1}), 12u);
  EXPECT_EQ(one.ComputeKey(0, {2}), 18u);
  EXPECT_EQ(one.ComputeKey(2, {0}), 8u);
  ShaderFlavorDef two = Definition({3, 2});
  // The second variable weighs 6 + 3 + 10 = 19.
  EXPECT_EQ(two.ComputeKey(0, {0, 0}), 6u + 19u);
  // Index 2 of the first variable gives 6 * 3 = 18 and index 1 of the second gives 19 * 2 = 38, so
  // the key is 56.
  EXPECT_EQ(two.ComputeKey(0, {2, 1}), 18u + 38u);
  // Without variables the key is just the skin count. The base definition relies on this for its
  // skinned variants.
  EXPECT_EQ(ShaderFlavorDef().ComputeKey(3, {}), 3u);
}

TEST(ShaderProgram, CollidingKeysKeepTheirOwnVariants) {
  // With six values the first variable's weights overtake the second's: some combinations share
  // a key. Lookups must still tell them apart.
  ShaderFlavorDef d = Definition({6, 3});
  // The search below stores both halves of the first collision here: value indices in a and b,
  // skin counts in sa and sb. Searching keeps the test independent of which pair happens to
  // collide.
  std::vector<std::uint32_t> a, b;
  std::uint32_t sa = 0, sb = 0;
  bool found = false;
  for (std::uint32_t s1 = 0; s1 <= 4 && !found; ++s1) {
    for (std::uint32_t i = 0; i < 6 && !found; ++i) {
      for (std::uint32_t j = 0; j < 3 && !found; ++j) {
        for (std::uint32_t s2 = 0; s2 <= 4 && !found; ++s2) {
          for (std::uint32_t i2 = 0; i2 < 6 && !found; ++i2) {
            for (std::uint32_t j2 = 0; j2 < 3 && !found; ++j2) {
              // The first condition rules out comparing a combination with itself, which would
              // match trivially. A difference in the skin count alone is enough to make two
              // combinations distinct.
              if ((s1 != s2 || i != i2 || j != j2) && d.ComputeKey(s1, {i, j}) == d.ComputeKey(s2, {i2, j2})) {
                a = {i, j}, b = {i2, j2}, sa = s1, sb = s2;
                found = true;
              }
            }
          }
        }
      }
    }
  }
  // If no two combinations shared a key, the rest of the test would prove nothing, so it stops
  // here.
  ASSERT_TRUE(found);
  // The key of b with sb is the same number, so both variants below go under this one key.
  const std::uint32_t key = d.ComputeKey(sa, a);
  auto first = std::make_unique<ShaderVariant>();
  // Lookup compares the skin count and the value indices as well as the key, so both fields must
  // be filled in before the variant is stored.
  first->skinCount = static_cast<std::uint8_t>(sa);
  first->valueIndices = a;
  auto second = std::make_unique<ShaderVariant>();
  second->skinCount = static_cast<std::uint8_t>(sb);
  second->valueIndices = b;
  // Store takes ownership and returns a plain pointer to the stored variant. The pointer has to
  // stay valid when a second variant joins the same key, which the lookups below check.
  ShaderVariant* pa = d.Store(key, std::move(first));
  // The key is already occupied, but by the other combination, so the lookup must report a miss
  // instead of returning the wrong variant.
  EXPECT_EQ(d.Find(key, sb, b), nullptr);
  ShaderVariant* pb = d.Store(key, std::move(second));
  EXPECT_EQ(d.Find(key, sa, a), pa);
  EXPECT_EQ(d.Find(key, sb, b), pb);
  EXPECT_EQ(d.VariantCount(), 2u);
}

// A match needs a non-identifier character on both sides. In the text, "position", "a_pos" and
// "pos_x" contain the name but are skipped, because letters and underscores continue a word while
// a dot, a parenthesis or a semicolon ends it.
TEST(ShaderProgram, IdentifiersAreWholeWords) {
  const std::string text = "position = a_pos + pos.xyz * (pos) + pos_x + pos;";
  const auto at = GLES20ShaderProgram::FindIdentifier(text, 0, "pos");
  ASSERT_EQ(at.size(), 3u);
  EXPECT_EQ(text.substr(at[0], 7), "pos.xyz");
  // The offset points at the name itself, so the check steps back one character to take in the
  // opening parenthesis.
  EXPECT_EQ(text.substr(at[1] - 1, 5), "(pos)");
  EXPECT_EQ(text.substr(at[2], 4), "pos;");
  // The second argument is where the search starts. Beginning one character into the last match
  // leaves no whole word to find.
  EXPECT_TRUE(GLES20ShaderProgram::FindIdentifier(text, at[2] + 1, "pos").empty());
}

// The type lookup answers vec3 or vec4, skipping a precision qualifier such as highp. Everything
// else gives an empty string: a vec2, a longer word ending in "attribute", or a declaration at or
// beyond the limit passed as the last argument.
TEST(ShaderProgram, AttributeTypes) {
  const std::string source =
      "attribute vec3 a_normal;\nattribute highp vec4 a_pos;\nattribute vec2 a_uv;\nmyattribute vec4 a_fake;\n"
      "void main() { }\nattribute vec4 a_late;";
  // The body offset serves as that limit, so a_late, declared after main, is not found.
  const std::size_t body = GLES20ShaderProgram::FindMainBody(source);
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(GLES20ShaderProgram::FindAttributeType(source, String("a_normal"), body), "vec3");
  EXPECT_EQ(GLES20ShaderProgram::FindAttributeType(source, String("a_pos"), body), "vec4");
  EXPECT_EQ(GLES20ShaderProgram::FindAttributeType(source, String("a_uv"), body), "");
  EXPECT_EQ(GLES20ShaderProgram::FindAttributeType(source, String("a_fake"), body), "");
  EXPECT_EQ(GLES20ShaderProgram::FindAttributeType(source, String("a_late"), body), "");
  // "main" is found as plain text, so inside a longer word too.
  EXPECT_EQ(GLES20ShaderProgram::FindMainBody("void domain() {} void main ( ) {x"), 15u);
  // The result is the offset just past the opening brace. Here the brace is character 24, after a
  // line break, so the answer is 25. Spaces inside the empty parentheses are accepted too.
  EXPECT_EQ(GLES20ShaderProgram::FindMainBody("void f(); void main ( )\n{x"), 25u);
  // A main with parameters does not count as the entry point, and the search then reports npos.
  EXPECT_EQ(GLES20ShaderProgram::FindMainBody("void main(int a) {}"), std::string::npos);
}

TEST(ShaderProgram, PreludeTexts) {
  ShaderFlavorDef base;
  ShaderVariant v;
  // A definition without variables at index 0 gets the BASE_FLAVOR line. The blank lines are part
  // of the expected text, so the comparison is exact to the character.
  EXPECT_EQ(GLES20ShaderProgram::BuildPrelude(base, v, 0), "#define BASE_FLAVOR\t1\n#define IS_FLAVOR 0\n\n\n\n");
  ShaderFlavorDef x;
  x.varNames = {String("X")};
  x.varValueTexts = {{String("B"), String("A")}};
  // Value indices pick from varValueTexts, so index 1 of {B, A} defines DU_X as A.
  v.valueIndices = {1};
  EXPECT_EQ(GLES20ShaderProgram::BuildPrelude(x, v, 2), "#define IS_FLAVOR 2\n#define DU_X A\n\n\n\n");
  // HAS_SKINNING appears once the skin count is above zero and comes after the blank lines,
  // leaving the text before it unchanged.
  v.skinCount = 3;
  EXPECT_EQ(GLES20ShaderProgram::BuildPrelude(x, v, 2),
            "#define IS_FLAVOR 2\n#define DU_X A\n\n\n\n#define HAS_SKINNING 3\n");
  EXPECT_STREQ(GLES20ShaderProgram::SkinningFlavorName(2), "SKINNING_2");
  // The name table ends with the entry COUNT at index 5. An index beyond it gives an empty string,
  // not a null pointer.
  EXPECT_STREQ(GLES20ShaderProgram::SkinningFlavorName(5), "COUNT");
  EXPECT_STREQ(GLES20ShaderProgram::SkinningFlavorName(9), "");
}

TEST(ShaderProgram, ComposeReadsFlavoursAndPrecompiledCombinations) {
  pugi::xml_document doc;
  ASSERT_TRUE(
      doc.load_string("<shader><vshader>void main() {}</vshader><fshader>void main() {}</fshader>"
                      "<flavor><var name='Mode' val='a, b,c'/><var name='Q' val='1 2'/>"
                      "<precompiled><flavor><var name='mode' val='B'/><var name='q' val='2'/></flavor>"
                      "<flavor><var name='MODE' val='zz'/></flavor></precompiled></flavor></shader>"));
  // Composing only reads the XML, so this test runs with null pointers and without a GL context.
  GLES20ShaderProgram program(nullptr);
  program.Compose(nullptr, doc.child("shader"));
  // Slot 0 holds the base definition, which exists even though the XML declares one flavour.
  // Declared flavours follow from slot 1.
  ASSERT_EQ(program.Flavors().size(), 2u);
  ASSERT_NE(program.GetDefaultVariant(), nullptr);
  const ShaderFlavorDef& d = *program.Flavors()[1];
  ASSERT_EQ(d.varNames.size(), 2u);
  // Value lists split at commas and at spaces, and empty pieces are dropped: 'a, b,c' gives three
  // values, and '1 2' gives two.
  ASSERT_EQ(d.varValueTexts[0].size(), 3u);
  EXPECT_EQ(std::string(d.varValueTexts[0][2].CStr()), "c");
  ASSERT_EQ(d.precompiled.size(), 2u);
  // Precompiled combinations are stored as value indices. Names and values match regardless of
  // case, so 'mode' with 'B' finds index 1 of Mode, and 'q' with '2' finds index 1 of Q.
  EXPECT_EQ(d.precompiled[0], (std::vector<std::int32_t>{1, 1}));
  // An unknown value (zz) and a variable the combination leaves out (Q) both become -1, which is
  // why these indices are signed.
  EXPECT_EQ(d.precompiled[1], (std::vector<std::int32_t>{-1, -1}));
  EXPECT_EQ(program.GetVertexSource(), "void main() {}");
}

// --- on a GL context --------------------------------------------------------------------------------

const char* kSkinnedTechnique = R"(<technique name="skinned"><pass>
  <shader><vshader>
attribute highp vec4 a_pos;
attribute vec3 a_normal;
varying vec3 v_n;
void main() { v_n = a_normal; gl_Position = vec4(a_pos.xyz, 1.0); }
</vshader><fshader>
varying mediump vec3 v_n;
void main() { gl_FragColor = vec4(v_n, 1.0); }
</fshader></shader>
  <input name="a_pos" stream="positions"/><input name="a_normal" stream="normals"/>
</pass></technique>)";

// Adds nothing to its base class, but gives these tests a suite name of their own. The base
// provides the driver_ and lane_ members used below.
class GlShaderProgram : public testkit::GlDriverTest {};

// Walks the lazy path of GetVariant: nothing is built for a skin count until it is first
// requested, after which the same variant is found again.
TEST_F(GlShaderProgram, SkinningForEachWeightCountCompilesAndLinks) {
  auto technique = testkit::TechniqueFromXml(kSkinnedTechnique);
  ASSERT_TRUE(technique);
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  ASSERT_TRUE(program.IsReady());
  EXPECT_GT(program.GetBoneCapacity(), 0);
  for (std::uint32_t s = 1; s <= 4; ++s) {
    EXPECT_FALSE(program.IsSkinningBuilt(s));
    ShaderVariant* v = program.GetVariant(s, nullptr, 0, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->skinCount, s) << s;
    EXPECT_TRUE(v->linked) << s;
    // No material is passed and the base definition has no variables, so the key equals the skin
    // count.
    EXPECT_EQ(v->key, s);
    EXPECT_TRUE(program.IsSkinningBuilt(s));
    std::string vertex, fragment;
    program.GetSources(vertex, fragment, s);
    // The shader's own uses of a_pos become _kiv_inPos_, which is computed once from the blended
    // bone matrix. The injected line itself still reads a_pos, so it must not go through the same
    // replacement.
    EXPECT_NE(vertex.find("_kiv_inPos_ = vec4(mul4x3(_kiv_skin_trans_, vec4(a_pos.xyz, 1.0)));"), std::string::npos);
    // Normals use the 3x3 part of the matrix, since a direction must not be moved by a bone's
    // translation.
    EXPECT_NE(vertex.find("highp vec3 _kiv_inNormal_ = mul3x3(_kiv_skin_trans_, a_normal.xyz);"), std::string::npos);
    EXPECT_NE(vertex.find("v_n = _kiv_inNormal_; gl_Position = vec4(_kiv_inPos_.xyz, 1.0);"), std::string::npos);
    // With a single bone the weight is implied, so the weight attribute is declared from two bones
    // upward.
    EXPECT_EQ(vertex.find("_a_node_weights_;\n") != std::string::npos, s >= 2) << s;
    // Every input of the skinned variant is bound.
    for (const auto& input : v->inputTable) {
      // The table lists the weight input for each skin count, but a one-bone program does not
      // declare it, so it stays inactive there.
      if (input.name == String("_a_node_weights_") && s == 1) continue;
      EXPECT_TRUE(input.active) << input.name.CStr() << " " << s;
    }
  }
  // A second request finds the variant without compiling.
  glcalls::SetCounting(true);
  // The counters are reset so that the compilations of the loop above do not enter the check.
  glcalls::Reset();
  ShaderVariant* again = program.GetVariant(2, nullptr, 0, nullptr);
  EXPECT_EQ(glcalls::Count("glCreateProgram"), 0u);
  glcalls::SetCounting(false);
  EXPECT_EQ(again->skinCount, 2u);
  // The base variant leaves the skinning inputs inactive.
  for (const auto& input : program.GetDefaultVariant()->inputTable) {
    if (input.name == String("_a_node_indices_") || input.name == String("_a_node_weights_")) {
      EXPECT_FALSE(input.active);
    }
  }
}

TEST_F(GlShaderProgram, SkinningPrologueTexts) {
  auto technique = testkit::TechniqueFromXml(kSkinnedTechnique);
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  std::string vertex, fragment;
  program.GetSources(vertex, fragment, 2);
  // Each bone takes three vec4 rows, so the uniform array is three times the bone capacity.
  const std::string capacity = std::to_string(3 * program.GetBoneCapacity());
  // Searching backwards from position 0 can match at the very start alone, so this checks that the
  // source begins with the prologue.
  EXPECT_EQ(vertex.rfind("uniform highp vec4 _u_node_transforms_[" + capacity +
                             "];\nattribute highp vec4 _a_node_indices_;\nattribute highp vec4 _a_node_weights_;\n"
                             "highp vec4 mul4x3(highp vec4 trans[3], highp vec4 v)\n{\n\thighp vec4 ret;\n",
                         0),
            0u);
  // Bone indices are multiplied by 3 to address rows: bone 5 starts at row 15 and uses rows 15, 16
  // and 17. The first bone assigns the matrix rows, and later bones add to them.
  EXPECT_NE(vertex.find("\nivec2 _kiv_indices_ = ivec2(3.0*_a_node_indices_.xy);\nhighp vec4 _kiv_skin_trans_[3];\n"
                        "_kiv_skin_trans_[0] = _u_node_transforms_[_kiv_indices_.x ]*_a_node_weights_.x;\n"),
            std::string::npos);
  EXPECT_NE(vertex.find("_kiv_skin_trans_[2] += _u_node_transforms_[_kiv_indices_.y+2]*_a_node_weights_.y;\n"),
            std::string::npos);
  program.GetSources(vertex, fragment, 1);
  // One bone needs a scalar index, so int replaces ivec2.
  EXPECT_NE(vertex.find("\nint _kiv_indices_ = int(3.0*_a_node_indices_.x);\n"), std::string::npos);
  // Skin count 0 returns the source as composed. The strings still hold the previous result here,
  // so equality also shows that GetSources replaces its outputs and does not append.
  program.GetSources(vertex, fragment, 0);
  EXPECT_EQ(vertex, program.GetVertexSource());
}

TEST_F(GlShaderProgram, BoneCapacityFollowsTheUniformLimit) {
  // The limits are static and shared by all tests, so the old value is put back at the end. The
  // checks in between are EXPECTs, which carry on after a failure and so still reach the restore.
  const std::int32_t saved = ShaderLimits::uniforms;
  ShaderLimits::uniforms = 128;
  // 4 mat4 (16 vectors) and 4 vec4 (4 vectors) on the material, plus the transforms' one vector.
  auto technique = testkit::TechniqueFromXml(R"(<technique name="bones"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>void main() { gl_FragColor = vec4(1.0); }</fshader></shader>
    <input name="a_pos" stream="positions"/>
    <uniform name="m" type="mat4[4]"/><uniform name="c" type="vec4[4]"/></pass></technique>)");
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  // 128 - (16 + 4 + 1) leaves 107 vectors, and 107 / 3 rounds down to 35 bones. The array then has
  // 35 * 3 = 105 entries.
  EXPECT_EQ(program.GetBoneCapacity(), 35);
  std::string vertex, fragment;
  program.GetSources(vertex, fragment, 1);
  EXPECT_NE(vertex.find("_u_node_transforms_[105];"), std::string::npos);
  // A pass declaring more vectors than the limit has no room for bones (never a wrapped count).
  ShaderLimits::uniforms = 16;
  // The capacity is worked out again on a rebuild, so the lowered limit takes effect here: 21
  // vectors are needed and 16 are available.
  program.Rebuild();
  EXPECT_EQ(program.GetBoneCapacity(), 0);
  ShaderLimits::uniforms = saved;
  ShaderLimits::Apply(1024, 16, 16);
  EXPECT_EQ(ShaderLimits::uniforms, 512);
  ShaderLimits::uniforms = saved;
}

TEST_F(GlShaderProgram, CompileFailureKeepsTheLogAndFlushes) {
  testkit::LogCapture log;
  // The counter is static and may already be above zero, so the test compares against its value
  // from before the technique is built.
  const std::int32_t flushes = FrameStats::Counter(FrameStats::kFlushes);
  auto technique = testkit::TechniqueFromXml(R"(<technique name="broken"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>void main() { gl_FragColor = vec4(1.0) </fshader></shader>
    <input name="a_pos" stream="positions"/></pass></technique>)");
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  EXPECT_FALSE(program.IsReady());
  // The default variant object exists even when compilation fails, so its linked flag has to be
  // checked, not just the pointer.
  EXPECT_FALSE(program.GetDefaultVariant()->linked);
  EXPECT_FALSE(driver_->GetLastShaderError().empty());
  EXPECT_EQ(FrameStats::Counter(FrameStats::kFlushes), flushes + 1);
  // After the failure the lane asks for program 0, so no broken program stays selected.
  EXPECT_EQ(lane_->wanted.currentProgram.Get(), 0u);
}

// Both shaders compile on their own. The fragment shader reads a varying that the vertex shader
// does not declare, which is detected at link time.
TEST_F(GlShaderProgram, LinkFailureLogsAndFallsBack) {
  testkit::LogCapture log;
  auto technique = testkit::TechniqueFromXml(R"(<technique name="unlinked"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>varying mediump vec4 v_missing; void main() { gl_FragColor = v_missing; }</fshader></shader>
    <input name="a_pos" stream="positions"/></pass></technique>)");
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  EXPECT_FALSE(program.IsReady());
  EXPECT_TRUE(log.Contains("(unlinked) Error linking program:"));
  EXPECT_TRUE(log.Contains("<Program Log>\nshader: unlinked\n"));
}

// a_other contributes to the position, so it stays active in the linked program while the pass has
// no input to feed it. That makes the variant unusable. The opposite case, an input without an
// attribute, is tolerated in the next test.
TEST_F(GlShaderProgram, UndeclaredAttributeFailsTheVariant) {
  testkit::LogCapture log;
  auto technique = testkit::TechniqueFromXml(R"(<technique name="stray"><pass>
    <shader><vshader>attribute vec4 a_pos; attribute vec4 a_other;
      void main() { gl_Position = a_pos + a_other; }</vshader>
    <fshader>void main() { gl_FragColor = vec4(1.0); }</fshader></shader>
    <input name="a_pos" stream="positions"/></pass></technique>)");
  EXPECT_FALSE(technique->passes[0]->shaderProgram->IsReady());
  EXPECT_TRUE(log.Contains("(stray) Attribute a_other not being set"));
}

TEST_F(GlShaderProgram, DeclaredInputMissingFromTheProgramIsUnregistered) {
  testkit::LogCapture log;
  auto technique = testkit::TechniqueFromXml(R"(<technique name="spare"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>uniform sampler2D s_unused; uniform sampler2D s_used;
      void main() { gl_FragColor = texture2D(s_used, vec2(0.5)); }</fshader></shader>
    <input name="a_pos" stream="positions"/><input name="a_uv" stream="uv0"/>
    <sampler name="s_unused"/><sampler name="s_used"/></pass></technique>)");
  auto& pass = *technique->passes[0];
  ASSERT_TRUE(pass.shaderProgram->IsReady());
  EXPECT_TRUE(log.Contains("(spare) Attribute shader 'a_uv' , flavor NORMAL not linked "));
  // The attribute keeps its entry in the pass's driver table, and just its registered flag is
  // cleared.
  EXPECT_EQ(
      pass.driverTable.attributes[static_cast<std::size_t>(pass.driverTable.FindAttribute(String("a_uv")))].registered,
      0);
  // The unused first sampler spends no unit: the second gets unit 0.
  ShaderVariant* v = pass.shaderProgram->GetDefaultVariant();
  // Sampler entries follow the order of declaration in the pass. s_unused is declared in the
  // shader but not sampled, so the linked program does not report it as active.
  EXPECT_FALSE(v->samplerTable[0].active);
  EXPECT_TRUE(v->samplerTable[1].active);
  EXPECT_EQ(v->samplerTable[1].unit, 0);
  EXPECT_EQ(v->activeSamplerCount, 1);
}

// The variable shares its name with the uniform "mode", which is how a material value selects a
// variant. The prelude defines DU_mode as the value's text, so level becomes 1.0 for mode 1. The
// base variant has no such define and takes the #else branch.
const char* kFlavoured = R"(<technique name="flavoured"><pass>
  <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
  <fshader>
#ifdef DU_mode
const mediump float level = float(DU_mode);
#else
const mediump float level = 0.0;
#endif
void main() { gl_FragColor = vec4(level); }</fshader>
  <flavor><var name="mode" val="0, 1, 2"/>
    <precompiled><flavor><var name="mode" val="2"/></flavor></precompiled></flavor></shader>
  <input name="a_pos" stream="positions"/><uniform name="mode" type="int" value="1"/>
</pass></technique>)";

TEST_F(GlShaderProgram, MaterialValuesSelectFlavourVariants) {
  auto technique = testkit::TechniqueFromXml(kFlavoured);
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  ASSERT_TRUE(program.IsReady());
  const ShaderFlavorDef& d = *program.Flavors()[1];
  // The precompiled combination (mode 2, key 18) was built with the definition.
  ASSERT_EQ(d.VariantCount(), 1u);
  EXPECT_NE(d.Find(18, 0, {2}), nullptr);
  auto material = testkit::MakeMaterial(technique);
  ShaderVariant* v = program.GetVariant(0, material.get(), 0, nullptr);
  // The material starts with the uniform's default of 1, which is candidate index 1, so the key is
  // 6 * 2 = 12.
  EXPECT_EQ(v->key, 12u);
  EXPECT_EQ(v->valueIndices, (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(v->linked);
  // An unchanged value returns the same variant object.
  EXPECT_EQ(program.GetVariant(0, material.get(), 0, nullptr), v);
  const std::int32_t two = 2;
  ASSERT_TRUE(testkit::SetMaterialValue(*material, 0, "mode", &two, 4));
  EXPECT_EQ(program.GetVariant(0, material.get(), 0, nullptr), d.Find(18, 0, {2}));
  // A value no candidate matches falls back to the base variant.
  const std::int32_t seven = 7;
  ASSERT_TRUE(testkit::SetMaterialValue(*material, 0, "mode", &seven, 4));
  EXPECT_EQ(program.GetVariant(0, material.get(), 0, nullptr), program.GetDefaultVariant());
  // Skinned requests go to the base definition even with flavour definitions present.
  EXPECT_EQ(program.GetVariant(2, material.get(), 0, nullptr)->key, 2u);
  // Rebuild re-creates every variant; the base keeps its base-flavour prelude.
  program.Rebuild();
  EXPECT_TRUE(program.GetDefaultVariant()->linked);
  // The base definition holds the default variant and the one with two bones requested above. The
  // flavour definition holds keys 12 and 18, since falling back for the value 7 added nothing.
  EXPECT_EQ(program.Flavors()[0]->VariantCount(), 2u);
  EXPECT_EQ(program.Flavors()[1]->VariantCount(), 2u);
}

// Here the uniform is bound to the global parameter "quality" and has no material value of its
// own. No combination is precompiled, so variants appear on first request.
const char* kGlobalFlavoured = R"(<technique name="globalflavoured"><pass>
  <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
  <fshader>
#ifdef DU_quality
const mediump float level = float(DU_quality);
#else
const mediump float level = 0.0;
#endif
void main() { gl_FragColor = vec4(level); }</fshader>
  <flavor><var name="quality" val="0, 1, 2"/></flavor></shader>
  <input name="a_pos" stream="positions"/><uniform name="quality" type="int" bind="$quality"/>
</pass></technique>)";

TEST_F(GlShaderProgram, GlobalParameterValuesSelectFlavourVariants) {
  auto technique = testkit::TechniqueFromXml(kGlobalFlavoured);
  ASSERT_TRUE(technique);
  GLES20ShaderProgram& program = *technique->passes[0]->shaderProgram;
  ASSERT_TRUE(program.IsReady());
  auto material = testkit::MakeMaterial(technique);
  const String name("quality");
  auto setQuality = [&](std::int32_t value) {
    kiv::video::ShaderParameter record(kiv::video::kParamInt, 1);
    record.SetInt(value);
    driver_->SetGlobalParameter(name, record);
  };
  // Reads the level anew at each call, so it follows the latest global change. The values reach
  // GetVariant as an argument, so a caller can also pass those of an older level.
  auto current = [&] {
    const std::uint32_t level = driver_->GetParameterLevel();
    return program.GetVariant(0, material.get(), 0, &driver_->GetParameterLevelValues(level));
  };
  setQuality(1);
  ShaderVariant* one = current();
  EXPECT_EQ(one->key, 12u);
  EXPECT_EQ(one->valueIndices, (std::vector<std::uint32_t>{1}));
  EXPECT_TRUE(one->linked);
  EXPECT_EQ(current(), one);
  // A recorded job keeps the level it captured: the change goes to a new level and switches the
  // variant there only.
  const std::uint32_t recorded = driver_->GetParameterLevel();
  // Marking the level as used keeps the next change from overwriting it. Without this, the lookup
  // with the recorded level further down could see 2 instead of 1.
  driver_->MarkParameterLevelUsed();
  setQuality(2);
  ShaderVariant* two = current();
  EXPECT_EQ(two->valueIndices, (std::vector<std::uint32_t>{2}));
  EXPECT_NE(two, one);
  EXPECT_EQ(program.GetVariant(0, material.get(), 0, &driver_->GetParameterLevelValues(recorded)), one);
  // No candidate value, no global values, or a global of another type: the base variant.
  setQuality(7);
  EXPECT_EQ(current(), program.GetDefaultVariant());
  setQuality(2);
  EXPECT_EQ(program.GetVariant(0, material.get(), 0, nullptr), program.GetDefaultVariant());
  kiv::video::ShaderParameter asFloat(kiv::video::kParamFloat, 1);
  const float twoFloat = 2.0f;
  // The float 2.0 equals a candidate numerically, but the types must match before values are
  // compared.
  asFloat.SetFloats(kiv::video::kParamFloat, &twoFloat, 1);
  driver_->SetGlobalParameter(name, asFloat);
  EXPECT_EQ(current(), program.GetDefaultVariant());
  setQuality(2);
  // Setting an int again replaces the float record and finds the earlier variant, not a new one.
  EXPECT_EQ(current(), two);
}

// kivAlphaTexture2D is rewritten while the technique is built, in a way that depends on the
// driver's setting. The setting therefore has to be changed before TechniqueFromXml, as below.
TEST_F(GlShaderProgram, AlphaTextureLookups) {
  const char* xml = R"(<technique name="alpha"><pass>
    <shader><vshader>attribute vec4 a_pos; varying vec2 uv; void main() { uv = a_pos.xy; gl_Position = a_pos; }</vshader>
    <fshader>uniform sampler2D tex; varying mediump vec2 uv;
void main() { gl_FragColor = kivAlphaTexture2D( tex, uv); }</fshader></shader>
    <input name="a_pos" stream="positions"/><sampler name="tex"/></pass></technique>)";
  {
    testkit::LogCapture log;
    auto technique = testkit::TechniqueFromXml(xml);
    // With separate alpha textures off, the call becomes a plain texture2D and the space after the
    // parenthesis is dropped. The sampler is still detected and logged.
    EXPECT_NE(technique->passes[0]->shaderProgram->GetFragmentSource().find("gl_FragColor = texture2D(tex, uv);"),
              std::string::npos);
    EXPECT_TRUE(log.Contains("(alpha): Detected alpha sampler for texture 'tex'"));
  }
  driver_->SetSeparateAlphaTextures(true);
  auto technique = testkit::TechniqueFromXml(xml);
  const std::string& fragment = technique->passes[0]->shaderProgram->GetFragmentSource();
  EXPECT_EQ(fragment.rfind("uniform sampler2D tex_a_l_p_h_a;\n", 0), 0u);
  // The red channel of the second texture scales alpha alone: a red value of 0.5 multiplies the
  // colour by (1, 1, 1, 0.5).
  EXPECT_NE(fragment.find("(texture2D(tex, uv)* vec4(vec3(1.0), texture2D(tex_a_l_p_h_a,  uv).r))"), std::string::npos);
  const auto& table = technique->passes[0]->materialTable;
  ASSERT_EQ(table.alphaSamplerNames.size(), 1u);
  EXPECT_EQ(table.alphaSamplerNames[0], String("tex_a_l_p_h_a"));
  EXPECT_TRUE(technique->passes[0]->shaderProgram->IsReady());
  EXPECT_TRUE(technique->passes[0]->shaderProgram->GetDefaultVariant()->alphaSamplerTable[0].active);
  // Switched back before the next technique, which is built with the setting off.
  driver_->SetSeparateAlphaTextures(false);

  testkit::LogCapture log;
  // The rewrite searches plain text, so it also notices the name inside a GLSL comment. No
  // parenthesis follows it, so an error is logged, yet the shader still compiles because the
  // compiler ignores the comment.
  auto broken = testkit::TechniqueFromXml(R"(<technique name="nop"><pass>
    <shader><vshader>attribute vec4 a_pos; void main() { gl_Position = a_pos; }</vshader>
    <fshader>void main() { gl_FragColor = vec4(1.0); } // kivAlphaTexture2D tex</fshader></shader>
    <input name="a_pos" stream="positions"/></pass></technique>)");
  EXPECT_TRUE(log.Contains("(nop): Error parsing kivAlphaTexture2D tag - missing '('"));
  EXPECT_TRUE(broken->passes[0]->shaderProgram->IsReady());
}

}  // namespace
