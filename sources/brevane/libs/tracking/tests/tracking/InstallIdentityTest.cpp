// The install identity: "InstallInfo.bin" on a clean start, after damage and when empty; the
// reinstall event when the keychain's marker outlived the data; identifier changes against the
// keychain, with advertising tracking off; no reinstall on a later resume.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Porting.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Uuid.h"

namespace {

using trackingtest::EventsIn;

class InstallIdentityTest : public trackingtest::PlatformStoreTest {
 protected:
  vtotv3::TrackingManagerImpl& Restart(bool firstLaunch) {
    manager_.reset();
    store_.reset();
    manager_ = std::make_unique<vtotv3::TrackingManagerImpl>(Store());
    store_->manager = manager_.get();
    manager_->launched = true;
    manager_->sessionNumber = 1;
    manager_->resumed = true;
    manager_->firstLaunch = firstLaunch;
    return *manager_;
  }
  void TearDown() override {
    manager_.reset();
    PlatformStoreTest::TearDown();
  }
  std::vector<std::uint32_t> ErrorIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& event : EventsIn(PathOf("Priority.bin"))) {
      if (event->GetType() == vtotv3::kErrorsEventType) ids.push_back(event->GetIntParameter("error_tracker_id"));
    }
    return ids;
  }
  std::vector<std::shared_ptr<vtotv3::Event>> Queued() {
    std::lock_guard<std::mutex> hold(store_->incomingLock);
    return {store_->incomingQueue.begin(), store_->incomingQueue.end()};
  }

  std::unique_ptr<vtotv3::TrackingManagerImpl> manager_;
};

TEST_F(InstallIdentityTest, InstallInfoOnACleanStartAfterDamageAndWhenEmpty) {
  Restart(true).LoadInstallInfo();
  const std::uint32_t id = manager_->installId;
  EXPECT_GE(id, 1u);
  EXPECT_LE(id, 1000000u);
  EXPECT_EQ(manager_->installTimestamp.load(), 1700000000u);
  EXPECT_TRUE(std::filesystem::exists(PathOf("InstallInfo.bin")));
  // The next launch reads it back.
  Restart(false).LoadInstallInfo();
  EXPECT_EQ(manager_->installId.load(), id);
  EXPECT_TRUE(ErrorIds().empty());

  // A bad checksum: reported once, the file made again with a new draw.
  std::string bytes = dir_.Read("gv3/InstallInfo.bin");
  bytes[12 + 8] ^= 0x20;  // inside the record's checksum
  dir_.Write("gv3/InstallInfo.bin", bytes);
  vtotv3::Uuid::SeedInstallIds(7);
  Restart(false).LoadInstallInfo();
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{131769});
  const std::uint32_t redrawn = manager_->installId;
  Restart(false).LoadInstallInfo();
  EXPECT_EQ(manager_->installId.load(), redrawn);

  // An empty file is made again without a report.
  dir_.Write("gv3/InstallInfo.bin", "");
  Restart(false).LoadInstallInfo();
  EXPECT_EQ(ErrorIds(), std::vector<std::uint32_t>{131769});
  EXPECT_GT(std::filesystem::file_size(PathOf("InstallInfo.bin")), 0u);
}

TEST_F(InstallIdentityTest, ReinstallIsReportedWhenTheMarkerOutlivedTheData) {
  Device();
  // An earlier install left its marker and another vendor id in the keychain.
  ASSERT_TRUE(
      vtotv3::Porting::SetPersistentValue(vtotv3::Porting::kInstallMarkerKey, vtotv3::Porting::kInstallMarkerValue));
  ASSERT_TRUE(vtotv3::Porting::SetPersistentValue("idfv_old", "11111111-2222-3333-4444-555555555555"));
  Restart(true).platform = layer_;
  manager_->CheckReinstall();
  const auto events = Queued();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]->GetType(), 51933u);
  EXPECT_EQ(events[1]->GetType(), vtotv3::kIdentifiersChangedEventType);
  EXPECT_EQ(events[1]->GetStringParameter("idfv_old"), "11111111-2222-3333-4444-555555555555");
  EXPECT_EQ(events[1]->GetIntParameter("reinstall"), 1u);
  EXPECT_EQ(vtotv3::Porting::GetPersistentValue("idfv_old"), events[1]->GetStringParameter("idfv_new"));

  // A later resume of the same install: no reinstall, and with the identifiers kept no change.
  Restart(false).platform = layer_;
  manager_->CheckReinstall();
  EXPECT_TRUE(Queued().empty());
}

TEST_F(InstallIdentityTest, WithAdTrackingOffAnAdvertisingIdChangeAloneReportsNothing) {
  Device();
  ASSERT_TRUE(vtotv3::Porting::SetPersistentValue("idfa_old", "AAAAAAAA-0000-0000-0000-000000000000"));
  ASSERT_TRUE(vtotv3::Porting::SetPersistentValue("idfv_old", vtotv3::Porting::GetIdentifierForVendor() == "Undefined"
                                                                  ? std::string("0")
                                                                  : vtotv3::Porting::GetIdentifierForVendor()));
  Restart(true).platform = layer_;
  manager_->CheckReinstall();
  // First install on this device: the marker is written, nothing is reported.
  EXPECT_TRUE(Queued().empty());
  EXPECT_TRUE(vtotv3::Porting::HasInstallMarker());
}

}  // namespace
