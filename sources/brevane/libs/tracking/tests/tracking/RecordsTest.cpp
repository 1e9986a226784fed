// The session, game-time and device records across restarts (a new store and manager over the same
// folder), damaged records reported and started afresh, the restart detection of the boot clock,
// the device event only on a change; and the invalid-event reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/FileIO.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::EventsIn;

class RecordsTest : public trackingtest::PlatformStoreTest {
 protected:
  // A fresh store and manager over the same data folder, as after a restart.
  vtotv3::TrackingManagerImpl& Restart() {
    manager_.reset();
    store_.reset();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    store_->manager = manager_.get();
    return *manager_;
  }
  // A restart as far as a resume, where the device is detected: launched, session 1, resumed.
  vtotv3::TrackingManagerImpl& Resumed() {
    vtotv3::TrackingManagerImpl& manager = Restart();
    manager.launched = true;
    manager.sessionNumber = 1;
    manager.resumed = true;
    return manager;
  }
  // The error ids of the Errors events written to the Priority queue so far.
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
  void WriteRecord(const std::string& name, const std::string& json) {
    Store();  // makes the data folder
    std::vector<std::uint8_t> bytes = trackingtest::Bytes(json);
    ASSERT_TRUE(vtotv3::FileIO::ReplaceStateRecord(PathOf(name), bytes).Ok());
  }
  void TearDown() override {
    manager_.reset();
    PlatformStoreTest::TearDown();
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
  trackingtest::HandBootClock boot_{10};
};

TEST_F(RecordsTest, SessionsAreNumberedAcrossRestartsAndADamagedRecordStartsAgain) {
  EXPECT_EQ(Restart().store.NextSessionId(), 1u);
  EXPECT_EQ(Restart().store.NextSessionId(), 2u);
  EXPECT_EQ(store_->NextSessionId(), 3u);
  EXPECT_TRUE(ErrorIds().empty());

  // A wrong magic: reported, and the numbering restarts.
  std::string bytes = dir_.Read("gv3/Sessions.bin");
  bytes[0] = static_cast<char>(bytes[0] ^ 0x55);
  dir_.Write("gv3/Sessions.bin", bytes);
  EXPECT_EQ(Restart().store.NextSessionId(), 1u);
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{131755}));
  EXPECT_EQ(Restart().store.NextSessionId(), 2u);

  // A record that is no event counts as damaged too.
  WriteRecord("Sessions.bin", "not json");
  EXPECT_EQ(Restart().store.NextSessionId(), 1u);
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{131755, 131755}));
}

TEST_F(RecordsTest, AnEmptyTimerFileIsMissingNotDamaged) {
  dir_.Write("gv3/Timer.bin", "");
  vtotv3::TrackingManagerImpl& manager = Restart();
  manager.gameTime = 12;
  EXPECT_EQ(store_->UpdateGameTime(), 12);
  EXPECT_TRUE(ErrorIds().empty());
  const auto stored = EventsIn(PathOf("Timer.bin"));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->GetIntParameter("previous_time"), 1700000000u);
  EXPECT_EQ(stored[0]->GetDoubleParameter("monotonic"), 10);
}

TEST_F(RecordsTest, GameTimeCarriesOverAndTheGapIsTaken) {
  WriteRecord("Timer.bin",
              R"({"data":{"ses_t":42.0,"gt":300.5,"previous_time":1699999000,"monotonic":4.0},"uuid":"x","ts":1})");
  vtotv3::TrackingManagerImpl& manager = Restart();
  EXPECT_DOUBLE_EQ(store_->UpdateGameTime(), 300.5);
  EXPECT_EQ(manager.sessionTime.load(), 42u);
  EXPECT_EQ(manager.timeBetweenSessions.load(), 1000u);
  EXPECT_FALSE(manager.deviceRestarted.load());
  // Taken once per run: a later update does not take them again.
  clock_.Set(1700000500);
  EXPECT_DOUBLE_EQ(store_->UpdateGameTime(), 300.5);
  EXPECT_EQ(manager.timeBetweenSessions.load(), 1000u);

  // A stored time later than now gives no gap.
  WriteRecord("Timer.bin", R"({"data":{"gt":1.0,"previous_time":1800000000},"uuid":"x","ts":1})");
  EXPECT_EQ(Restart().timeBetweenSessions.load(), 0u);
  store_->UpdateGameTime();
  EXPECT_TRUE(manager_->gapTaken.load());
  EXPECT_EQ(manager_->timeBetweenSessions.load(), 0u);

  // A damaged record is reported and the game time starts again.
  WriteRecord("Timer.bin", "{");
  EXPECT_EQ(Restart().store.UpdateGameTime(), 0);
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{131758}));
}

