#pragma once
// Whether the device reaches the internet, and over which kind of link, as the system's
// reachability flags describe it; shared by the framework's connectivity watcher and the online
// framework's platform layer.
//
// On Linux the flags come from the kernel (KernelReachability): reachable when a default route
// (IPv4 or IPv6) leaves through an up interface that is not loopback, and over the cellular network
// when the kernel types that interface "wwan". Changes of the routing state arrive on a
// NETLINK_ROUTE socket (NetlinkRouteWatch).
//
// The kernel's route tables and netlink messages are outside bytes: they are read with every length
// checked, and a route file is read up to a cap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The reachability flags of the system's network configuration.
enum ReachabilityFlag : std::uint32_t {
  kReachabilityTransientConnection = 1,
  kReachabilityReachable = 2,
  kReachabilityConnectionRequired = 4,
  kReachabilityConnectionOnTraffic = 8,
  kReachabilityInterventionRequired = 0x10,
  kReachabilityConnectionOnDemand = 0x20,
  kReachabilityIsLocalAddress = 0x10000,
  kReachabilityIsDirect = 0x20000,
  kReachabilityIsWWAN = 0x40000,
};

// Where the flags come from.
class ReachabilityProvider {
 public:
  virtual ~ReachabilityProvider() = default;
  // False when the flags cannot be read.
  virtual bool ReadFlags(std::uint32_t& flags) = 0;
};

// One line of the kernel's IPv4 or IPv6 route table, as far as reachability needs it.
struct RouteLine {
  std::string interfaceName;
  bool isDefault = false;  // destination and prefix (mask) all zero
  bool up = false;         // the route's RTF_UP flag
};
// A data line of /proc/net/route (Iface Destination Gateway Flags RefCnt Use Metric Mask ...); false
// for the header and for a line that does not have the fields in their forms.
bool ParseIpv4RouteLine(std::string_view line, RouteLine& route);
// A line of /proc/net/ipv6_route (destination, prefix length, source, its length, next hop, metric,
// refcnt, use, flags, interface).
bool ParseIpv6RouteLine(std::string_view line, RouteLine& route);
// Whether a buffer read from a NETLINK_ROUTE socket holds a message that can change reachability
// (a route, link or address added or removed). Messages are walked with their lengths checked; the
// walk stops at the first one that does not fit.
bool NetlinkBufferChangesRoutes(const void* data, std::size_t size);

// The kernel's routing state. `root` is the file-system root the kernel's files are read under ("/"
// normally; tests give a folder of their own).
class KernelReachability : public ReachabilityProvider {
 public:
  // Bytes of a route table read at most; the rest of a longer table is not looked at.
  static constexpr std::size_t kMaxRouteTableBytes = std::size_t{1} << 20;

  explicit KernelReachability(std::string root = "/") : root_(std::move(root)) {}
  bool ReadFlags(std::uint32_t& flags) override;
  // The interface the last reading found the default route on ("" when none).
  const std::string& Interface() const { return interface_; }

 private:
  bool InterfaceUp(const std::string& name) const;
  // Whether the interface's uevent file names the device type "wwan".
  bool CellularInterface(const std::string& name) const;
  std::string root_;
  std::string interface_;
};

// The status of a reading: 0 not reachable, 1 reachable (not cellular), 2 through the cellular
// network (flags that cannot be read give 0). With localWiFi, 1 for a reachable direct link. Logs the
// flags ("Reachability Flag Status: ...").
std::int32_t CurrentReachabilityStatus(ReachabilityProvider& provider, bool localWiFi = false);

// Tells when the routing state may have changed. The callback runs on the source's own thread.
class RouteChangeSource {
 public:
  virtual ~RouteChangeSource() = default;
  // False when changes cannot be watched (the callback is then never called).
  virtual bool Start(std::function<void()> onChange) = 0;
  // After Stop returns the callback is not running and is not called again.
  virtual void Stop() = 0;
};

// A NETLINK_ROUTE socket subscribed to IPv4 and IPv6 route and link changes, read on a thread of its
// own.
class NetlinkRouteWatch final : public RouteChangeSource {
 public:
  NetlinkRouteWatch() = default;
  ~NetlinkRouteWatch() override;
  NetlinkRouteWatch(const NetlinkRouteWatch&) = delete;
  NetlinkRouteWatch& operator=(const NetlinkRouteWatch&) = delete;
  bool Start(std::function<void()> onChange) override;
  void Stop() override;

 private:
  void Run();
  std::function<void()> onChange_;
  int socket_ = -1;
  int wake_ = -1;  // an eventfd that ends the thread's wait
  std::thread thread_;
};
