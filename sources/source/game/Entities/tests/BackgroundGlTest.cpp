// A background's render-to-texture layer on a headless GL driver: its decoration is baked once into
// the layer's target through the main camera, and the layer is then drawn as one quad filling the
// view at the layer's depth, showing the baked decoration where the camera saw it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/ModelWriter.h"
#include "video/Driver/RenderTarget.h"
#include "video/Painter.h"
#include "video/View.h"
#include "video/texture/Texture.h"

namespace {

using level_test::Record;

constexpr std::uint32_t kWidth = 64, kHeight = 32;

// A plain colour from the material value "colour".
const char* const kSolid =
    "<technique version=\"100\"><pass name=\"p\"><uniforms>"
    "<var name=\"worldViewProj\" type=\"mat4\" val=\"matrix.worldViewProj\"/>"
    "<var name=\"colour\" type=\"vec4\" default=\"1 1 1 1\"/>"
    "</uniforms><attributes><var name=\"position\" val=\"mesh.positions\" type=\"vec3\"/></attributes>"
    "<renderstate><culling val=\"false\"/></renderstate>"
    "<shader><vshader><![CDATA[attribute vec3 position; uniform mat4 worldViewProj;"
    " void main() { gl_Position = worldViewProj * vec4(position, 1.0); }]]></vshader>"
    "<fshader><![CDATA[precision mediump float; uniform vec4 colour;"
    " void main() { gl_FragColor = colour; }]]></fshader></shader></pass></technique>";

// The layer's texture, scrolled by "uvDisp", times the vertex colour, blended over what is there.
const char* const kLayer =
    "<technique version=\"100\"><pass name=\"p\"><uniforms>"
    "<var name=\"worldViewProj\" type=\"mat4\" val=\"matrix.worldViewProj\"/>"
    "<var name=\"uvDisp\" type=\"vec2\" default=\"0 0\"/>"
    "</uniforms><attributes><var name=\"position\" val=\"mesh.positions\" type=\"vec3\"/>"
    "<var name=\"uv\" val=\"mesh.uv0\" type=\"vec2\"/><var name=\"color\" val=\"mesh.colors\" type=\"vec4\"/>"
    "</attributes><samplers><var name=\"layer\" wrapS=\"repeat\" wrapT=\"clamp\"/></samplers>"
    "<renderstate><blending val=\"true\" src=\"srcAlpha\" dst=\"invSrcAlpha\"/><culling val=\"false\"/>"
    "<depthTest val=\"false\"/><depthWrite val=\"false\"/></renderstate>"
    "<shader><vshader><![CDATA[attribute vec3 position; attribute vec2 uv; attribute vec4 color;"
    " uniform mat4 worldViewProj; uniform vec2 uvDisp; varying vec2 vUv; varying vec4 vColor;"
    " void main() { vUv = uv + uvDisp; vColor = color; gl_Position = worldViewProj * vec4(position, 1.0); }]]>"
    "</vshader><fshader><![CDATA[precision mediump float; uniform sampler2D layer; varying vec2 vUv;"
    " varying vec4 vColor; void main() { gl_FragColor = texture2D(layer, vUv) * vColor; }]]></fshader>"
    "</shader></pass></technique>";

// An orthographic camera at (32, -10, 16) looking along +y with z up: world x is screen x and world
// z runs up the screen, kHeight units high.
kiv::scene::Camera SideCamera() {
  const float position[3] = {kWidth / 2.0f, -10.0f, kHeight / 2.0f};
  const float rotation[4] = {0, 0, 1, 0};  // forward (0, -1, 0) turns to +y, right to +x
  kiv::scene::Camera camera(position, rotation);
  camera.SetOrthographic(true, kHeight / 2.0f);
  camera.SetFarPlane(100.0f);
  return camera;
}

class GlBackgroundLayers : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    File("solid.xml", kSolid);
    File("_backgroundlayer.xml", kLayer);
    // A square of side 16 standing in the x-z plane.
    File("panel.kob",
         testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 16, 0, 0, 16, 0, 16, 0, 0, 16}, {0, 1, 2, 0, 2, 3})));
    harness_ = std::make_unique<testkit::LevelHarness>();
  }
  void TearDown() override {
    harness_.reset();
    testkit::GlTechniquesTest::TearDown();
  }
  std::uint32_t Pixel(int x, int y) { return context_->MainPixel(x, static_cast<int>(kHeight) - 1 - y) & 0xFFFFFFu; }

  std::unique_ptr<testkit::LevelHarness> harness_;
  level_test::RecordLevel level_;
};

