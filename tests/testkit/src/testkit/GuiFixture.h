#pragma once
// A fresh GUI for one test: the GUI manager (visible rectangle = the whole screen), a
// localization manager whose language the test sets, and the layer manager, whose root is the
// GUI manager's only root.
//
//   GuiFixture     over the fake video driver (1024 x 768 pixels): layout, touches and the
//                  painter's recorded commands (testkit/PainterRecord.h). The four GUI materials
//                  carry the variant keys kPrimitiveKey ... kTextKey, so a command tells which one
//                  it was drawn with.
//   GlGuiFixture   over the headless OpenGL ES driver (64 x 32 pixels) with the project's GUI
//                  techniques, a painter and a pixel camera: DrawFrame renders the GUI, At reads a
//                  pixel. Suites deriving from it are named Gl* so they also run on ES 2.
//
// Touches are built with Touch and handed to `gui_.HandlePointerEvent`; time passes only through
// `gui_.Update (ms)`.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "WickLoader/GUIManager.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/PointerEvent.h"
#include "testkit/FakeVideo.h"
#include "testkit/GlDriverTest.h"
#include "testkit/PixelCamera.h"
#include "text/Locale.h"
#include "text/LocalizationManager.h"
#include "video/Painter.h"

namespace testkit {

// The GUI objects themselves; a video driver with a display must be installed first.
class GuiObjects {
 public:
  GuiObjects();
  ~GuiObjects();
  GuiObjects(const GuiObjects&) = delete;
  GuiObjects& operator=(const GuiObjects&) = delete;

  // Switches the current language (no texts are read).
  void SetLanguage(const kiv::Locale& locale);

  // Declared first: the layers and the localization manager go before the GUI manager.
  GUIManager gui;
  std::unique_ptr<kiv::LocalizationManager> localization;
  LayerManager layers;
};

// A touch event as the game's input observer builds it: id, phase and that phase's position.
PointerEvent Touch(std::uint32_t id, PointerPhase phase, Vec2 at);
// One frame of the GUI over the fake driver, as a benchmark runs it: the driver's frame begun,
// GUIManager::Update and Render (ms), Painter::Flush, the frame ended and the submitted items
// dropped.
void FakeGuiFrame(FakeVideo& video, GUIManager& gui, kiv::video::Painter& painter, std::uint32_t ms);
// A material without GL behind it, told apart from others by its variant key.
kiv::video::Material GuiTestMaterial(std::int32_t key);

class GuiFixture : public ::testing::Test {
 protected:
  static constexpr std::int32_t kPrimitiveKey = 1, k2dKey = 2, k2dColorKey = 3, kTextKey = 4;

  GuiFixture();

  FakeVideo video_;
  GuiObjects objects_;
  GUIManager& gui_ = objects_.gui;
  LayerManager& layers_ = objects_.layers;
};

class GlGuiFixture : public GlTechniquesTest {
 protected:
  void SetUp() override {
    GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    objects_ = std::make_unique<GuiObjects>();
    GUIManager& g = objects_->gui;
    g.primitiveMaterial.SetTechnique(kiv::String("_primitive"));
    g.default2dMaterial.SetTechnique(kiv::String("_default2d"));
    g.default2dColorMaterial.SetTechnique(kiv::String("_default2d_customcolor"));
    g.textMaterial.SetTechnique(kiv::String("_cl_text"));
    ASSERT_GT(g.primitiveMaterial.PassCount(), 0u) << "the \"_primitive\" technique did not load";
    // Untextured drawing samples white, so vertex colours come out as given.
    kiv::video::Material& m = g.primitiveMaterial;
    if (m.passes[0].textureSlotCount > 0) {
      m.textureSlots[m.passes[0].firstTextureSlot].texture =
          kiv::video::TextureLoader::Instance().GetTexture(kiv::String(kiv::video::TextureLoader::kWhiteTexture));
    }
    painter_ = std::make_unique<kiv::video::Painter>(5000, 100, 100);
  }
  void TearDown() override {
    painter_.reset();
    objects_.reset();
    GlTechniquesTest::TearDown();
  }

  GUIManager& Gui() { return objects_->gui; }
  LayerManager& Layers() { return objects_->layers; }
  kiv::video::Painter& Painter() { return *painter_; }

  // One frame: the GUI drawn through the painter with a camera over the surface's pixels.
  void DrawFrame(std::uint32_t ms = 0) {
    kiv::scene::Camera camera = PixelCamera(kWidth, kHeight);
    ASSERT_TRUE(driver_->BeginFrame());
    const kiv::video::View view = camera.MakeView();
    painter_->SetCamera(&view);
    objects_->gui.Render(*painter_, ms);
    painter_->Flush();
    driver_->Present();
    driver_->EndFrame();
  }
  // RGBA (0xAABBGGRR) of a pixel, y counted from the top as the GUI does.
  std::uint32_t At(int x, int y) { return Pixel(x, static_cast<int>(kHeight) - 1 - y); }

  std::unique_ptr<GuiObjects> objects_;
  std::unique_ptr<kiv::video::Painter> painter_;
};

}  // namespace testkit
