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
// The hardware address of the interface kiv::PlatformConfig::networkInterface names, else of the
// first interface that is not loopback and has one: six upper-case hexadecimal pairs joined by ":".
// Empty when there is none.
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

// One entry of the system's interface list, as GetMacAddress picks from it.
struct HardwareInterface {
  std::string name;
  std::vector<std::uint8_t> address;
  bool loopback = false;
};
// The formatted address of the named interface (an empty name: the first non-loopback interface
// with a six-byte address that is not all zero); empty when none fits.
std::string PickHardwareAddress(const std::vector<HardwareInterface>& interfaces, const std::string& name);

}  // namespace NyraPlatform
