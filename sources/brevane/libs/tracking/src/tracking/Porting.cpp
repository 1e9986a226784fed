/*
 * Answers the tracking SDK's questions about the device and keeps its small persistent values in
 * the keychain store. Device details pass through one helper that turns a missing layer, an empty
 * answer or a placeholder into a single "not available" text, so callers test for one value.
 * Nothing is cached here; each call asks its source again.
 */
#include "tracking/Porting.h"

#include <cctype>
#include <memory>

#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "keychain/ShareKeychainStore.h"
#include "online-client/identity/NyraPlatform.h"
#include "platform/PlatformLayer.h"
#include "platform/VendorIdentifier.h"
#include "tracking/Log.h"
#include "tracking/Value.h"

namespace vtotv3 {
namespace Porting {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char above 127 can give.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Asks the live layer's device information; "N/A" for a released layer, an empty answer or the
// placeholder (none when null).
template <typename Ask>
std::string FromLayer(Ask ask, const char* placeholder) {
  // The local shared_ptr keeps the layer, and with it deviceInfo, alive while ask runs.
  const std::shared_ptr<PlatformLayer> layer = PlatformLayer::GetInstance().lock();
  if (!layer || !layer->deviceInfo) return kNotAvailable;
  std::string answer = ask(*layer->deviceInfo);
  if (answer.empty() || (placeholder != nullptr && answer == placeholder)) return kNotAvailable;
  return answer;
}

}  // namespace

std::string GetCountry() {
  const std::string country = FromLayer([](PlatformDeviceInfo& info) { return info.GetCountry(); }, "XX");
  // "DE" becomes "de", but the not-available text skips Lower, since "n/a" would no longer equal
  // the constant callers compare with.
  return country == kNotAvailable ? country : Lower(country);
}

std::string GetLanguage() {
  const std::string language = FromLayer([](PlatformDeviceInfo& info) { return info.GetLanguage(); }, "none");
  return language == kNotAvailable ? language : Lower(language);
}

std::string GetCarrier() {
  return FromLayer([](PlatformDeviceInfo& info) { return info.GetCarrierCode(); }, "none");
}

std::string GetOsVersion() {
  return FromLayer([](PlatformDeviceInfo& info) { return info.GetOsVersion(); }, "none");
}

std::string GetDeviceFamily() {
  // No placeholder is filtered here; only an empty answer or a missing layer gives the
  // not-available text.
  return FromLayer([](PlatformDeviceInfo& info) { return info.GetDeviceType(); }, nullptr);
}

std::string GetIdentifierForVendor() {
  const std::string identifier = PlatformIdentity::GetIdentifierForVendor();
  return identifier.empty() ? kUndefined : identifier;
}

std::string GetAdvertisingIdentifier() { return kUndefined; }

std::string GetMacAddress() { return NyraPlatform::GetMacAddress(); }

// Read from the configuration on each call, as the QA files' paths are: the manager is built anew
// after a release, possibly on another documents folder.
std::string GetDocumentsPath() { return kiv::FolderText(kiv::PlatformConfig::Instance().documents); }

std::string GetResourcePath() { return kiv::PlatformConfig::Instance().applicationRoot; }

bool SetPersistentValue(const std::string& key, const std::string& value) {
  const int status = ShareKeychainStore::Instance().Write(key.c_str(), value.c_str(), false);
  // Statuses 1 to 6 are reported as storage errors; any other value, 0 included, returns true.
  if (status >= 1 && status <= 6) {
    VTOTv3::Log(
        "[Porting]: (!) Failed in Nyra SecureStorageManager with StorageErrors value: " + std::to_string(status), 3);
    return false;
  }
  return true;
}

std::string GetPersistentValue(const std::string& key) { return ShareKeychainStore::Instance().ReadLocal(key.c_str()); }

// The value is compared, not just the key's presence, so other text under the key counts as no
// marker.
bool HasInstallMarker() { return ShareKeychainStore::Instance().ReadLocal(kInstallMarkerKey) == kInstallMarkerValue; }

// Whole units of 1024 * 1024, rounded down: 1572864 gives 1.
std::uint64_t GetFreeSpaceMB() { return ios::GetFreeDiskSpace() / 1048576u; }

}  // namespace Porting
}  // namespace vtotv3
