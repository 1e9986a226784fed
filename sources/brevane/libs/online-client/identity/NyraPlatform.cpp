#include "online-client/identity/NyraPlatform.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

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

std::string PickHardwareAddress(const std::vector<HardwareInterface>& interfaces, const std::string& name) {
  for (const HardwareInterface& entry : interfaces) {
    if (entry.address.size() != 6) continue;
    if (name.empty()) {
      const bool allZero =
          std::all_of(entry.address.begin(), entry.address.end(), [](std::uint8_t b) { return b == 0; });
      if (entry.loopback || allZero) continue;
    } else if (entry.name != name) {
      continue;
    }
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", entry.address[0], entry.address[1],
                  entry.address[2], entry.address[3], entry.address[4], entry.address[5]);
    return text;
  }
  return {};
}

std::string GetMacAddress() {
  std::vector<HardwareInterface> interfaces;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    HardwareInterface item;
    item.name = entry->ifa_name;
    const std::size_t length = std::min<std::size_t>(link->sll_halen, sizeof link->sll_addr);
    item.address.assign(link->sll_addr, link->sll_addr + length);
    item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    interfaces.push_back(std::move(item));
  }
  ::freeifaddrs(list);
  return PickHardwareAddress(interfaces, kiv::PlatformConfig::Instance().networkInterface);
}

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
