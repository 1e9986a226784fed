// Material entities built from their records on a headless GL driver (the programs must be linked
// for the material's parameters to be settable): blending keywords, pass and texture-definition
// lists longer than the technique, wrap keywords, the post-effect and normal-map switches, the
// application to a model's meshes with the model's own textures filling open slots, the road
// surfaces' anisotropic sampling, and a decoration drawn in its material's colour through the level
// scene and the render queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Entities/Deco.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "testkit/LevelRecords.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/ModelLoader.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/ModelWriter.h"
#include "testkit/PixelCamera.h"
#include "testkit/PngWriter.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/Texture.h"

namespace {

using kiv::video::RenderState;
using level_test::Record;

// A technique pass drawing the material uniform "colour" plus "weight" times each sampler.
std::string PassXml(const std::vector<std::string>& samplers) {
  // `weight` defaults to 0, so textures add nothing to the colour unless a test sets it. Because
  // it is a uniform, the shader compiler cannot know this and drop the samplers as unused, which
  // keeps their slots in the linked program.
  std::string xml =
      "<pass name=\"p\"><uniforms>"
      "<var name=\"worldViewProj\" type=\"mat4\" val=\"matrix.worldViewProj\"/>"
      "<var name=\"colour\" type=\"vec4\" default=\"1 1 1 1\"/>"
      "<var name=\"weight\" type=\"float\" default=\"0\"/>"
      "</uniforms><attributes><var name=\"position\" val=\"mesh.positions\" type=\"vec3\"/></attributes><samplers>";
  // Each sampler name goes in three times: in the technique's list, as a shader uniform and in the
  // sum. The spellings must agree, since the uniform is found by name.
  for (const std::string& s : samplers) xml += "<var name=\"" + s + "\"/>";
  xml +=
      "</samplers><shader><vshader><![CDATA[attribute vec3 position; uniform mat4 worldViewProj;"
      " void main() { gl_Position = worldViewProj * vec4(position, 1.0); }]]></vshader>"
      "<fshader><![CDATA[precision mediump float; uniform vec4 colour; uniform float weight;";
  for (const std::string& s : samplers) xml += " uniform sampler2D " + s + ";";
  xml += " void main() { vec4 c = colour;";
  // Sampling at the fixed centre (0.5, 0.5) spares the meshes any texture coordinates.
  for (const std::string& s : samplers) xml += " c += weight * texture2D(" + s + ", vec2(0.5));";
  xml += " gl_FragColor = c; }]]></fshader></shader></pass>";
  return xml;
}

std::string TechniqueXml(const std::vector<std::string>& passes) {
  std::string xml = "<technique version=\"100\">";
  for (const std::string& pass : passes) xml += pass;
  return xml + "</technique>";
}

// A square of side 16 in the plane z = 0 from the origin, both faces, on the writer's mesh material
// "mat" with the given texture names.
testkit::ModelFile Square(const std::vector<std::string>& textures = {}) {
  // Four corners and four triangles: 0-1-2 and 0-2-3, then the same two wound the other way. One
  // pair faces the camera whichever side it looks from, so the square survives back-face culling.
  testkit::ModelFile file =
      testkit::SimpleModel({0, 0, 0, 16, 0, 0, 16, 16, 0, 0, 16, 0}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
  file.meshes[0].entries[0].second.subMeshes[0].textures = textures;
  return file;
}

class MaterialGlTest : public testkit::GlTechniquesTest {
 protected:
  // The harness is made here and not as a plain member, because the base class must have set up
  // the GL driver first.
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    // Base set-up may skip or fail. GoogleTest then leaves out the test body but still calls
    // `TearDown`, where resetting a null `harness_` does no harm.
    if (IsSkipped() || HasFatalFailure()) return;
    // The drawing test relies on this black for every pixel outside its square.
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    File("solid.xml", TechniqueXml({PassXml({})}));
    File("textured.xml", TechniqueXml({PassXml({"s0", "s1"})}));
    // Data files are looked up by their names in lower case.
    File("road_df_spec_vertexshadow.xml", TechniqueXml({PassXml({"diffuseMap"})}));
    File("_fx_placeholder.xml", TechniqueXml({PassXml({})}));
    for (const char* name : {"wall.png", "rock_nm.png", "rock_nmx.png", "extra.png", "d.png", "a.png", "b.png"})
      File(name, testkit::SolidPng(2, 2, 0xFF808080u));
    // "fake_nm.tga" is the demo data's.
    kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DEMO_DATA_DIR "/textures"), "*");
    kiv::scene::ModelLoader::Destroy();
    harness_ = std::make_unique<testkit::LevelHarness>();
  }
  void TearDown() override {
    // Order matters: the harness and its level go first, then the model loader, and the base class
    // with the driver last, so that objects made on the driver end before it does.
    harness_.reset();
    kiv::scene::ModelLoader::Destroy();
    testkit::GlTechniquesTest::TearDown();
  }

  static Record Material(const std::string& name, const std::string& shader, const std::vector<std::string>& passes) {
    return Record("material", name).Text("Shader", shader).Paths("Passes", passes);
  }
  bool Load() { return level_.Load(*harness_); }
  // Finds the entity and calls `Apply`, which builds its material. The result is null for an
  // unknown name, and a non-null result may still be unbuilt, so callers check `built` where it
  // matters.
  MaterialEntity* Built(const char* name) {
    auto* entity = harness_->Find<MaterialEntity>(name);
    if (entity) entity->Apply();
    return entity;
  }
  static std::string TextureOf(const kiv::video::TextureSlot& slot) {
    return slot.texture ? slot.texture->GetName().CStr() : "";
  }

  std::unique_ptr<testkit::LevelHarness> harness_;
  level_test::RecordLevel level_;
};

