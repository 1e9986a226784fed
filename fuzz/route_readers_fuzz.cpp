// The kernel's route-table lines and route-socket messages over arbitrary bytes. The first byte
// picks the reader: an IPv4 table, an IPv6 table (each read line by line, as the reachability reads
// them) or a buffer of netlink messages. A parsed line names a plain interface (1 to 64 bytes, no
// "/"), and a buffer is walked within its bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "ios/Reachability.h"

namespace {

void CheckRoute(const RouteLine& route) {
  fuzz::Check(!route.interfaceName.empty() && route.interfaceName.size() <= 64);
  fuzz::Check(route.interfaceName.find('/') == std::string::npos);
  fuzz::Check(route.interfaceName != "." && route.interfaceName != "..");
}

void ReadTable(std::string_view text, bool v6) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    RouteLine route;
    if (v6 ? ParseIpv6RouteLine(line, route) : ParseIpv4RouteLine(line, route)) CheckRoute(route);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Whether a message that changes routes lies wholly inside the buffer, walked as the reader must.
bool ExpectChanges(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (size - at >= sizeof(nlmsghdr)) {
    nlmsghdr header;
    std::memcpy(&header, data + at, sizeof header);
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > size - at) return false;
    const std::uint16_t t = header.nlmsg_type;
    if (t == RTM_NEWROUTE || t == RTM_DELROUTE || t == RTM_NEWLINK || t == RTM_DELLINK || t == RTM_NEWADDR ||
        t == RTM_DELADDR)
      return true;
    const std::size_t step = NLMSG_ALIGN(static_cast<std::size_t>(header.nlmsg_len));
    if (step > size - at) return false;
    at += step;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0] % 3;
  ++data;
  --size;
  if (pick == 2) {
    // A copy of exactly the input's bytes, so a read past them is caught.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::Check(NetlinkBufferChangesRoutes(bytes.data(), bytes.size()) ==
                ExpectChanges(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return 0;
  }
  ReadTable(std::string_view(reinterpret_cast<const char*>(data), size), pick == 1);
  return 0;
}
