/*
 * Answers device questions by combining replaceable sources with fixed rules. PlatformDeviceInfo
 * fills its empty sources with the platform's own at construction, then its getters fetch raw
 * facts and pass them through the DeviceInfo functions, which keep no state. Carrier texts live in
 * NativeCarrierInfo behind one mutex and are read afresh, while model, language and OS version are
 * computed once per object. The resolution is kept only after a screen has given a usable size.
 */
#include "platform/PlatformDeviceInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "KivSystem/System.h"
#include "core/PlatformConfig.h"
#include "ios/Display.h"
#include "ios/Orientation.h"
#include "ios/PlatformQueries.h"

NativeCarrierInfo& NativeCarrierInfo::Instance() {
  // Never freed: PlatformDeviceInfo objects keep a plain pointer to it, which therefore stays
  // valid until the process ends.
  static NativeCarrierInfo* info = new NativeCarrierInfo();
  return *info;
}

// Merges a report into the stored texts under a single lock, so a reader never sees half of it. A
// report with only a network code leaves the earlier country code in place, whereas a value that
// is present but empty does clear its text.
void NativeCarrierInfo::UpdateWithCarrier(const Carrier* carrier) {
  if (!carrier) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (carrier->carrierName) texts_.carrierName = *carrier->carrierName;
  if (carrier->isoCountryCode) texts_.isoCountryCode = *carrier->isoCountryCode;
  if (carrier->mobileCountryCode) texts_.mobileCountryCode = *carrier->mobileCountryCode;
  if (carrier->mobileNetworkCode) texts_.mobileNetworkCode = *carrier->mobileNetworkCode;
}

NativeCarrierInfo::Texts NativeCarrierInfo::GetTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_;
}

std::string NativeCarrierInfo::GetCarrierName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.carrierName;
}

std::string NativeCarrierInfo::GetIsoCountryCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.isoCountryCode;
}

std::string NativeCarrierInfo::GetMobileCountryCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.mobileCountryCode;
}

std::string NativeCarrierInfo::GetMobileNetworkCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.mobileNetworkCode;
}

// Both codes are read under one lock; calling the two getters in turn could pair an old country
// code with a new network code. For example, "001" and "01" give "00101".
std::string NativeCarrierInfo::GetJoinedCodes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_.mobileCountryCode + texts_.mobileNetworkCode;
}

std::string NativeCarrierInfo::GetRadioTechnology() const {
  std::function<std::string()> source;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The function is copied under the lock and called outside it, so a slow source does not block
    // the other getters and a source that calls back into this class does not deadlock.
    source = radioTechnology_;
  }
  return source ? source() : std::string();
}

bool NativeCarrierInfo::Is4GConnectivity() const { return GetRadioTechnology() == "LTE"; }

void NativeCarrierInfo::SetRadioTechnologySource(std::function<std::string()> source) {
  std::lock_guard<std::mutex> lock(mutex_);
  radioTechnology_ = std::move(source);
}

namespace DeviceInfo {

// Only a cellular status looks at the radio name, which must match exactly. Cellular with "HSDPA"
// gives Cellular3G, with "GPRS" Cellular2G, and with an empty or unlisted name CellularOther.
ConnectionType ConnectionTypeFor(NetworkStatus status, const std::string& radioTechnology) {
  switch (status) {
    case NetworkStatus::None:
      return ConnectionType::None;
    case NetworkStatus::WiFi:
      return ConnectionType::WiFi;
    case NetworkStatus::Cellular:
      break;
    // The status is cast from a stored integer, so a value outside the enumeration is possible and
    // is answered as Other.
    default:
      return ConnectionType::Other;
  }
  static const char* const k3G[] = {"CDMA1x", "CDMAEVDORev0", "CDMAEVDORevA", "CDMAEVDORevB",
                                    "eHRPD",  "HSDPA",        "HSUPA",        "WCDMA"};
  if (radioTechnology == "LTE") return ConnectionType::Cellular4G;
  for (const char* name : k3G)
    if (radioTechnology == name) return ConnectionType::Cellular3G;
  if (radioTechnology == "Edge" || radioTechnology == "GPRS") return ConnectionType::Cellular2G;
  return ConnectionType::CellularOther;
}

// Sorts the sides by length first, so the result depends on the orientation flag and not on the
// order in which the screen reports them. Bounds of 375 by 667 at scale 2 give 750 by 1334 when
// portrait and 1334 by 750 otherwise.
ScreenResolution ResolutionFor(const ScreenFacts& screen) {
  const double longer = std::max(screen.width, screen.height);
  const double shorter = std::min(screen.width, screen.height);
  const double across = screen.portrait ? shorter : longer;
  const double along = screen.portrait ? longer : shorter;
  auto pixels = [](double value) {
    // Written as a negation so that NaN becomes 0 along with zero and negative values. Values too
    // large are capped, because converting an out-of-range double to an integer is undefined.
    if (!(value > 0)) return std::uint32_t{0};
    return value >= 4294967295.0 ? std::uint32_t{0xFFFFFFFFu} : static_cast<std::uint32_t>(value);
  };
  return ScreenResolution{pixels(across * screen.scale), pixels(along * screen.scale), pixels(screen.scale)};
}

std::string ThreePartVersion(const std::string& version) {
  long parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (at >= version.size() || !std::isdigit(static_cast<unsigned char>(version[at]))) break;
    long value = 0;
    while (at < version.size() && std::isdigit(static_cast<unsigned char>(version[at]))) {
      // The cap is applied at each digit, so a long run of digits stays at 999999999 instead of
      // overflowing.
      value = std::min(value * 10 + (version[at] - '0'), 999999999L);
      ++at;
    }
    parts[i] = value;
    if (at >= version.size() || version[at] != '.') break;
    ++at;
  }
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string DeviceTypeFor(std::int32_t idiom) {
  switch (idiom) {
    case -1:
      return "Unspecified";
    case 0:
      return "iPhone";
    case 1:
      return "iPad";
    case 2:
      return "AppleTV";
    default:
      return "N/A";
  }
}

bool IsAdvertisingTrackingEnabled() { return kiv::PlatformConfig::Instance().advertisingTrackingEnabled; }

}  // namespace DeviceInfo

