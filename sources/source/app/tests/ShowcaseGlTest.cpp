// The program's own frame loop. In a window (SDL's offscreen video driver gives a window with an
// EGL surface and no display server, the windowed path of a desktop) every frame reaches the
// window itself, not only the main framebuffer; a headless run's PNG is the opaque frame.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "KivSystem/System.h"
#include "app/Showcase.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/OffscreenWindow.h"
#include "testkit/TempDir.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;

class GlShowcase : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().application_root = BREVANE_DATA_DIR;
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

TEST_F(GlShowcase, WindowedFramesReachTheWindow) {
  testkit::OffscreenWindow window(160, 90);
  if (!window.Get()) GTEST_SKIP() << window.Error();
  app::ShowcaseOptions options;
  options.headless = false;
  options.window = window.Get();
  Capture capture;
  const int status = app::RunShowcase(options, &CaptureThirdFrame, &capture);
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

TEST_F(GlShowcase, HeadlessPngIsTheOpaqueFrame) {
  testkit::TempDir dir;
  app::ShowcaseOptions options;
  options.headless = true;
  options.frames = 2;
  options.png_out = (dir.Path() / "frame.png").string();
  ASSERT_EQ(app::RunShowcase(options, nullptr, nullptr), 0);
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(options.png_out.c_str(), &width, &height, &channels, 4);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  std::size_t see_through = 0;
  std::set<std::uint32_t> colours;
  for (std::size_t p = 0; p < static_cast<std::size_t>(width) * height; ++p) {
    if (pixels[p * 4 + 3] != 255) ++see_through;
    colours.insert(static_cast<std::uint32_t>(pixels[p * 4]) | static_cast<std::uint32_t>(pixels[p * 4 + 1]) << 8 |
                   static_cast<std::uint32_t>(pixels[p * 4 + 2]) << 16);
  }
  stbi_image_free(pixels);
  EXPECT_EQ(see_through, 0u);
  EXPECT_GT(colours.size(), 8u) << "the picture holds the scene";
}

}  // namespace
