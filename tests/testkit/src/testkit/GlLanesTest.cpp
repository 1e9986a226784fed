/*
 * Brings up the driver, the display and the job workers in that order and takes them down in
 * reverse.
 */
#include "testkit/GlLanesTest.h"

#include "KivSystem/System.h"
#include "testkit/GlContext.h"

namespace testkit {

void GlLanesTest::SetUp() {
  TESTKIT_REQUIRE_GL();
  driver_ = std::make_unique<kiv::video::GLES20Driver>();
  kiv::video::Driver::SetInstance(driver_.get());
  auto display = std::make_unique<host::EglDisplay>(64, 32);
  // Ownership moves to the sub-system table below, so this plain pointer is for use only until
  // ClearSubsystems.
  display_ = display.get();
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 1;
  ASSERT_TRUE(display_->Init(request, request));
  kiv::System::SetSubsystem(0, std::move(display));
  jobs_ = std::make_unique<kiv::thread::JobManager>(kiv::System::GetContextProvider());
  jobs_->CreateWorkers();
}

void GlLanesTest::TearDown() {
  jobs_.reset();
  kiv::System::ClearSubsystems();
  driver_.reset();
}

}  // namespace testkit
