// The OpenGL ES driver on a real headless context: capability probe, frame protocol, built-in
// objects, the standard-uniform table and the generated textures.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "KivSystem/System.h"
#include "host/EglDisplay.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "thread/Thread.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::String;
using kiv::video::gl;
using kiv::video::GLES20Driver;
using kiv::video::GLES20Interface;

kiv::FrameBufferFormat Request() {
  kiv::FrameBufferFormat f;
  f.colour = 4;
  f.depth = 2;
  f.stencil = 2;
  return f;
}

// GL_VERSION on OpenGL ES starts with "OpenGL ES " and the version number. Comparing 11 characters
// ends at the major digit, so 3.0 and 3.2 both match; a null string counts as not ES 3.
bool IsEs3() {
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  return version && std::strncmp(version, "OpenGL ES 3", 11) == 0;
}

// Reads one RGBA pixel of a texture through a framebuffer of its own.
std::uint32_t TexturePixel(const kiv::video::GLES20Texture& texture, int x, int y) {
  GLES20Interface* cache = GLES20Interface::Current();
  std::uint32_t fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  // The caller's framebuffer is remembered and wanted again before the temporary one is deleted,
  // so the cache does not go on pointing at a deleted object.
  const std::uint32_t previous = cache->wanted.framebuffer;
  cache->SetFramebuffer(fbo);
  // The attachment call works on the bound framebuffer, so the binding has to be sent first;
  // otherwise the texture would be attached to the one bound before.
  cache->ApplyState();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetTextureId(), 0);
  std::uint8_t p[4] = {};
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  cache->SetFramebuffer(previous);
  cache->DeleteFramebuffers(1, &fbo);
  // Red goes into the lowest byte and alpha into the highest, so opaque red reads 0xFF0000FF and
  // opaque green 0xFF00FF00.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The GL fixture, with its display at hand.
class GlDriver : public testkit::GlDriverTest {
 protected:
  void SetUp() override {
    testkit::GlDriverTest::SetUp();
    // The base SetUp may have stopped without a usable context, so context_ is not touched in that
    // case and display_ stays null.
    if (IsSkipped() || HasFatalFailure()) return;
    display_ = &context_->Display();
  }

  host::EglDisplay* display_ = nullptr;
};

// The suite can run on an ES 2 or an ES 3 context, so many expectations depend on the version
// string. The log capture is opened before the probe because the printed feature list is checked
// as well.
TEST_F(GlDriver, ProbeHoldsWhatTheContextOffers) {
  testkit::LogCapture log;
  driver_->ProbeFeatures();
  const bool es3 = IsEs3();
  EXPECT_EQ(kiv::video::GlesMajorVersion.load(), es3 ? 3 : 2);
  EXPECT_EQ(display_->GetContext()->apiVersion, es3 ? 3 : 2);
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::NPOT_TEXTURES));
  // llvmpipe lists these extensions in both modes.
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::DEPTH_TEXTURE));
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::DEPTH_STENCIL_PACKED));
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::RG_TEXTURE));
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::INTEGER_RENDER_TARGET));
  EXPECT_TRUE(driver_->IsFeatureSupported(kiv::video::DXT_COMPRESSION));
  EXPECT_FALSE(driver_->IsFeatureSupported(kiv::video::ATC_COMPRESSION));
  EXPECT_FALSE(driver_->IsFeatureSupported(kiv::video::FLOAT_RENDER_TARGET));
  // These ids are required on ES 3. On ES 2 the block below demands the absence of just 11, 12, 19
  // and 23; the others are left open there, since extensions may provide them.
  for (std::uint32_t f : {0u, 3u, 5u, 6u, 11u, 12u, 19u, 20u, 21u, 22u, 23u}) {
    if (es3) {
      EXPECT_TRUE(driver_->IsFeatureSupported(f)) << f;
    }
  }
  if (!es3) {
    for (std::uint32_t f : {11u, 12u, 19u, 23u}) EXPECT_FALSE(driver_->IsFeatureSupported(f)) << f;
  }
  EXPECT_EQ(driver_->maxMultisampleCount > 0, es3);
  EXPECT_TRUE(log.Contains("Supported GPU Features:"));
  EXPECT_TRUE(log.Contains("/Supported GPU Features:"));
  EXPECT_TRUE(log.Contains("    NPOT_TEXTURES"));
  EXPECT_EQ(log.Contains("    DRAW_BUFFERS"), es3);
  // Ids 11 and 12 print with an empty name.
  std::size_t blankLines = 0;
  for (const std::string& line : log.Lines()) {
    // A feature with an empty name leaves a line ending in four spaces and the newline. The length
    // test comes first because size() - 5 on a shorter line would wrap round and make compare
    // throw.
    if (line.size() >= 5 && line.compare(line.size() - 5, 5, "    \n") == 0) ++blankLines;
  }
  EXPECT_EQ(blankLines, es3 ? 2u : 0u);
  const std::vector<std::string> lines = log.Lines();
  const auto listed = std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.find(":     ") != std::string::npos; });
  // The count and the list below are printed for whoever reads the test output; no expectation
  // depends on them.
  std::printf("probe on %s: %d features listed, major version %d\n",
              reinterpret_cast<const char*>(gl.GetString(GL_VERSION)), static_cast<int>(listed),
              kiv::video::GlesMajorVersion.load());
  for (std::uint32_t f = 0; f <= kiv::video::DRAW_BUFFERS; ++f) {
    if (driver_->IsFeatureSupported(f)) std::printf("  %2u %s\n", f, kiv::video::GpuFeatureName(f));
  }
}