// "Transparents" and "Transparen" are one letter too long and one too short, and must behave
// exactly like a pass with no keyword. Every row becomes a pass and a material of its own ("pass0"
// with "m0", and so on), so one level covers the whole table.
TEST_F(MaterialGlTest, BlendingKeywordsMatchInAnyCaseAndWholeOnly) {
  const struct {
    const char* keyword;  // null: no "Blending"
    bool blends;
    std::uint8_t src, dst;
  } cases[] = {
      {"additive", true, 1, 1},      {"TRANSPARENT", true, 6, 7},  {"Multiply", true, 0, 2},
      {"screen", true, 1, 3},        {"Substractive", true, 0, 3}, {"colorBurn", true, 4, 1},
      {"Transparents", false, 1, 0}, {"Transparen", false, 1, 0},  {nullptr, false, 1, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    Record pass("renderpass", "pass" + n);
    if (cases[i].keyword) pass.Text("Blending", cases[i].keyword);
    level_.Add(pass);
    level_.Add(Material("m" + n, "solid.xml", {"pass" + n}));
  }
  ASSERT_TRUE(Load());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.keyword ? c.keyword : "(none)");
    MaterialEntity* entity = Built(("m" + std::to_string(i)).c_str());
    ASSERT_NE(entity, nullptr);
    ASSERT_TRUE(entity->built);
    ASSERT_EQ(entity->material.PassCount(), 1u);
    const RenderState& state = entity->material.passes[0].renderState;
    // The technique's own state is the reference for the depth flag below, since an opaque pass
    // must inherit it unchanged.
    const RenderState& technique = entity->material.technique->passes[0]->renderState;
    EXPECT_EQ((state.flags & RenderState::kBlend) != 0, c.blends);
    EXPECT_EQ(state.srcColor, c.src);
    // A keyword sets one pair of factors, used for colour and alpha alike.
    EXPECT_EQ(state.srcAlpha, c.src);
    EXPECT_EQ(state.dstColor, c.dst);
    EXPECT_EQ(state.dstAlpha, c.dst);
    // A blend switches depth writes off; opaque keeps the technique's.
    EXPECT_EQ(state.flags & RenderState::kDepthWrite, c.blends ? 0 : technique.flags & RenderState::kDepthWrite);
    EXPECT_NE(state.flags & RenderState::kCull, 0);  // no "DoubleFace": back faces culled
  }
}

