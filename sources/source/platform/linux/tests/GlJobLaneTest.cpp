// The texture-upload lane of the job system: a worker thread with a context shared with the main
// one, made current without a surface; textures it makes are seen by the main lane, and names the
// main lane deletes are forgotten by the upload lane's state cache.
#include <gtest/gtest.h>

#include "KivSystem/System.h"
#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/GlLanesTest.h"
#include "thread/Job.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"

namespace {

using kiv::video::gl;
using kiv::video::GLES20Interface;

class GlJobLaneConcurrency : public testkit::GlLanesTest {
 protected:
  // Runs fn as a job on the upload lane and waits for it.
  template <class Fn>
  void OnUploadLane(Fn fn) {
    auto job = kiv::thread::FunctionJob::Once(fn);
    const std::int32_t id = jobs_->Post(job, kiv::thread::kChannelUpload);
    ASSERT_NE(id, 0);
    jobs_->Wait(id);
  }
};

TEST_F(GlJobLaneConcurrency, UploadLaneTextureIsSeenByTheMainLane) {
  int lane = -1;
  kiv::DisplayContext* laneContext = nullptr;
  std::shared_ptr<kiv::video::Texture> texture;
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    lane = cache->LaneIndex();
    laneContext = cache->Context();
    texture = driver_->CreateTexture();
    const std::uint8_t red[4 * 4 * 4] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                         255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                         255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                         255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    if (texture->Create(kiv::String("uploaded"), kiv::String("8888"), 4, 4)) texture->UploadLevel(0, red);
  });
  ASSERT_EQ(lane, 1);
  ASSERT_NE(laneContext, nullptr);
  EXPECT_NE(laneContext, display_->GetContext());
  ASSERT_NE(texture, nullptr);
  const std::uint32_t name = static_cast<kiv::video::GLES20Texture&>(*texture).GetTextureId();
  ASSERT_NE(name, 0u);

  // The main lane reads the texture through a framebuffer of its own.
  GLES20Interface* main = GLES20Interface::Current();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->LaneIndex(), 0);
  std::uint32_t fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  main->SetFramebuffer(fbo);
  main->ApplyState();
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  std::uint8_t pixel[4] = {};
  gl.ReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[3], 255);
  main->DeleteFramebuffers(1, &fbo);

  // Deleting on the main lane clears the name from the upload lane's wanted record.
  std::uint32_t stillWanted = name;
  // An upload puts unit 0's earlier binding back, so the texture is bound there on purpose.
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    cache->SetTexture(0, name);
    cache->ApplyState();
    stillWanted = cache->wanted.textureUnits[0].name.Get();
  });
  ASSERT_EQ(stillWanted, name);
  texture.reset();
  std::int32_t bound = -1;
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    stillWanted = cache->wanted.textureUnits[0].name.Get();
    cache->ApplyState();
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gl.ActiveTexture(cache->applied.activeTexture);
  });
  EXPECT_EQ(stillWanted, 0u);
  EXPECT_EQ(bound, 0);
}

TEST_F(GlJobLaneConcurrency, FrameBeginInvalidatesOtherLanesOnTheirOwnThread) {
  namespace glcalls = kiv::video::glcalls;
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    cache->SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    cache->ApplyState();
  });
  glcalls::SetCounting(true);
  std::uint64_t unchanged = 99, afterInvalidate = 99;
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    cache->wanted.clearChanged = 1;
    glcalls::Reset();
    cache->ApplyState();
    unchanged = glcalls::Count("glClearColor");
  });
  GLES20Interface::InvalidateAll();
  OnUploadLane([&] {
    GLES20Interface* cache = GLES20Interface::Current();
    cache->wanted.clearChanged = 1;
    glcalls::Reset();
    cache->ApplyState();
    afterInvalidate = glcalls::Count("glClearColor");
  });
  glcalls::SetCounting(false);
  EXPECT_EQ(unchanged, 0u);
  EXPECT_EQ(afterInvalidate, 1u);
}

}  // namespace
