// A small level drawn through GameLevel::Render on the headless GL driver: a near decoration, a far
// one inside the fog, one with only a texture animation (drawn by the level scene from its
// registry), a light on the level's list, and a level post effect that halves blue. The frame shows
// the decorations' colour near, the fog colour far away (both through the post effect, also when
// the game binds its main target for the main pass), black under a fade factor of 0, and nothing
// new while the loading screen is the top screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Lights/RenderList.h"
#include "Screens/ScreenManager.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "testkit/AnimationWriter.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/ModelWriter.h"
#include "testkit/PixelCamera.h"
#include "video/LightData.h"
#include "video/Painter.h"
#include "video/View.h"
#include "video/technique/Material.h"

namespace {

// A model technique with the driver's fog: the material colour, mixed into the fog colour by the
// view depth between the fog's start and end.
constexpr const char* kFoggedTechnique = R"(<technique version="100">
  <pass name="fogged">
    <uniforms>
      <var name="worldViewProj" type="mat4" val="matrix.worldViewProj"/>
      <var name="materialColor" type="vec4" val="material.color" default="1 1 1 1"/>
      <var name="fogColor" type="vec3" val="fog.color"/>
      <var name="fogStart" type="float" val="fog.start"/>
      <var name="fogEnd" type="float" val="fog.end"/>
      <var name="fogOn" type="int" val="fog.enabled"/>
    </uniforms>
    <attributes><var name="position" val="mesh.positions" type="vec3"/></attributes>
    <renderstate><culling val="false"/></renderstate>
    <shader>
      <vshader><![CDATA[
attribute vec3 position;
uniform mat4 worldViewProj;
varying float vDepth;
void main() {
  gl_Position = worldViewProj * vec4(position, 1.0);
  vDepth = gl_Position.w;
}
]]></vshader>
      <fshader><![CDATA[
precision mediump float;
uniform vec4 materialColor;
uniform vec3 fogColor;
uniform float fogStart;
uniform float fogEnd;
uniform int fogOn;
varying float vDepth;
void main() {
  float f = fogOn != 0 ? clamp((vDepth - fogStart) / max(fogEnd - fogStart, 0.001), 0.0, 1.0) : 0.0;
  gl_FragColor = vec4(mix(materialColor.rgb, fogColor, f), 1.0);
}
]]></fshader>
    </shader>
  </pass>
</technique>
)";

// The level post effect: the scene with its blue halved.
constexpr const char* kTintTechnique = R"(<technique version="100">
  <pass name="tint">
    <attributes><var name="position" val="mesh.positions" type="vec3"/></attributes>
    <samplers><var name="scene" val="previous" wrapS="clamp" wrapT="clamp"/></samplers>
    <renderstate><blending val="false"/><culling val="false"/></renderstate>
    <shader>
      <vshader><![CDATA[
attribute vec3 position;
varying vec2 vUv;
void main() {
  vUv = position.xy * 0.5 + 0.5;
  gl_Position = vec4(position.xy, 0.0, 1.0);
}
]]></vshader>
      <fshader><![CDATA[
precision mediump float;
uniform sampler2D scene;
varying vec2 vUv;
void main() {
  gl_FragColor = texture2D(scene, vUv) * vec4(1.0, 1.0, 0.5, 1.0);
}
]]></fshader>
    </shader>
  </pass>
</technique>
)";

// A screen with the loading screen's state id.
class LoadingScreenStandIn : public ScreenBase {
 public:
  LoadingScreenStandIn() { id = 4; }
};

