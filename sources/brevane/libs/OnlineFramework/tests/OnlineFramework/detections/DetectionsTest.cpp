// The detection base's flags and log lines, and the detections manager's thread: one pass at the
// start and one per resume, none for a pause, and a stop that is never lost whenever it comes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "OnlineFramework/OnlineFramework.h"
#include "OnlineFramework/detections/Detections.h"
#include "OnlineFramework/detections/IDetection.h"
#include "testkit/LogCapture.h"
#include "testkit/ScopedDocuments.h"

namespace {

// A monitor with the base behaviours only, counting its own work.
class CountingDetection final : public IDetection {
 public:
  CountingDetection() : IDetection("Counting") {}
  void Initialize() override { IDetection::Initialize(); }
  void Pause() override { IDetection::Pause(); }
  void Resume() override { IDetection::Resume(); }
  void Close() override { IDetection::Close(); }
  void Run() override {
    IDetection::Run();
    if (!IsClosed()) ++work;
  }
  int work = 0;
};

TEST(IDetection, FlagsAndLinesOfTheBaseBehaviours) {
  testkit::LogCapture log;
  CountingDetection detection;
  EXPECT_FALSE(detection.IsInitialized() || detection.IsRunning() || detection.IsClosed());

  // A second Initialize says so and still sets `running`.
  detection.Initialize();
  detection.Pause();
  log.Clear();
  detection.Initialize();
  EXPECT_TRUE(log.Contains("[Detection] Detection already initialized"));
  EXPECT_TRUE(detection.IsRunning());

  // Pausing a paused monitor is an information line; resuming a running one a verbose line.
  detection.Pause();
  log.Clear();
  detection.Pause();
  ASSERT_EQ(log.Count("[Detection] Detection already paused"), 1u);
  EXPECT_NE(log.Lines().back().find(": info: "), std::string::npos) << log.Lines().back();
  detection.Resume();
  log.Clear();
  detection.Resume();
  ASSERT_EQ(log.Count("[Detection] Detection already running"), 1u);
  EXPECT_NE(log.Lines().back().find(": debug: "), std::string::npos) << log.Lines().back();

  // A paused monitor still runs; a closed one logs both lines and skips its work, even resumed.
  detection.Pause();
  detection.Run();
  EXPECT_EQ(detection.work, 1);
  detection.Close();
  detection.Resume();
  log.Clear();
  detection.Run();
  EXPECT_TRUE(log.Contains("[Detection] Run()"));
  EXPECT_TRUE(log.Contains("[Detection] Already closed, not running"));
  EXPECT_EQ(detection.work, 1);
  EXPECT_TRUE(detection.IsClosed());
}

std::shared_ptr<Detections> MakeDetections(const std::shared_ptr<OnlineFramework::InitParams>& params) {
  return std::make_shared<Detections>("2817", std::weak_ptr<CrmManager>(), std::weak_ptr<vtotv3::TrackingManager>(),
                                      params);
}

class DetectionsTest : public ::testing::Test {
 protected:
  testkit::ScopedDocuments documents_;
  std::shared_ptr<OnlineFramework::InitParams> params_ = std::make_shared<OnlineFramework::InitParams>();
};

TEST_F(DetectionsTest, OnePassAtTheStartAndOnePerResumeAndNoneForAPause) {
  testkit::LogCapture log;
  const std::shared_ptr<Detections> detections = MakeDetections(params_);
  ASSERT_EQ(detections->Monitors().size(), 2u);
  EXPECT_EQ(detections->Monitors()[0]->Name(), "InGameBrowserNotification");
  EXPECT_EQ(detections->Monitors()[1]->Name(), "VtadsTrackingNotifications");
  std::thread thread(&Detections::Loop, detections);
  ASSERT_TRUE(log.WaitForCount("[Detections] Waiting for resume", 1));
  EXPECT_EQ(log.Count("[Detection] Run()"), 2u);

  for (std::size_t resume = 1; resume <= 3; ++resume) {
    // The framework's pause: the monitors' flags only.
    for (const auto& monitor : detections->Monitors()) monitor->Pause();
    detections->Resume();
    ASSERT_TRUE(log.WaitForCount("[Detections] Waiting for resume", 1 + resume));
  }
  detections->Stop();
  thread.join();
  // Three resumes made three passes; the pauses and the stop none.
  EXPECT_EQ(log.Count("[Detections] Waiting for resume"), 4u);
  EXPECT_EQ(log.Count("[Detection] Run()"), 8u);
  for (const auto& monitor : detections->Monitors()) EXPECT_TRUE(monitor->IsClosed());
}

TEST_F(DetectionsTest, AStopAtAnyMomentEndsTheThread) {
  // A watchdog: a join that does not return within the bound fails the run instead of hanging it.
  std::atomic<int> joined{0};
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    int seen = -1;
    auto since = std::chrono::steady_clock::now();
    while (!finished.load()) {
      const int now = joined.load();
      if (now != seen) {
        seen = now;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(30)) {
        ADD_FAILURE() << "the join of round " << now << " did not return";
        std::abort();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::mt19937 random(151);
  for (int round = 0; round < 10000; ++round) {
    const std::shared_ptr<Detections> detections = MakeDetections(params_);
    std::thread thread(&Detections::Loop, detections);
    const unsigned wait = random() % 64;
    for (unsigned i = 0; i < wait; ++i) std::this_thread::yield();
    if (random() % 2) detections->Resume();
    detections->Stop();
    thread.join();
    joined.store(round + 1);
  }
  finished.store(true);
  watchdog.join();
  EXPECT_EQ(joined.load(), 10000);
}

}  // namespace
