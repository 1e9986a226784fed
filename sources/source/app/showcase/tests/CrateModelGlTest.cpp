// The showcase's crate goes the whole road of a model (Kob scene, model file in memory, model
// loader, render queue) and lands on the pixels its camera puts it on.
#include <gtest/gtest.h>

#include "scene/Model.h"
#include "showcase/CrateModel.h"
#include "stream/StreamManager.h"
#include "testkit/GlDriverTest.h"
#include "video/technique/TechniqueCache.h"

namespace {

class GlCrateModel : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  }
  void TearDown() override {
    crate_.Release();
    testkit::GlTechniquesTest::TearDown();
  }
  void Frame(int frame) {
    ASSERT_TRUE(driver_->BeginFrame());
    crate_.Draw(kWidth, kHeight, frame);
    driver_->FlushJobs();
    driver_->Present();
    driver_->EndFrame();
  }
  bool Lit(int x, int yFromTop) { return (Pixel(x, static_cast<int>(kHeight) - 1 - yFromTop) & 0xFFFFFFu) != 0; }

  app::CrateModel crate_;
};

TEST_F(GlCrateModel, TheCubeLandsRightOfCentreAndNowhereElse) {
  ASSERT_TRUE(crate_.Load());
  ASSERT_NE(crate_.GetModel(), nullptr);
  Frame(0);
  EXPECT_EQ(crate_.GetModel()->drawCalls, 1);
  // The camera at (0, 6, 0.6) looks along -y with 45 degrees of vertical field: the cube of side 1
  // at x -1.6 (the camera's right is -x), z 0.9 covers about pixels 37-47 by 9-19 of the 64 x 32
  // surface. Its checker texture leaves dark texels, so lit pixels are counted, not probed.
  int inside = 0, outside = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const bool box = x >= 35 && x <= 49 && y >= 7 && y <= 21;
      (box ? inside : outside) += Lit(x, y) ? 1 : 0;
    }
  }
  EXPECT_GE(inside, 30);
  EXPECT_EQ(outside, 0);
}

TEST_F(GlCrateModel, DrawingBeforeOrWithoutALoadDoesNothing) {
  Frame(0);
  int lit = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) lit += Lit(x, y) ? 1 : 0;
  }
  EXPECT_EQ(lit, 0);
}

}  // namespace
