// Render targets: the format-text table, creation with rounded sizes, multiple colour targets,
// multisampling, clears per frame, scissor boxes and readback, on a real headless context.
#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "host/EglDisplay.h"
#include "testkit/LogCapture.h"
#include "video/GLES20/GLES20RenderTarget.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureFormat.h"

namespace {

using namespace kiv::video;
using kiv::SizeU32;
using kiv::String;
namespace glcalls = kiv::video::glcalls;

// Words are split at runs of spaces, may come in any order and ignore case: the row "t5551  d32
// a16 s1" gives RGBA_5551, depth kind 2, 16 samples and stencil.
TEST(RenderTargetFormatText, Table) {
  const std::uint8_t kRgba = ToId(TextureFormat::RGBA_8888), k565 = ToId(TextureFormat::RGB_565);
  struct Case {
    const char* text;
    std::vector<std::uint8_t> colours;
    // The colour class is one value for the whole format: "T8888 T565" gives 1 although T8888
    // alone gives 4. Depth is 0 for none, 1 for D16 and 2 for D24 or D32.
    std::uint32_t colourClass, depth, samples;
    // Set when a depth, stencil or sample word has a number that isn't accepted, as in D12, S9 or
    // A3. Parsing goes on after such a word, so "S9 T8888" still yields its colour.
    bool stencil, unreadable;
  };
  // The rows also fix two limits. Five T888 words give four colours, so the extra one is dropped.
  // Words that are not recognised, such as X5, a lone T or 565 without its T, are skipped without
  // setting unreadable.
  const Case cases[] = {
      {"T8888 D24 S8 A4", {kRgba}, 4, 2, 4, true, false},
      {"", {k565}, 1, 1, 0, false, false},
      {"   ", {}, 0, 0, 0, false, false},
      {"565 D16", {}, 0, 1, 0, false, false},
      {"T8888 T565", {kRgba, k565}, 1, 0, 0, false, false},
      {"t5551  d32   a16 s1", {ToId(TextureFormat::RGBA_5551)}, 3, 2, 16, true, false},
      {"T16161616 T161616 T1616 T16",
       {ToId(TextureFormat::RGBA_16F), ToId(TextureFormat::RGB_16F), ToId(TextureFormat::RG_16F),
        ToId(TextureFormat::R_16F)},
       4,
       0,
       0,
       false,
       false},
      {"T32323232 T32 T4444",
       {ToId(TextureFormat::RGBA_32F), ToId(TextureFormat::R_32F), ToId(TextureFormat::RGBA_4444)},
       1,
       0,
       0,
       false,
       false},
      {"T888 T888 T888 T888 T888", {5, 5, 5, 5}, 4, 0, 0, false, false},
      {"T8888 D12", {kRgba}, 4, 0, 0, false, true},
      {"T8888 X5 T", {kRgba}, 4, 0, 0, false, false},
      {"T8888 A3", {kRgba}, 4, 0, 0, false, true},
      {"S9 T8888", {kRgba}, 4, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    const RenderTargetFormat f = ParseRenderTargetFormat(String(c.text));
    EXPECT_EQ(f.colours, c.colours) << c.text;
    EXPECT_EQ(f.colourClass, c.colourClass) << c.text;
    EXPECT_EQ(f.depthKind, c.depth) << c.text;
    EXPECT_EQ(f.samples, c.samples) << c.text;
    EXPECT_EQ(f.stencil, c.stencil) << c.text;
    EXPECT_EQ(f.unreadable, c.unreadable) << c.text;
  }
}

class GlRenderTargets : public testkit::GlDriverTest {
 protected:
  // Create's outcome isn't returned, so tests must look at the framebuffer or the format text to
  // see whether the target was built. The cast relies on the driver making GLES20 targets.
  std::shared_ptr<GLES20RenderTarget> Make(const char* name, const char* format, SizeU32 size) {
    auto target = std::static_pointer_cast<GLES20RenderTarget>(driver_->CreateRenderTarget());
    target->Create(String(name), String(format), size);
    return target;
  }
  // The reference points into a texture owned by the target and there is no null check, so call
  // this only for a colour index that exists.
  GLES20Texture& Colour(GLES20RenderTarget& target, std::uint32_t i = 0) {
    return *static_cast<GLES20Texture*>(target.GetColorTextureAt(i).get());
  }
  // Runs an empty frame, after which the next Bind counts as the first of a new frame and clears
  // again.
  void NextFrame() {
    driver_->BeginFrame();
    driver_->EndFrame();
  }
};

TEST_F(GlRenderTargets, GlowTargetGetsItsRoundedSizeAndReadablePixels) {
  // The capture has to exist before Make, since the message is logged during creation.
  testkit::LogCapture log;
  auto glow = Make("glow", "T8888 D16", SizeU32{300, 200});
  EXPECT_TRUE(log.Contains("Create RTT: glow T8888 D16 300 200"));
  EXPECT_EQ(glow->GetSize(), (SizeU32{300, 200}));
  // Each side is rounded up to a power of two, 300 to 512 and 200 to 256. The requested size stays
  // what GetSize reports and what the viewport covers.
  EXPECT_EQ(glow->GetAllocatedSize(), (SizeU32{512, 256}));
  ASSERT_NE(glow->GetFramebuffer(), 0u);
  ASSERT_TRUE(glow->HasColorTextures());
  GLES20Texture& colour = Colour(*glow);
  EXPECT_EQ(colour.name, String("glow_color"));
  EXPECT_EQ(colour.fileInfo.format, ToId(TextureFormat::RGBA_8888));
  EXPECT_EQ(colour.size, (SizeU32{512, 256}));
  EXPECT_TRUE(glow->HasDepth());
  // Depth may live in a texture or in a renderbuffer depending on the context, so either is
  // accepted and the format is checked only for a texture.
  EXPECT_TRUE(glow->GetDepthTexture() != nullptr || glow->GetDepthRenderbuffer() != 0);
  if (glow->GetDepthTexture()) {
    EXPECT_EQ(glow->GetDepthTexture()->fileInfo.format, ToId(TextureFormat::DEPTH_HALF));
    EXPECT_EQ(glow->GetDepthTexture()->name, String("glow_depth"));
  }
  glow->SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  // Nothing is drawn in this test: the red pixels read below come from the automatic clear that
  // Bind makes.
  glow->Bind();
  const std::int32_t* viewport = Cache().wanted.viewport;
  EXPECT_EQ(viewport[2], 300);
  EXPECT_EQ(viewport[3], 200);
  std::vector<std::uint8_t> pixels(300 * 200 * 4);
  glow->ReadPixels(pixels.data(), 0);
  // The helper puts red in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF
  // and opaque blue would be 0xFFFF0000.
  EXPECT_EQ(testkit::Rgba(pixels, 0), 0xFF0000FFu);
  EXPECT_EQ(testkit::Rgba(pixels, 300 * 200 - 1), 0xFF0000FFu);
  // A reduced read fills exactly the reduced buffer (AddressSanitizer watches its end).
  auto half = std::make_unique<std::uint8_t[]>(150 * 100 * 4);
  // The second argument is a shift applied to both sides: 300 >> 1 is 150 and 200 >> 1 is 100. The
  // caller must supply a buffer of that reduced size at four bytes a pixel.
  glow->ReadPixels(half.get(), 1);
  EXPECT_EQ(half[0], 255);
  EXPECT_EQ(half[150 * 100 * 4 - 1], 255);
  auto tiny = std::make_unique<std::uint8_t[]>(4 * 3 * 4);
  glow->ReadPixels(tiny.get(), 6);  // 300 >> 6 = 4, 200 >> 6 = 3
  // The buffer is 48 bytes long, so index 44 is the red byte of the last pixel.
  EXPECT_EQ(tiny[4 * 3 * 4 - 4], 255);
}

TEST_F(GlRenderTargets, ReducedReadAveragesBlocks) {
  auto target = Make("halves", "T8888", SizeU32{4, 2});
  target->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  target->Bind();
  // The right half white: every 2 x 2 block on the left is black, on the right white.
  Cache().SetEnabled(GL_SCISSOR_TEST, true);
  Cache().SetScissorBox(2, 0, 2, 2);
  Cache().SetClearColor(1, 1, 1, 1);
  // gl.Clear bypasses the cache, so the scissor box and the white clear colour must be sent first.
  // Without this the clear would use the old state.
  Cache().ApplyState();
  gl.Clear(GL_COLOR_BUFFER_BIT);
  Cache().SetEnabled(GL_SCISSOR_TEST, false);
  // 4 x 2 pixels reduced by a shift of 1 leave 2 x 1, which is 8 bytes.
  std::uint8_t out[2 * 1 * 4] = {};
  target->ReadPixels(out, 1);
  // Each block has a single colour, so its average is exact. The alpha stays 255 because both
  // clears used an alpha of 1.
  EXPECT_EQ(testkit::Rgba(std::vector<std::uint8_t>(out, out + 8), 0), 0xFF000000u);
  EXPECT_EQ(testkit::Rgba(std::vector<std::uint8_t>(out, out + 8), 1), 0xFFFFFFFFu);
}

TEST_F(GlRenderTargets, ZeroSizeTakesTheScreen) {
  auto target = Make("screen", "T8888", SizeU32{0, 0});
  EXPECT_EQ(target->GetSize(), context_->Display().GetScreenSize());
  // The test display's screen size rounds up to 64 x 32, so this line has to change if that
  // default does.
  EXPECT_EQ(target->GetAllocatedSize(), (SizeU32{64, 32}));
}

TEST_F(GlRenderTargets, TwoColourTargetsSetTwoDrawBuffers) {
  if (!driver_->IsFeatureSupported(DRAW_BUFFERS)) GTEST_SKIP() << "no draw buffers on this context";
  auto target = Make("mrt", "T8888 T565", SizeU32{16, 16});
  ASSERT_NE(target->GetFramebuffer(), 0u);
  EXPECT_EQ(target->GetFormat(), String("T8888 T565"));
  EXPECT_EQ(target->GetColorTextureCount(), 2u);
  EXPECT_EQ(Colour(*target, 1).fileInfo.format, ToId(TextureFormat::RGB_565));
  target->Bind();
  EXPECT_EQ(Cache().wanted.drawBufferCount, 2);
  std::int32_t second = 0;
  // The driver itself is asked for the second output, since the count above only shows what the
  // cache wants.
  gl.GetIntegerv(GL_DRAW_BUFFER1, &second);
  EXPECT_EQ(second, GL_COLOR_ATTACHMENT1);
  std::int32_t attached = 0;
  // This reads the framebuffer that is bound now, so it has to come after Bind.
  gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                         &attached);
  EXPECT_EQ(static_cast<std::uint32_t>(attached), Colour(*target, 1).GetTextureId());
}

TEST_F(GlRenderTargets, MultisampledTargetResolvesOnRequest) {
  if (!driver_->IsFeatureEnabled(MULTISAMPLE_ES3)) GTEST_SKIP() << "no multisampling on this context";
  auto target = Make("smooth", "T8888 D24 A4", SizeU32{32, 32});
  ASSERT_NE(target->GetFramebuffer(), 0u) << "the target was destroyed";
  ASSERT_NE(target->GetMultisampleFramebuffer(), 0u);
  // The samples are kept in renderbuffers, the depth ones as well, and only the resolved colour
  // ends up in a texture.
  EXPECT_NE(target->GetMultisampleColorRenderbuffer(), 0u);
  EXPECT_NE(target->GetDepthRenderbuffer(), 0u);
  target->SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  target->Bind();  // draws go to the multisample buffer
  EXPECT_EQ(Cache().wanted.framebuffer.Get(), target->GetMultisampleFramebuffer());
  EXPECT_FALSE(target->IsResolved());
  // Asking for the texture is what triggers the resolve. Code that takes the texture id by another
  // route could read pixels from before the last drawing.
  auto texture = target->GetColorTexture();
  EXPECT_TRUE(target->IsResolved());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(testkit::Rgba(ReadTexture(static_cast<GLES20Texture&>(*texture).GetTextureId(), 32, 32), 5), 0xFFFF0000u);
  // Asking again does not resolve again.
  glcalls::SetCounting(true);
  glcalls::Reset();
  target->GetColorTexture();
  // The target is already resolved, so the second request makes no copy.
  EXPECT_EQ(glcalls::Count("glBlitFramebuffer"), 0u);
  glcalls::SetCounting(false);
}

TEST_F(GlRenderTargets, MultisamplingRefusedWithoutTheFeatures) {
  // The features are switched off before Make because Create decides then whether to build a
  // multisample buffer.
  for (std::uint32_t f : {MULTISAMPLE_ES3, MULTISAMPLE_ES3_RESOLVE, MULTISAMPLE_OTHER}) driver_->DisableFeature(f);
  testkit::LogCapture log;
  auto target = Make("plain", "T8888 A4", SizeU32{16, 16});
  EXPECT_TRUE(log.Contains("AA is not supported"));
  // The sample word is dropped with a log line and a plain target is built. With no separate
  // samples to copy, it counts as resolved from the start.
  EXPECT_EQ(target->GetMultisampleFramebuffer(), 0u);
  EXPECT_NE(target->GetFramebuffer(), 0u);
  EXPECT_TRUE(target->IsResolved());
}

TEST_F(GlRenderTargets, UnreadableWordDestroysTheTarget) {
  testkit::LogCapture log;
  auto target = Make("broken", "T8888 D12", SizeU32{16, 16});
  // Destroying the target empties its format text, which is how a failed creation can be told from
  // outside.
  EXPECT_EQ(target->GetFormat().Length(), 0u);
  EXPECT_TRUE(log.Contains("Destroy RTT: broken"));
  // The colour texture outlives the destruction while depth doesn't, so a non-null texture is no
  // proof of a usable target.
  EXPECT_NE(target->GetColorTexture(), nullptr);
  EXPECT_FALSE(target->HasDepth());
  EXPECT_EQ(target->GetDepthTexture(), nullptr);
  // Re-initialisation builds only targets that still have a format text.
  const std::int32_t index = driver_->SetRenderTarget(target, false);
  EXPECT_GE(index, 0);
  // X5 is merely unknown, not unreadable, so the target is built and keeps its text unchanged,
  // unlike D12 above.
  auto ignored = Make("ignored", "T8888 X5", SizeU32{16, 16});
  EXPECT_EQ(ignored->GetFormat(), String("T8888 X5"));
  EXPECT_NE(ignored->GetFramebuffer(), 0u);
}

TEST_F(GlRenderTargets, PackedStencilWithoutDepthWordGetsFullDepth) {
  if (!driver_->IsFeatureEnabled(DEPTH_STENCIL_PACKED)) GTEST_SKIP() << "no packed depth and stencil here";
  auto target = Make("stencilled", "T8888 S8", SizeU32{16, 16});
  ASSERT_NE(target->GetFramebuffer(), 0u);
  // The packed format holds depth and stencil together, so asking for S8 alone brings depth along.
  EXPECT_TRUE(target->HasDepth());
  EXPECT_TRUE(target->HasStencil());
  if (target->GetDepthTexture()) {
    EXPECT_EQ(target->GetDepthTexture()->fileInfo.format, ToId(TextureFormat::DEPTH_STENCIL));
  }
}

TEST_F(GlRenderTargets, AutoClearOncePerBindRun) {
  auto a = Make("a", "T8888", SizeU32{8, 8});
  auto b = Make("b", "T8888", SizeU32{8, 8});
  // Starts a new frame after creation, so the binds counted below are the first ones in it.
  NextFrame();
  glcalls::SetCounting(true);
  // A, B, A in one frame: A is cleared twice; A twice in a row: once.
  glcalls::Reset();
  a->Bind();
  b->Bind();
  // Returning to A after B clears it again, so with auto clear on, anything drawn to A earlier in
  // the frame is lost.
  a->Bind();
  EXPECT_EQ(glcalls::Count("glClear"), 3u);
  // A was the last target bound, yet it must be cleared once more because a new frame has begun.
  NextFrame();
  glcalls::Reset();
  a->Bind();
  a->Bind();
  EXPECT_EQ(glcalls::Count("glClear"), 1u);
  // Without auto clear nothing is cleared.
  NextFrame();
  a->SetAutoClear(false);
  glcalls::Reset();
  a->Bind();
  EXPECT_EQ(glcalls::Count("glClear"), 0u);
  glcalls::SetCounting(false);
}

TEST_F(GlRenderTargets, RefreshClearsUsedTargetsOnly) {
  auto target = Make("refreshed", "T8888", SizeU32{8, 8});
  target->SetFrameClear(true);
  glcalls::SetCounting(true);
  glcalls::Reset();
  // A new target counts as used, so its first Refresh clears it. That clear drops the mark, and
  // the second Refresh finds nothing to do.
  EXPECT_TRUE(target->IsUsed());
  target->Refresh();
  EXPECT_EQ(glcalls::Count("glClear"), 1u);
  EXPECT_FALSE(target->IsUsed());
  glcalls::Reset();
  target->Refresh();
  EXPECT_EQ(glcalls::Count("glClear"), 0u);
  // A real change of the clear colour marks it used again; a change within rounding does not.
  target->SetClearColor(0.0f, 0.0f, 0.0f, 1e-9f);
  EXPECT_FALSE(target->IsUsed());
  target->SetClearColor(2.0f, 0.5f, -1.0f, 1.0f);
  EXPECT_TRUE(target->IsUsed());
  // Components are clamped to the range 0 to 1 when stored: 2.0 becomes 1.0, -1.0 becomes 0.0 and
  // 0.5 stays.
  const float* c = target->GetClearColor();
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(c[1], 0.5f);
  EXPECT_EQ(c[2], 0.0f);
  EXPECT_EQ(c[3], 1.0f);
  glcalls::SetCounting(false);
}

TEST_F(GlRenderTargets, ScissorBoxes) {
  auto target = Make("cut", "T8888", SizeU32{100, 100});
  // The rectangle is left, top, right, bottom with both ends included, measured from the top left
  // corner. Its width is 29 - 10 + 1 = 20 and its height 39 - 20 + 1 = 20.
  target->SetScissorRect({10, 20, 29, 39});
  struct Case {
    std::int32_t orientation;
    std::array<std::int32_t, 4> box;
  };
  // GL counts rows from the bottom, so orientation 0 gives y = 100 - 39 - 1 = 60. Orientation 1
  // swaps the axes to x = 20, y = 10. Orientation 2 mirrors x, 100 - 29 - 1 = 70, and orientation
  // 3 gives x = 100 - 39 - 1 = 60 and y = 70.
  const Case cases[] = {{0, {10, 60, 20, 20}}, {1, {20, 10, 20, 20}}, {2, {70, 20, 20, 20}}, {3, {60, 70, 20, 20}}};
  for (const Case& c : cases) EXPECT_EQ(target->ComputeScissorBox(c.orientation), c.box) << c.orientation;
  // A bound target with scissor on applies the box of orientation 0.
  target->SetScissorEnabled(true);
  NextFrame();
  target->Bind();
  EXPECT_EQ(Cache().wanted.scissorTestEnabled, 1);
  EXPECT_EQ(Cache().wanted.scissorBox[0], 10);
  EXPECT_EQ(Cache().wanted.scissorBox[1], 60);
}

TEST_F(GlRenderTargets, ColourTextureReplacementRules) {
  auto target = Make("swap", "T8888", SizeU32{16, 16});
  testkit::LogCapture log;
  auto wrongSize = driver_->CreateTexture();
  ASSERT_TRUE(
      static_cast<GLES20Texture&>(*wrongSize).Create(String("w"), ToId(TextureFormat::RGBA_8888), SizeU32{8, 8}));
  // A replacement must match the target in both size and format; a mismatch is reported in the
  // log, as SetColorTexture returns nothing that is checked here.
  target->SetColorTexture(wrongSize);
  EXPECT_TRUE(
      log.Contains("Cannot use texture sized 8x8 - required size is 16x10d. Render target 'swap'::SetColorTexture"));
  auto wrongFormat = driver_->CreateTexture();
  ASSERT_TRUE(
      static_cast<GLES20Texture&>(*wrongFormat).Create(String("f"), ToId(TextureFormat::RGB_565), SizeU32{16, 16}));
  target->SetColorTexture(wrongFormat);
  // The message prints format ids, here 4 for RGB_565 and 2 for RGBA_8888, so renumbering the
  // formats breaks this check.
  EXPECT_TRUE(
      log.Contains("Cannot use texture format 4 - required format is 2. Render target 'swap'::SetColorTexture"));
  auto good = driver_->CreateTexture();
  ASSERT_TRUE(static_cast<GLES20Texture&>(*good).Create(String("g"), ToId(TextureFormat::RGBA_8888), SizeU32{16, 16}));
  target->SetColorTexture(good);
  EXPECT_EQ(target->GetColorTexture(), good);
  target->SetClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  NextFrame();
  target->Bind();
  // The pixels are read from the new texture itself, so green here shows that it was attached to
  // the framebuffer and not only stored.
  EXPECT_EQ(testkit::Rgba(ReadTexture(static_cast<GLES20Texture&>(*good).GetTextureId(), 16, 16), 0), 0xFF00FF00u);
  // Detaching the only texture leaves no colour.
  target->SetColorTextureAt(0, nullptr);
  EXPECT_FALSE(target->HasColor());
  // A text of spaces gives a format with no colours, so there is no slot for a texture even though
  // this one has the right size.
  auto none = Make("none", "   ", SizeU32{16, 16});
  none->SetColorTexture(good);
  EXPECT_TRUE(log.Contains("Render target 'none' doesn't support color textures. Ignoring call to SetColorTexture"));
}

TEST_F(GlRenderTargets, InvalidateKeepsTheDescriptionAndCreateRebuilds) {
  auto target = Make("again", "T8888 D16", SizeU32{16, 16});
  ASSERT_NE(target->GetFramebuffer(), 0u);
  auto texture = target->GetColorTexture();
  // Only the GL framebuffer goes away. Name, format, size and the texture object stay, which is
  // all Create needs to rebuild the target.
  target->Invalidate();
  EXPECT_EQ(target->GetFramebuffer(), 0u);
  EXPECT_EQ(target->GetFormat(), String("T8888 D16"));
  EXPECT_EQ(target->GetColorTexture(), texture);
  target->Create(target->GetName(), target->GetFormat(), target->GetSize());
  EXPECT_NE(target->GetFramebuffer(), 0u);
  // The rebuilt target uses the same texture object, so code that holds on to it keeps a valid
  // one.
  EXPECT_EQ(target->GetColorTexture(), texture);
}

TEST_F(GlRenderTargets, RemovingATargetKeepsTheOthersIndexes) {
  auto a = Make("first", "T8888", SizeU32{4, 4});
  auto b = Make("second", "T8888", SizeU32{4, 4});
  auto c = Make("third", "T8888", SizeU32{4, 4});
  const std::int32_t ia = driver_->SetRenderTarget(a, false);
  const std::int32_t ib = driver_->SetRenderTarget(b, false);
  const std::int32_t ic = driver_->SetRenderTarget(c, false);
  // Removal leaves an empty slot instead of moving later targets down. Stored indexes stay valid,
  // but a lookup by index may give null and a lookup by name may give -1.
  driver_->RemoveRenderTarget(b);
  EXPECT_EQ(driver_->GetRenderTargetIndex(String("first")), ia);
  EXPECT_EQ(driver_->GetRenderTargetIndex(String("third")), ic);
  EXPECT_EQ(driver_->GetRenderTargetByIndex(ic), c);
  EXPECT_EQ(driver_->GetRenderTargetByIndex(ib), nullptr);
  EXPECT_EQ(driver_->GetRenderTargetIndex(String("second")), -1);
}

TEST_F(GlRenderTargets, DisplayEffectTargetsAreBuilt) {
  // The display builds this target itself, without Make, and gives it the display's own size.
  auto& effect = context_->Display().GetEffectTarget(0, 0);
  ASSERT_NE(effect, nullptr);
  auto* target = static_cast<GLES20RenderTarget*>(effect.get());
  EXPECT_NE(target->GetFramebuffer(), 0u);
  EXPECT_TRUE(target->HasColorTextures());
  EXPECT_EQ(target->GetSize(), context_->Display().GetSize());
}

}  // namespace