TEST_F(GlDriver, DisabledFeatureStaysOffAfterAnotherProbe) {
  // The version decides which buffer mapping feature can be relied on, so the test picks one that
  // the context has and then turns it off.
  const std::uint32_t feature = IsEs3() ? kiv::video::MAP_BUFFER_RANGE : kiv::video::MAP_BUFFER;
  ASSERT_TRUE(driver_->IsFeatureEnabled(feature));
  driver_->DisableFeature(feature);
  EXPECT_FALSE(driver_->IsFeatureEnabled(feature));
  EXPECT_TRUE(driver_->IsFeatureSupported(feature));
  // ReInit does nothing unless InitResources has run, so both calls are needed to bring the driver
  // up again. Afterwards the feature is still supported but not enabled: the two answers are kept
  // apart, and a manual disable outlives the restart.
  driver_->InitResources();
  driver_->ReInit();
  EXPECT_TRUE(driver_->IsFeatureSupported(feature));
  EXPECT_FALSE(driver_->IsFeatureEnabled(feature));
}

// A request for 6 is clamped to 4 and logged. The value 2 is accepted between frames, while 3 is
// ignored once BeginFrame has succeeded, although it is within the limit.
TEST_F(GlDriver, LightCapacityIsClampedAndFrozenWhileRecording) {
  testkit::LogCapture log;
  driver_->SetMaxLightCount(6);
  EXPECT_EQ(driver_->GetMaxLightCount(), 4u);
  EXPECT_TRUE(log.Contains("Too many lights! Max amount is - 4. Will be clamped"));
  driver_->SetMaxLightCount(2);
  ASSERT_TRUE(driver_->BeginFrame());
  driver_->SetMaxLightCount(3);
  EXPECT_EQ(driver_->GetMaxLightCount(), 2u);
  driver_->EndFrame();
  // The shader define holds the upper limit of 4, not the current count of 2.
  EXPECT_EQ(driver_->GetDefines().at(String("MAX_LIGHTS")), String("4"));
  EXPECT_EQ(driver_->GetDefines().count(String("KIV_IOS")), 1u);
}

class FlushCounter final : public kiv::video::DriverListener {
 public:
  void Notify() override { ++count; }
  int count = 0;
};

