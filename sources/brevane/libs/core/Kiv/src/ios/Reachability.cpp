/*
 * Derives reachability flags from the kernel's route tables and interface files, reduces them to a
 * status number, and watches a netlink socket for changes. KernelReachability::ReadFlags takes the
 * first up default route whose interface is up too, IPv4 before IPv6, and remembers that
 * interface. CurrentReachabilityStatus works on the flags of any provider. NetlinkRouteWatch is
 * independent of both: its thread reports that something may have changed but not what, so the
 * receiver has to read the flags again. Start and Stop own the socket, the eventfd and the thread
 * together.
 */
#include "ios/Reachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "core/Log.h"

namespace {

constexpr std::uint32_t kIffUp = 0x1;
constexpr std::uint32_t kIffLoopback = 0x8;
constexpr std::uint32_t kRouteUp = 0x1;
constexpr std::size_t kMaxSmallFileBytes = 4096;

// Interface names come from the kernel's files: only plain names become part of a path.
bool PlainName(std::string_view name) {
  // "." and ".." contain no slash but would still lead out of the interface's own folder, so they
  // are refused by name.
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\0') return false;
  return true;
}

// Hexadecimal digits only, at most maxDigits of them.
bool ParseHex(std::string_view text, std::size_t maxDigits, std::uint32_t& value) {
  // The prefix is dropped only when something follows it; a bare "0x" stays and fails at the 'x'.
  // The digit limit counts what is left.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > maxDigits) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    v = v << 4 | static_cast<std::uint64_t>(digit);
  }
  if (v > 0xFFFFFFFFu) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// Tests a number too wide for ParseHex as text, such as the 32 digits of an IPv6 destination.
// Empty text does not count as zero.
bool AllZeroHex(std::string_view hex) {
  if (hex.empty()) return false;
  for (char c : hex)
    if (c != '0') return false;
  return true;
}

// Splits at blanks and tabs into at most `count` fields; false when there are fewer.
template <std::size_t N>
bool Fields(std::string_view line, std::string_view (&out)[N]) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) return false;
    std::size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    out[i] = line.substr(start, end - start);
    at = end;
  }
  return true;
}

