#include "online-client/identity/NyraPlatform.h"

#include "online-client/core/NyraContext.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "platform/VendorIdentifier.h"

namespace NyraPlatform {

std::string GetSystemVersion() {
  const char* text = ios::GetOsVersionText();
  return text ? std::string(text) : std::string();
}

std::string GetMacAddress() { return kFixedMacAddress; }

std::string GetIdentifierForVendor() { return PlatformIdentity::GetIdentifierForVendor(); }

bool IsAdvertisingTrackingEnabled() { return kiv::PlatformConfig::Instance().advertisingTrackingEnabled; }

std::string GetAdvertisingId() {
  // Only while tracking is on would there be an identifier to give.
  return "00000000-0000-0000-0000-000000000000";
}

std::string GetCachesPath() { return ios::GetCachesDirectory(); }

std::string GetFilePath(const std::weak_ptr<NyraContext>& client, const std::string& name) {
  const std::shared_ptr<NyraContext> held = client.lock();
  if (!held) return {};
  const std::shared_ptr<PlatformLayer> platform = held->GetPlatform().lock();
  if (!platform || !platform->fileSystem) return {};
  return platform->fileSystem->GetDocumentsPath() + name;
}

}  // namespace NyraPlatform
