// The envelope a package fills by itself when it is made: who the device and the game are, when
// the package was made, the protocol it speaks and where the device is.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformDeviceInfo.h"
#include "platform/PlatformLayer.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NyraManager.h"
#include "tracking/Porting.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/Uuid.h"
#include "tracking/Value.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

constexpr char kLocationStatusTexts[] = "OK, NOT_AVAILABLE, NO_VALID_COORDINATES, PLATFORM_DATA_CANNOT_BE_RETRIEVED";
constexpr std::size_t kMaxAccountIdLength = 20;

// Split at commas, line feeds and blanks; a run of separators counts as one.
std::vector<std::string> SplitStatusTexts() {
  std::vector<std::string> names;
  std::string name;
  for (const char c : std::string(kLocationStatusTexts)) {
    if (c == ',' || c == '\n' || c == ' ') {
      if (!name.empty()) names.push_back("Status::" + name);
      name.clear();
    } else {
      name += c;
    }
  }
  if (!name.empty()) names.push_back("Status::" + name);
  return names;
}

bool IsAccountId(const std::string& text) {
  return !text.empty() && text.size() <= kMaxAccountIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string LocationStatusName(int status) {
  // Built once, safely against a concurrent first use, then only read.
  static const std::vector<std::string> names = SplitStatusTexts();
  if (status < 0 || static_cast<std::size_t>(status) >= names.size()) return "Status::";
  return names[static_cast<std::size_t>(status)];
}

PackageSources PackageSources::Of(TrackingManagerImpl& manager) {
  PackageSources sources;
  if (const std::shared_ptr<NyraManager> link = manager.nyraManager) {
    sources.deviceId = link->GetDeviceId();
    if (!link->dataCenterIdKnown) link->GetDataCenterId();
    sources.dataCenterId = link->DataCenterId();
    sources.accountId = link->GetGlobalDeviceId();
  } else {
    // The link's answers without an online client.
    sources.deviceId = Uuid::Generate();
    sources.accountId = kZeroAccountId;
  }
  sources.gameId = manager.gameId;
  sources.version = manager.gameVersion;
  sources.clientId = manager.clientId;
  sources.installTimestamp = manager.installTimestamp;
  sources.installId = manager.installId;
  sources.platform = manager.platform;
  return sources;
}

EventList::EventList(const PackageSources& sources) : EventList() { FillAutomaticParameters(sources); }

void EventList::FillAutomaticParameters(const PackageSources& sources) {
  const auto setText = [this](const char* key, const std::string& text) {
    Value value = Value::FromString(text);
    SetMember(key, value.ToJson());
  };
  const auto setNumber = [this](const char* key, auto number) {
    Value value(number);
    SetMember(key, value.ToJson());
  };

  setText(kAnonIdKey, sources.deviceId);
  if (!sources.dataCenterId.empty()) setText(kDataCenterIdKey, sources.dataCenterId);
  if (sources.accountId != kZeroAccountId) {
    if (IsAccountId(sources.accountId)) {
      setText(kNdidKey, sources.accountId);
    } else {
      VTOTv3::Log(msg::kEventListValidationFailedForKeyValue +
                      VTOTv3::LoggableText(std::string(kNdidKey) + " # " + sources.accountId),
                  3);
    }
  }
  setNumber(kVgidKey, sources.gameId);
  setText(kVerKey, sources.version);
  setText(kClientIdKey, sources.clientId);
  setText(kPlatformKey, kServicePlatform);
  WallClock& clock = WallClock::Current();
  setNumber(kTsKey, static_cast<std::uint32_t>(clock.NowSeconds()));
  const std::int64_t now = clock.NowSeconds();
  setNumber(kTsLocalKey, static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) +
                                                    static_cast<std::int32_t>(LocalUtcOffset(now))));
  const std::string uuid = Uuid::Generate();
  setText(kUuidKey, uuid);
  setNumber(kInstallTsKey, sources.installTimestamp);
  setNumber(kInstallIdKey, sources.installId);
  const std::uint32_t revision = SdkRevision();
  setNumber(kVtotRevKey, revision);
  setText(kProtoVerKey, "Binary/" + std::to_string(revision));

  std::string idfa = kNotAvailable;
  if (const std::shared_ptr<PlatformLayer> layer = sources.platform.lock()) {
    if (DeviceInfo::IsAdvertisingTrackingEnabled()) idfa = Porting::GetAdvertisingIdentifier();
  }
  if (idfa != kUndefined) setText(kIdfaKey, idfa);
  const std::string idfv = Porting::GetIdentifierForVendor();
  if (idfv != kUndefined) setText(kIdfvKey, idfv);
  const std::string mac = Porting::GetMacAddress();
  if (mac != kZeroMacAddress) setText(kMacKey, mac);

  LocationStatus status = LocationStatus::kPlatformDataUnavailable;
  if (const std::shared_ptr<PlatformLayer> layer = sources.platform.lock(); layer && layer->geoLocator) {
    PlatformGeoLocator& locator = *layer->geoLocator;
    if (!locator.IsRunning()) {
      status = LocationStatus::kNotAvailable;
    } else if (!locator.HasLocation()) {
      status = LocationStatus::kNoValidCoordinates;
    } else {
      const GeoLocation place = locator.GetLocation();
      setNumber(kLatitudeKey, place.latitude);
      setNumber(kLongitudeKey, place.longitude);
      setNumber(kAccuracyKey, place.horizontalAccuracy);
      status = LocationStatus::kOk;
    }
  }
  if (status != LocationStatus::kOk) {
    VTOTv3::Log(msg::kGeoLocationFailedForPackageUUID + uuid + msg::kGeoLocationWithStatus +
                    LocationStatusName(static_cast<int>(status)),
                1);
  }
}

}  // namespace vtotv3
