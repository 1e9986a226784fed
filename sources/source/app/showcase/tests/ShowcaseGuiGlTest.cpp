// The showcase's GUI on the data the demo-data tool writes, through the program's own frame loop
// headless: the screen's button and the "$" counter's glyphs are in the PNG frame over the scene;
// host touches reach the button through the platform bridge (a tap clicks it once; a held touch
// shows its pressed background), also from an events file through the engine view.
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/FrameLoop.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "showcase/ShowcaseScene.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"
#include "testkit/PngReader.h"

namespace {

// The button's centre in surface pixels (640 x 360 at 4 pixels a unit: the counter's row is 5
// units high, the button 24 x 8 units below it at the left edge).
constexpr std::int32_t kButtonX = 48, kButtonY = 36;

class GlShowcaseGui : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DEMO_DATA_DIR;
  }
  void TearDown() override {
    kiv::PlatformConfig::Instance() = saved_;
    kiv::StreamManager::Destroy();
  }
  // Runs `frames` headless frames, `before(call)` ahead of each, and decodes the last frame's PNG
  // (RGBA rows from the top).
  template <typename Before>
  void Run(int frames, Before before) {
    app::FrameLoopOptions options;
    options.headless = true;
    options.frames = frames;
    options.pngOut = (dir_.Path() / "frame.png").string();
    int call = 0;
    ASSERT_EQ(app::RunFrames(options, scene_,
                             [&] {
                               before(call++);
                               return true;
                             }),
              0);
    testkit::RgbaPicture frame = testkit::ReadPngFile(options.pngOut);
    ASSERT_FALSE(frame.Empty()) << frame.error;
    width_ = frame.width;
    height_ = frame.height;
    png_ = std::move(frame.rgba);
  }
  // 'b' the button, 'p' pressed, 'y' the counter's yellow, '~' anything else.
  char Kind(int x, int y) const {
    const std::uint8_t* p = &png_[static_cast<std::size_t>(y * width_ + x) * 4];
    if (p[0] < 0x50 && p[1] > 0x50 && p[1] < 0x90 && p[2] > 0xC0) return 'b';
    if (p[0] > 0xC0 && p[1] > 0x80 && p[1] < 0xC0 && p[2] < 0x50) return 'p';
    if (p[0] > 0xC0 && p[1] > 0xB0 && p[2] < 0x80) return 'y';
    return '~';
  }
  static void Touch(std::uint64_t id, ios::TouchPhase phase) {
    ios::Touch t;
    t.id = id;
    t.phase = phase;
    t.x = kButtonX;
    t.y = kButtonY;
    GameBridge::ForwardTouch(t, kButtonX, kButtonY);
  }

  kiv::PlatformConfig saved_;
  testkit::TempDir dir_;
  app::ShowcaseScene scene_;
  std::vector<std::uint8_t> png_;
  int width_ = 0, height_ = 0;
};

TEST_F(GlShowcaseGui, TheScreenIsDrawnOverTheScene) {
  Run(2, [](int) {});
  ASSERT_EQ(width_, 640);
  EXPECT_EQ(Kind(4, 24), 'b');
  EXPECT_EQ(Kind(90, 48), 'b');
  EXPECT_NE(Kind(100, 36), 'b');  // the button ends at 96 pixels
  EXPECT_NE(Kind(48, 56), 'b');   // and at 52
  int glyphs = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 240; x < 400; ++x) glyphs += Kind(x, y) == 'y' ? 1 : 0;
  }
  EXPECT_GT(glyphs, 20) << "the counter's glyphs";
  EXPECT_EQ(scene_.Hud().Clicks(), 0);
}

TEST_F(GlShowcaseGui, HostTouchesTapAndHoldTheButton) {
  Run(4, [](int call) {
    if (call == 1) {
      Touch(1, ios::TouchPhase::kBegan);
      Touch(1, ios::TouchPhase::kEnded);
    }
    if (call == 3) Touch(2, ios::TouchPhase::kBegan);
  });
  EXPECT_EQ(scene_.Hud().Clicks(), 1);
  EXPECT_EQ(Kind(4, 24), 'p');  // held: the pressed background
}

// What a headless showcase run takes from its command line: the surface's size and an events
// file whose tap on the button reaches the GUI through the engine view.
TEST_F(GlShowcaseGui, AHeadlessRunTakesItsSizeAndTouchesFromTheOptions) {
  testkit::LogCapture log;
  app::FrameLoopOptions options;
  options.frames = 3;
  options.width = 320;
  options.height = 200;
  options.pngOut = (dir_.Path() / "sized.png").string();
  options.events = host::EventsFile::Parse("1 touch began 1 48 36\n1 touch ended 1 48 36\n");
  ASSERT_TRUE(options.events.ok) << options.events.error;
  ASSERT_EQ(app::RunFrames(options, scene_, nullptr), 0);
  EXPECT_EQ(log.Count("[Host] the GUI button was tapped"), 1u);
  const testkit::RgbaPicture frame = testkit::ReadPngFile(options.pngOut);
  ASSERT_FALSE(frame.Empty()) << frame.error;
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 200);
}

}  // namespace
