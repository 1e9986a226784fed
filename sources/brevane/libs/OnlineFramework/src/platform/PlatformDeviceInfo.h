#pragma once
// The device facts the online side asks the platform for: model, carrier code, country, language,
// OS version, device type, screen size and resolution, and the kind of network connection.
//
// On Linux there is no telephony: the carrier texts stay empty (the carrier code is "N/A") unless
// a carrier source reports through NativeCarrierInfo::UpdateWithCarrier on the main thread. The
// country and the language come from the user's locale as the host put it into
// kiv::PlatformConfig; the idiom and the ad-tracking answer are settings there too; the screen is
// the engine's display; the connection type follows the cached reachability status (a desktop has
// no radio, so a cellular route gives "cellular, other").
//
// Threads: every getter may be called from any thread. The carrier texts are replaced as one unit
// under a lock, and each cache is built once (readers never see a half-built one).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/NativeConnectionInfo.h"

enum class ConnectionType : std::int32_t {
  None = 1,  // no route
  Other = 2,
  Cellular2G = 3,
  Cellular3G = 4,
  Cellular4G = 5,
  CellularOther = 8,
  WiFi = 9,
};

struct ScreenResolution {
  std::uint32_t width = 0;   // pixels, across the current orientation
  std::uint32_t height = 0;  // pixels
  std::uint32_t scale = 0;   // the screen scale, truncated
  bool operator==(const ScreenResolution&) const = default;
};

// What the screen says: its bounds in points, its scale and whether the interface is upright.
struct ScreenFacts {
  double width = 0;
  double height = 0;
  double scale = 1;
  bool portrait = false;
};

// The SIM carrier's texts as the telephony layer last reported them.
class NativeCarrierInfo {
 public:
  // A carrier report: a value that is absent keeps the previous text.
  struct Carrier {
    std::optional<std::string> carrierName, isoCountryCode, mobileCountryCode, mobileNetworkCode;
  };
  struct Texts {
    std::string carrierName, isoCountryCode, mobileCountryCode, mobileNetworkCode;
  };

  static NativeCarrierInfo& Instance();
  NativeCarrierInfo() = default;
  NativeCarrierInfo(const NativeCarrierInfo&) = delete;
  NativeCarrierInfo& operator=(const NativeCarrierInfo&) = delete;

  // Applies a report (null: nothing changes). Carrier updates run on the main thread.
  void UpdateWithCarrier(const Carrier* carrier);
  // A copy of all four texts, taken as one unit.
  Texts GetTexts() const;
  std::string GetCarrierName() const;
  std::string GetIsoCountryCode() const;
  std::string GetMobileCountryCode() const;
  std::string GetMobileNetworkCode() const;
  // The mobile country code followed by the network code, both of one report.
  std::string GetJoinedCodes() const;

  // The current radio access technology's name ("LTE", "HSDPA", "Edge", ...), asked of the
  // telephony source each time; a desktop has none, so without a source it is the empty text.
  std::string GetRadioTechnology() const;
  // Whether that technology is LTE.
  bool Is4GConnectivity() const;
  // The telephony source (tests and platforms with a modem); null puts "none" back.
  void SetRadioTechnologySource(std::function<std::string()> source);

 private:
  mutable std::mutex mutex_;
  Texts texts_;
  std::function<std::string()> radioTechnology_;  // under mutex_
};

// The pure rules of the device facts.
namespace DeviceInfo {
// The connection type of a reachability status and, for a cellular route, the radio technology's
// name ("LTE", "HSDPA", "Edge", ...; "" when none is known).
ConnectionType ConnectionTypeFor(NetworkStatus status, const std::string& radioTechnology);
// The resolution of a screen: the side across the orientation first, times the scale.
ScreenResolution ResolutionFor(const ScreenFacts& screen);
// A system version as "major.minor.patch": missing numbers are 0 ("12.8" gives "12.8.0"; no
// version gives "0.0.0"); anything after the third number, or after a part that is no number, is
// dropped.
std::string ThreePartVersion(const std::string& version);
// The idiom's text: -1 "Unspecified", 0 "iPhone", 1 "iPad", 2 "AppleTV", anything else "N/A".
std::string DeviceTypeFor(std::int32_t idiom);
// The ad-tracking answer of the platform configuration.
bool IsAdvertisingTrackingEnabled();
}  // namespace DeviceInfo

class PlatformDeviceInfo {
 public:
  // Where the facts come from; each empty source takes the platform's own.
  struct Sources {
    std::function<ScreenFacts()> screen;           // the engine's display (null: no screen yet)
    std::function<NetworkStatus()> networkStatus;  // NativeConnectionInfo's cached status
    std::function<std::string()> radioTechnology;  // the carrier's GetRadioTechnology
    std::function<std::string()> systemVersion;    // ios::ReadSystemVersion
    std::function<std::int32_t()> idiom;           // kiv::PlatformConfig's deviceIdiom
    NativeCarrierInfo* carrier = nullptr;          // NativeCarrierInfo::Instance
  };

  PlatformDeviceInfo();
  explicit PlatformDeviceInfo(Sources sources);
  virtual ~PlatformDeviceInfo() = default;
  PlatformDeviceInfo(const PlatformDeviceInfo&) = delete;
  PlatformDeviceInfo& operator=(const PlatformDeviceInfo&) = delete;

  // The kernel's machine name ("x86_64"), read once.
  virtual std::string GetModel();
  // Mobile country and network codes joined; "N/A" when both are empty.
  virtual std::string GetCarrierCode();
  // The carrier's ISO country code, else the locale's, in upper case; "XX" unless one has exactly
  // two characters. Read afresh on every call.
  virtual std::string GetCountry();
  // The locale's language up to its first "-", "en" when there is none; read once.
  virtual std::string GetLanguage();
  // The system version as "x.y.z", read once.
  virtual std::string GetOsVersion();
  // The idiom's text ("Unspecified" on a desktop by default).
  virtual std::string GetDeviceType();
  // The screen's bounds in points, truncated.
  virtual std::int32_t GetScreenWidth();
  virtual std::int32_t GetScreenHeight();
  // Computed once a display answers, then kept.
  virtual ScreenResolution GetScreenResolution();
  // From the cached reachability status; a code of 11 or more is answered as 2.
  virtual ConnectionType GetConnectionType();

 private:
  ScreenFacts Screen();

  Sources sources_;
  std::once_flag modelOnce_, languageOnce_, osVersionOnce_;
  std::string model_, language_, osVersion_;
  std::mutex resolutionMutex_;
  std::optional<ScreenResolution> resolution_;  // under resolutionMutex_
};