// The technique "textured.xml" has one pass and two samplers, while the records offer two passes,
// three texture definitions and values that no uniform matches. What does not fit is passed over
// without failing the build.
TEST_F(MaterialGlTest, PassRecordsSetValuesStatesAndTexturesUpToWhatTheTechniqueHas) {
  // Has to be set before anything is built, because the choice of texture is made while the
  // material is built.
  harness_->FrameState().toggles.useNormalMap = false;
  level_.Add(Record("TextureDef", "wall").Text("textures", "wall.png").Text("WrapS", "CLAMP").Text("WrapT", "Clampx"));
  level_.Add(Record("TextureDef", "normals").Text("textures", "rock_nm.png"));
  level_.Add(Record("TextureDef", "extra").Text("textures", "extra.png"));
  level_.Add(Record("TextureDef", "almost").Text("textures", "rock_nmx.png"));
  // The technique has no uniform named "u" or "unknown", so only `weight` and `colour` may take
  // effect.
  level_.Add(Record("renderpass", "first")
                 .NamedFloats("Values", {{"weight", 0.25f}, {"u", 9.0f}, {"unknown", 1.0f}})
                 .NamedGroups("Vec4Values", {{"colour", {0, 1, 0, 1}}})
                 .Bool("DoubleFace", true)
                 .Bool("OverrideDepth", true)
                 .Bool("DepthTest", false)
                 .Bool("DepthWrite", true)
                 .Bool("OnlyDepthWrite", true)
                 .Paths("TextureDefs", {"wall", "normals", "extra"}));
  // Used twice: in "long" it lies past the technique's only pass, in "unnormal" it is the first
  // pass and its textures do load.
  level_.Add(Record("renderpass", "second").Text("Blending", "Additive").Paths("TextureDefs", {"almost", "almost"}));
  level_.Add(Material("long", "textured.xml", {"first", "second"}));
  level_.Add(Material("broken", "textured.xml", {"missing"}));
  level_.Add(Material("unnormal", "textured.xml", {"second"}));
  ASSERT_TRUE(Load());

  MaterialEntity* entity = Built("long");
  ASSERT_TRUE(entity->built);  // the second pass record is past the technique's one pass
  kiv::video::Material& material = entity->material;
  const RenderState& state = material.passes[0].renderState;
  // The additive blending of the surplus second record must not leak into the first pass.
  EXPECT_EQ(state.flags & RenderState::kBlend, 0);
  EXPECT_EQ(state.flags & RenderState::kCull, 0);
  EXPECT_EQ(state.flags & RenderState::kDepthTest, 0);
  EXPECT_NE(state.flags & RenderState::kDepthWrite, 0);
  // "OnlyDepthWrite" clears the colour mask: the pass fills the depth buffer and leaves the
  // picture alone.
  EXPECT_EQ(state.colorMask, 0);
  const std::int32_t weight = material.FindParameter(0, kiv::String("weight"));
  ASSERT_GE(weight, 0);
  EXPECT_EQ(*material.GetParameter(0, weight).As<float>(), 0.25f);
  const float* colour = material.GetParameter(0, material.FindParameter(0, kiv::String("colour"))).As<float>();
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 1, 0, 1}));

  // Two slots: the third definition is neither loaded nor listed.
  ASSERT_EQ(entity->textureNames.size(), 2u);  // one list per pass record
  // The list keeps the names as the records give them, so "rock_nm.png" stays here although the
  // slot itself receives the flat replacement.
  EXPECT_EQ(entity->textureNames[0], (std::vector<kiv::String>{kiv::String("wall.png"), kiv::String("rock_nm.png")}));
  EXPECT_TRUE(entity->textureNames[1].empty());
  ASSERT_EQ(material.textureSlots.size(), 2u);
  EXPECT_EQ(TextureOf(material.textureSlots[0]), "wall.png");
  // Wrap keywords match in any letter case but only as a whole, so "Clampx" leaves the same value
  // as no match.
  EXPECT_EQ(material.textureSlots[0].wrapS, 1);  // "CLAMP"
  EXPECT_EQ(material.textureSlots[0].wrapT, 0);  // "Clampx"
  EXPECT_EQ(TextureOf(material.textureSlots[1]), "fake_nm.tga");
  // The flat normal (0, 0, 1) of the demo data, not the loader's checker.
  auto* normals = dynamic_cast<kiv::video::GLES20Texture*>(material.textureSlots[1].texture.get());
  ASSERT_NE(normals, nullptr);
  ASSERT_TRUE(normals->Load());
  const std::vector<std::uint8_t> texels = SampleTexture(normals->GetTextureId(), 4, 4);
  // A normal is stored as n * 0.5 + 0.5 per channel, so (0, 0, 1) becomes red 80, green 80, blue
  // FF in hexadecimal, with full alpha. That packs to 0xFFFF8080.
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(testkit::Rgba(texels, i), 0xFFFF8080u) << "texel " << i;
  // "_nm" inside a longer name does not count as a normal map, so this texture is kept even with
  // the switch off.
  EXPECT_EQ(TextureOf(Built("unnormal")->material.textureSlots[0]), "rock_nmx.png");

  // A reference that does not resolve leaves the entity unbuilt; the next caller tries again.
  MaterialEntity* broken = Built("broken");
  EXPECT_FALSE(broken->built);
  // `Built` has already tried once. The pass record is still missing, so a second attempt must end
  // the same way and not leave a half-made material marked as built.
  broken->Apply();
  EXPECT_FALSE(broken->built);
}

