// The menu world's frame on the headless GL driver: a level loaded as the menu's (no run) drawn
// through MenuWorld::Render, then veiled in black by the world's fade; and on the fake driver, a
// menu draws nothing while no menu world exists.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameStates/GS_Menu.h"
#include "testkit/GlDriverTest.h"
#include "scene/ModelLoader.h"
#include "testkit/LevelHarness.h"
#include "testkit/WallLevel.h"
#include "testkit/PixelCamera.h"
#include "testkit/ScreenHarness.h"
#include "video/Painter.h"
#include "video/View.h"

namespace {

// Draws the menu world into a real target and reads back the middle pixel to measure how far the
// fade darkens it. Frame() runs one complete driver frame around MenuWorld::Render, so a test only
// changes world.fade.current between calls and compares the pixels. The second test swaps the real
// driver for the harness's fake one and counts submissions, to show that a menu draws through the
// current menu world or not at all.
class GlMenuWorld : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    harness_ = std::make_unique<testkit::LevelHarness>();
    ASSERT_NE(testkit::LoadWallLevel(*harness_, "menu", 0xFFC89664u,  // (200, 150, 100)
                                     [this](const std::string& name, const std::string& bytes) { File(name, bytes); }),
              nullptr);
    painter_ = std::make_unique<kiv::video::Painter>(4096, 256, 256);
    // The frame state keeps a plain pointer to the painter, so TearDown() destroys the level and
    // the harness before the painter.
    harness_->FrameState().painter2D = painter_.get();
    // A bright clear colour, so that a black pixel can only come from the veil and not from an
    // empty background.
    DefaultTarget()->SetClearColor(0.8f, 0.6f, 0.4f, 1.0f);
  }
  void TearDown() override {
    if (harness_) {
      harness_->DestroyLevel();
      harness_->Project().UnloadAllFolders();
      harness_.reset();
    }
    painter_.reset();
    kiv::scene::ModelLoader::Destroy();
    testkit::GlTechniquesTest::TearDown();
  }
  // One frame of the world; the pixel in the frame's middle.
  std::uint32_t Frame(MenuWorld& world) {
    // The pixel is read after Present() and before EndFrame(), while the frame is still open.
    EXPECT_TRUE(driver_->BeginFrame());
    const kiv::video::View pixels = testkit::PixelCamera(kWidth, kHeight).MakeView();
    painter_->SetCamera(&pixels);
    ScreenRenderContext context;
    context.painter = painter_.get();
    world.Render(context);
    driver_->Present();
    const std::uint32_t pixel = Pixel(kWidth / 2, kHeight / 2);
    driver_->EndFrame();
    return pixel;
  }
  static int Channel(std::uint32_t rgba, int i) { return static_cast<int>((rgba >> (8 * i)) & 0xFF); }

  std::unique_ptr<testkit::LevelHarness> harness_;
  std::unique_ptr<kiv::video::Painter> painter_;
};

TEST_F(GlMenuWorld, AFadeOfOneHalfDarkensTheFrameByHalf) {
  MenuWorld world(&harness_->Level());
  const std::uint32_t lit = Frame(world);
  ASSERT_GT(Channel(lit, 0), 100) << "the level's frame is not black";
  // The fade is the brightness that remains: at 0.5 a channel of 200 drops to about 100, and at 0
  // the frame is black. The tolerance of 3 absorbs rounding.
  world.fade.current = 0.5f;
  const std::uint32_t veiled = Frame(world);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Channel(veiled, i), Channel(lit, i) / 2, 3) << "channel " << i;
  world.fade.current = 0.0f;
  const std::uint32_t black = Frame(world);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Channel(black, i), 0, 2) << "channel " << i;
}

class PlainMenu : public GS_Menu {
 public:
  PlainMenu() : GS_Menu(50, 7) {}
};

TEST(MenuWorldFrame, AMenuDrawsTheWorldOnlyWhileOneExists) {
  testkit::ScreenHarness h;
  kiv::video::Painter painter(256, 16, 16);
  ScreenRenderContext context;
  context.painter = &painter;
  const auto menu = std::make_shared<PlainMenu>();
  h.Screens().QueueScreen(menu, 0);
  h.Frame();
  // Empties the fake driver's list before rendering, so the returned size counts this frame's
  // submissions alone.
  const auto drawn = [&] {
    h.Video().driver.submitted.clear();
    h.Video().driver.BeginFrame();
    h.Screens().Render(context);
    painter.Flush();
    h.Video().driver.EndFrame();
    return h.Video().driver.submitted.size();
  };
  EXPECT_EQ(drawn(), 0u) << "no menu world: nothing";
  {
    // Without a level the world has only its veil to draw, so whatever is submitted comes from the
    // fade of 0.5.
    MenuWorld world(nullptr);
    world.fade.current = 0.5f;
    EXPECT_GT(drawn(), 0u) << "the veil";
    // The flag silences the menu although a world exists and its veil is still due.
    menu->menuFlags = GS_Menu::MF_NO_RENDER;
    EXPECT_EQ(drawn(), 0u);
  }
  // The flag is cleared again so that the final zero comes from the destroyed world and not from
  // the flag.
  menu->menuFlags = 0;
  EXPECT_EQ(MenuWorld::Instance(), nullptr);
  EXPECT_EQ(drawn(), 0u);
}

}  // namespace
