#pragma once
// Fixture for tests that use the job system's worker lanes with GL: a GLES20 driver, a headless
// 64 x 32 display installed as sub-system 0, and started job workers (the upload lane makes its
// shared context). Skips when no headless GL context can be made.
#include <memory>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "thread/Job.h"
#include "video/GLES20/GLES20Driver.h"

namespace testkit {

class GlLanesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Joins the workers (which lets go of their contexts), clears the sub-systems, drops the driver.
  void TearDown() override;

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  host::EglDisplay* display_ = nullptr;
  std::unique_ptr<kiv::thread::JobManager> jobs_;
};

}  // namespace testkit
