#pragma once
// The online client's small device queries. Each asks the system afresh and returns a text the
// caller owns; where the system cannot answer, the fallback below, never an error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NyraContext;

namespace NyraPlatform {

// The system version text; empty when it cannot be read.
std::string GetSystemVersion();
// The hardware address as the phone's system answers it to every application: one fixed text,
// the same on every device, never the machine's own address (which would identify it).
inline constexpr char kFixedMacAddress[] = "02:00:00:00:00:00";
std::string GetMacAddress();
// The platform layer's identifier for vendor (a UUID made once and kept in the keychain), the one
// tracking sends too; empty when the keychain cannot keep it.
std::string GetIdentifierForVendor();
// The user's ad-tracking answer, a setting here (kiv::PlatformConfig's advertisingTrackingEnabled,
// off by default).
bool IsAdvertisingTrackingEnabled();
// The advertising id; the all-zero UUID while tracking is off.
std::string GetAdvertisingId();
// The caches folder followed by "/".
std::string GetCachesPath();
// The client's platform layer's documents folder (with its "/") followed by the name; empty when
// the client or its platform layer is gone.
std::string GetFilePath(const std::weak_ptr<NyraContext>& client, const std::string& name);

}  // namespace NyraPlatform