// Walks through the frame protocol in order: an EndFrame without a BeginFrame fails, a nested
// BeginFrame fails, and a second EndFrame fails. The display is locked exactly while the driver
// records, which is why its Init is refused in between.
TEST_F(GlDriver, FrameBracketAndPresent) {
  FlushCounter flushes;
  driver_->AddFlushListener(&flushes);
  EXPECT_FALSE(driver_->EndFrame());
  // Taken before the first BeginFrame so that the differences count calls made by this test: one
  // for the successful begin and one more for the refused one.
  const std::uint32_t loads = kiv::video::TextureLoader::Instance().startCalls;
  ASSERT_TRUE(driver_->BeginFrame());
  EXPECT_EQ(kiv::video::TextureLoader::Instance().startCalls, loads + 1);
  EXPECT_TRUE(driver_->IsRecording());
  EXPECT_TRUE(display_->IsLocked());
  EXPECT_FALSE(display_->Init(Request(), Request()));  // a locked display refuses
  EXPECT_FALSE(driver_->BeginFrame());
  // Loads still start when the frame refuses to begin.
  EXPECT_EQ(kiv::video::TextureLoader::Instance().startCalls, loads + 2);
  // Present without EndFrame still flushes what was recorded.
  const int before = flushes.count;
  display_->Present();
  EXPECT_EQ(flushes.count, before + 1);
  // Present flushed the commands but did not close the frame, so this EndFrame still has a frame
  // to end and returns true.
  EXPECT_TRUE(driver_->EndFrame());
  EXPECT_FALSE(driver_->IsRecording());
  EXPECT_FALSE(display_->IsLocked());
  EXPECT_FALSE(driver_->EndFrame());
}

TEST_F(GlDriver, FrameClearsTheDefaultTargetAndPresentShowsIt) {
  auto& target = display_->GetDefaultRenderTarget();
  target->SetClearColor(0.0f, 1.0f, 1.0f, 1.0f);
  ASSERT_TRUE(driver_->BeginFrame());
  target->Bind();  // first bind in the frame clears
  ASSERT_TRUE(driver_->EndFrame());
  display_->Present();
  GLES20Interface* cache = GLES20Interface::Current();
  // The clear went to the default render target; Present carries it to the main framebuffer, which
  // is therefore the one to read back.
  cache->SetFramebuffer(display_->GetMainFramebuffer());
  std::vector<std::uint8_t> pixels(display_->GetSize().width * display_->GetSize().height * 4);
  driver_->ReadPixels(kiv::SizeU32{0, 0}, display_->GetSize(), pixels.data());
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 255);
  EXPECT_EQ(pixels[2], 255);
  // The last byte is the alpha of the last pixel. Together with the first pixel, (0, 255, 255), it
  // shows that the clear reached both ends of the image.
  EXPECT_EQ(pixels[pixels.size() - 1], 255);
}

TEST_F(GlDriver, SecondDisplayDoesNotTakeTheDriverOver) {
  host::EglDisplay other(32, 32);
  // Initialising the other display makes a new context and calls the driver's Init with it.
  ASSERT_TRUE(other.Init(Request(), Request()));
  EXPECT_EQ(driver_->GetDisplay(), display_);
  // The other display's Init changed the current context, so the first display is made active
  // again before the fixture tears down its GL objects.
  display_->Activate();
}

TEST_F(GlDriver, CheckerTextureStandsInForMissingTextures) {
  auto resolved = driver_->ResolveTexture(nullptr);
  ASSERT_NE(resolved, nullptr);
  EXPECT_EQ(resolved->GetName(), String("#checker 256 16"));
  EXPECT_EQ(resolved->GetSize(), (kiv::SizeU32{256, 256}));
  // A second request must give the same object, so missing textures share one checker and do not
  // create a new one each time.
  EXPECT_EQ(driver_->ResolveTexture(nullptr), resolved);
  auto other = driver_->CreateTexture();
  // A texture that exists is passed through unchanged, even though nothing has been loaded into it
  // yet.
  EXPECT_EQ(driver_->ResolveTexture(other), other);
  const auto& texture = static_cast<const kiv::video::GLES20Texture&>(*resolved);
  EXPECT_EQ(TexturePixel(texture, 0, 0), 0u);
  // The squares are 16 texels wide: (0, 0) lies in a zero square, (16, 0) in the white one beside
  // it, and (16, 16), one step along both axes, in a zero square again.
  EXPECT_EQ(TexturePixel(texture, 16, 0), 0xFFFFFFFFu);
  EXPECT_EQ(TexturePixel(texture, 16, 16), 0u);
}

