// The display over an SDL window: SDL's offscreen video driver gives a window with an EGL surface
// and no display server, so the windowed path (context from SDL, blit to the window, swap) runs
// here like on a desktop.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <utility>

#include "host/EglDisplay.h"
#include "testkit/OffscreenWindow.h"
#include "thread/Thread.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;

class GlWindowedDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<testkit::OffscreenWindow>(80, 40);
    if (!window_->Get()) GTEST_SKIP() << window_->Error();
  }
  void TearDown() override {
    display_.reset();
    window_.reset();
  }
  std::unique_ptr<testkit::OffscreenWindow> window_;
  std::unique_ptr<host::EglDisplay> display_;
};

TEST_F(GlWindowedDisplay, PresentShowsTheFrameInTheWindow) {
  display_ = std::make_unique<host::EglDisplay>(window_->Get());
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 1;
  {
    // The GL driver that SDL loads for the window keeps a few blocks for the process's life.
    [[maybe_unused]] testkit::LeakCheckPause driverOwned;
    ASSERT_TRUE(display_->Init(request, request));
  }
  EXPECT_EQ(display_->GetScreenSize(), (kiv::SizeU32{80, 40}));
  EXPECT_EQ(display_->GetSize(), (kiv::SizeU32{80, 40}));
  ASSERT_EQ(kiv::video::GLES20Interface::Load(display_->GetContext()), 1);

  // A shared context goes current without a surface on another thread.
  kiv::DisplayContext* shared = display_->CreateSharedContext();
  ASSERT_NE(shared, nullptr);
  struct Args {
    host::EglDisplay* display;
    kiv::DisplayContext* context;
    bool ok = false;
  } args{display_.get(), shared};
  SDL_Thread* thread = SDL_CreateThread(
      [](void* p) -> int {
        auto* a = static_cast<Args*>(p);
        kiv::thread::CurrentLane().Get() = 1;
        a->ok = a->display->MakeCurrent(a->context);
        a->display->MakeCurrent(nullptr);
        return 0;
      },
      "lane", &args);
  SDL_WaitThread(thread, nullptr);
  EXPECT_TRUE(args.ok);
  display_->DestroySharedContext(shared);

  // A frame whose alpha the scene left at 0, and a scissor box the last draw left on: the window
  // still shows the whole frame, opaque.
  auto& target = display_->GetDefaultRenderTarget();
  target->SetClearColor(1.0f, 0.0f, 1.0f, 0.0f);
  target->Refresh();
  kiv::video::GLES20Interface* cache = kiv::video::GLES20Interface::Current();
  ASSERT_NE(cache, nullptr);
  cache->SetEnabled(GL_SCISSOR_TEST, true);
  cache->SetScissorBox(0, 0, 2, 2);
  cache->ApplyState();
  {
    // The GL driver's first blit into the window sets up blit state it keeps for the process.
    [[maybe_unused]] testkit::LeakCheckPause driverOwned;
    display_->Present();
  }
  if (display_->GetContext()->apiVersion < 3) GTEST_SKIP() << "the window blit needs OpenGL ES 3";
  // What the window shows (its default framebuffer) after the swap.
  // The renderer's own state is as it left it.
  EXPECT_NE(cache->wanted.scissorTestEnabled, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Disable(GL_SCISSOR_TEST);
  GLint alphaBits = 0;
  gl.GetIntegerv(GL_ALPHA_BITS, &alphaBits);
  for (const auto& [x, y] : {std::pair{40, 20}, std::pair{70, 35}}) {
    std::uint8_t pixel[4] = {};
    gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255) << x << "," << y;
    EXPECT_EQ(pixel[1], 0) << x << "," << y;
    EXPECT_EQ(pixel[2], 255) << x << "," << y;
    if (alphaBits > 0) {
      EXPECT_EQ(pixel[3], 255) << x << "," << y;
    }
  }
  // The raw binds and the disable above moved the context behind the cache.
  cache->Invalidate();
}

}  // namespace
