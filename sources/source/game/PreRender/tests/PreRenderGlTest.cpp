// Pre-render pages on a headless GL driver: registered page targets and icon rectangles in
// texture coordinates, pages drawn through a renderer whose components are fakes (each icon
// must land inside its rectangle only), and the material redirection of a model's draw.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Deco.h"
#include "Entities/PreRenderConfig.h"
#include "Lights/RenderList.h"
#include "PreRender/PreRenderLib.h"
#include "PreRender/PreRenderRenderer.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/RenderQueue.h"
#include "stream/MemoryStream.h"
#include "testkit/ModelWriter.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "video/Driver/RenderTarget.h"
#include "video/Painter.h"
#include "video/technique/RenderTechnique.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/Texture.h"

namespace {

using kiv::String;

// Builds a pre-render configuration by hand, without a level. The configuration holds plain
// pointers to the camera, the target and the components, so the fixture keeps them as members that
// outlive the libraries made in a test body. Each test sets its own page size and components.
class GlPreRender : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    config_.SetName(String("lib"));
    cameraEntity_.SetName(String("camera"));
    target_.SetName(String("target"));
    config_.camera = &cameraEntity_;
    config_.target = &target_;
    const float above[3] = {0, 10, 0};  // looks along -y at the target
    cameraEntity_.SetPosition(above);
    // Built from an empty record: a 45-degree view.
    cameraEntity_.OnCreated();
  }

  // The Deco has no model and belongs to components_. The configuration gets a plain pointer,
  // which stays good when the vector grows because the object sits behind a unique_ptr.
  Deco* Component(const char* name, float w, float h) {
    components_.push_back(std::make_unique<Deco>(entityTemplate_));
    Deco* deco = components_.back().get();
    deco->SetName(String(name));
    deco->SetPreRenderResolution(w, h);
    config_.components.push_back(deco);
    return deco;
  }

  // Declared first because the entities below are constructed from it; members are destroyed in
  // reverse order, so it also goes last.
  EntityTemplate entityTemplate_;
  PreRenderConfig config_{entityTemplate_};
  CameraStaticEntity cameraEntity_{entityTemplate_};
  GameEntity target_{entityTemplate_};
  std::vector<std::unique_ptr<Deco>> components_;
};

// The 300 x 200 page becomes 512 x 512. "wide" takes the full-width band from y 0 to 128, "a" goes
// to (0, 128)-(256, 384) and "b" to its right. What is left is 128 pixels high, too low for "c",
// which opens the second page. Divided by 512, the rectangle of "a" gives u 0 to 0.5 and v 0.25 to
// 0.75.
TEST_F(GlPreRender, PagesAreRegisteredTargetsAndIconsTheirRectangles) {
  config_.SetPageSize(300, 200, 1.0f);
  Component("wide", 1000, 250);
  for (const char* name : {"a", "b", "c"}) Component(name, 256, 256);
  PreRenderSettings settings;
  PreRenderLib library(config_, settings, nullptr);
  ASSERT_EQ(library.pages.size(), 2u);
  const PreRenderPage& page = *library.pages[0];
  const auto& registered = driver_->GetRenderTarget(String("pre_render_lib_lib_page_0_RT"));
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered, page.renderTarget);
  EXPECT_EQ(page.renderTargetId, driver_->GetRenderTargetIndex(String("pre_render_lib_lib_page_0_RT")));
  // With default settings neither the 5551 nor the half-depth switch is on, and a sample count of
  // 0 adds no A suffix.
  EXPECT_STREQ(registered->GetFormat().CStr(), "T8888 D32");
  ASSERT_TRUE(page.texture);
  EXPECT_EQ(page.texture->GetSize().width, 512u);
  EXPECT_GT(library.featureId, 0);
  EXPECT_EQ(library.featureId, static_cast<std::int32_t>(driver_->GetFeatureId(String("PreRenderLib_lib"))));

  const PreRenderIcon& wide = library.FindIcon(String("wide"));  // 1024 x 256 scaled to 512 x 128
  EXPECT_FLOAT_EQ(wide.uMin, 0.0f);
  EXPECT_FLOAT_EQ(wide.vMin, 0.0f);
  EXPECT_FLOAT_EQ(wide.uMax, 1.0f);
  EXPECT_FLOAT_EQ(wide.vMax, 0.25f);
  const PreRenderIcon& a = library.FindIcon(String("a"));
  EXPECT_FLOAT_EQ(a.uMin, 0.0f);
  EXPECT_FLOAT_EQ(a.vMin, 0.25f);
  EXPECT_FLOAT_EQ(a.uMax, 0.5f);
  EXPECT_FLOAT_EQ(a.vMax, 0.75f);
  EXPECT_EQ(a.texture, page.texture);
  EXPECT_EQ(library.FindIcon(String("c")).texture, library.pages[1]->texture);

  // A new library of the same name replaces the page targets in the driver's registry.
  PreRenderLib again(config_, settings, nullptr);
  EXPECT_EQ(driver_->GetRenderTarget(String("pre_render_lib_lib_page_0_RT")), again.pages[0]->renderTarget);
  // `page` refers into the first library, which is still alive here and keeps its own target
  // although the registry now names the new one.
  EXPECT_NE(again.pages[0]->renderTarget, page.renderTarget);
}