class GlLevelRender : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    File("fogged.xml", kFoggedTechnique);
    File("tint.xml", kTintTechnique);
    // A 2 x 2 square in the x-z plane facing the camera, and a 40 x 40 one.
    File("near.kob",
         testkit::WriteModel(testkit::SimpleModel({-1, 0, -1, 1, 0, -1, -1, 0, 1, 1, 0, 1}, {0, 1, 2, 2, 1, 3})));
    File("far.kob",
         testkit::WriteModel(testkit::SimpleModel({0, 0, -20, 40, 0, -20, 0, 0, 20, 40, 0, 20}, {0, 1, 2, 2, 1, 3})));

    // A 1 x 1 square, and a texture animation that scrolls its material's first layer.
    File("water.kob", testkit::WriteModel(testkit::SimpleModel(
                          {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f}, {0, 1, 2, 2, 1, 3})));
    testkit::AnimFile scroll;
    testkit::AnimUVEntry entry;
    entry.name = "mat";  // the material of the writer's meshes
    testkit::AnimLayer layer;
    layer.offset.times = {0, 125};
    layer.offset.values = {0, 0, 1, 0};
    entry.layers.push_back(layer);
    scroll.uvEntries.push_back(entry);
    File("scroll.anim", testkit::WriteAnimation(scroll));

    harness_ = std::make_unique<testkit::LevelHarness>();
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("deco",
                        {{"Model", testkit::LevelHarness::kText}, {"TexAnimation", testkit::LevelHarness::kText}});
    testkit::SceneFolder scene("level");
    testkit::LevelHarness::AddLevelDef(scene);
    AddDeco(scene, "near", "near.kob", {-2.5f, -5.0f, 0.0f});
    AddDeco(scene, "far", "far.kob", {0.0f, -45.0f, 0.0f});
    // Between the two in the frame's middle, with only a texture animation.
    AddDeco(scene, "water", "water.kob", {0.0f, -5.0f, 0.0f}, "scroll.anim");
    ASSERT_TRUE(harness_->Load(library.Bytes(), testkit::WriteSceneFile("level", scene)));

    for (const char* name : {"near", "far", "water"}) {
      Deco* deco = harness_->Find<Deco>(name);
      ASSERT_NE(deco, nullptr) << name;
      deco->Activate();
      kiv::scene::Model* model = deco->GetModel();
      ASSERT_NE(model, nullptr) << name;
      for (kiv::video::Material& material : model->materials) {
        material.SetTechnique(kiv::String("fogged.xml"));
        material.color = 0xFFFF0000u;  // red
      }
      ++model->materialVersion;
    }
    GameLevel& level = harness_->Level();
    level.SetFarDistance(50.0f);
    // Fog from 10 to 20 units in (0, 200, 255), on at once.
    level.FogIntensity().duration = 0;
    level.FogIntensity().SetTarget(1.0f);
    level.SetFogColor(0xFF00C8FFu, 0);
    level.SetFogDepth(0, 10.0f, 20.0f);
    light_.type = kiv::video::LightData::kDirectional;
    light_.global = 1;
    level.GetRenderList()->Add(&light_);
    tint_.SetTechnique(kiv::String("tint.xml"));
    ASSERT_TRUE(tint_.HasTechnique());
    level.SetPostFX(&tint_);

    painter_ = std::make_unique<kiv::video::Painter>(4096, 256, 256);
    harness_->FrameState().painter2D = painter_.get();
    harness_->FrameState().frameTimeMs = 16;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  void TearDown() override {
    if (harness_) {
      harness_->Level().GetRenderList()->Remove(&light_);
      harness_->DestroyLevel();
      harness_->Project().UnloadAllFolders();
      harness_.reset();
    }
    painter_.reset();
    kiv::scene::ModelLoader::Destroy();
    testkit::GlTechniquesTest::TearDown();
  }
  static void AddDeco(testkit::SceneFolder& scene, const char* name, const char* model, std::array<float, 3> at,
                      const char* texAnimation = nullptr) {
    testkit::SceneBody body;
    body.name = name;
    std::copy(at.begin(), at.end(), body.position);
    body.params = {testkit::SceneWriter().Header(1).Text(model).bytes};
    if (texAnimation)
      body.params.emplace_back(testkit::SceneWriter().Header(1).Text(texAnimation).bytes);
    else
      body.params.emplace_back(std::nullopt);
    scene.AddEntity("deco", testkit::WriteEntityBody(body));
  }
  // One frame: the level drawn (and the fade overlay through a pixel camera), presented.
  void Frame(bool fadeOverlay = false) {
    ASSERT_TRUE(driver_->BeginFrame());
    const kiv::video::View pixels = testkit::PixelCamera(kWidth, kHeight).MakeView();
    painter_->SetCamera(&pixels);
    harness_->Level().Render();
    if (fadeOverlay) harness_->Level().DrawFadeOverlay();
    driver_->Present();
  }
  void EndFrame() { driver_->EndFrame(); }
  static void ExpectNear(std::uint32_t rgba, int r, int g, int b, const char* what) {
    EXPECT_NEAR(static_cast<int>(rgba & 0xFF), r, 3) << what;
    EXPECT_NEAR(static_cast<int>((rgba >> 8) & 0xFF), g, 3) << what;
    EXPECT_NEAR(static_cast<int>((rgba >> 16) & 0xFF), b, 3) << what;
  }

  std::unique_ptr<testkit::LevelHarness> harness_;
  std::unique_ptr<kiv::video::Painter> painter_;
  kiv::video::LightData light_;
  kiv::video::Material tint_;
};