namespace {

ScreenFacts DisplayScreen() {
  ScreenFacts facts;
  const kiv::Display* display = kiv::System::GetDisplay();
  // Without a display the size stays 0 by 0, which GetScreenResolution takes as a sign not to
  // cache.
  if (!display) return facts;
  const kiv::SizeU32 size = display->GetScreenSize();
  facts.width = size.width;
  facts.height = size.height;
  // The display's sizes are pixels already.
  facts.scale = 1;
  const std::int32_t orientation = display->GetOrientation();
  facts.portrait = orientation == ios::kPortrait || orientation == ios::kPortraitUpsideDown;
  return facts;
}

}  // namespace

PlatformDeviceInfo::PlatformDeviceInfo() : PlatformDeviceInfo(Sources()) {}

PlatformDeviceInfo::PlatformDeviceInfo(Sources sources) : sources_(std::move(sources)) {
  if (!sources_.screen) sources_.screen = &DisplayScreen;
  if (!sources_.networkStatus)
    sources_.networkStatus = [] { return NativeConnectionInfo::Instance().GetNetworkStatus(); };
  if (!sources_.systemVersion) sources_.systemVersion = [] { return ios::ReadSystemVersion(); };
  if (!sources_.idiom) sources_.idiom = [] { return kiv::PlatformConfig::Instance().deviceIdiom; };
  // The carrier must be settled before the radio source below, whose default captures this
  // pointer. A carrier passed in is not owned and has to outlive this object.
  if (!sources_.carrier) sources_.carrier = &NativeCarrierInfo::Instance();
  if (!sources_.radioTechnology) {
    NativeCarrierInfo* carrier = sources_.carrier;
    sources_.radioTechnology = [carrier] { return carrier->GetRadioTechnology(); };
  }
}

std::string PlatformDeviceInfo::GetModel() {
  std::call_once(modelOnce_, [this] {
    utsname name{};
    // If uname fails the model stays empty, and call_once does not try again.
    if (uname(&name) == 0) model_ = name.machine;
  });
  return model_;
}

std::string PlatformDeviceInfo::GetCarrierCode() {
  std::string code = sources_.carrier->GetJoinedCodes();
  return code.empty() ? "N/A" : code;
}

// A carrier code that is not two characters long falls back to the locale's, and one that fails
// there too gives "XX". A carrier text of "gb" gives "GB" without consulting the locale.
std::string PlatformDeviceInfo::GetCountry() {
  std::string country = sources_.carrier->GetIsoCountryCode();
  if (country.size() != 2) country = kiv::PlatformConfig::Instance().localeCountry;
  if (country.size() != 2) return "XX";
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& ch : country) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return country;
}

std::string PlatformDeviceInfo::GetLanguage() {
  std::call_once(languageOnce_, [this] {
    const std::string& preferred = kiv::PlatformConfig::Instance().localeLanguage;
    // With no "-" find returns npos and substr keeps the whole text, so "pt-BR" gives "pt" and
    // "fr" stays "fr".
    language_ = preferred.substr(0, preferred.find('-'));
    if (language_.empty()) language_ = "en";
  });
  return language_;
}

std::string PlatformDeviceInfo::GetOsVersion() {
  std::call_once(osVersionOnce_, [this] { osVersion_ = DeviceInfo::ThreePartVersion(sources_.systemVersion()); });
  return osVersion_;
}

std::string PlatformDeviceInfo::GetDeviceType() { return DeviceInfo::DeviceTypeFor(sources_.idiom()); }

ScreenFacts PlatformDeviceInfo::Screen() { return sources_.screen(); }

std::int32_t PlatformDeviceInfo::GetScreenWidth() {
  const double width = Screen().width;
  // NaN fails both comparisons and gives 0. A width too large for the type also gives 0, unlike
  // the resolution, which is capped.
  return width > 0 && width < 2147483647.0 ? static_cast<std::int32_t>(width) : 0;
}

std::int32_t PlatformDeviceInfo::GetScreenHeight() {
  const double height = Screen().height;
  return height > 0 && height < 2147483647.0 ? static_cast<std::int32_t>(height) : 0;
}

ScreenResolution PlatformDeviceInfo::GetScreenResolution() {
  // Held while the screen source runs, so that source must not call GetScreenResolution itself.
  std::lock_guard<std::mutex> lock(resolutionMutex_);
  if (resolution_) return *resolution_;
  const ScreenFacts screen = Screen();
  const ScreenResolution resolution = DeviceInfo::ResolutionFor(screen);
  // Before a display exists there is nothing to keep: a later call asks again.
  if (resolution.width && resolution.height) resolution_ = resolution;
  return resolution;
}

ConnectionType PlatformDeviceInfo::GetConnectionType() {
  const NetworkStatus status = sources_.networkStatus();
  // The radio source is asked only on a cellular route, so other statuses do not pay for the
  // query.
  const ConnectionType type = DeviceInfo::ConnectionTypeFor(
      status, status == NetworkStatus::Cellular ? sources_.radioTechnology() : std::string());
  // The highest value ConnectionTypeFor returns is WiFi, 9, so this bound matters only if codes of
  // 11 or more are added.
  return static_cast<std::int32_t>(type) >= 11 ? ConnectionType::Other : type;
}