TEST_F(GlDriver, StandardUniformTableTypes) {
  // Fills the table of the calling thread. The second half of the test depends on this being per
  // thread: another thread that has not made this call sees a table of size 0.
  driver_->SetupStates();
  const std::vector<kiv::video::ShaderParameter>& table = driver_->StandardUniforms();
  ASSERT_EQ(table.size(), 195u);
  EXPECT_EQ(table[1].type, kiv::video::kParamMat4);
  EXPECT_EQ(table[1].count, 1);
  EXPECT_EQ(table[47].type, kiv::video::kParamMat4);
  // The table is indexed by uniform id, and ids without a standard uniform keep their place with
  // no type and a count of 0, so the later ids do not shift.
  EXPECT_EQ(table[52].type, kiv::video::kParamNone);
  EXPECT_EQ(table[52].count, 0);
  EXPECT_EQ(table[0].type, kiv::video::kParamNone);
  const std::pair<int, std::uint8_t> expected[] = {{49, 6},  {53, 6},  {60, 6}, {96, 6}, {107, 6}, {61, 7},
                                                   {109, 7}, {110, 7}, {62, 2}, {63, 2}, {97, 2},  {98, 2},
                                                   {66, 1},  {74, 1},  {83, 1}, {95, 1}, {103, 1}, {108, 1}};
  for (const auto& [id, type] : expected) EXPECT_EQ(table[static_cast<std::size_t>(id)].type, type) << id;
  EXPECT_EQ(table[1].changeCounter, 1);
  // Another thread starts with an empty table of its own.
  std::size_t otherSize = 99;
  kiv::Thread thread;
  struct Args {
    GLES20Driver* driver;
    std::size_t* size;
  } args{driver_.get(), &otherSize};
  thread.Start(
      [](void* p) {
        auto* a = static_cast<Args*>(p);
        *a->size = a->driver->StandardUniforms().size();
      },
      &args);
  // The thread works on args and otherSize, both locals of this test, so it must finish before
  // they are read or go out of scope.
  thread.Join();
  EXPECT_EQ(otherSize, 0u);
}