// The file's first `cap` bytes (a /proc file has no size to ask for beforehand).
bool ReadCapped(const std::string& path, std::size_t cap, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.clear();
  char chunk[4096];
  while (text.size() < cap && in) {
    const std::size_t want = std::min(sizeof chunk, cap - text.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return true;
}

// Calls each with every line, without its '\n', until it returns true. A last line without a line
// end is visited too, while a final '\n' adds no empty line. The views point into text, which must
// outlive the call.
template <class Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (each(line)) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool ParseIpv4RouteLine(std::string_view line, RouteLine& route) {
  // For "eth0 00000000 0100A8C0 0003 0 0 100 00000000" destination and mask are both 0, so the
  // route is a default one, and flags 3 has the up bit. The route is written only after all fields
  // have parsed, so a refused line leaves the previous contents in place.
  std::string_view f[8];
  if (!Fields(line, f) || !PlainName(f[0])) return false;
  std::uint32_t destination = 0, flags = 0, mask = 0;
  if (!ParseHex(f[1], 8, destination) || !ParseHex(f[3], 8, flags) || !ParseHex(f[7], 8, mask)) return false;
  route.interfaceName.assign(f[0]);
  route.isDefault = destination == 0 && mask == 0;
  route.up = (flags & kRouteUp) != 0;
  return true;
}

bool ParseIpv6RouteLine(std::string_view line, RouteLine& route) {
  std::string_view f[10];
  if (!Fields(line, f) || !PlainName(f[9])) return false;
  std::uint32_t prefix = 0, flags = 0;
  // The destination must have its full 32 digits (128 bits). The prefix length is hexadecimal as
  // well: "40" means 64.
  if (f[0].size() != 32 || !ParseHex(f[1], 2, prefix) || !ParseHex(f[8], 8, flags)) return false;
  route.interfaceName.assign(f[9]);
  route.isDefault = AllZeroHex(f[0]) && prefix == 0;
  route.up = (flags & kRouteUp) != 0;
  return true;
}

bool NetlinkBufferChangesRoutes(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t at = 0;
  // at never passes size, so the subtraction cannot wrap around.
  while (size - at >= sizeof(nlmsghdr)) {
    nlmsghdr header{};
    // Copied out because the byte buffer need not be aligned for the header type.
    std::memcpy(&header, bytes + at, sizeof header);
    // The length includes the header. A smaller value, such as 0, would keep the walk from moving
    // forward.
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > size - at) return false;
    switch (header.nlmsg_type) {
      case RTM_NEWROUTE:
      case RTM_DELROUTE:
      case RTM_NEWLINK:
      case RTM_DELLINK:
      case RTM_NEWADDR:
      case RTM_DELADDR:
        return true;
      default:
        break;
    }
    // Messages start at multiples of 4 bytes: one of length 29 is followed by the next at offset
    // 32.
    const std::size_t step = NLMSG_ALIGN(static_cast<std::size_t>(header.nlmsg_len));
    if (step > size - at) return false;
    at += step;
  }
  return false;
}

bool KernelReachability::InterfaceUp(const std::string& name) const {
  if (!PlainName(name)) return false;
  std::string text;
  if (!ReadCapped(root_ + "/sys/class/net/" + name + "/flags", kMaxSmallFileBytes, text)) return false;
  const std::size_t end = text.find_first_of(" \t\r\n");
  std::uint32_t flags = 0;
  if (!ParseHex(std::string_view(text).substr(0, end), 8, flags)) return false;
  // "0x1003" has the up bit and no loopback bit, so it passes; "0x9" has both and is refused.
  return (flags & kIffUp) != 0 && (flags & kIffLoopback) == 0;
}

bool KernelReachability::ReadFlags(std::uint32_t& flags) {
  // Cleared first so that a failed reading does not leave the interface of an earlier one behind.
  interface_.clear();
  std::string v4, v6;
  const bool haveV4 = ReadCapped(root_ + "/proc/net/route", kMaxRouteTableBytes, v4);
  const bool haveV6 = ReadCapped(root_ + "/proc/net/ipv6_route", kMaxRouteTableBytes, v6);
  // One readable table is enough; the other stays empty text and gives no lines.
  if (!haveV4 && !haveV6) return false;
  RouteLine route;
  // Returns true to end the line loop once an interface is found. The parsed test comes first
  // because route still holds the last good line after a failed parse.
  auto look = [this, &route](bool parsed) {
    if (parsed && route.isDefault && route.up && InterfaceUp(route.interfaceName)) interface_ = route.interfaceName;
    return !interface_.empty();
  };
  // The IPv4 table's header line does not parse (its destination is no number).
  ForEachLine(v4, [&](std::string_view line) { return look(ParseIpv4RouteLine(line, route)); });
  if (interface_.empty()) ForEachLine(v6, [&](std::string_view line) { return look(ParseIpv6RouteLine(line, route)); });
  flags = 0;
  if (!interface_.empty()) {
    flags |= kReachabilityReachable;
    if (CellularInterface(interface_)) flags |= kReachabilityIsWWAN;
  }
  return true;
}

bool KernelReachability::CellularInterface(const std::string& name) const {
  // The kernel names the device type of a mobile broadband modem in its uevent file.
  std::string text;
  // The name becomes part of a path unchecked here: ReadFlags passes only one that InterfaceUp has
  // accepted. An unreadable file counts as not cellular.
  if (!ReadCapped(root_ + "/sys/class/net/" + name + "/uevent", kMaxSmallFileBytes, text)) return false;
  bool cellular = false;
  ForEachLine(text, [&cellular](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    cellular = line == "DEVTYPE=wwan";
    return cellular;
  });
  return cellular;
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
  // Comes before the connection tests, so a cellular link gives 2 even when a connection is still
  // required.
  if (flags & kReachabilityIsWWAN) return 2;
  if (!(flags & kReachabilityConnectionRequired)) return 1;
  // A required connection still counts when it can come up by itself: flags 2+4+8 give 1, but
  // adding 0x10 (intervention) gives 0.
  if ((flags & (kReachabilityConnectionOnDemand | kReachabilityConnectionOnTraffic)) &&
      !(flags & kReachabilityInterventionRequired))
    return 1;
  return 0;
}

// A std::thread that is still joinable when destroyed ends the program, so the watch is stopped
// first.
NetlinkRouteWatch::~NetlinkRouteWatch() { Stop(); }

bool NetlinkRouteWatch::Start(std::function<void()> onChange) {
  // Makes a second Start a restart: the old thread, descriptors and callback are gone before new
  // ones are made.
  Stop();
  socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (socket_ < 0) {
    KIV_LOG(kiv::kLogWarning, "[Reachability] no route socket (%s): route changes are not followed\n",
            std::strerror(errno));
    return false;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    KIV_LOG(kiv::kLogWarning, "[Reachability] the route socket cannot listen (%s): route changes are not followed\n",
            std::strerror(errno));
    Stop();
    return false;
  }
  // Set before the thread starts, because Run reads it without a lock.
  onChange_ = std::move(onChange);
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Can be called repeatedly and on a half-started watch, since each part is tested first. It must
// not be called from the callback, which runs on the very thread being joined.
void NetlinkRouteWatch::Stop() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
      // The thread also ends on the closed socket's error below.
    }
    // Waits for a running callback to finish. The descriptors and the callback are released only
    // afterwards, as Run uses them until it returns.
    thread_.join();
  }
  if (socket_ >= 0) ::close(socket_);
  if (wake_ >= 0) ::close(wake_);
  socket_ = -1;
  wake_ = -1;
  onChange_ = nullptr;
}

void NetlinkRouteWatch::Run() {
  // One datagram at most this long is looked at; a longer one is cut by the kernel (MSG_TRUNC) and
  // still counts as a change.
  std::vector<std::uint8_t> buffer(16384);
  for (;;) {
    pollfd waits[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the socket, so a stop request wins over route messages that are still waiting.
    if (waits[1].revents) return;
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    // With MSG_TRUNC the result is the datagram's real length, which can exceed the buffer.
    // MSG_DONTWAIT keeps the thread from blocking here, where the eventfd could not wake it.
    const ssize_t got = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == ENOBUFS) {
        // ENOBUFS: messages were lost, so the state may have changed.
        if (errno == ENOBUFS && onChange_) onChange_();
        continue;
      }
      return;
    }
    // Limits the walk to bytes that were really stored: a datagram of 20000 bytes leaves 16384,
    // and its excess length alone reports a change below.
    const std::size_t size = std::min(static_cast<std::size_t>(got), buffer.size());
    if ((static_cast<std::size_t>(got) > buffer.size() || NetlinkBufferChangesRoutes(buffer.data(), size)) && onChange_)
      onChange_();
  }
}
