#pragma once
// Small answers about the device and the user's folders, filled from the platform configuration
// and the system: the caches and documents folders, free disk space, the OS version text, the
// local IPv4 address and a console line.
//
// The four texts are computed on their first call and kept for the life of the process (a later
// network change does not change the local address); the first call of each must happen before any
// concurrent use. Tests reset them with ResetPlatformQueryCache.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ios {

// The caches folder followed by exactly one "/".
const char* GetCachesDirectory();
// The documents folder followed by exactly one "/".
const char* GetDocumentsDirectory();
// Free bytes of the file system that holds the documents folder; 0 when it cannot be read. A
// provider set with SetFreeDiskSpaceProvider answers instead (tests try the edges of saving).
std::uint64_t GetFreeDiskSpace();
using FreeDiskSpaceProvider = std::function<std::uint64_t()>;
// Installs the provider (empty: the file system again) and answers the one it replaces.
FreeDiskSpaceProvider SetFreeDiskSpaceProvider(FreeDiskSpaceProvider provider);
// The system version alone ("12.8"): the distribution's own version file (/etc/debian_version) when
// it holds a number, else os-release's VERSION_ID, else "" (never the kernel's). Read anew on every
// call, so any thread may call it. `root` is the file-system root the files are read under.
std::string ReadSystemVersion(const std::string& root = "");
// The system version, a blank, and the build in parentheses when it can be read ("12 (6.1.0-18)");
// the kernel's name stands for a version that cannot be read.
const char* GetOsVersionText();
// Dotted IPv4 address of the configured network interface; "" when there is none.
const char* GetLocalIpAddress();
// Writes one line to the console (standard error).
void NSLogText(const char* text);

// Forgets the cached texts (tests change the configuration between cases).
void ResetPlatformQueryCache();

// The pieces the queries are made of (and kiv::FolderText).
std::string FormatOsVersionText(const std::string& version, const char* build);
struct InterfaceAddress {
  std::string interfaceName;
  std::uint32_t ipv4 = 0;  // network byte order
  bool loopback = false;
};
// The address of the named interface (the last entry of that name wins). An empty name picks the
// first interface that is not loopback. "" when none matches.
std::string PickInterfaceAddress(const std::vector<InterfaceAddress>& entries, const std::string& name);

}  // namespace ios