TEST_F(GlDriver, BuiltinGeometriesHoldTheirData) {
  const auto& quad = driver_->BuiltinQuad();
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(quad->GetVertexCount(), 4u);
  EXPECT_EQ(quad->GetIndexCount(), 6u);
  EXPECT_EQ(quad->GetPrimitiveType(), 3);
  EXPECT_EQ(driver_->BuiltinTriangle()->GetVertexCount(), 3u);
  EXPECT_EQ(driver_->BuiltinQuadDynamic()->Stream(0)->usage, 1);
  EXPECT_EQ(driver_->BuiltinQuad()->Stream(0)->usage, 0);
  EXPECT_EQ(driver_->BuiltinTriangleDynamic()->Stream(1)->name, String("uv0"));
  EXPECT_EQ(driver_->BuiltinTriangleDynamic()->Stream(1)->semantic, 7);
  // The checks above need no read-back and have already run. The rest maps the buffers for
  // reading, which this entry point has to provide.
  if (!gl.MapBufferRange) GTEST_SKIP() << "buffers cannot be read back on this context";
  GLES20Interface* cache = GLES20Interface::Current();
  cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad->GetIndexBuffer());
  // The direct map call acts on whatever GL has bound, so the cached binding must be sent first.
  // The same pair of calls precedes each mapping below.
  cache->ApplyState();
  const auto* indices =
      static_cast<const std::uint16_t*>(gl.MapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, 12, GL_MAP_READ_BIT));
  ASSERT_NE(indices, nullptr);
  // Two triangles, 0 2 1 and 0 3 2, which share the diagonal between vertices 0 and 2. The 12
  // bytes mapped are six 16-bit indices.
  EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 6), (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}));
  gl.UnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  // Positions and uv0 share the static buffer, interleaved: 4 floats then 2, stride 24 bytes.
  cache->BindBuffer(GL_ARRAY_BUFFER, quad->Stream(0)->buffer);
  cache->ApplyState();
  const auto* positions = static_cast<const float*>(gl.MapBufferRange(GL_ARRAY_BUFFER, 0, 16, GL_MAP_READ_BIT));
  ASSERT_NE(positions, nullptr);
  EXPECT_EQ(std::vector<float>(positions, positions + 4), (std::vector<float>{-1, -1, 0, 1}));
  gl.UnmapBuffer(GL_ARRAY_BUFFER);
  // The mapping starts at the stream's own offset, 16 bytes into the shared buffer, and covers one
  // pair of floats: the uv (0, 0) that belongs to the corner (-1, -1).
  cache->BindBuffer(GL_ARRAY_BUFFER, quad->Stream(1)->buffer);
  cache->ApplyState();
  const auto* uv =
      static_cast<const float*>(gl.MapBufferRange(GL_ARRAY_BUFFER, quad->Stream(1)->offset, 8, GL_MAP_READ_BIT));
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv[0], 0.0f);
  EXPECT_EQ(uv[1], 0.0f);
  gl.UnmapBuffer(GL_ARRAY_BUFFER);
}

// The first ReInit has nothing to rebuild and leaves no log line. After InitResources the built-in
// quad is null until ReInit creates it again, and the flag is down once that is done.
TEST_F(GlDriver, ReInitWithoutResourcesDoesNothing) {
  testkit::LogCapture log;
  driver_->ReInit();
  EXPECT_FALSE(log.Contains("GLES20Driver::ReInit"));
  driver_->InitResources();
  EXPECT_EQ(driver_->BuiltinQuad(), nullptr);
  driver_->ReInit();
  EXPECT_TRUE(log.Contains("GLES20Driver::ReInit"));
  EXPECT_NE(driver_->BuiltinQuad(), nullptr);
  EXPECT_FALSE(driver_->AreResourcesInitialised());
}

// One request string with the name, side length and first texel of the square texture it must
// give. The name is the normalised form, with defaults filled in and sizes adjusted, so it often
// differs from the request.
struct GeneratedCase {
  const char* request;
  const char* name;
  std::uint32_t side;
  std::uint32_t pixel;  // texel (0, 0) as 0xAABBGGRR
};

class GlGeneratedTextures : public GlDriver, public ::testing::WithParamInterface<GeneratedCase> {};

TEST_P(GlGeneratedTextures, NamesSizesAndContents) {
  const GeneratedCase c = GetParam();
  auto texture = kiv::video::TextureLoader::Instance().GetTexture(String(c.request));
  ASSERT_NE(texture, nullptr) << c.request;
  EXPECT_EQ(texture->GetName(), String(c.name));
  EXPECT_EQ(texture->GetSize(), (kiv::SizeU32{c.side, c.side}));
  EXPECT_EQ(TexturePixel(static_cast<const kiv::video::GLES20Texture&>(*texture), 0, 0), c.pixel);
  // Asking again with the original spelling must lead to the same object, although the texture is
  // stored under its normalised name.
  EXPECT_EQ(kiv::video::TextureLoader::Instance().GetTexture(String(c.request)), texture);
}

