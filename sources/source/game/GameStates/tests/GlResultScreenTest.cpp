// The result screen over a running level on the headless GL driver: the gameplay state below still
// draws the level (a wall in one colour across the whole view), and the screen's layout, whose
// half-transparent veil covers the screen, is drawn once over it: the veil's colour over the wall
// as one blend gives, never the darker colour of a second pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "GameLevel/GameLevel.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_ResultScreen.h"
#include "GameStates/StartupScreens.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/LayerStackContainer.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "mirel/Path.h"
#include "scene/ModelLoader.h"
#include "stream/MemoryStream.h"
#include "testkit/GlDriverTest.h"
#include "testkit/GuiFixture.h"
#include "testkit/LevelHarness.h"
#include "testkit/WallLevel.h"
#include "testkit/PixelCamera.h"
#include "testkit/PopUpLayoutWriter.h"
#include "video/Painter.h"

namespace {

class GlResultScreen : public testkit::GlGuiFixture {
 protected:
  void SetUp() override {
    testkit::GlGuiFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Gui().pixelScale = 1.0f;
    Gui().screenSize = Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)};
    Gui().visibleRect = {0.0f, 0.0f, Gui().screenSize.x, Gui().screenSize.y};
    Layers().GetRoot()->SetSize(Gui().screenSize);
    ScreenRoot::SetLayers(&Layers());
    // The level: a wall of 80 x 80 across the whole view in (200, 150, 100).
    harness_ = std::make_unique<testkit::LevelHarness>();
    ASSERT_NE(testkit::LoadWallLevel(*harness_, "run", 0xFFC89664u,  // (200, 150, 100)
                                     [this](const std::string& name, const std::string& bytes) { File(name, bytes); }),
              nullptr);
    // The result screen: a blue veil at half alpha over the whole screen, a small panel in the
    // middle.
    testkit::ResultScreenLayout layout;
    layout.style.unit = 0.02;
    layout.style.panelWidth = 12;
    layout.style.panelHeight = 8;
    layout.goals.style = layout.style;
    layout.veilColour[2] = 1.0;
    layout.veilColour[3] = 0.5;
    resultFile_ = testkit::ResultScreenFile(layout);
    mirel::Path path;
    path.Parse("result_screen", 13);
    ASSERT_TRUE(Gui().loader.LoadFile(
        path, std::make_shared<kiv::MemoryStream>(resultFile_.data(), static_cast<std::uint32_t>(resultFile_.size()))));
  }
  void TearDown() override {
    screens_.reset();
    ScreenRoot::SetLayers(nullptr);
    if (harness_) {
      harness_->DestroyLevel();
      harness_->Project().UnloadAllFolders();
      harness_.reset();
    }
    kiv::scene::ModelLoader::Destroy();
    testkit::GlGuiFixture::TearDown();
  }
  static int Channel(std::uint32_t rgba, int i) { return static_cast<int>((rgba >> (8 * i)) & 0xFF); }
  static bool Near(std::uint32_t rgba, int r, int g, int b) {
    return std::abs(Channel(rgba, 0) - r) < 8 && std::abs(Channel(rgba, 1) - g) < 8 &&
           std::abs(Channel(rgba, 2) - b) < 8;
  }
  // One frame: the screen stack (the level), then the GUI over it; counts the pixels of the wall,
  // of the veil over it once and of the veil over it twice.
  void Draw(int& wall, int& once, int& twice) {
    ASSERT_TRUE(driver_->BeginFrame());
    ScreenRenderContext context;
    context.painter = &Painter();
    screens_->Render(context);
    kiv::scene::Camera pixels = testkit::PixelCamera(kWidth, kHeight);
    const kiv::video::View view = pixels.MakeView();
    Painter().SetCamera(&view);
    Gui().Render(Painter(), 0);
    Painter().Flush();
    driver_->Present();
    wall = once = twice = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const std::uint32_t p = Pixel(x, y);
        wall += Near(p, 200, 150, 100) ? 1 : 0;
        once += Near(p, 100, 75, 178) ? 1 : 0;
        twice += Near(p, 50, 37, 216) ? 1 : 0;
      }
    }
    driver_->EndFrame();
  }

  std::string resultFile_;
  std::unique_ptr<testkit::LevelHarness> harness_;
  std::unique_ptr<ScreenManager> screens_ = std::make_unique<ScreenManager>();
};

TEST_F(GlResultScreen, TheScreenIsDrawnOnceOverTheRunningLevel) {
  screens_->QueueScreen(std::make_shared<GS_GamePlay>(), 0);
  screens_->Update(0);
  Gui().Update(16);
  const int all = static_cast<int>(kWidth * kHeight);
  int wall = 0, once = 0, twice = 0;
  Draw(wall, once, twice);
  EXPECT_GT(wall, all / 2) << "the level alone";

  auto result = std::make_shared<GS_ResultScreen>(true);
  result->lifeFlags |= ScreenBase::kQueued;
  screens_->QueueScreen(result, 0);
  screens_->Update(16);
  Gui().Update(16);
  ASSERT_NE(result->Scene(), nullptr);
  EXPECT_EQ(Layers().GetLayerContent(GS_ResultScreen::kLayer), result->Root());
  EXPECT_NE(Layers().GetLayerContent(GS_Menu::kMenuLayer), result->Root()) << "one layer only";
  Draw(wall, once, twice);
  EXPECT_GT(once, all / 2) << "the veil over the level";
  EXPECT_EQ(twice, 0) << "no second pass";
  EXPECT_LT(wall, all / 10) << "the veil covers the level";
  screens_->Layer(0).Flush();
}

}  // namespace
