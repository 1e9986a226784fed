// The EGL display on the surfaceless platform: surface size rules, refusals, context reuse,
// clearing through the default render target, presenting with a multisample resolve, orientation.
#include <cstdlib>
#include <string>

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/LogCapture.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;
using kiv::video::GLES20Interface;

kiv::FrameBufferFormat Request(std::uint32_t w, std::uint32_t h, std::uint32_t aa = 0) {
  kiv::FrameBufferFormat f;
  f.width = w;
  f.height = h;
  f.colour = 4;
  f.depth = 2;
  f.stencil = 2;
  f.antialiasing = aa;
  return f;
}

std::uint32_t ReadMain(host::EglDisplay& display, int x, int y) {
  GLES20Interface* cache = GLES20Interface::Current();
  cache->SetFramebuffer(display.GetMainFramebuffer());
  cache->ApplyState();
  std::uint8_t p[4] = {};
  gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class GlDisplay : public ::testing::Test {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
};

TEST_F(GlDisplay, SizeRulesFollowTheScreen) {
  // A 667 x 375 point screen at scale 2: 1334 x 750 pixels.
  host::EglDisplay display(667, 375, 2.0f);
  EXPECT_EQ(display.GetScreenSize(), (kiv::SizeU32{1334, 750}));
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{1334, 750}));
  EXPECT_EQ(display.GetSurfaceFormat().width, 1334u);
  EXPECT_EQ(display.GetEffectFormat().height, 750u);
  EXPECT_EQ(display.GetDefaultRenderTarget()->GetSize(), (kiv::SizeU32{1334, 750}));
  EXPECT_EQ(display.GetDefaultRenderTarget()->GetName(), kiv::String("default"));
  // A request between the point size and the pixel size scales the points up to it.
  ASSERT_TRUE(display.Init(Request(800, 450), Request(800, 450)));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{800, 450}));
  // A request larger than the screen is clamped; one below the points keeps the point size.
  ASSERT_TRUE(display.Init(Request(5000, 5000), Request(0, 0)));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{1334, 750}));
  ASSERT_TRUE(display.Init(Request(100, 50), Request(0, 0)));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{667, 375}));
  EXPECT_FLOAT_EQ(display.GetTouchScale(), 1.0f);
}

TEST_F(GlDisplay, RefusesBadRequests) {
  host::EglDisplay display(64, 32);
  kiv::FrameBufferFormat noColour = Request(0, 0);
  noColour.colour = 0;
  EXPECT_FALSE(display.Init(noColour, noColour));
  EXPECT_EQ(display.GetContext(), nullptr);

  // Stencil code 1 is not supported: the surface is refused and the size stays 0 x 0.
  kiv::FrameBufferFormat stencil1 = Request(0, 0);
  stencil1.stencil = 1;
  EXPECT_FALSE(display.Init(stencil1, stencil1));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{0, 0}));

  display.SetLocked(true);
  EXPECT_FALSE(display.Init(Request(0, 0), Request(0, 0)));
  display.SetLocked(false);
  EXPECT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
}

TEST_F(GlDisplay, UnchangedCodesKeepContextAndDefaultTarget) {
  host::EglDisplay display(64, 32);
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  kiv::DisplayContext* context = display.GetContext();
  kiv::video::RenderTarget* target = display.GetDefaultRenderTarget().get();
  ASSERT_TRUE(display.Init(Request(32, 16), Request(0, 0)));
  EXPECT_EQ(display.GetContext(), context);
  EXPECT_EQ(display.GetDefaultRenderTarget().get(), target);
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{64, 32}));
  // Another stencil code makes a new context.
  kiv::FrameBufferFormat other = Request(0, 0);
  other.stencil = 0;
  ASSERT_TRUE(display.Init(other, Request(0, 0)));
  EXPECT_NE(display.GetDefaultRenderTarget().get(), target);
  EXPECT_EQ(display.GetSurfaceFormat().stencil, 0u);
}

TEST_F(GlDisplay, ReportsTheContextVersionItMade) {
  testkit::GlContext context;
  ASSERT_TRUE(context.Init());
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  const int expected = std::string(version).rfind("OpenGL ES 3", 0) == 0 ? 3 : 2;
  EXPECT_EQ(context.ApiVersion(), expected);
  // ES 3 entry points are loaded only on an ES 3 context.
  EXPECT_EQ(gl.BlitFramebuffer != nullptr, expected == 3);
  // The second CTest run of the GL suites asks Mesa for OpenGL ES 2 only.
  const char* forced = std::getenv("MESA_GLES_VERSION_OVERRIDE");
  if (forced && std::string(forced) == "2.0") {
    EXPECT_EQ(context.ApiVersion(), 2);
  }
}

// The renderer read before the display's own context exists, on a context of its own that leaves
// nothing current.
TEST_F(GlDisplay, ProbesTheRendererBeforeItsContextExists) {
  host::EglDisplay display(64, 64);
  const std::string renderer = display.ProbeRenderer();
  EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(display.GetContext(), nullptr);
}

