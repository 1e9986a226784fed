// The manager's life cycle in a temporary documents tree: launch, resume and pause with their files
// and the Launch/Resume event, a crash told by the resume marker, calls out of order, the QA switch
// file, the free-space limit, and workers that the shutdown joins.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/NyraManager.h"
#include "tracking/QaServer.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::EventsIn;

class LifeCycleTest : public trackingtest::PlatformStoreTest {
 protected:
  vtotv3::TrackingManagerImpl& Start() {
    manager_.reset();
    store_.reset();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    store_->manager = manager_.get();
    manager_->freeSpaceMB = [this] { return freeMB_; };
    return *manager_;
  }
  void Launch() { manager_->Initialize(1001, "3.1.0", trackingtest::kDescriptorText, "client", layer_); }
  void TearDown() override {
    manager_.reset();
    VTOTv3::SetNowSwitch(false);
    VTOTv3::SetTcpSwitch(false);
    PlatformStoreTest::TearDown();
  }
  std::vector<std::shared_ptr<vtotv3::Event>> Queued(std::uint32_t type) {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    std::vector<std::shared_ptr<vtotv3::Event>> found;
    for (const auto& event : store_->incomingQueue) {
      if (event->GetType() == type) found.push_back(event);
    }
    return found;
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  std::uint64_t freeMB_ = 1000;
  trackingtest::HandBootClock boot_{10};
};

TEST_F(LifeCycleTest, LaunchResumePauseAndACrashToldByTheResumeMarker) {
  Device();
  Start();
  // The online-client link, without a client: its device identifier is a fresh UUID once taken.
  manager_->nyraManager = std::make_shared<vtotv3::NyraManager>();
  manager_->nyraManager->Init(manager_.get());
  Launch();
  EXPECT_TRUE(std::filesystem::exists(PathOf("InstallInfo.bin")));
  manager_->OnResume();
  EXPECT_TRUE(std::filesystem::exists(PathOf("Resume.bin")));
  EXPECT_EQ(manager_->sessionNumber.load(), 1u);
  auto launches = Queued(vtotv3::kLaunchResumeEventType);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0]->GetIntParameter(vtotv3::kLaunchTypeKey), static_cast<std::uint32_t>(vtotv3::kFirstLaunch));
  EXPECT_EQ(Queued(vtotv3::kUserDeviceEventType).size(), 1u);
  EXPECT_EQ(launches[0]->GetIntParameter("channel_id"), 0u);
  EXPECT_TRUE(launches[0]->HasParameter("channel_id"));
  const std::string deviceId = manager_->nyraManager->GetDeviceId();
  EXPECT_EQ(manager_->nyraManager->GetDeviceId(), deviceId) << "cached while resumed";

  manager_->OnPause();
  EXPECT_FALSE(std::filesystem::exists(PathOf("Resume.bin")));
  EXPECT_EQ(manager_->pausedSessionNumber.load(), 1u);
  // The pause says what it kept, every digit of it.
  char gameTime[64];
  std::snprintf(gameTime, sizeof gameTime, "%.*g", 17, manager_->pausedGameTime.load());
  EXPECT_NE(LogText().find(std::string("[Manager]: Saved ") + gameTime + " as last gt for ses_id: 1"),
            std::string::npos)
      << LogText();
  EXPECT_NE(LogText().find(" as last ses_t for ses_id: 1"), std::string::npos);
  manager_->OnResume();
  // The resume forgot the device identifier: it is asked again (here a fresh one, with no client).
  EXPECT_NE(manager_->nyraManager->GetDeviceId(), deviceId);
  EXPECT_EQ(manager_->sessionNumber.load(), 2u);
  launches = Queued(vtotv3::kLaunchResumeEventType);
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_EQ(launches[1]->GetIntParameter(vtotv3::kLaunchTypeKey),
            static_cast<std::uint32_t>(vtotv3::kLaunchAfterPause));

  // Killed while resumed: the next instance finds the marker and reports the crash.
  Start();
  Launch();
  manager_->OnResume();
  launches = Queued(vtotv3::kLaunchResumeEventType);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0]->GetIntParameter(vtotv3::kLaunchTypeKey),
            static_cast<std::uint32_t>(vtotv3::kLaunchAfterCrash));
  EXPECT_EQ(manager_->sessionNumber.load(), 3u);
}