TEST_F(GlLevelRender, NearIsTheDecorationFarIsTheFogBothThroughThePostEffect) {
  Frame();
  // The camera's right is -x: the near square covers x 44..59 of the 64 x 32 frame, the far one
  // the left half.
  ExpectNear(Pixel(51, 16), 255, 0, 0, "near decoration");
  ExpectNear(Pixel(12, 16), 0, 200, 127, "fog far away, blue halved by the post effect");
  EndFrame();
  EXPECT_TRUE(driver_->IsFogEnabled());
  EXPECT_EQ(light_.useCounter, 2);  // the level's light list handed the light to the driver once
}

TEST_F(GlLevelRender, ADecorationWithOnlyATextureAnimationIsDrawnThroughTheLevelScene) {
  Deco* water = harness_->Find<Deco>("water");
  ASSERT_NE(water->GetModel()->secondaryAnimation, nullptr);
  EXPECT_EQ(water->batchLinked, 1);
  EXPECT_EQ(water->GetRegisteredScene(), harness_->Level().GetLevelScene());
  Frame();
  ExpectNear(Pixel(32, 16), 255, 0, 0, "the texture-animated decoration");
  ExpectNear(Pixel(51, 16), 255, 0, 0, "near decoration");
  EndFrame();
}

// The game binds its main render target (the display's own) before the main pass when it draws the
// scene's depth into a texture: the frame still goes through the post effect, not under it.
TEST_F(GlLevelRender, BindingTheMainTargetLeavesTheFrameToThePostEffect) {
  harness_->FrameState().bindMainRenderTarget = [this] { driver_->SetCurrentRenderTarget(DefaultTarget()); };
  Frame();
  ExpectNear(Pixel(51, 16), 255, 0, 0, "near decoration");
  ExpectNear(Pixel(12, 16), 0, 200, 127, "fog far away, blue halved by the post effect");
  EndFrame();
}

TEST_F(GlLevelRender, AFadeFactorOfZeroDrawsBlackOverTheLevel) {
  harness_->Level().fadeFactor = 0.0f;
  Frame(true);
  for (int x = 0; x < 64; x += 7) {
    for (int y = 0; y < 32; y += 5) ExpectNear(Pixel(x, y), 0, 0, 0, "under the fade");
  }
  EndFrame();
}

TEST_F(GlLevelRender, NothingIsDrawnWhileTheLoadingScreenIsOnTop) {
  ScreenManager screens;
  screens.Layer(0).Queue(std::make_shared<LoadingScreenStandIn>());
  screens.Update(16);
  ASSERT_EQ(screens.Layer(0).Stack().size(), 1u);
  Frame();
  ExpectNear(Pixel(51, 16), 0, 0, 0, "no decoration");
  ExpectNear(Pixel(12, 16), 0, 0, 0, "no fog");
  EndFrame();
}

}  // namespace
