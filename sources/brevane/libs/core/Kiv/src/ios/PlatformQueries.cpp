/*
 * Computes short texts about the device and the user's folders on demand and hands them out as C
 * strings that point into one shared cache. Each text getter passes its slot and a Make function
 * to Keep, which runs the function while the slot is unset. ReadSystemVersion, FormatOsVersionText
 * and PickInterfaceAddress do the work behind the version and address texts and use no cache. Free
 * disk space is measured anew on each call, by the installed provider or by statvfs on the
 * documents folder.
 */
#include "ios/PlatformQueries.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"

namespace ios {
namespace {

struct Cache {
  std::optional<std::string> caches, documents, osVersion, localAddress;
};

Cache& TheCache() {
  // Allocated and not deleted, so returned pointers stay valid while other static objects are
  // destroyed at exit.
  static Cache* cache = new Cache();
  return *cache;
}

const char* Keep(std::optional<std::string>& slot, std::string (*make)()) {
  // An empty result fills the slot too: when getifaddrs fails, the address stays "" until the
  // cache is reset.
  if (!slot) slot = make();
  return slot->c_str();
}

std::string MakeCaches() { return kiv::FolderText(kiv::PlatformConfig::Instance().caches); }
std::string MakeDocuments() { return kiv::FolderText(kiv::PlatformConfig::Instance().documents); }

// The first line of a small text file, without its line end; "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  char c = 0;
  // Version files hold one short line: read at most 256 bytes of it.
  while (line.size() < 256 && in.get(c) && c != '\n' && c != '\r') line += c;
  return line;
}

std::string MakeOsVersion() {
  utsname names{};
  const bool have = ::uname(&names) == 0;
  std::string version = ReadSystemVersion();
  if (version.empty()) version = have ? names.sysname : "Linux";
  // When uname fails the build is null and the text ends after the blank, as in "12.8 ".
  return FormatOsVersionText(version, have ? names.release : nullptr);
}

std::string MakeLocalAddress() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "";
  std::vector<InterfaceAddress> entries;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before its family is
    // read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
    InterfaceAddress e;
    e.interfaceName = a->ifa_name;
    e.ipv4 = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
    e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
    entries.push_back(e);
  }
  ::freeifaddrs(list);
  return PickInterfaceAddress(entries, kiv::PlatformConfig::Instance().networkInterface);
}

}  // namespace

std::string FormatOsVersionText(const std::string& version, const char* build) {
  std::string text = version + " ";
  if (build && *build) text += std::string("(") + build + ")";
  return text;
}

std::string PickInterfaceAddress(const std::vector<InterfaceAddress>& entries, const std::string& name) {
  std::string wanted = name;
  if (wanted.empty()) {
    // With entries lo, eth0, eth0, wlan0 this settles on eth0, and the loop below returns the
    // second eth0 address.
    for (const InterfaceAddress& e : entries) {
      if (!e.loopback) {
        wanted = e.interfaceName;
        break;
      }
    }
    if (wanted.empty()) return "";
  }
  std::string found;
  for (const InterfaceAddress& e : entries) {
    if (e.interfaceName != wanted) continue;
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = e.ipv4;
    if (::inet_ntop(AF_INET, &a, text, sizeof text)) found = text;
  }
  return found;
}

std::string ReadSystemVersion(const std::string& root) {
  // The distribution's own version file ("12.8" on Debian) when it holds a number; a testing
  // release names itself in words there ("trixie/sid") and os-release says more.
  const std::string own = FirstLine(root + "/etc/debian_version");
  if (!own.empty() && own[0] >= '0' && own[0] <= '9') return own;
  std::ifstream in(root + "/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VERSION_ID=", 0) != 0) continue;
    std::string v = line.substr(11);
    // The length test keeps a lone quote from counting as both ends. VERSION_ID="12" gives 12; an
    // empty value lets the search go on.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    if (!v.empty()) return v;
  }
  return "";
}

const char* GetCachesDirectory() { return Keep(TheCache().caches, &MakeCaches); }
const char* GetDocumentsDirectory() { return Keep(TheCache().documents, &MakeDocuments); }
const char* GetOsVersionText() { return Keep(TheCache().osVersion, &MakeOsVersion); }
const char* GetLocalIpAddress() { return Keep(TheCache().localAddress, &MakeLocalAddress); }

namespace {
FreeDiskSpaceProvider& FreeSpaceProvider() {
  static FreeDiskSpaceProvider* provider = new FreeDiskSpaceProvider();
  return *provider;
}
}  // namespace

FreeDiskSpaceProvider SetFreeDiskSpaceProvider(FreeDiskSpaceProvider provider) {
  FreeDiskSpaceProvider previous = std::move(FreeSpaceProvider());
  FreeSpaceProvider() = std::move(provider);
  return previous;
}

std::uint64_t GetFreeDiskSpace() {
  if (FreeSpaceProvider()) return FreeSpaceProvider()();
  struct statvfs info {};
  if (::statvfs(GetDocumentsDirectory(), &info) != 0) return 0;
  // Both factors are widened first so that the product is formed in 64 bits: 1000 blocks of 4096
  // bytes give 4096000.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

void NSLogText(const char* text) { std::fprintf(stderr, "%s\n", text ? text : ""); }

// Frees the kept strings, so pointers the getters returned earlier must not be used afterwards. An
// installed disk space provider stays.
void ResetPlatformQueryCache() { TheCache() = Cache(); }

}  // namespace ios