TEST_F(RecordsTest, AStoredSessionTimeOutsideThirtyTwoBitsIsBroughtIntoRange) {
  const std::pair<const char*, std::uint32_t> rows[] = {
      {"1e12", 4294967295u}, {"4294967296.0", 4294967295u}, {"-7.5", 0u}, {"4294967294.0", 4294967294u}};
  for (const auto& [stored, taken] : rows) {
    SCOPED_TRACE(stored);
    WriteRecord("Timer.bin", std::string(R"({"data":{"ses_t":)") + stored +
                                 R"(,"gt":1.0,"previous_time":1699999000},"uuid":"x","ts":1})");
    Restart().store.UpdateGameTime();
    EXPECT_EQ(manager_->sessionTime.load(), taken);
  }
}

TEST_F(RecordsTest, ABootClockFarBehindTheStoredOneMeansTheDeviceRestarted) {
  for (const auto& [stored, restarted] : {std::pair<double, bool>{1000, true}, {14, false}, {15.5, true}, {0, false}}) {
    SCOPED_TRACE(stored);
    WriteRecord("Timer.bin", R"({"data":{"gt":0,"previous_time":1700000000,"monotonic":)" + std::to_string(stored) +
                                 R"(},"uuid":"x","ts":1})");
    Restart().store.UpdateGameTime();
    EXPECT_EQ(manager_->deviceRestarted.load(), restarted);
  }
  // Not looked at once the manager runs.
  WriteRecord("Timer.bin", R"({"data":{"monotonic":1000},"uuid":"x","ts":1})");
  Restart().resumed = true;
  store_->UpdateGameTime();
  EXPECT_FALSE(manager_->deviceRestarted.load());
}

TEST_F(RecordsTest, TheDeviceEventGoesOutOnlyOnAChange) {
  trackingtest::FakeDeviceInfo& device = Device();
  Resumed().store.DetectDevice(false);
  ASSERT_EQ(store_->incomingQueue.size(), 1u);
  EXPECT_EQ(store_->incomingQueue.back()->GetType(), 51905u);
  const auto mtime = std::filesystem::last_write_time(PathOf("Device.bin"));

  Resumed().store.DetectDevice(false);
  EXPECT_TRUE(store_->incomingQueue.empty());
  store_->DetectDevice(true);
  EXPECT_EQ(store_->incomingQueue.size(), 1u);
  EXPECT_EQ(std::filesystem::last_write_time(PathOf("Device.bin")), mtime);

  device.osVersion = "13.0.0";
  Resumed().store.DetectDevice(false);
  ASSERT_EQ(store_->incomingQueue.size(), 1u);
  EXPECT_EQ(EventsIn(PathOf("Device.bin")).at(0)->GetStringParameter("fw"), "13.0.0");
  Resumed().store.DetectDevice(false);
  EXPECT_TRUE(store_->incomingQueue.empty());

  // A damaged record is reported and counts as a change.
  WriteRecord("Device.bin", "[");
  Resumed().store.DetectDevice(false);
  EXPECT_EQ(store_->incomingQueue.size(), 1u);
  EXPECT_EQ(ErrorIds(), (std::vector<std::uint32_t>{131757}));
}

TEST_F(RecordsTest, OnlyAnInvalidEventThatIsNoReportIsReported) {
  vtotv3::EventStore& store = Store();
  store.ReportInvalidEvent(*trackingtest::MakeEvent(trackingtest::kPlainType), 162004, "ctx");
  EXPECT_TRUE(EventsIn(PathOf("Priority.bin")).empty());
  EXPECT_EQ(LogText().find("Generated event to be rejected"), std::string::npos);

  vtotv3::Event untyped;
  store.ReportInvalidEvent(untyped, 162004, "[Manager]: (!) Invalid event detected from PUSHBACK!");
  auto reports = EventsIn(PathOf("Priority.bin"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]->GetStringParameter("error_reason"),
            "[Manager]: (!) Invalid event detected from PUSHBACK! # ValidationStatus: 1");
  EXPECT_EQ(reports[0]->GetIntParameter("error_tracker_id"), 162004u);
  EXPECT_NE(LogText().find("[Manager]: Generated event to be rejected. UUID: " + reports[0]->GetUUID()),
            std::string::npos);

  // A report fails validation itself, yet never makes another.
  store.ReportInvalidEvent(*reports[0], 162004, "again");
  EXPECT_EQ(EventsIn(PathOf("Priority.bin")).size(), 1u);
}

}  // namespace