struct ClearCase {
  std::uint32_t antialiasing;
  float r, g, b;
  std::uint32_t expected;  // 0xAABBGGRR
};

class GlDisplayClear : public ::testing::TestWithParam<ClearCase> {
 protected:
  void SetUp() override { TESTKIT_REQUIRE_GL(); }
};

TEST_P(GlDisplayClear, DefaultTargetClearIsPresented) {
  const ClearCase c = GetParam();
  host::EglDisplay display(48, 24);
  ASSERT_TRUE(display.Init(Request(0, 0, c.antialiasing), Request(0, 0)));
  ASSERT_EQ(GLES20Interface::Load(display.GetContext()), 1);
  kiv::DisplayContext* main = display.GetContext();
  if (c.antialiasing != 0 && main->apiVersion >= 3) {
    EXPECT_GT(main->samples, 0);
    EXPECT_NE(main->multisampleFramebuffer, 0u);
    EXPECT_EQ(display.GetDefaultRenderTarget()->GetFramebuffer(), main->multisampleFramebuffer);
  } else {
    EXPECT_EQ(main->samples, 0);
    EXPECT_EQ(display.GetDefaultRenderTarget()->GetFramebuffer(), main->framebuffer);
  }
  auto& target = display.GetDefaultRenderTarget();
  target->SetClearColor(c.r, c.g, c.b, 1.0f);
  // The frame-begin clear of a used target, on the framebuffer the target wraps.
  target->Refresh();
  EXPECT_FALSE(target->IsUsed());
  display.Present();
  EXPECT_EQ(ReadMain(display, 0, 0), c.expected);
  EXPECT_EQ(ReadMain(display, 47, 23), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Gl, GlDisplayClear,
                         ::testing::Values(ClearCase{0, 1.0f, 0.0f, 0.0f, 0xFF0000FFu},
                                           ClearCase{2, 0.0f, 1.0f, 0.0f, 0xFF00FF00u},
                                           ClearCase{4, 0.0f, 0.0f, 1.0f, 0xFFFF0000u}));

TEST_F(GlDisplay, OrientationSwapsTheSize) {
  host::EglDisplay display(64, 32);
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  display.SetOrientation(1);
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{32, 64}));
  EXPECT_EQ(display.GetDefaultRenderTarget()->GetSize(), (kiv::SizeU32{32, 64}));
  EXPECT_EQ(display.GetDefaultRenderTarget()->GetAllocatedSize(), (kiv::SizeU32{64, 64}));
  display.SetOrientation(2);
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{64, 32}));
  // The orientation survives a new surface.
  display.SetOrientation(3);
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{32, 64}));
}

TEST_F(GlDisplay, InactiveDisplayAnswersEmpty) {
  host::EglDisplay display(64, 32);
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  display.Shutdown();
  EXPECT_EQ(display.GetState(), 0);
  EXPECT_EQ(display.GetContext(), nullptr);
  EXPECT_EQ(display.CreateSharedContext(), nullptr);
  EXPECT_FALSE(display.Activate());
  EXPECT_FALSE(display.MakeCurrent(nullptr));
  EXPECT_EQ(display.FindEffectTarget(0), nullptr);
  EXPECT_EQ(display.GetEffectTarget(0, 0), nullptr);
  // A later Init makes it active again with a new context.
  ASSERT_TRUE(display.Init(Request(0, 0), Request(0, 0)));
  EXPECT_EQ(display.GetState(), 2);
  EXPECT_NE(display.GetContext(), nullptr);
}

TEST_F(GlDisplay, SurfaceFailureIsReportedAsFailure) {
  // 16-bit depth with a separate 8-bit stencil buffer: drivers may refuse the combination
  // (llvmpipe does); Init then answers false with the attachment's problem logged.
  testkit::LogCapture log;
  host::EglDisplay display(64, 32);
  kiv::FrameBufferFormat request = Request(0, 0, 2);
  request.depth = 1;
  const bool made = display.Init(request, request);
  EXPECT_TRUE(log.Contains("using separate stencil buffer"));
  EXPECT_EQ(made, !log.Contains("there is a problem with the stencil attachment(s)"));
  // The colour attachment was made, so the measured size stays.
  EXPECT_EQ(display.GetSize(), (kiv::SizeU32{64, 32}));
}

TEST_F(GlDisplay, SurfaceLogsWhatItUses) {
  testkit::LogCapture log;
  host::EglDisplay display(64, 32);
  kiv::FrameBufferFormat request = Request(0, 0);
  request.depth = 0;
  request.stencil = 0;
  ASSERT_TRUE(display.Init(request, request));
  EXPECT_TRUE(log.Contains("no depth buffer"));
  EXPECT_TRUE(log.Contains("supports 24 bit depth buffer"));
}

}  // namespace