// Draws each component as a flat colour over the whole view of the library camera; the camera's
// viewport is what must keep it inside the icon.
class FakeComponentRenderer : public PreRenderDriverRenderer {
 public:
  // Replaces the drawing of the icon alone; the base class still sets up the drawing, the pages
  // and their targets. The viewport, the name and the enabled state are recorded on each call, so
  // the three vectors stay in step and share their indices.
  void DrawIcon(PreRenderLib&, PreRenderPage&, const PreRenderIcon& icon, Deco& entity,
                kiv::scene::Camera& camera) override {
    std::array<std::uint32_t, 4> viewport{};
    std::copy(camera.viewport, camera.viewport + 4, viewport.begin());
    viewports.push_back(viewport);
    enabledWhileDrawn.push_back(entity.IsEnabled());
    icons.push_back(icon.name.CStr());
    // The byte after the top one is red: 0xFFFF0000 reads back as (255, 0, 0). A name that matches
    // none of the three would draw white, which the pixel test accepts nowhere.
    std::uint32_t colour = 0xFFFFFFFFu;
    if (entity.GetName() == String("red")) colour = 0xFFFF0000u;
    if (entity.GetName() == String("green")) colour = 0xFF00FF00u;
    if (entity.GetName() == String("blue")) colour = 0xFF0000FFu;
    const float* f = camera.GetForward();
    const float* r = camera.GetRight();
    const float* u = camera.GetUp();
    float centre[3];
    // The quad stands 10 units ahead of the camera and reaches 1000 units to each side. A
    // 45-degree view shows about 4.1 units to each side at that distance (10 * tan 22.5), so the
    // quad overfills it and would spill over the page if the viewport did not hold it.
    for (int k = 0; k < 3; ++k) centre[k] = camera.position[k] + 10 * f[k];
    auto corner = [&](float sx, float sy) {
      kiv::video::PainterVertex v;
      v.x = centre[0] + 1000 * (sx * r[0] + sy * u[0]);
      v.y = centre[1] + 1000 * (sx * r[1] + sy * u[1]);
      v.z = centre[2] + 1000 * (sx * r[2] + sy * u[2]);
      v.colour = colour;
      v.flags = 3;
      return v;
    };
    const kiv::video::View view = camera.MakeView();
    painter.SetCamera(&view);
    painter.DrawQuad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    // Flushed here so that the quad is drawn while this icon's page and camera are in use, not
    // together with a later icon.
    painter.Flush();
  }

  kiv::video::Painter painter{4096, 256, 256};
  std::vector<std::array<std::uint32_t, 4>> viewports;
  std::vector<bool> enabledWhileDrawn;
  std::vector<std::string> icons;
};