TEST_F(GlBackgroundLayers, ABakedLayerShowsItsDecorationWhereTheCameraSawIt) {
  level_.Add(Record("renderpass", "green").NamedGroups("Vec4Values", {{"colour", {0, 1, 0, 1}}}));
  level_.Add(Record("material", "paint").Text("Shader", "solid.xml").Paths("Passes", {"green"}));
  // 8 units left of and 8 below the layer's anchor, which is the camera's x and height.
  level_.AddToFolder("signs",
                     Record("deco", "sign").Text("Model", "panel.kob").Path("Materials", "paint").At(-8, 5, -8));
  level_.Add(
      Record("BackgroundDef", "layer").Scaled(100, 1, 1).Path("BackgroundDecos", "signs").Text("TextureSize", "64"));
  level_.Add(Record("Background", "bg")
                 .Paths("BackgroundDecos", {"layer"})
                 .Bool("RenderToTextureEnabled", true)
                 .Int("RenderToTextureLayersAmount", 1));
  ASSERT_TRUE(level_.Load(*harness_));
  GameLevel& level = harness_->Level();
  level.GetMainCamera() = SideCamera();
  BackgroundManager& manager = *BackgroundManager::Instance();
  auto* bg = harness_->Find<BackgroundEntity>("bg");
  manager.SetActiveBackground(bg);
  ASSERT_EQ(bg->renderToTextureLayers.size(), 1u);
  BackgroundEntity::Layer& layer = bg->renderToTextureLayers[0];
  ASSERT_TRUE(layer.target);
  EXPECT_EQ(layer.target->GetSize().width, kHeight);  // the layer's 64 pixels, capped by the display
  manager.Update(16);
  ASSERT_FALSE(bg->layersBaked);

  ASSERT_TRUE(driver_->BeginFrame());
  EXPECT_TRUE(manager.BakePending());
  driver_->Present();
  driver_->EndFrame();
  EXPECT_TRUE(bg->layersBaked);
  ASSERT_TRUE(layer.texture);
  EXPECT_FALSE(manager.BakePending());

  // The next frame draws the layer's quad: filling the view, the baked square in its middle.
  manager.Update(16);
  ASSERT_TRUE(layer.halfSize);
  EXPECT_NEAR((*layer.halfSize)[0], kWidth / 2.0f + 0.1f, 1e-3f);  // plus a hundredth of the distance 10
  EXPECT_NEAR((*layer.halfSize)[1], kHeight / 2.0f + 0.1f, 1e-3f);
  kiv::video::Painter painter(4096, kWidth, kHeight);
  LevelFrameState::Instance().painter3D = &painter;
  ASSERT_TRUE(driver_->BeginFrame());
  manager.Render();
  driver_->Present();
  driver_->EndFrame();
  LevelFrameState::Instance().painter3D = nullptr;
  // The square covered x 24..40 of the camera's 64 across, baked into a view 32 across (x 16..48):
  // texture 0.25..0.75, drawn stretched over the 64 pixels.
  EXPECT_EQ(Pixel(32, 16), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 12), 0x00FF00u);
  EXPECT_EQ(Pixel(4, 16), 0x000000u);
  EXPECT_EQ(Pixel(60, 4), 0x000000u);
}

}  // namespace
