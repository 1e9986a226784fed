// The envelope a package fills by itself: the member order, the global device id's checks, the
// advertising id's three outcomes, the location and its one log line, and the local time stamp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "TrackingTestSupport.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/EventList.h"
#include "tracking/TrackingManagerImpl.h"

namespace {

using trackingtest::MemberNames;
using trackingtest::Text;
using vtotv3::EventList;
using vtotv3::PackageSources;

// A locator whose answers the test sets.
class HandLocator final : public PlatformGeoLocator {
 public:
  // The two answers are separate so that a test can fail either one alone. Both start true, which
  // gives a package with a place.
  bool running = true;
  bool located = true;
  // The first two numbers come out as latitude and longitude, and the fourth, 65.0, as accuracy.
  // The third, 35.0, has no member in the expected envelope.
  GeoLocation place{48.85, 2.35, 35.0, 65.0};
  bool IsRunning() override { return running; }
  bool HasLocation() override { return located; }
  GeoLocation GetLocation() override { return place; }
};

// Fixes what a package reads from its surroundings (interface name, advertising switch, locator,
// SDK revision), so that tests can compare exact values.
class AutomaticParametersTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    // With this interface name set, the tests expect the mac member to be 02:00:00:00:00:00.
    kiv::PlatformConfig::Instance().networkInterface = "brv-none0";
    kiv::PlatformConfig::Instance().advertisingTrackingEnabled = false;
    Device();
    auto locator = std::make_unique<HandLocator>();
    // The raw pointer must be taken before the move, which leaves the local unique_ptr null. From
    // then on the layer owns the locator and the test merely steers it.
    locator_ = locator.get();
    layer_->geoLocator = std::move(locator);
    vtotv3::SetSdkRevision(56487);
  }
  void TearDown() override {
    // The revision is set through a free function and would outlast the fixture, so it is put back
    // to 0 for later tests.
    vtotv3::SetSdkRevision(0);
    PlatformStoreTest::TearDown();
  }
  // Returns a new object on each call, so a test can change one field, such as accountId or
  // platform, without touching the others. The platform layer itself is shared, not copied.
  PackageSources Sources() const {
    PackageSources sources;
    sources.deviceId = "anonymous:keld";
    sources.dataCenterId = "eu-west";
    sources.accountId = "123456789012345";
    sources.gameId = 52001;
    sources.version = "1.0.3";
    sources.clientId = "brevane:52001:1.0.3:linux:store";
    sources.installTimestamp = 1690000000;
    sources.installId = 424242;
    sources.platform = layer_;
    return sources;
  }
  // Goes through the serialized text, so the tests check what is really written, member order
  // included.
  static vtotv3::JsonDocument Read(const EventList& package) {
    std::vector<std::uint8_t> text;
    package.Serialize(text);
    vtotv3::JsonDocument document;
    document.Parse(Text(text).c_str());
    return document;
  }

  // Not owned; usable while the layer keeps the locator given to it in SetUp.
  HandLocator* locator_ = nullptr;
};

