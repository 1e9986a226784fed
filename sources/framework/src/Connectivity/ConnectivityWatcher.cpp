#include "Connectivity/ConnectivityWatcher.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/Log.h"

namespace {

constexpr std::uint32_t kIffUp = 0x1;
constexpr std::uint32_t kIffLoopback = 0x8;
constexpr std::uint32_t kRouteUp = 0x1;

class RealClock : public WatcherClock {
 public:
  void Sleep(std::uint32_t ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return woken_; });
  }
  void Wake() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

// Interface names come from the kernel's files: only plain names become part of a path.
bool PlainName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

bool ReadHex(const std::string& path, std::uint32_t& value) {
  std::ifstream in(path);
  std::string text;
  if (!(in >> text)) return false;
  try {
    value = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
  } catch (...) {
    return false;
  }
  return true;
}

bool AllZero(const std::string& hex) { return !hex.empty() && hex.find_first_not_of('0') == std::string::npos; }

}  // namespace

bool KernelReachability::InterfaceUp(const std::string& name) const {
  if (!PlainName(name)) return false;
  std::uint32_t flags = 0;
  if (!ReadHex(root_ + "/sys/class/net/" + name + "/flags", flags)) return false;
  return (flags & kIffUp) != 0 && (flags & kIffLoopback) == 0;
}

bool KernelReachability::ReadFlags(std::uint32_t& flags) {
  interface_.clear();
  std::ifstream v4(root_ + "/proc/net/route");
  std::ifstream v6(root_ + "/proc/net/ipv6_route");
  if (!v4 && !v6) return false;
  std::string line;
  // IPv4: Iface Destination Gateway Flags ... Mask ...
  if (v4) std::getline(v4, line);  // the header
  while (interface_.empty() && v4 && std::getline(v4, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, routeFlags, refcnt, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> routeFlags >> refcnt >> use >> metric >> mask)) continue;
    std::uint32_t f = 0;
    try {
      f = static_cast<std::uint32_t>(std::stoul(routeFlags, nullptr, 16));
    } catch (...) {
      continue;
    }
    if (AllZero(destination) && AllZero(mask) && (f & kRouteUp) && InterfaceUp(name)) interface_ = name;
  }
  // IPv6: destination, prefix length, source, prefix length, next hop, metric, refcnt, use, flags,
  // interface.
  while (interface_.empty() && v6 && std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refcnt, use, routeFlags, name;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refcnt >> use >>
          routeFlags >> name))
      continue;
    std::uint32_t f = 0;
    try {
      f = static_cast<std::uint32_t>(std::stoul(routeFlags, nullptr, 16));
    } catch (...) {
      continue;
    }
    if (AllZero(destination) && AllZero(prefix) && (f & kRouteUp) && InterfaceUp(name)) interface_ = name;
  }
  flags = 0;
  if (!interface_.empty()) {
    flags |= kReachabilityReachable;
    if (CellularInterface(interface_)) flags |= kReachabilityIsWWAN;
  }
  return true;
}

bool KernelReachability::CellularInterface(const std::string& name) const {
  // The kernel names the device type of a mobile broadband modem in its uevent file.
  std::ifstream uevent(root_ + "/sys/class/net/" + name + "/uevent");
  std::string line;
  while (std::getline(uevent, line)) {
    if (line == "DEVTYPE=wwan") return true;
  }
  return false;
}

std::int32_t CurrentReachabilityStatus(ReachabilityProvider& provider, bool localWiFi) {
  std::uint32_t flags = 0;
  if (!provider.ReadFlags(flags)) return 0;
  auto letter = [flags](std::uint32_t bit, char c) { return (flags & bit) ? c : '-'; };
  KIV_LOG(kiv::kLogInfo, "Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s\n", letter(kReachabilityIsWWAN, 'W'),
          letter(kReachabilityReachable, 'R'), letter(kReachabilityTransientConnection, 't'),
          letter(kReachabilityConnectionRequired, 'c'), letter(kReachabilityConnectionOnTraffic, 'C'),
          letter(kReachabilityInterventionRequired, 'i'), letter(kReachabilityConnectionOnDemand, 'D'),
          letter(kReachabilityIsLocalAddress, 'l'), letter(kReachabilityIsDirect, 'd'),
          localWiFi ? "localWiFiStatusForFlags" : "networkStatusForFlags");
  if (localWiFi) return (flags & kReachabilityReachable) && (flags & kReachabilityIsDirect) ? 1 : 0;
  if (!(flags & kReachabilityReachable)) return 0;
  if (flags & kReachabilityIsWWAN) return 2;
  if (!(flags & kReachabilityConnectionRequired)) return 1;
  if ((flags & (kReachabilityConnectionOnDemand | kReachabilityConnectionOnTraffic)) &&
      !(flags & kReachabilityInterventionRequired))
    return 1;
  return 0;
}

std::uint32_t GetReachabilityStatus(ReachabilityProvider& provider) {
  const bool internet = CurrentReachabilityStatus(provider) != 0;
  const std::int32_t status = CurrentReachabilityStatus(provider);
  return (status == 1 ? 1u : 0u) | (status == 2 ? 1u << 8 : 0u) | (internet ? 1u << 16 : 0u);
}

ConnectivityWatcher::ConnectivityWatcher(std::unique_ptr<ReachabilityProvider> provider,
                                         std::unique_ptr<WatcherClock> clock)
    : provider_(provider ? std::move(provider) : std::make_unique<KernelReachability>()),
      clock_(clock ? std::move(clock) : std::make_unique<RealClock>()) {
  thread_ = std::thread([this] { ThreadMain(); });
}

ConnectivityWatcher::~ConnectivityWatcher() {
  stop_.store(true);
  clock_->Wake();
  if (thread_.joinable()) thread_.join();
}

void ConnectivityWatcher::Store(std::uint32_t word) {
  wifi_ = (word & 0xFFu) != 0;
  cellular_ = (word >> 8 & 0xFFu) != 0;
  internet_ = (word >> 16 & 0xFFu) != 0;
}

void ConnectivityWatcher::ThreadMain() {
  std::int32_t counter = kFirstCounter;
  while (!stop_.load()) {
    if (counter > kCheckAfter) {
      std::lock_guard<std::mutex> lock(mutex_);
      const bool wasOnline = internet_;
      Store(GetReachabilityStatus(*provider_));
      if (!wasOnline && internet_) observers_.ForEach([](ConnectivityObserver* o) { o->OnConnectionRestored(); });
      counter = 0;
    }
    clock_->Sleep(kStepMs);
    counter += static_cast<std::int32_t>(kStepMs);
  }
}

void ConnectivityWatcher::Refresh() {
  // The provider is read under the lock too: the thread's check uses the same one.
  std::lock_guard<std::mutex> lock(mutex_);
  Store(GetReachabilityStatus(*provider_));
}

void ConnectivityWatcher::AddObserver(ConnectivityObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.Add(observer);
}

void ConnectivityWatcher::RemoveObserver(ConnectivityObserver* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observers_.Remove(observer);
}

bool ConnectivityWatcher::IsWiFi() {
  std::lock_guard<std::mutex> lock(mutex_);
  return wifi_;
}
bool ConnectivityWatcher::IsCellular() {
  std::lock_guard<std::mutex> lock(mutex_);
  return cellular_;
}
bool ConnectivityWatcher::IsInternet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return internet_;
}
