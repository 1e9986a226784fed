#include "tracking/BuiltInEvents.h"

#include <atomic>
#include <memory>

#include "platform/PlatformLayer.h"
#include "tracking/Log.h"
#include "tracking/Porting.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

std::atomic<std::uint32_t> sdkRevision{0};

void SetU32(Event& event, const char* key, std::uint32_t number) {
  Value value(number);
  event.SetParameter(key, value.ToJson());
}

void SetI32(Event& event, const char* key, std::int32_t number) {
  Value value(number);
  event.SetParameter(key, value.ToJson());
}

void SetRootType(Event& event, std::uint32_t type) {
  event.isInternal = true;
  event.SetType(static_cast<int>(type));
}

}  // namespace

std::uint32_t SdkRevision() { return sdkRevision.load(std::memory_order_acquire); }

void SetSdkRevision(std::uint32_t revision) { sdkRevision.store(revision, std::memory_order_release); }

LaunchResumeEvent::LaunchResumeEvent(bool firstLaunch, bool afterPause, bool crashed, std::uint32_t timeSpent,
                                     std::uint32_t minutesBetweenSessions)
    : Event(false) {
  SetRootType(*this, kLaunchResumeEventType);
  SetU32(*this, kTimeBetweenSessionsKey, firstLaunch ? 0u : minutesBetweenSessions);
  SetU32(*this, kTimeSpentKey, crashed ? 0u : timeSpent);
  std::int32_t launchType = kLaunchAfterCrash;
  if (afterPause) launchType = kLaunchAfterPause;
  if (firstLaunch) launchType = kFirstLaunch;
  SetI32(*this, kLaunchTypeKey, launchType);
  SetI32(*this, kCrashDetectionKey, crashed && !firstLaunch ? kCrashDetected : kNoCrash);
  SetU32(*this, kPreviousTimeKey, static_cast<std::uint32_t>(WallClock::Current().NowSeconds()));
}

UserDeviceEvent::UserDeviceEvent() : Event(false) {
  SetRootType(*this, kUserDeviceEventType);
  SetStringParameter(kCarrierKey, Porting::GetCarrier());
  SetStringParameter(kDeviceCountryKey, Porting::GetCountry());
  SetStringParameter(kDeviceLanguageKey, Porting::GetLanguage());
  const std::shared_ptr<PlatformLayer> layer = PlatformLayer::GetInstance().lock();
  const bool present = layer && layer->deviceInfo;
  SetStringParameter(kDeviceNameKey, present ? layer->deviceInfo->GetModel() : std::string(kNotAvailable));
  SetStringParameter(kDeviceFamilyKey, Porting::GetDeviceFamily());
  SetStringParameter(kFirmwareKey, Porting::GetOsVersion());
  SetU32(*this, kVtotRevKey, SdkRevision());
  SetI32(*this, kLimitAdTrackingKey,
         present && DeviceInfo::IsAdvertisingTrackingEnabled() ? kAdTrackingEnabled : kAdTrackingLimited);
}

std::shared_ptr<Event> UserDeviceEvent::Make() { return std::make_shared<UserDeviceEvent>(); }

IdentifiersChangedEvent::IdentifiersChangedEvent(const std::string& idfaOld, const std::string& idfaNew,
                                                 const std::string& idfvOld, const std::string& idfvNew, int reinstall)
    : Event(false) {
  SetRootType(*this, kIdentifiersChangedEventType);
  SetStringParameter(kIdfaOldKey, idfaOld);
  SetStringParameter(kIdfaNewKey, idfaNew);
  SetStringParameter(kIdfvOldKey, idfvOld);
  SetStringParameter(kIdfvNewKey, idfvNew);
  SetI32(*this, kReinstallKey, reinstall);
}

TokenControlEvent::TokenControlEvent(const std::string& token) : Event(false) {
  SetRootType(*this, kTokenControlType);
  SetStringParameter(kFatKey, token);
}

LinkControlEvent::LinkControlEvent(const std::string& uuid) : Event(false) {
  SetRootType(*this, kLinkControlType);
  SetStringParameter(kForUuidKey, uuid);
}

UnlinkControlEvent::UnlinkControlEvent(const std::string& uuid) : Event(false) {
  SetRootType(*this, kUnlinkControlType);
  SetStringParameter(kForUuidKey, uuid);
}

MessageControlEvent::MessageControlEvent(const std::string& uuid, const std::string& message) : Event(false) {
  SetRootType(*this, kMessageControlType);
  SetStringParameter(kForUuidKey, uuid);
  SetStringParameter(kWithMessageKey, message);
}

LibraryControlEvent::LibraryControlEvent(const std::string& library, const std::string& logged, int kind)
    : Event(false) {
  SetRootType(*this, kLibraryControlType);
  SetStringParameter(kFromLibraryKey, library);
  SetStringParameter(kHasLoggedKey, logged);
  SetI32(*this, kTypeKey, kind);
}

ErrorEvent::ErrorEvent(int errorId, const std::string& reason, const std::string& uuid) : Event(false) {
  SetRootType(*this, kErrorsEventType);
  SetU32(*this, kErrorTrackerIdKey, static_cast<std::uint32_t>(errorId));
  SetU32(*this, kVtotRevisionKey, SdkRevision());
  SetStringParameter(kErrorReasonKey, reason);
  SetStringParameter(kEventOrPackageUuidKey, uuid);
  VTOTv3::Log(uuid == kNotAvailable ? reason : reason + " # " + uuid, 3);
  if (errorId == 4) addedWhilePaused = true;
}

std::shared_ptr<Event> MakeErrorEvent(int errorId, const std::string& reason, const std::string& uuid) {
  return std::make_shared<ErrorEvent>(errorId, reason, uuid);
}

ValidationStatusEvent::ValidationStatusEvent(int status, const std::string& reason) : Event(false) {
  isInternal = true;
  SetI32(*this, kRejectedEventKey, 1);
  SetU32(*this, kErrorTrackerIdKey, static_cast<std::uint32_t>(status));
  SetU32(*this, kVtotRevisionKey, SdkRevision());
  SetStringParameter(kErrorReasonKey, reason);
  VTOTv3::Log(reason, 3);
}

std::shared_ptr<Event> ValidationStatusEvent::Make(int status, const std::string& reason) {
  return std::make_shared<ValidationStatusEvent>(status, reason);
}

}  // namespace vtotv3