// The packer puts "red" at the top left, "green" in the area below it and "blue" to the right of
// "green". The top right quarter stays free, which shows whether an icon spills over into a
// neighbouring cell.
TEST_F(GlPreRender, AFakeComponentIsDrawnInsideItsRectangleOnly) {
  config_.SetPageSize(64, 64, 1.0f);
  Component("red", 32, 32);
  Component("green", 32, 32);
  Component("blue", 32, 32);
  FakeComponentRenderer renderer;
  PreRenderLib library(config_, PreRenderSettings{}, &renderer);
  ASSERT_EQ(library.pages.size(), 1u);
  // An assertion that stops the test, because the loop below indexes viewports, which is filled in
  // step with icons.
  ASSERT_EQ(renderer.icons, (std::vector<std::string>{"red", "green", "blue"}));
  // Viewports are the icons' pixel rectangles: (0, 0), (0, 32) and (32, 32), 32 pixels wide.
  const std::array<std::uint32_t, 4> expected[3] = {{0, 0, 32, 32}, {0, 32, 32, 64}, {32, 32, 64, 64}};
  // The four numbers are two corners, x0, y0, x1, y1, not an origin and a size: "green" has 64 as
  // its last value, not 32.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(renderer.viewports[static_cast<std::size_t>(i)], expected[i]) << i;
  for (bool enabled : renderer.enabledWhileDrawn) EXPECT_TRUE(enabled);
  // What is drawn is an enabled temporary decoration; the components it was made from end up
  // switched off.
  for (const auto& component : components_) EXPECT_FALSE(component->IsEnabled());
  // Not left on the destroyed temporary entity.
  EXPECT_EQ(cameraEntity_.GetStaticCamera()->target, static_cast<CameraTarget*>(&target_));
  EXPECT_EQ(driver_->GetCurrentRenderTarget(), nullptr);
  EXPECT_FALSE(driver_->IsInFrame());

  std::vector<std::uint8_t> pixels(64 * 64 * 4);
  library.pages[0]->renderTarget->ReadPixels(pixels.data(), 0);
  // Colour of page pixel (x, y), y counted from the top as the icon rectangles are.
  auto at = [&](int x, int y) {
    // The rows read back start at the bottom of the page, so y is mirrored. Page pixel (5, 0) lies
    // in row 63, at byte (63 * 64 + 5) * 4 = 16148.
    const std::size_t i = (static_cast<std::size_t>(63 - y) * 64 + static_cast<std::size_t>(x)) * 4;
    return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
  };
  const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, none{0, 0, 0};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const std::array<int, 3>& want = x < 32 ? (y < 32 ? red : green) : (y < 32 ? none : blue);
      // Stops at the first wrong pixel, as a misplaced icon would otherwise report up to 1024 of
      // them.
      ASSERT_EQ(at(x, y), want) << "pixel " << x << ", " << y;
    }
  }
}

