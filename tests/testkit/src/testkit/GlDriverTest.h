#pragma once
// A GLES20 driver attached to a headless display (the testkit GL context), current for the test.
#include <memory>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GlApi.h"
#include "stream/StreamManager.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace testkit {

class GlDriverTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kWidth = 64, kHeight = 32;

  void SetUp() override {
    TESTKIT_REQUIRE_GL();
    driver_ = std::make_unique<kiv::video::GLES20Driver>();
    kiv::video::Driver::SetInstance(driver_.get());
    context_ = std::make_unique<testkit::GlContext>(kWidth, kHeight);
    ASSERT_TRUE(context_->Init());
    ASSERT_EQ(driver_->GetDisplay(), &context_->Display());
    lane_ = kiv::video::GLES20Interface::Current();
    ASSERT_NE(lane_, nullptr);
  }
  void TearDown() override {
    kiv::video::TextureLoader::Instance().Clear();
    context_.reset();
    driver_.reset();
    kiv::video::Driver::SetInstance(nullptr);
  }

  kiv::video::Driver::RenderTargetPtr& DefaultTarget() { return context_->Display().GetDefaultRenderTarget(); }
  // RGBA of a pixel of the display's main framebuffer (x from the left, y from the bottom).
  std::uint32_t Pixel(int x, int y) { return context_->MainPixel(x, y); }

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  std::unique_ptr<testkit::GlContext> context_;
  kiv::video::GLES20Interface* lane_ = nullptr;
};

// The GL driver fixture with a fresh stream registry in which the project's technique folder
// (`BREVANE_DATA_DIR "/shaders"`, defined by the test target) is mounted.
class GlTechniquesTest : public GlDriverTest {
 protected:
  void SetUp() override {
    GlDriverTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    kiv::StreamManager::Destroy();
#ifdef BREVANE_DATA_DIR
    kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DATA_DIR "/shaders"), "*");
#endif
  }
  void TearDown() override {
    kiv::video::TechniqueCache::Destroy();
    kiv::StreamManager::Destroy();
    GlDriverTest::TearDown();
  }
};

}  // namespace testkit