TEST_F(LifeCycleTest, CallsOutOfOrderAreLoggedAndIgnored) {
  Start();
  manager_->OnPause();
  manager_->OnResume();
  EXPECT_EQ(manager_->sessionNumber.load(), 0u);
  Launch();
  Launch();
  manager_->OnResume();
  manager_->OnResume();
  EXPECT_EQ(manager_->sessionNumber.load(), 1u);
  const std::string log = LogText();
  for (const char* line :
       {"AUT has paused but not previously resumed!", "AUT has resumed but not previously launched!",
        "AUT has called OnLaunch but was previously launched!", "AUT has resumed but not previously paused!"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(LifeCycleTest, QaSwitchesNeedTheInteger1AndTcpAddsAWorker) {
  const struct {
    const char* text;
    bool now;
    bool tcp;
  } rows[] = {
      {R"({"VTOT":{"NOW":1,"TCP":1}})", true, true},
      {R"({"VTOT":{"NOW":"1","TCP":1.0}})", false, false},
      {R"({"VTOT":null})", false, false},
      {R"([1])", false, false},
      {R"({"VTOT":{"TCP":1})", false, false},  // cut short
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    VTOTv3::SetNowSwitch(false);
    VTOTv3::SetTcpSwitch(false);
    dir_.Write("docs/QADEBUG.txt", row.text);
    vtotv3::TrackingManagerImpl::ReadQaSwitches(dir_.Str() + "/docs/QADEBUG.txt");
    EXPECT_EQ(VTOTv3::IsNowSwitchOn(), row.now);
    EXPECT_EQ(VTOTv3::IsTcpSwitchOn(), row.tcp);
  }
  EXPECT_EQ(vtotv3::TrackingManagerImpl::WorkerCount(2, false), 3u);
  EXPECT_EQ(vtotv3::TrackingManagerImpl::WorkerCount(4, false), 4u);
  EXPECT_EQ(vtotv3::TrackingManagerImpl::WorkerCount(4, true), 5u);
}

TEST_F(LifeCycleTest, TheProcessManagerReadsTheDocumentsRootAndKeepsItsFilesInAPrivateFolder) {
  kiv::PlatformConfig::Instance().qaPort = 0;
  dir_.Write("docs/QADEBUG.txt", R"({"VTOT":{"TCP":1}})");
  {
    vtotv3::TrackingManagerImpl manager(dir_.Str() + "/docs", dir_.Str() + "/app", {}, 4);
    EXPECT_EQ(manager.dataDirectory, dir_.Str() + "/docs/gv3/");
    EXPECT_EQ(std::filesystem::status(manager.dataDirectory).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(manager.dataDirectory + "Priority.bin"));
    EXPECT_EQ(manager.WorkerThreads(), 5u);
    ASSERT_TRUE(manager.qaServer);
    EXPECT_TRUE(manager.qaServer->IsListening());
    EXPECT_TRUE(manager.qaServer->LocalEndpoint().address().is_loopback());
  }
  // "gv3" taken by a file: the documents folder itself holds the files.
  VTOTv3::SetTcpSwitch(false);
  dir_.Write("other/gv3", "a file");
  vtotv3::TrackingManagerImpl manager(dir_.Str() + "/other", "", {}, 2);
  EXPECT_EQ(manager.dataDirectory, dir_.Str() + "/other/");
  EXPECT_EQ(manager.WorkerThreads(), 3u);
  EXPECT_FALSE(manager.qaServer);
}

TEST_F(LifeCycleTest, FourMegabytesFreeClosesTheIntake) {
  freeMB_ = 4;
  Start();
  Launch();
  manager_->OnResume();
  EXPECT_TRUE(manager_->notEnoughSpace);
  EXPECT_EQ(
      manager_->AddEventWithParameters(static_cast<int>(trackingtest::kPlainType), vtotv3::Value::FromString("x")), 2);
  EXPECT_FALSE(store_->trackingEnabled);
  freeMB_ = 5;
  Start();
  Launch();
  manager_->OnResume();
  EXPECT_FALSE(manager_->notEnoughSpace);
}

TEST_F(LifeCycleTest, EveryEventAcceptedBeforeAShutdownIsWrittenByIt) {
  // Accepted means written at exit: a shutdown right after a burst writes what the storing worker
  // had not drained yet, the real store on real files, over several shutdowns.
  std::size_t accepted = 0;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    Start();
    Launch();
    manager_->SpawnWorkers(4);
    manager_->OnResume();
    for (int i = 0; i < 50; ++i) {
      if (manager_->AddEvent(trackingtest::MakeEvent(trackingtest::kPlainType), false) == 1) ++accepted;
    }
    manager_->Shutdown();
    EXPECT_EQ(EventsIn(PathOf("Stream.bin")).size(), accepted);
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    EXPECT_TRUE(store_->incomingQueue.empty());
    EXPECT_TRUE(store_->overflowQueue.empty());
  }
  EXPECT_EQ(accepted, 250u);
}

TEST_F(LifeCycleTest, ShutdownJoinsEveryWorkerAfterTheStoringWorkerStoredWhatCame) {
  Start();
  Launch();
  manager_->SpawnWorkers(4);
  EXPECT_EQ(manager_->WorkerThreads(), 4u);
  manager_->OnResume();
  EXPECT_EQ(manager_->AddEvent(trackingtest::MakeEvent(trackingtest::kPlainType), false), 1);
  // Bounded wait; the flush requests stand in for the network tick, which moves parked events on.
  for (int i = 0; i < 2000 && EventsIn(PathOf("Stream.bin")).empty(); ++i) {
    store_->RequestBufferFlush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(EventsIn(PathOf("Stream.bin")).size(), 1u);
  manager_->Shutdown();
  EXPECT_EQ(manager_->WorkerThreads(), 0u);
  EXPECT_TRUE(manager_->io.stopped());
}

}  // namespace