TEST_F(MaterialGlTest, WithoutPostEffectsAPostEffectMaterialIsThePlaceholder) {
  harness_->FrameState().toggles.postFX = false;
  level_.Add(Record("renderpass", "blended").Text("Blending", "Additive"));
  // The fixture writes no file of this name, so the swap has to be decided from the name itself,
  // here with the marker in capitals. "plain" uses the same pass record and serves as the control.
  level_.Add(Material("glow", "Bloom_POSTFX_glow.xml", {"blended"}));
  level_.Add(Material("plain", "solid.xml", {"blended"}));
  ASSERT_TRUE(Load());
  MaterialEntity* glow = Built("glow");
  ASSERT_TRUE(glow->built);
  ASSERT_NE(glow->material.technique, nullptr);
  EXPECT_EQ(glow->material.technique->name, kiv::String("_fx_placeholder.xml"));
  EXPECT_EQ(glow->material.passes[0].renderState.flags & RenderState::kBlend, 0);  // the passes are not read
  EXPECT_EQ(Built("plain")->material.technique->name, kiv::String("solid.xml"));
}

TEST_F(MaterialGlTest, AppliedToAModelItsOpenSlotsTakeTheMeshTextures) {
  // The position in this list is the channel number: 0 is "d.png", 1 is "a.png", 2 is "b.png".
  testkit::ModelFile file = Square({"d.png", "a.png", "b.png"});
  testkit::ModelFile two = file;
  // The copied node lands at index 2, which the copied mesh then refers to. Its separate material
  // name gives the model a second material, and the tests below need two to tell the meshes apart.
  two.nodes.push_back(two.nodes[1]);
  two.nodes.back().name = "other";
  two.meshes.push_back(two.meshes[0]);
  two.meshes.back().node = 2;
  two.meshes.back().entries[0].second.subMeshes[0].material = "other";
  File("two.kob", testkit::WriteModel(two));
  level_.Add(Record("TextureDef", "bump").Text("textures", "<Bump>"));
  level_.Add(Record("TextureDef", "open"));
  level_.Add(Record("renderpass", "placeholders").Paths("TextureDefs", {"bump", "open"}));
  level_.Add(Material("filled", "textured.xml", {"placeholders"}));
  level_.Add(Material("solid", "solid.xml", {}));
  ASSERT_TRUE(Load());
  kiv::scene::Model* model = kiv::scene::ModelLoader::Instance().Load(kiv::String("two.kob"));
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->materials.size(), 2u);
  // Looked up without `Built`, so the test itself never calls `Apply` and leaves that to
  // `ApplyToModel`.
  auto* filled = harness_->Find<MaterialEntity>("filled");
  auto* solid = harness_->Find<MaterialEntity>("solid");

  // One pair applies to every mesh, whatever its name.
  MaterialEntity::ApplyToModel(model, {{kiv::String("no such mesh"), filled}});
  for (const kiv::video::Material& mesh : model->materials) EXPECT_EQ(mesh.technique, filled->material.technique);
  // The named channel is recorded as 2, and -1 stands for a definition that names none. The second
  // slot therefore falls back to its own index, 1, and takes "a.png".
  EXPECT_EQ(filled->textureChannels[0], (std::vector<std::int32_t>{2, -1}));
  // "<Bump>" is channel 2 of the mesh's list; the empty definition takes the mesh texture at its slot.
  EXPECT_EQ(TextureOf(filled->material.textureSlots[0]), "b.png");
  EXPECT_EQ(TextureOf(filled->material.textureSlots[1]), "a.png");
  EXPECT_EQ(TextureOf(model->materials[1].textureSlots[0]), "b.png");  // copied after the first mesh filled them

  // Several pairs go to the meshes of their names; a name of no mesh is passed over.
  MaterialEntity::ApplyToModel(model, {{kiv::String("other"), solid}, {kiv::String("nowhere"), filled}});
  // With several pairs the names count: no pair names the first mesh, so it keeps the material
  // from the call before.
  EXPECT_EQ(model->materials[0].technique, filled->material.technique);
  EXPECT_EQ(model->materials[1].technique, solid->material.technique);
  // Balances the `Load` above, and has to come before `TearDown` destroys the loader.
  kiv::scene::ModelLoader::Instance().Release(model);
}

