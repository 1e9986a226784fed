// The program's own frame loop. In a window (SDL's offscreen video driver gives a window with an
// EGL surface and no display server, the windowed path of a desktop) every frame reaches the
// window itself, not only the main framebuffer; a headless run's PNG is the opaque frame.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivSystem/System.h"
#include "app/FrameLoop.h"
#include "app/Scene.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/OffscreenWindow.h"
#include "testkit/TempDir.h"
#include "testkit/PngReader.h"
#include "showcase/ShowcaseScene.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;

class GlFrameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().applicationRoot = BREVANE_DATA_DIR;
  }
  void TearDown() override {
    kiv::PlatformConfig::Instance() = saved_;
    kiv::StreamManager::Destroy();
  }
  kiv::PlatformConfig saved_;
};

// What the window and the main framebuffer hold when the pump is called: the frames before it
// have been presented.
struct Capture {
  int calls = 0;
  int apiVersion = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> window, framebuffer;  // RGBA, bottom row first
};

std::vector<std::uint8_t> ReadBound(std::uint32_t framebuffer, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

bool CaptureThirdFrame(void* context) {
  auto* capture = static_cast<Capture*>(context);
  if (++capture->calls < 3) return true;
  // Two frames were presented; the window is closed after this look.
  auto* display = kiv::Cast<host::EglDisplay>(kiv::System::GetSubsystem(0));
  if (!display || !display->GetContext()) return false;
  capture->apiVersion = display->GetContext()->apiVersion;
  const kiv::SizeU32 size = display->GetSize();
  capture->width = static_cast<int>(size.width);
  capture->height = static_cast<int>(size.height);
  std::int32_t bound = 0;
  gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  capture->window = ReadBound(0, capture->width, capture->height);
  capture->framebuffer = ReadBound(display->GetMainFramebuffer(), capture->width, capture->height);
  gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<std::uint32_t>(bound));
  return false;
}

TEST_F(GlFrameLoop, WindowedFramesReachTheWindow) {
  testkit::OffscreenWindow window(160, 90);
  if (!window.Get()) GTEST_SKIP() << window.Error();
  app::FrameLoopOptions options;
  options.headless = false;
  options.window = window.Get();
  Capture capture;
  app::ShowcaseScene scene;
  const int status = app::RunFrames(options, scene, [&capture] { return CaptureThirdFrame(&capture); });
  ASSERT_EQ(status, 0);
  ASSERT_EQ(capture.calls, 3);
  if (capture.apiVersion < 3) GTEST_SKIP() << "the window blit needs OpenGL ES 3";
  ASSERT_EQ(capture.width, 160);
  ASSERT_EQ(capture.height, 90);
  // The window shows the frame pixel for pixel (the window's surface may keep no alpha).
  std::set<std::uint32_t> colours;
  std::size_t differing = 0;
  for (std::size_t p = 0; p < capture.window.size(); p += 4) {
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
      if (capture.window[p + c] != capture.framebuffer[p + c]) ++differing;
      rgb |= static_cast<std::uint32_t>(capture.window[p + c]) << (8 * c);
    }
    colours.insert(rgb);
  }
  EXPECT_EQ(differing, 0u);
  EXPECT_GT(colours.size(), 8u) << "the window shows the scene, not one colour";
}

TEST_F(GlFrameLoop, HeadlessPngIsTheOpaqueFrame) {
  testkit::TempDir dir;
  app::FrameLoopOptions options;
  options.headless = true;
  options.frames = 2;
  options.pngOut = (dir.Path() / "frame.png").string();
  app::ShowcaseScene scene;
  ASSERT_EQ(app::RunFrames(options, scene, nullptr), 0);
  const testkit::RgbaPicture frame = testkit::ReadPngFile(options.pngOut);
  ASSERT_FALSE(frame.Empty()) << frame.error;
  EXPECT_EQ(frame.width, 640);
  EXPECT_EQ(frame.height, 360);
  const std::uint8_t* pixels = frame.rgba.data();
  std::size_t seeThrough = 0;
  std::set<std::uint32_t> colours;
  for (std::size_t p = 0; p < static_cast<std::size_t>(frame.width) * frame.height; ++p) {
    if (pixels[p * 4 + 3] != 255) ++seeThrough;
    colours.insert(static_cast<std::uint32_t>(pixels[p * 4]) | static_cast<std::uint32_t>(pixels[p * 4 + 1]) << 8 |
                   static_cast<std::uint32_t>(pixels[p * 4 + 2]) << 16);
  }
  EXPECT_EQ(seeThrough, 0u);
  EXPECT_GT(colours.size(), 8u) << "the picture holds the scene";
}

// The seat: one load, one draw per frame while the driver is the engine's, one release (also
// after a load that failed, which ends the run with an error and draws nothing).
class CountingScene : public app::Scene {
 public:
  explicit CountingScene(bool loads) : loads_(loads) {}
  bool Load(std::uint32_t width, std::uint32_t height) override {
    ++loads;
    size = {width, height};
    return loads_;
  }
  void Draw(int frame) override {
    frames.push_back(frame);
    if (kiv::video::Driver::Instance() == nullptr) ++drawsWithoutDriver;
  }
  void Release() override { ++releases; }

  int loads = 0, releases = 0, drawsWithoutDriver = 0;
  std::vector<int> frames;
  kiv::SizeU32 size{};

 private:
  bool loads_;
};

TEST_F(GlFrameLoop, TheSceneIsLoadedDrawnEachFrameAndReleasedOnce) {
  struct Case {
    bool loads;
    int status;
    std::vector<int> frames;
  };
  for (const Case& c : {Case{true, 0, {0, 1, 2}}, Case{false, 1, {}}}) {
    SCOPED_TRACE(c.loads);
    CountingScene scene(c.loads);
    app::FrameLoopOptions options;
    options.frames = 3;
    int pumps = 0;
    EXPECT_EQ(app::RunFrames(options, scene,
                             [&pumps] {
                               ++pumps;
                               return true;
                             }),
              c.status);
    EXPECT_EQ(scene.loads, 1);
    EXPECT_EQ(scene.releases, 1);
    EXPECT_EQ(scene.frames, c.frames);
    EXPECT_EQ(pumps, static_cast<int>(c.frames.size()));
    EXPECT_EQ(scene.drawsWithoutDriver, 0);
    EXPECT_EQ(scene.size, (kiv::SizeU32{640, 360}));
    EXPECT_EQ(kiv::video::Driver::Instance(), nullptr) << "the loop lets go of its driver";
  }
}

}  // namespace