// The driver starts with values that differ from the settings (4 samples against 3, scale 1
// against 1.5), so the probe can tell whose values are in force while a page is drawn and whether
// the driver's own come back.
TEST_F(GlPreRender, AntialiasingSettingsAreChangedWhileDrawingAndRestored) {
  config_.SetPageSize(32, 32, 1.0f);
  Component("red", 32, 32);
  driver_->effectTargetSamples = 4;
  driver_->antialiasingSizeFactor = 1.0f;
  struct Probe : FakeComponentRenderer {
    void BeginPage(PreRenderPage& page, const PreRenderSettings& settings) override {
      // Read before the base class begins the page, so the values seen here must have been set by
      // BeginDrawing.
      samples = kiv::video::Driver::Instance()->effectTargetSamples;
      scale = kiv::video::Driver::Instance()->antialiasingSizeFactor;
      FakeComponentRenderer::BeginPage(page, settings);
    }
    void DrawIcon(PreRenderLib& library, PreRenderPage& page, const PreRenderIcon& icon, Deco& entity,
                  kiv::scene::Camera& camera) override {
      // The icons are drawn inside the driver's anti-aliased pass of the first passes.
      kiv::video::Driver* driver = kiv::video::Driver::Instance();
      antialiasedPass = driver->IsAntiAliasedPassOpen() ? driver->GetAntiAliasedPasses() : std::vector<std::uint32_t>{};
      FakeComponentRenderer::DrawIcon(library, page, icon, entity, camera);
    }
    std::uint32_t samples = 0;
    float scale = 0;
    std::vector<std::uint32_t> antialiasedPass;
  } renderer;
  PreRenderSettings settings;
  // A level of 3 is no multisample count, so the page target gets no samples of its own, yet it is
  // at least 1 and the pages are still drawn as an anti-aliased pass.
  settings.preRenderAALevel = 3;
  settings.preRenderAAScale = 1.5f;
  settings.removeDepthTexturePreRenderLib = true;
  PreRenderLib library(config_, settings, &renderer);
  EXPECT_EQ(renderer.samples, 3u);
  EXPECT_FLOAT_EQ(renderer.scale, 1.5f);
  EXPECT_EQ(renderer.antialiasedPass, (std::vector<std::uint32_t>{0}));
  EXPECT_FALSE(driver_->IsAntiAliasedPassOpen());
  EXPECT_EQ(driver_->effectTargetSamples, 4u);
  EXPECT_FLOAT_EQ(driver_->antialiasingSizeFactor, 1.0f);
  EXPECT_EQ(library.pages[0]->renderTarget->GetDepthTexture(), nullptr);

  Probe forced;
  // Forcing keeps the driver's 4 samples instead of the 3 from the settings. It does not turn the
  // anti-aliased pass off, which still opens for pass 0.
  forced.antialiasingForced = true;
  PreRenderLib kept(config_, settings, &forced);
  EXPECT_EQ(forced.samples, 4u);
  EXPECT_EQ(forced.antialiasedPass, (std::vector<std::uint32_t>{0}));

  // Without anti-aliasing no pass is opened.
  Probe plain;
  PreRenderLib unsmoothed(config_, PreRenderSettings{}, &plain);
  EXPECT_TRUE(plain.antialiasedPass.empty());
}

TEST_F(GlPreRender, TheDriverRendererDrawsAComponentModelIntoItsIconOnly) {
  // A 200 x 200 square in the plane y = 0, facing the camera at (0, 10, 0) that looks at the origin.
  const std::string bytes = testkit::WriteModel(testkit::SimpleModel(
      {-100, 0, -100, 100, 0, -100, 100, 0, 100, -100, 0, 100}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2}));
  auto data = std::make_shared<kiv::scene::ModelData>(String("square"));
  data->SetStream(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
  ASSERT_TRUE(data->Load());
  config_.SetPageSize(64, 64, 1.0f);
  Component("small", 16, 16);
  Deco* model = Component("model", 32, 32);
  components_.push_back(std::make_unique<Deco>(entityTemplate_, data));
  Deco* drawn = components_.back().get();
  // The new Deco has the model data and takes the name and resolution from the one without a
  // model, then replaces it in the configuration. The replaced Deco stays in components_, but the
  // library does not see it.
  drawn->SetupFrom(*model);
  config_.components.back() = drawn;

  // The game's queue keeps its cameras across the drawing.
  kiv::scene::RenderQueue queue;
  kiv::scene::Camera gameCamera, gameCullCamera;
  queue.SetCamera(&gameCamera);
  queue.SetCullCamera(&gameCullCamera);
  PreRenderDriverRenderer renderer(&queue);
  PreRenderLib library(config_, PreRenderSettings{}, &renderer);
  EXPECT_EQ(queue.camera, &gameCamera);
  EXPECT_EQ(queue.cullCamera, &gameCullCamera);
  // Nothing may stay queued in the library's bucket, or a later draw of the game's queue could
  // pick it up.
  EXPECT_EQ(queue.Count(static_cast<std::uint32_t>(library.featureId)), 0u);
  EXPECT_EQ(driver_->passMask, 1u);
  ASSERT_EQ(library.pages.size(), 1u);
  const PreRenderIcon& icon = library.FindIcon(String("model"));
  // "small" was added first, but the larger "model" is placed before it. "small" then goes below,
  // at (0, 32), outside the region counted as inside.
  ASSERT_FLOAT_EQ(icon.uMax, 0.5f);  // placed first (the larger one) at (0, 0)-(32, 32)
  std::vector<std::uint8_t> pixels(64 * 64 * 4);
  library.pages[0]->renderTarget->ReadPixels(pixels.data(), 0);
  auto lit = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(63 - y) * 64 + static_cast<std::size_t>(x)) * 4;
    // Tests the colour channels and leaves alpha out, so the result does not depend on the alpha
    // the page is cleared to.
    return (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
  };
  std::size_t inside = 0, outside = 0;
  for (int y = 0; y < 64; ++y) {
    // The conditional picks the counter itself, so each lit pixel is added to one of the two.
    for (int x = 0; x < 64; ++x) (x < 32 && y < 32 ? inside : outside) += lit(x, y) ? 1 : 0;
  }
  EXPECT_EQ(inside, 32u * 32u);  // the square fills the icon's view
  EXPECT_EQ(outside, 0u);        // "small" has no model, and nothing leaks out of the icon
  // The shared technique's pass is back on its own target, the materials without the feature bit.
  kiv::scene::Model* instance = drawn->GetModel();
  ASSERT_NE(instance, nullptr);
  ASSERT_FALSE(instance->materials.empty());
  EXPECT_EQ(instance->materials[0].technique->passes[0]->renderTargetIndex, kiv::video::Driver::kDefaultTargetIndex);
  EXPECT_EQ(instance->materials[0].passes[0].passBit & PreRenderFeatureBit(library.featureId), 0u);
}