TEST_F(AutomaticParametersTest, AFreshPackageCarriesEveryMemberInOrder) {
  const EventList package(Sources());
  const vtotv3::JsonDocument document = Read(package);
  std::vector<std::string> expected = {
      "events",    "anon_id", "data_center_id", "ndid", "vgid",       "ver",        "client_id",
      "platform",  "ts",      "ts_local",       "uuid", "install_ts", "install_id", "vtot_rev",
      "proto_ver", "idfa",    "idfv",           "mac",  "latitude",   "longitude",  "accuracy"};
  // The vectors are compared element by element, so a missing, extra or moved member fails.
  EXPECT_EQ(MemberNames(document), expected);

  EXPECT_STREQ(document["anon_id"].GetString(), "anonymous:keld");
  EXPECT_STREQ(document["data_center_id"].GetString(), "eu-west");
  EXPECT_STREQ(document["ndid"].GetString(), "123456789012345");
  EXPECT_EQ(document["vgid"].GetUint(), 52001u);
  EXPECT_STREQ(document["platform"].GetString(), "ios");
  // This test sets no clock of its own; it needs the one it starts with to read exactly
  // 1700000000.
  EXPECT_EQ(document["ts"].GetUint(), 1700000000u);
  EXPECT_EQ(document["install_ts"].GetUint(), 1690000000u);
  EXPECT_EQ(document["install_id"].GetUint(), 424242u);
  EXPECT_EQ(document["vtot_rev"].GetUint(), 56487u);
  // The revision given in SetUp appears twice, as a number in vtot_rev and inside this text.
  EXPECT_STREQ(document["proto_ver"].GetString(), "Binary/56487");
  EXPECT_STREQ(document["idfa"].GetString(), "N/A");
  EXPECT_STREQ(document["mac"].GetString(), "02:00:00:00:00:00");
  EXPECT_EQ(document["latitude"].GetDouble(), 48.85);
  EXPECT_EQ(document["longitude"].GetDouble(), 2.35);
  EXPECT_EQ(document["accuracy"].GetDouble(), 65.0);
  // A UUID in text form has 32 hex digits and 4 hyphens.
  EXPECT_EQ(package.GetUUID().size(), 36u);
  EXPECT_EQ(LogText().find("[GeoLocation]"), std::string::npos);
}

// Kept and logged are separate columns because an id can be dropped without a log line. The limits
// are tried from both sides: 20 digits stay and 21 go, and leading zeros do no harm when another
// digit follows.
TEST_F(AutomaticParametersTest, TheGlobalDeviceIdIsKeptOnlyWhenItIsOneToTwentyDigits) {
  struct Case {
    std::string id;
    bool kept;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"12345678901234567890", true, false},
      {"7", true, false},
      {"123456789012345678901", false, true},
      {"12345a", false, true},
      {"", false, true},
      {"000000000000", false, false},
      {"0000000000001", true, false},
      {"-42", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id \"" + c.id + "\"");
    // The text searched for below ends with the id and no line end, so it could also match the
    // start of a longer id's line. Removing the log leaves just this case's lines.
    std::filesystem::remove(dir_.Path() / "docs" / "QADEBUG_LOG.txt");
    PackageSources sources = Sources();
    sources.accountId = c.id;
    const vtotv3::JsonDocument document = Read(EventList(sources));
    EXPECT_EQ(document.HasMember("ndid"), c.kept);
    if (c.kept) {
      EXPECT_EQ(document["ndid"].GetString(), c.id);
    }
    EXPECT_EQ(LogText().find("[EventList]: (!) Validation failed for key # value: ndid # " + c.id) != std::string::npos,
              c.logged);
  }
}

TEST_F(AutomaticParametersTest, TheAdvertisingIdIsNotAvailableWhileTrackingIsOffAndAbsentWhenUndefined) {
  // Off: "N/A". On: this device's identifier, which a desktop never has ("Undefined"): no member.
  EXPECT_STREQ(Read(EventList(Sources()))["idfa"].GetString(), "N/A");
  // Changes the shared configuration object; SetUp switches it off again for the next test.
  kiv::PlatformConfig::Instance().advertisingTrackingEnabled = true;
  EXPECT_FALSE(Read(EventList(Sources())).HasMember("idfa"));
  // Without the platform layer the switch is not asked: "N/A", and no location either.
  PackageSources sources = Sources();
  // Clears the pointer in this copy alone. The advertising switch is still on from above, so "N/A"
  // here can't have come from it.
  sources.platform.reset();
  const vtotv3::JsonDocument document = Read(EventList(sources));
  EXPECT_STREQ(document["idfa"].GetString(), "N/A");
  EXPECT_STREQ(document["mac"].GetString(), "02:00:00:00:00:00");
  EXPECT_FALSE(document.HasMember("latitude"));
  EXPECT_NE(LogText().find("with status: Status::PLATFORM_DATA_CANNOT_BE_RETRIEVED"), std::string::npos);
}

