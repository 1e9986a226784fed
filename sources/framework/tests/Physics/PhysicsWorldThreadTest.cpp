// The asynchronous world step on the real job system (channel 4, a worker thread): the step is done,
// listeners included, when WaitStep returns. Run under ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <thread>

#include "PhysicsFixture.h"
#include "thread/Job.h"

namespace {

using physics_test::PhysicsScene;

// Writes plain (unsynchronised) members from the step: the game thread reads them after WaitStep.
class ThreadRecorder : public PhysicsListener {
 public:
  void PreStep(float) override {
    ++pre;
    thread = std::this_thread::get_id();
  }
  void PostStep(PhysicsWorld* world, float dt) override {
    ++post;
    lastDt = dt;
    lastWorld = world;
  }
  void OnContact(ContactInfo&) override { ++heard; }
  int pre = 0, post = 0, heard = 0;
  float lastDt = 0;
  PhysicsWorld* lastWorld = nullptr;
  std::thread::id thread;
};

class PhysicsWorldThreadTest : public PhysicsScene {
 protected:
  PhysicsWorldThreadTest() { jobs_.CreateWorkers(); }
  ~PhysicsWorldThreadTest() override { world_->WaitStep(); }
  kiv::thread::JobManager jobs_;
};

TEST_F(PhysicsWorldThreadTest, AnAsynchronousStepIsDoneWhenWaitStepReturns) {
  StaticBox(10, 1, 10, {0, -0.5f, 0});
  PhysicsBody* ball = DynamicSphere(0.5f, {0, 5, 0});
  ThreadRecorder recorder;
  world_->AddListener(&recorder, ball);
  physics_test::GroupMaskFilter filter;
  world_->SetCollisionFilter(&filter);
  float previousY = PositionOf(ball)[1];
  for (int frame = 1; frame <= 120; ++frame) {
    world_->StepAsync(1.0f / 60.0f);
    world_->WaitStep();
    ASSERT_EQ(world_->PendingSteps(), 0);
    ASSERT_EQ(recorder.pre, frame);
    ASSERT_EQ(recorder.post, frame);
    ASSERT_EQ(recorder.lastWorld, world_);
    // The game thread may touch the world again: read the body the step moved.
    const float y = PositionOf(ball)[1];
    ASSERT_LE(y, previousY + 0.01f);
    previousY = y;
  }
  EXPECT_NE(recorder.thread, std::this_thread::get_id());
  EXPECT_EQ(recorder.lastDt, 1.0f / 60.0f);
  EXPECT_NEAR(previousY, 0.5f, 0.05f);
  EXPECT_GT(filter.needsCollision, 0);
  EXPECT_GT(recorder.heard, 0);
}

}  // namespace
