#pragma once
// The device facts the tracking SDK reports, as free functions that never fail: each answers its
// placeholder (or 0) when the system or the platform layer has nothing to say.
//
// The country, language, carrier, OS version and device family come from the live platform layer
// (PlatformLayer::GetInstance), locked for the length of one call, and are normalised: an empty
// answer or the layer's own placeholder ("XX" for the country, "none" for language, carrier and OS
// version) gives "N/A", as does a released layer; country and language are lower-cased.
#include <cstdint>
#include <string>

namespace vtotv3 {
namespace Porting {

// The keychain's install marker (application scope): the SDK ran on this device before. It
// outlives a reinstall, as keychain items do.
inline constexpr char kInstallMarkerKey[] = "icanhas_vtotv3";
inline constexpr char kInstallMarkerValue[] = "yes_youcanhas_vtotv3";
inline constexpr char kUndefined[] = "Undefined";

std::string GetCountry();
std::string GetLanguage();
std::string GetCarrier();
std::string GetOsVersion();
std::string GetDeviceFamily();
// The platform layer's identifier for vendor (the online client sends the same); "Undefined" when
// there is none.
std::string GetIdentifierForVendor();
// A desktop has no advertising identifier: always "Undefined".
std::string GetAdvertisingIdentifier();
// The hardware address the phone's system answers every application: "02:00:00:00:00:00".
std::string GetMacAddress();
// The documents folder, with its final "/".
std::string GetDocumentsPath();
// The application's read-only data folder.
std::string GetResourcePath();
// Writes the text into the keychain (application scope); false, with a log line, when it fails.
bool SetPersistentValue(const std::string& key, const std::string& value);
// The keychain's text under the key (application scope); empty when there is none.
std::string GetPersistentValue(const std::string& key);
// Whether the keychain holds the install marker with its expected text.
bool HasInstallMarker();
// Free space of the documents' file system in whole mebibytes (truncated); 0 when unknown.
std::uint64_t GetFreeSpaceMB();

}  // namespace Porting
}  // namespace vtotv3