// The setting is rounded up to a power of two: 3 gives 4, 4 stays 4, 5 gives 8. A setting of 1
// turns anisotropic sampling off and is stored as 0.
TEST_F(MaterialGlTest, RoadSurfacesSampleAnisotropicallyAtThePowerOfTwoAboveTheSetting) {
  File("road.kob", testkit::WriteModel(Square()));
  // The mixed-case name reaches the file that the fixture stored in lower case.
  level_.Add(Material("asphalt", "road_df_spec_vertexShadow.xml", {}));
  level_.Add(Material("grass", "textured.xml", {}));
  level_.Add(Record("deco", "road").Text("Model", "road.kob").Path("Materials", "asphalt"));
  // Shares its model file with "road" but has another material, so it would show up a change that
  // spilled from one decoration's surfaces to the other's.
  level_.Add(Record("deco", "verge").Text("Model", "road.kob").Path("Materials", "grass"));
  const struct {
    std::int32_t setting;
    std::uint8_t anisotropy;
  } cases[] = {{3, 4}, {4, 4}, {5, 8}, {1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Set before `Load`, since the setting is read when the materials are built.
    harness_->FrameState().toggles.textureAnisotropy = c.setting;
    ASSERT_TRUE(Load());
    kiv::scene::Model* road = harness_->Find<Deco>("road")->GetModel();
    ASSERT_NE(road, nullptr);
    const kiv::video::TextureSlot* slot = road->materials[0].FindTextureSlot(0, kiv::String("diffuseMap"));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->anisotropy, c.anisotropy);
    if (c.anisotropy) {
      EXPECT_EQ(slot->filter, 2);  // trilinear
    }
    const kiv::video::TextureSlot* verge =
        harness_->Find<Deco>("verge")->GetModel()->materials[0].FindTextureSlot(0, kiv::String("s0"));
    ASSERT_NE(verge, nullptr);
    EXPECT_EQ(verge->anisotropy, 0);  // other techniques are left alone
    // The level is destroyed before the project's folders are unloaded. The next row's `Load` then
    // starts again from the records and builds under its own setting; pointers such as `road` and
    // `slot` do not outlive this step.
    harness_->DestroyLevel();
    harness_->Project().UnloadAllFolders();
  }
}

TEST_F(MaterialGlTest, ADecorationIsDrawnInItsMaterialsColourAtItsProjectedPixelsOnly) {
  File("square.kob", testkit::WriteModel(Square()));
  // Green differs from both the technique's default white and the black background, so neither a
  // lost parameter nor an undrawn square can pass.
  level_.Add(Record("renderpass", "green").NamedGroups("Vec4Values", {{"colour", {0, 1, 0, 1}}}));
  level_.Add(Material("paint", "solid.xml", {"green"}));
  // The square's pixels: x 20 to 35, y 8 to 23 (from the top) of the 64 x 32 surface.
  level_.Add(Record("deco", "sign").Text("Model", "square.kob").Path("Materials", "paint").At(20, 8, 1));
  ASSERT_TRUE(Load());
  ASSERT_TRUE(harness_->Find<Deco>("sign")->Activate());
  GameLevel& level = harness_->Level();
  // This camera makes one world unit one pixel, so the square of side 16 placed at (20, 8) covers
  // x from 20 up to but not including 36, and y from 8 up to but not including 24.
  level.GetMainCamera() = testkit::PixelCamera(kWidth, kHeight);
  LevelScene* scene = level.GetLevelScene();
  ASSERT_NE(scene, nullptr);
  harness_->Frame();

  ASSERT_TRUE(driver_->BeginFrame());
  int submitted = 0;
  // Drawing takes two steps: each renderable entity first submits itself, then the scene's
  // `Render` draws what was gathered. Swapping them would leave this frame without the square.
  level.Renderables().ForEach([&](BaseRenderable* renderable) {
    if (!renderable->IsRenderable()) return;
    renderable->Render();
    ++submitted;
  });
  scene->Render();
  // Pending driver work is flushed before the picture is presented and read back.
  driver_->FlushJobs();
  driver_->Present();
  driver_->EndFrame();
  EXPECT_EQ(submitted, 1);

  int wrong = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const bool inside = x >= 20 && x < 36 && y >= 8 && y < 24;
      const std::uint32_t want = inside ? 0x00FF00u : 0x000000u;
      // `Pixel` counts rows from the bottom and the loop from the top, so y = 8 on the 32-row
      // surface reads row 23. The mask drops alpha, which is not compared.
      const std::uint32_t got = Pixel(x, static_cast<int>(kHeight) - 1 - y) & 0xFFFFFFu;
      // `wrong` counts every mismatch, but only the first five are printed, so a wholly wrong
      // picture does not flood the log.
      if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