// "#checker 64" gives one number where two are needed and falls back to 32 and 16. A colour
// without a size becomes white with side 8. Sizes are rounded up to powers of two: 5 becomes 8 and
// 100 becomes 128.
INSTANTIATE_TEST_SUITE_P(Gl, GlGeneratedTextures,
                         ::testing::Values(GeneratedCase{"#checker", "#checker 32 16", 32, 0},
                                           GeneratedCase{"#checker 64", "#checker 32 16", 32, 0},
                                           GeneratedCase{"#checker 256 16", "#checker 256 16", 256, 0},
                                           GeneratedCase{"#color #FF0000FF", "#color #ffffffff 8", 8, 0xFFFFFFFFu},
                                           GeneratedCase{"#color #FF0000FF 5", "#color #ff0000ff 8", 8, 0xFF0000FFu},
                                           GeneratedCase{"#mipmap 100", "#mipmap 128", 128, 0xFF00FF00u},
                                           GeneratedCase{"#MIPMAP", "#mipmap 128", 128, 0xFF00FF00u}));

TEST_F(GlDriver, GeneratedNamesIgnoreCaseAndRefuseSillySizes) {
  auto& loader = kiv::video::TextureLoader::Instance();
  auto a = loader.GetTexture(String("#color #ff00ff00 4"));
  EXPECT_EQ(loader.GetTexture(String("#COLOR #FF00FF00 4")), a);
  // An oversized side and a negative one are both refused with null, not clamped or replaced by
  // the defaults.
  EXPECT_EQ(loader.GetTexture(String("#checker 100000 16")), nullptr);
  EXPECT_EQ(loader.GetTexture(String("#checker -4 2")), nullptr);
  EXPECT_EQ(loader.GetTexture(String("")), nullptr);
  EXPECT_EQ(loader.GetTexture(String("missing.pvr")), nullptr);
}

TEST_F(GlDriver, EffectTargetsFollowSampleRequests) {
  // The display has effect targets 0 to 2, so index 3 gives null. The Find calls after it also
  // give null for valid indices: they look a target up without creating it.
  auto& empty = display_->GetEffectTarget(3, 0);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(display_->FindEffectTarget(0), nullptr);
  EXPECT_EQ(display_->FindEffectTarget(2), nullptr);

  // Held by value on purpose. The next request replaces the target in the display, and this copy
  // keeps the old one alive so that the two can be compared.
  auto first = display_->GetEffectTarget(2, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), String("effect2"));
  EXPECT_GE(kiv::FindNoCase(first->GetFormat(), "A2"), 0);
  auto second = display_->GetEffectTarget(2, 4);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // The sample count appears in the format string, so A2 has become A4: a different non-zero
  // request builds a new target, while a request of 0 returns the existing one.
  EXPECT_GE(kiv::FindNoCase(second->GetFormat(), " A4"), 0);
  // No sample request keeps what is there.
  EXPECT_EQ(display_->GetEffectTarget(2, 0), second);
  EXPECT_EQ(display_->FindEffectTarget(2), second);
  // Target 1 has neither samples nor depth; target 0 no samples.
  auto one = display_->GetEffectTarget(1, 4);
  EXPECT_EQ(one->GetFormat(), String("T8888"));
  auto zero = display_->GetEffectTarget(0, 4);
  EXPECT_EQ(zero->GetFormat(), String("T8888 D32 S8"));
  EXPECT_EQ(zero->GetSize(), display_->GetSize());
  // "previous" resolves to effect target 1 while the effect buffer index is 0.
  EXPECT_EQ(driver_->GetRenderTarget(String("previous")), one);
}

