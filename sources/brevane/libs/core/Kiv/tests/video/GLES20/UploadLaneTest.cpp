// A texture file loaded on the texture-upload lane (a worker with a context shared with the main
// one) is sampled by a draw on the main thread.
#include <gtest/gtest.h>

#include "KivSystem/System.h"
#include "testkit/GlDriverTest.h"
#include "host/EglDisplay.h"
#include "stream/MemoryStream.h"
#include "testkit/GlContext.h"
#include "testkit/PvrWriter.h"
#include "thread/Job.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"

namespace {

using namespace kiv::video;
using kiv::String;

// Fixture that stands up a real driver, a 16 x 16 display and job workers, so that one test can
// load a texture on a worker and draw it on the main thread. The members depend on each other, so
// SetUp builds them from the driver upwards and TearDown releases them in a fixed order.
class GlUploadLaneConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    driver_ = std::make_unique<GLES20Driver>();
    Driver::SetInstance(driver_.get());
    auto display = std::make_unique<host::EglDisplay>(16, 16);
    // Non-owning: the display itself is moved into System below, so this pointer must not be used
    // after ClearSubsystems.
    display_ = display.get();
    kiv::FrameBufferFormat request;
    request.colour = 4;
    ASSERT_TRUE(display_->Init(request, request));
    kiv::System::SetSubsystem(0, std::move(display));
    // The workers take their contexts from System's provider, so the display has to be registered
    // first.
    jobs_ = std::make_unique<kiv::thread::JobManager>(kiv::System::GetContextProvider());
    jobs_->CreateWorkers();
    GLES20Texture::RefreshFeatureCache();
  }
  // Googletest runs this even when SetUp stopped early, hence the null checks on the cache and
  // program. GL objects go first, while the display and its context still exist.
  void TearDown() override {
    if (GLES20Interface* cache = GLES20Interface::Current(); cache && program_) cache->DeleteProgram(program_);
    texture_.reset();
    quad_.reset();
    jobs_.reset();
    kiv::System::ClearSubsystems();
    driver_.reset();
    Driver::SetInstance(nullptr);
    GLES20Texture::RefreshFeatureCache();
  }

  std::unique_ptr<GLES20Driver> driver_;
  host::EglDisplay* display_ = nullptr;
  std::unique_ptr<kiv::thread::JobManager> jobs_;
  std::shared_ptr<GLES20Texture> texture_;
  std::shared_ptr<GLES20Geometry> quad_;
  std::uint32_t program_ = 0;
};

TEST_F(GlUploadLaneConcurrency, UploadedFileIsSampledOnTheMainThread) {
  // 2 x 2 RGBA, row 0: red, green; row 1: blue, white; LZ4-packed.
  const testkit::Bytes level = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  testkit::Pvr3Spec spec;
  spec.width = spec.height = 2;
  const testkit::Bytes file = testkit::WritePvr3Packed(spec, {level});
  bool loaded = false;
  int lane = -1;
  std::int32_t flushes = 0;
  // The lambda writes the test's locals by reference, so they may be read only after Wait returns.
  auto job = kiv::thread::FunctionJob::Once([&] {
    lane = kiv::thread::CurrentLane().Get();
    texture_ = std::make_shared<GLES20Texture>();
    texture_->name = String("lane");
    // Taking the difference around the load keeps flushes counted earlier from satisfying the
    // check below.
    const std::int32_t before = FrameStats::Counter(FrameStats::kFlushes);
    loaded =
        texture_->ReadInfo(std::make_unique<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size()))) &&
        texture_->Load();
    flushes = FrameStats::Counter(FrameStats::kFlushes) - before;
  });
  const std::int32_t id = jobs_->Post(job, kiv::thread::kChannelUpload);
  ASSERT_NE(id, 0);
  jobs_->Wait(id);
  ASSERT_TRUE(loaded);
  EXPECT_NE(lane, 0);
  EXPECT_GE(flushes, 1);  // the upload lane flushes so that the main context sees the texture

  // Main thread: a full-screen quad samples the texture with nearest filtering.
  GLES20Interface* cache = GLES20Interface::Current();
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->LaneIndex(), 0);
  program_ = testkit::MakeTestProgram(true);

  quad_ = std::make_shared<GLES20Geometry>();
  quad_->SetVertexCount(4);
  quad_->SetPrimitiveType(kTriangleStrip);
  quad_->SetStream(String("positions"), kSemanticPositions, 0, kVertexFloat, 2);
  quad_->SetStream(String("uv0"), kSemanticUv0, 0, kVertexFloat, 2);
  quad_->FinishLayout();
  float* data = quad_->MapAttributeAs<float>(0, true);
  ASSERT_NE(data, nullptr);
  // Four vertices of x, y, u, v in strip order: bottom left, bottom right, top left, top right.
  // Both streams share source 0, so the single mapping holds them interleaved.
  const float vertices[16] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
  std::memcpy(data, vertices, sizeof(vertices));
  quad_->UnmapAll();

  texture_->sampling.filter = 0;
  cache->SetFramebuffer(display_->GetMainFramebuffer());
  cache->SetViewport(0, 0, 16, 16);
  cache->SetProgram(program_);
  // With blending, depth, scissor and culling off, texels reach the framebuffer unaltered and no
  // fragment is dropped.
  cache->SetEnabled(GL_BLEND, false);
  cache->SetEnabled(GL_DEPTH_TEST, false);
  cache->SetEnabled(GL_SCISSOR_TEST, false);
  cache->SetEnabled(GL_CULL_FACE, false);
  texture_->BindToUnit(*cache, 0);
  cache->ApplyState();
  // glUniform1i writes to the program in use, so this follows SetProgram and ApplyState. The 0
  // matches the unit given to BindToUnit.
  gl.Uniform1i(gl.GetUniformLocation(program_, "u_texture"), 0);
  quad_->Draw(0, 0, {{0, kSemanticPositions, String("a_position")}, {1, kSemanticUv0, String("a_uv")}},
              driver_->enabledAttributeMask);
  std::uint8_t p[4] = {};
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  struct Probe {
    int x, y;
    std::uint8_t r, g, b;
  };
  // One probe inside each quadrant, away from texel borders. ReadPixels counts y from the bottom,
  // where v is 0: pixel (13, 2) has its centre at u = 13.5 / 16 = 0.84, v = 2.5 / 16 = 0.16, so it
  // takes column 1 of row 0, green.
  for (const Probe& probe :
       {Probe{2, 2, 255, 0, 0}, Probe{13, 2, 0, 255, 0}, Probe{2, 13, 0, 0, 255}, Probe{13, 13, 255, 255, 255}}) {
    gl.ReadPixels(probe.x, probe.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_EQ(p[0], probe.r) << probe.x << "," << probe.y;
    EXPECT_EQ(p[1], probe.g) << probe.x << "," << probe.y;
    EXPECT_EQ(p[2], probe.b) << probe.x << "," << probe.y;
  }
}

}  // namespace