// Both materials use one technique object from the cache, so its pass is shared. A redirection
// that recorded the target once per material would save 42 as the previous target the second time.
// The target and the bits must return to their recorded values, because the technique outlives the
// draw.
TEST_F(GlPreRender, RedirectionSendsEveryPassToThePageAndUndoesItExactly) {
  auto technique = kiv::video::TechniqueCache::Instance().Load(String("_default3d"));
  ASSERT_TRUE(technique);
  ASSERT_FALSE(technique->passes.empty());
  const std::int32_t original = technique->passes[0]->renderTargetIndex;
  std::vector<kiv::video::Material> materials(2);
  for (auto& m : materials) m.SetTechniqueObject(technique);
  // Material 1 has the bit beforehand to show that Undo puts back old values: simply clearing bit
  // 5 everywhere would take it away from this material too.
  materials[1].passes[0].passBit |= 1u << 5;  // already carries the feature bit
  materials[1].passMask |= 1u << 5;
  const std::uint32_t bits[2] = {materials[0].passes[0].passBit, materials[1].passes[0].passBit};
  const std::uint32_t masks[2] = {materials[0].passMask, materials[1].passMask};
  std::int32_t version = 10;

  PreRenderMaterialRedirect redirect;
  redirect.Apply(materials, version, 42, 5);
  EXPECT_EQ(version, 12);  // one per material visited
  EXPECT_EQ(technique->passes[0]->renderTargetIndex, 42);
  for (const auto& m : materials) {
    EXPECT_NE(m.passes[0].passBit & (1u << 5), 0u);
    EXPECT_NE(m.passMask & (1u << 5), 0u);
    // Holds for both materials, including material 1, whose bits Apply had no need to change.
    EXPECT_EQ(m.stateHash, 0u);
  }
  // Read before Undo, which empties the lists it counts.
  const std::size_t changes = redirect.ChangeCount();
  EXPECT_EQ(changes, 3u);  // the shared pass's target once, material 0's pass bit and mask
  redirect.Undo(materials, version);
  // Undo counts changes, not materials: three changes take the version from 12 to 15.
  EXPECT_EQ(version, 12 + static_cast<std::int32_t>(changes));
  EXPECT_EQ(technique->passes[0]->renderTargetIndex, original);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(materials[static_cast<std::size_t>(i)].passes[0].passBit, bits[i]);
    EXPECT_EQ(materials[static_cast<std::size_t>(i)].passMask, masks[i]);
  }
  EXPECT_EQ(redirect.ChangeCount(), 0u);
}

}  // namespace