TEST_F(GlDriver, EffectTargetsAreRebuiltAfterASecondInit) {
  std::shared_ptr<kiv::video::RenderTarget> effects[3];
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Keeps a reference to each target, so that after the second Init the test can tell an object
    // that was rebuilt in place from one that was replaced.
    effects[i] = display_->GetEffectTarget(i, 0);
    ASSERT_NE(effects[i], nullptr);
    ASSERT_NE(effects[i]->GetFramebuffer(), 0u) << i;
  }
  // The same settings again: the context and the targets stay, their objects are released...
  ASSERT_TRUE(display_->Init(Request(), Request()));
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(effects[i]->GetFramebuffer(), 0u) << i;
  // ...and the next use builds them again, as complete framebuffers the driver can draw into.
  for (std::uint32_t i = 0; i < 3; ++i) {
    auto& again = display_->GetEffectTarget(i, 0);
    // The same object must come back with a new framebuffer, because other holders of the pointer
    // would otherwise be left with a released target.
    ASSERT_EQ(again, effects[i]) << i;
    ASSERT_NE(again->GetFramebuffer(), 0u) << i;
    GLES20Interface* cache = GLES20Interface::Current();
    cache->SetFramebuffer(again->GetFramebuffer());
    cache->ApplyState();
    EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<std::uint32_t>(GL_FRAMEBUFFER_COMPLETE)) << i;
  }
  // Drawn into and read back: the rebuilt colour texture holds what was cleared.
  auto& zero = display_->GetEffectTarget(0, 0);
  // A complete framebuffer could still be attached to the wrong texture, so green is cleared
  // through the target and then read from its colour texture by a separate framebuffer.
  zero->SetClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  driver_->SetCurrentRenderTarget(zero);
  zero->Bind();
  driver_->SetCurrentRenderTarget(nullptr);
  auto* texture = static_cast<kiv::video::GLES20Texture*>(zero->GetColorTexture().get());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(TexturePixel(*texture, 1, 1), 0xFF00FF00u);
}

class GlTextureFiles : public GlDriver {
 protected:
  void SetUp() override {
    GlDriver::SetUp();
    // Dropping the shared manager removes any earlier mounts, so that file names in these tests
    // resolve in the temporary directory alone.
    kiv::StreamManager::Destroy();
    kiv::StreamManager::Instance().Mount(String(dir_.Str().c_str()), String("*"));
  }
  void TearDown() override {
    // GL objects go first, then the manager. The directory is a member and is removed after
    // TearDown, so the manager no longer has it mounted by then.
    GlDriver::TearDown();
    kiv::StreamManager::Destroy();
  }
  void File(const std::string& name, const std::string& bytes) {
    dir_.Write(name, bytes);
    // The directory was mounted while still empty, so the manager has to look again before it can
    // find a file written later.
    kiv::StreamManager::Instance().RefreshAll();
  }
  testkit::TempDir dir_;
};

TEST_F(GlTextureFiles, PicturesLoadByNameThroughTheRegistry) {
  // A 2 x 2 colour picture made by ImageMagick: red, green / blue, white (rows top to bottom).
  std::ifstream picture(std::string(TESTKIT_TOOL_PICTURES_DIR) + "/tool_rgb.png", std::ios::binary);
  File("tiles.png", std::string((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>()));
  auto texture = kiv::video::TextureLoader::Instance().GetTexture(String("tiles.png"));
  // If the source picture could not be opened, the copy would be an empty file and the load would
  // give null, so the test stops here.
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetSize(), (kiv::SizeU32{2, 2}));
  EXPECT_EQ(texture->fileBacked, 1);
  EXPECT_EQ(texture->fileInfo.hasAlpha, 0);
  const auto& gles = static_cast<const kiv::video::GLES20Texture&>(*texture);
  // Texel (0, 0) is the red at the top left of the picture and (1, 1) the white at the bottom
  // right, so rows are uploaded in file order without a flip.
  EXPECT_EQ(TexturePixel(gles, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(TexturePixel(gles, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(kiv::video::TextureLoader::Instance().GetTexture(String("TILES.PNG")), texture);
}

// Covers three separate failures: content in no known format, which is also logged by name, a file
// of zero length, and a name that does not exist. Each gives null.
TEST_F(GlTextureFiles, UnreadableFilesGiveNothing) {
  testkit::LogCapture log;
  File("broken.png", "not a picture at all");
  EXPECT_EQ(kiv::video::TextureLoader::Instance().GetTexture(String("broken.png")), nullptr);
  EXPECT_TRUE(log.Contains("Unknown file format 'broken.png' !!!!"));
  File("empty.png", "");
  EXPECT_EQ(kiv::video::TextureLoader::Instance().GetTexture(String("empty.png")), nullptr);
  EXPECT_EQ(kiv::video::TextureLoader::Instance().GetTexture(String("absent.png")), nullptr);
}

}  // namespace
