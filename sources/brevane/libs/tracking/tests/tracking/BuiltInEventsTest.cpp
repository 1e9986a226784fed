// The SDK's own events: the launch flags' rows, the error event's log line and its "N/A", the
// device event with and without a platform layer, the control events (the library event's two
// "type" keys) and the validation-status event that validation refuses on purpose.
#include <gtest/gtest.h>

#include <string>

#include "TrackingPlatformSupport.h"
#include "tracking/BuiltInEvents.h"

namespace {

using trackingtest::MemberNames;

class BuiltInEventsTest : public trackingtest::PlatformStoreTest {};

TEST_F(BuiltInEventsTest, LaunchFlagsGiveTheirTypesAndTimes) {
  struct Row {
    bool first, afterPause, crashed;
    int launchType, crash;
    unsigned between, spent;
  };
  // A first launch outranks the other flags: the first row has all three set, yet gives 100002, no
  // crash (100006) and zero for both times. Otherwise afterPause chooses between 100004 and
  // 100003. A crash gives 100005 and sets the time spent to 0, although 50 is passed in, while the
  // gap of 7 is kept.
  const Row rows[] = {
      {true, true, true, 100002, 100006, 0, 0},
      {false, true, false, 100004, 100006, 7, 50},
      {false, false, true, 100003, 100005, 7, 0},
      {false, false, false, 100003, 100006, 7, 50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.launchType);
    // The fourth argument, 50, ends up in "time_spent" and the fifth, 7, in
    // "time_between_sessions".
    vtotv3::LaunchResumeEvent event(row.first, row.afterPause, row.crashed, 50, 7);
    EXPECT_TRUE(event.isInternal);
    EXPECT_EQ(event.GetType(), 51856u);
    EXPECT_EQ(static_cast<int>(event.GetIntParameter("launch_type")), row.launchType);
    EXPECT_EQ(static_cast<int>(event.GetIntParameter("crash_detection")), row.crash);
    EXPECT_EQ(event.GetIntParameter("time_between_sessions"), row.between);
    EXPECT_EQ(event.GetIntParameter("time_spent"), row.spent);
    // This value is the same for each row, whatever the launch flags are.
    EXPECT_EQ(event.GetIntParameter("previous_time"), 1700000000u);
    // Comparing vectors fixes the order of the members as well as their presence, so reordering
    // the parameters in the event breaks this check.
    EXPECT_EQ(MemberNames(event.GetRoot()["data"]),
              (std::vector<std::string>{"time_between_sessions", "time_spent", "launch_type", "crash_detection",
                                        "previous_time"}));
  }
}

TEST_F(BuiltInEventsTest, TheErrorEventLogsItsReasonAndTheUuidUnlessThereIsNone) {
  // The revision is shared state outside the events, so it is set before they are built and put
  // back to 0 afterwards. The check for 56487 further down runs after that reset, which shows that
  // an event stores the revision when it is made.
  vtotv3::SetSdkRevision(56487);
  const auto plain = vtotv3::MakeErrorEvent(131755, "[Manager]: broken", "N/A");
  const auto withUuid = vtotv3::MakeErrorEvent(2, "[Manager]: cannot write", "0a1b2c3d-0000-4000-8000-000000000001");
  const auto empty = vtotv3::MakeErrorEvent(4, "", "N/A");
  vtotv3::SetSdkRevision(0);
  const std::string log = LogText();
  // With "N/A" as the uuid the line ends right after the reason. A real uuid is appended after a
  // second " # ", as the next check shows.
  EXPECT_NE(log.find("# [Manager]: broken\n"), std::string::npos) << log;
  EXPECT_NE(log.find("# [Manager]: cannot write # 0a1b2c3d-0000-4000-8000-000000000001\n"), std::string::npos) << log;

  EXPECT_EQ(plain->GetType(), 51885u);
  EXPECT_EQ(plain->GetIntParameter("error_tracker_id"), 131755u);
  EXPECT_EQ(plain->GetIntParameter("vtot_revision"), 56487u);
  EXPECT_EQ(plain->GetStringParameter("event_or_package_uuid"), "N/A");
  // An empty reason is stored as "N/A", so the parameter is present even when there is nothing to
  // report.
  EXPECT_EQ(empty->GetStringParameter("error_reason"), "N/A");
  EXPECT_EQ(MemberNames(plain->GetRoot()["data"]),
            (std::vector<std::string>{"error_tracker_id", "vtot_revision", "error_reason", "event_or_package_uuid"}));
  // Only the error 4 (an event added while paused) carries the paused mark.
  EXPECT_TRUE(empty->addedWhilePaused);
  EXPECT_FALSE(withUuid->addedWhilePaused);
  EXPECT_TRUE(plain->isInternal);
}

TEST_F(BuiltInEventsTest, TheDeviceEventReadsTheLayerOrSaysNotAvailable) {
  trackingtest::FakeDeviceInfo& device = Device();
  // The fake device must be changed before the event is built, because the constructor reads the
  // layer. The country "XX" counts as unknown and comes out as "N/A" below.
  device.country = "XX";
  kiv::PlatformConfig::Instance().advertisingTrackingEnabled = true;
  vtotv3::UserDeviceEvent present;
  EXPECT_EQ(present.GetType(), 51905u);
  EXPECT_EQ(present.GetStringParameter("carrier"), "20801");
  EXPECT_EQ(present.GetStringParameter("d_country"), "N/A");
  EXPECT_EQ(present.GetStringParameter("d_lang"), "fr");
  EXPECT_EQ(present.GetStringParameter("d_name"), "x86_64");
  EXPECT_EQ(present.GetStringParameter("d_device_family"), "Unspecified");
  EXPECT_EQ(present.GetStringParameter("fw"), "12.8.0");
  // 234359 is the value with a layer present and advertising tracking enabled; without a layer the
  // event gives 234361, as checked at the end of this test.
  EXPECT_EQ(present.GetIntParameter("limit_ad_tracking"), 234359u);
  EXPECT_EQ(MemberNames(present.GetRoot()["data"]),
            (std::vector<std::string>{"carrier", "d_country", "d_lang", "d_name", "d_device_family", "fw", "vtot_rev",
                                      "limit_ad_tracking"}));

  // From here on there is no platform layer. The second event must still be constructible and fill
  // each text it would have read from the layer with "N/A".
  layer_.reset();
  vtotv3::UserDeviceEvent absent;
  for (const char* key : {"carrier", "d_country", "d_lang", "d_name", "d_device_family", "fw"}) {
    EXPECT_EQ(absent.GetStringParameter(key), "N/A") << key;
  }
  EXPECT_EQ(absent.GetIntParameter("limit_ad_tracking"), 234361u);
}

TEST_F(BuiltInEventsTest, ControlEventsCarryTheirTypesAndTexts) {
  vtotv3::LibraryControlEvent library("CRM", "", 1);
  // GetType reads the event's own type, 5, while GetIntParameter("type") reads the member inside
  // "data", which holds the constructor's third argument, 1. Mixing up the two levels would
  // confuse these numbers.
  EXPECT_EQ(library.GetType(), 5u);
  EXPECT_EQ(library.GetIntParameter("type"), 1u);
  EXPECT_EQ(library.GetStringParameter("has_logged"), "N/A");
  EXPECT_EQ(MemberNames(library.GetRoot()["data"]), (std::vector<std::string>{"from_library", "has_logged", "type"}));

  vtotv3::MessageControlEvent message("u-1", "503");
  EXPECT_EQ(message.GetType(), 4u);
  EXPECT_EQ(message.GetStringParameter("with_message"), "503");
  EXPECT_EQ(vtotv3::LinkControlEvent("u-2").GetType(), 2u);
  EXPECT_EQ(vtotv3::UnlinkControlEvent("u-3").GetStringParameter("for_uuid"), "u-3");
  EXPECT_EQ(vtotv3::TokenControlEvent("tok").GetType(), 8u);

  vtotv3::IdentifiersChangedEvent changed("a", "", "v", "w", 1);
  EXPECT_EQ(changed.GetType(), 165409u);
  // Just the empty identifier is replaced: the new idfa was passed as "" and becomes "N/A".
  EXPECT_EQ(changed.GetStringParameter("idfa_new"), "N/A");
  EXPECT_EQ(MemberNames(changed.GetRoot()["data"]),
            (std::vector<std::string>{"idfa_old", "idfa_new", "idfv_old", "idfv_new", "reinstall"}));
}

TEST_F(BuiltInEventsTest, TheValidationStatusEventIsRefusedByValidationAndMarked) {
  const auto report = vtotv3::ValidationStatusEvent::Make(162006, "[Manager]: (!) Invalid package detected !");
  EXPECT_FALSE(report->HasType());
  // The result 1 is a refusal, for an event that was given no type. Giving this report a type
  // would change what the test pins down.
  EXPECT_EQ(report->Validate(), 1);
  EXPECT_EQ(report->GetIntParameter("rejected_event"), 1u);
  EXPECT_EQ(report->GetIntParameter("error_tracker_id"), 162006u);
  EXPECT_TRUE(report->isInternal);
  EXPECT_EQ(MemberNames(report->GetRoot()["data"]),
            (std::vector<std::string>{"rejected_event", "error_tracker_id", "vtot_revision", "error_reason"}));
  // Nothing here pushes the event to the store, so the log line comes from making it.
  EXPECT_NE(LogText().find("# [Manager]: (!) Invalid package detected !\n"), std::string::npos);
}

}  // namespace