TEST_F(AutomaticParametersTest, NoLocationLeavesThePlaceOutAndLogsItsStatusOnce) {
  struct Case {
    bool running;
    bool located;
    const char* status;
  };
  // Each case fails one answer and leaves the other good, so each status is traced to its own
  // cause.
  for (const Case& c :
       {Case{false, true, "Status::NOT_AVAILABLE"}, Case{true, false, "Status::NO_VALID_COORDINATES"}}) {
    SCOPED_TRACE(c.status);
    std::filesystem::remove(dir_.Path() / "docs" / "QADEBUG_LOG.txt");
    locator_->running = c.running;
    locator_->located = c.located;
    const EventList package(Sources());
    const vtotv3::JsonDocument document = Read(package);
    for (const char* name : {"latitude", "longitude", "accuracy"}) EXPECT_FALSE(document.HasMember(name)) << name;
    const std::string line =
        "[GeoLocation]: Failed for package UUID: " + package.GetUUID() + " with status: " + c.status + "\n";
    const std::string log = LogText();
    const auto at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // Looks for a second location line after the first. If the first was not found, npos + 1 wraps
    // to 0 and the whole log is searched.
    EXPECT_EQ(log.find("[GeoLocation]", at + 1), std::string::npos) << log;
  }
  EXPECT_EQ(vtotv3::LocationStatusName(0), "Status::OK");
  EXPECT_EQ(vtotv3::LocationStatusName(3), "Status::PLATFORM_DATA_CANNOT_BE_RETRIEVED");
  // Numbers outside the named statuses, above or below, give the bare prefix.
  EXPECT_EQ(vtotv3::LocationStatusName(4), "Status::");
  EXPECT_EQ(vtotv3::LocationStatusName(-1), "Status::");
}

TEST_F(AutomaticParametersTest, TheLocalTimeStampIsAheadByTheZonesOffset) {
  // In a POSIX TZ string the number is what must be added to local time to get UTC, so -2 means
  // two hours ahead. The object has to live until the package is built.
  trackingtest::PinnedZone zone("XYZ-2");  // UTC+2, no daylight saving
  const vtotv3::JsonDocument document = Read(EventList(Sources()));
  // Widened to a signed type before subtracting, so a local time behind UTC would show as a
  // negative number and not wrap. Two hours are 2 * 3600 = 7200.
  EXPECT_EQ(static_cast<std::int64_t>(document["ts_local"].GetUint()) - document["ts"].GetUint(), 7200);
}

TEST_F(AutomaticParametersTest, AManagerWithoutOnlineClientGivesTheLinksDefaults) {
  vtotv3::TrackingManagerImpl manager(Store());
  manager.gameId = 52001;
  manager.gameVersion = "2.1";
  manager.installId = 9;
  manager.platform = layer_;
  // The fields set on the manager above travel through this object into the package; the rest are
  // defaults.
  const PackageSources sources = PackageSources::Of(manager);
  EXPECT_EQ(sources.deviceId.size(), 36u);
  EXPECT_TRUE(sources.dataCenterId.empty());
  EXPECT_EQ(sources.accountId, "000000000000");
  const vtotv3::JsonDocument document = Read(EventList(sources));
  // An empty data center id leaves its member out instead of writing an empty text. The default
  // account id is left out too, but without the validation line that a malformed one causes.
  EXPECT_FALSE(document.HasMember("data_center_id"));
  EXPECT_FALSE(document.HasMember("ndid"));
  EXPECT_EQ(document["vgid"].GetUint(), 52001u);
  EXPECT_STREQ(document["ver"].GetString(), "2.1");
  EXPECT_EQ(document["install_id"].GetUint(), 9u);
  EXPECT_EQ(LogText().find("Validation failed"), std::string::npos);
}

}  // namespace
