#pragma once
// The SDK's own events. Each is an internal event (the store files it in the Priority queue
// whatever the descriptor says) whose constructor writes its root "type" and its parameters, in a
// fixed order; empty texts are stored as "N/A".
//
//   LaunchResumeEvent        51856   at launch and resume
//   UserDeviceEvent          51905   the device's description, sent when it changed
//   IdentifiersChangedEvent  165409  changed advertising or vendor identifiers, or a reinstall
//   TokenControlEvent        8       an access token for the storage
//   LinkControlEvent         2       a package's event went out (QA)
//   UnlinkControlEvent       3       its answer was 200 (QA)
//   MessageControlEvent      4       any other answer status (QA)
//   LibraryControlEvent      5       a library's log record; carries a second "type" in its data
//   ErrorEvent               51885   a failure: error id, reason and the UUID concerned ("N/A")
//   ValidationStatusEvent    (none)  an event or package that failed validation; "rejected_event"
//                                    marks it, so it is never reported again
#include <cstdint>
#include <memory>
#include <string>

#include "tracking/Event.h"

namespace vtotv3 {

inline constexpr std::uint32_t kLaunchResumeEventType = 51856;
inline constexpr std::uint32_t kUserDeviceEventType = 51905;
inline constexpr std::uint32_t kIdentifiersChangedEventType = 165409;
inline constexpr std::uint32_t kErrorsEventType = 51885;
inline constexpr std::uint32_t kLinkControlType = 2;
inline constexpr std::uint32_t kUnlinkControlType = 3;
inline constexpr std::uint32_t kMessageControlType = 4;
inline constexpr std::uint32_t kLibraryControlType = 5;
inline constexpr std::uint32_t kTokenControlType = 8;

// "launch_type" and "crash_detection" values.
inline constexpr std::int32_t kFirstLaunch = 100002;
inline constexpr std::int32_t kLaunchAfterCrash = 100003;
inline constexpr std::int32_t kLaunchAfterPause = 100004;
inline constexpr std::int32_t kCrashDetected = 100005;
inline constexpr std::int32_t kNoCrash = 100006;
// "limit_ad_tracking" values.
inline constexpr std::int32_t kAdTrackingEnabled = 234359;
inline constexpr std::int32_t kAdTrackingLimited = 234361;

inline constexpr char kCrashDetectionKey[] = "crash_detection";
inline constexpr char kLaunchTypeKey[] = "launch_type";
inline constexpr char kTimeBetweenSessionsKey[] = "time_between_sessions";
inline constexpr char kTimeSpentKey[] = "time_spent";
inline constexpr char kPreviousTimeKey[] = "previous_time";
inline constexpr char kCarrierKey[] = "carrier";
inline constexpr char kDeviceCountryKey[] = "d_country";
inline constexpr char kDeviceLanguageKey[] = "d_lang";
inline constexpr char kDeviceNameKey[] = "d_name";
inline constexpr char kDeviceFamilyKey[] = "d_device_family";
inline constexpr char kFirmwareKey[] = "fw";
inline constexpr char kVtotRevKey[] = "vtot_rev";
inline constexpr char kLimitAdTrackingKey[] = "limit_ad_tracking";
inline constexpr char kIdfaOldKey[] = "idfa_old";
inline constexpr char kIdfaNewKey[] = "idfa_new";
inline constexpr char kIdfvOldKey[] = "idfv_old";
inline constexpr char kIdfvNewKey[] = "idfv_new";
inline constexpr char kReinstallKey[] = "reinstall";
inline constexpr char kErrorTrackerIdKey[] = "error_tracker_id";
inline constexpr char kVtotRevisionKey[] = "vtot_revision";
inline constexpr char kErrorReasonKey[] = "error_reason";
inline constexpr char kEventOrPackageUuidKey[] = "event_or_package_uuid";
inline constexpr char kRejectedEventKey[] = "rejected_event";
inline constexpr char kForUuidKey[] = "for_uuid";
inline constexpr char kWithMessageKey[] = "with_message";
inline constexpr char kFromLibraryKey[] = "from_library";
inline constexpr char kHasLoggedKey[] = "has_logged";

// The SDK revision the events and packages carry: 0 until the manager starts its workers.
std::uint32_t SdkRevision();
void SetSdkRevision(std::uint32_t revision);

class LaunchResumeEvent : public Event {
 public:
  LaunchResumeEvent(bool firstLaunch, bool afterPause, bool crashed, std::uint32_t timeSpent,
                    std::uint32_t minutesBetweenSessions);
};

// Reads the device through tracking/Porting.h and the live platform layer.
class UserDeviceEvent : public Event {
 public:
  UserDeviceEvent();
  static std::shared_ptr<Event> Make();
};

class IdentifiersChangedEvent : public Event {
 public:
  IdentifiersChangedEvent(const std::string& idfaOld, const std::string& idfaNew, const std::string& idfvOld,
                          const std::string& idfvNew, int reinstall);
};

class TokenControlEvent : public Event {
 public:
  explicit TokenControlEvent(const std::string& token);
};

class LinkControlEvent : public Event {
 public:
  explicit LinkControlEvent(const std::string& uuid);
};

class UnlinkControlEvent : public Event {
 public:
  explicit UnlinkControlEvent(const std::string& uuid);
};

class MessageControlEvent : public Event {
 public:
  MessageControlEvent(const std::string& uuid, const std::string& message);
};

class LibraryControlEvent : public Event {
 public:
  LibraryControlEvent(const std::string& library, const std::string& logged, int kind);
};

// Logs the reason (and " # " and the UUID unless it is "N/A") at level 3. Error 4 marks the event
// as added while paused.
class ErrorEvent : public Event {
 public:
  ErrorEvent(int errorId, const std::string& reason, const std::string& uuid);
};

std::shared_ptr<Event> MakeErrorEvent(int errorId, const std::string& reason, const std::string& uuid);

// No "type" (it fails validation with code 1 by design); logs the reason at level 3.
class ValidationStatusEvent : public Event {
 public:
  ValidationStatusEvent(int status, const std::string& reason);
  static std::shared_ptr<Event> Make(int status, const std::string& reason);
};

}  // namespace vtotv3
