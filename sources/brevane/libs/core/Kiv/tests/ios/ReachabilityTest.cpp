// The reachability flags' status rule, the kernel's route tables (on a made-up kernel tree and on
// this machine), bounded reading of route lines and netlink messages, and the route socket in a
// network namespace of its own.
#include "ios/Reachability.h"

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "testkit/LogCapture.h"
#include "testkit/TempDir.h"

namespace {

// Gives the status rule a fixed answer. The flags are handed over even when the read is reported
// as failed, so the row with a reachable but unreadable source shows that the return value
// decides.
struct ScriptedProvider : ReachabilityProvider {
  bool ReadFlags(std::uint32_t& out) override {
    out = flags;
    return readable;
  }
  std::uint32_t flags = 0;
  bool readable = true;
};

const char kRouteHeader[] = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";

TEST(ReachabilityStatus, TheFlagRules) {
  struct Case {
    std::uint32_t flags;
    bool readable;
    std::int32_t status;
  };
  // Reachable alone gives 1, and with the WWAN bit 2. A required connection brings the status back
  // to 0 unless it can come up by itself: on demand it counts as reachable, but on traffic with
  // user intervention it stays 0.
  const Case cases[] = {
      {0, true, 0},
      {kReachabilityReachable, true, 1},
      {kReachabilityReachable | kReachabilityIsWWAN, true, 2},
      {kReachabilityReachable | kReachabilityConnectionRequired, true, 0},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnDemand, true, 1},
      {kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityConnectionOnTraffic |
           kReachabilityInterventionRequired,
       true, 0},
      {kReachabilityReachable, false, 0},
  };
  for (const Case& c : cases) {
    ScriptedProvider p;
    p.flags = c.flags;
    p.readable = c.readable;
    EXPECT_EQ(CurrentReachabilityStatus(p), c.status) << c.flags;
  }
  ScriptedProvider local;
  local.flags = kReachabilityReachable | kReachabilityIsDirect;
  // With the second argument true the direct flag is what counts: reachable and direct gives 1,
  // reachable without it gives 0.
  EXPECT_EQ(CurrentReachabilityStatus(local, true), 1);
  local.flags = kReachabilityReachable;
  EXPECT_EQ(CurrentReachabilityStatus(local, true), 0);

  testkit::LogCapture log;
  ScriptedProvider all;
  all.flags = kReachabilityIsWWAN | kReachabilityReachable | kReachabilityConnectionRequired | kReachabilityIsDirect;
  // The result is not used; the call is made for the line it logs. W, R, c and d stand for the
  // four flags set above, and a dash marks a flag that is not set.
  CurrentReachabilityStatus(all);
  EXPECT_TRUE(log.Contains("Reachability Flag Status: WR -c----d networkStatusForFlags"));
}

TEST(KernelReachability, AnswersOnThisMachine) {
  KernelReachability kernel;
  // Starts with every bit set, so a reader that only added bits, or left the value alone, would
  // fail the next check.
  std::uint32_t flags = 0xFFFFFFFFu;
  ASSERT_TRUE(kernel.ReadFlags(flags));
  // The kernel reader may report only these two flags, whatever the machine's network looks like.
  EXPECT_EQ(flags & ~static_cast<std::uint32_t>(kReachabilityReachable | kReachabilityIsWWAN), 0u);
  // An interface name is kept exactly when a usable route was found, and is empty otherwise.
  EXPECT_EQ((flags & kReachabilityReachable) != 0, !kernel.Interface().empty());
}

TEST(KernelReachability, ADefaultRouteThroughAnUpInterface) {
  testkit::TempDir root;
  // Each call rewrites the whole table with its header line, so a step sees only its own routes.
  auto route = [&](const std::string& lines) { root.Write("proc/net/route", kRouteHeader + lines); };
  // The lowest bit of these interface flags means "up": 0x1003 has it and 0x1002 does not. 0x9 is
  // up but also carries the loopback bit, 0x8.
  root.Write("sys/class/net/eth0/flags", "0x1003\n");
  root.Write("sys/class/net/wlan0/flags", "0x1003\n");
  root.Write("sys/class/net/down0/flags", "0x1002\n");
  root.Write("sys/class/net/lo/flags", "0x9\n");
  KernelReachability kernel(root.Str());
  std::uint32_t flags = 0;

  // The kernel prints IPv4 addresses as hexadecimal words in host order, so on a little-endian
  // machine 0002A8C0 is 192.168.2.0. A destination other than zero is not a default route.
  route("eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n");  // no default route
  // Finding no usable route is still a successful read. False is left for the case at the end,
  // where there is no tree to read.
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("down0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");  // through a down interface
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");  // through loopback
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);
  route("eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, static_cast<std::uint32_t>(kReachabilityReachable));
  EXPECT_EQ(kernel.Interface(), "eth0");
  // The interface name becomes part of a path below sys/class/net, so one with slashes or dots
  // that climb must not be followed, even on an otherwise valid default route.
  route("../../x\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");  // a name that is no name
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);

  // IPv6 only, through the wireless interface.
  route("");
  // The IPv4 table now holds only its header, so this all-zero destination with prefix length 00
  // is the sole default route. The device name is the last field.
  root.Write("proc/net/ipv6_route",
             "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
             "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n");
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, static_cast<std::uint32_t>(kReachabilityReachable));
  EXPECT_EQ(kernel.Interface(), "wlan0");

  KernelReachability nothing((root.Path() / "missing").string());
  EXPECT_FALSE(nothing.ReadFlags(flags));
}

TEST(KernelReachability, OnlyAMobileBroadbandRouteIsCellular) {
  // Wired and wireless links are "reachable, not cellular" alike; a modem the kernel types "wwan"
  // is the cellular network.
  testkit::TempDir root;
  root.Write("sys/class/net/eth0/flags", "0x1003\n");
  root.Write("sys/class/net/wlan0/flags", "0x1003\n");
  // Neither the wlan device type nor the wireless folder makes a link cellular; the status for it
  // stays 1.
  root.Write("sys/class/net/wlan0/uevent", "DEVTYPE=wlan\nINTERFACE=wlan0\nIFINDEX=3\n");
  root.Write("sys/class/net/wlan0/wireless/.keep", "");
  root.Write("sys/class/net/wwan0/flags", "0x1091\n");
  root.Write("sys/class/net/wwan0/uevent", "DEVTYPE=wwan\nINTERFACE=wwan0\nIFINDEX=4\n");
  const struct {
    const char* routes;
    std::int32_t status;
  } cases[] = {
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", 1},
      {"wlan0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", 1},
      {"wwan0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", 2},
      {"wwan0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", 0},  // no default route
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routes);
    root.Write("proc/net/route", std::string(kRouteHeader) + c.routes);
    // Built anew for each row, so an interface remembered from the row before cannot affect the
    // result.
    KernelReachability kernel(root.Str());
    EXPECT_EQ(CurrentReachabilityStatus(kernel), c.status);
  }
}

TEST(KernelReachability, ARouteTableIsReadUpToItsCap) {
  testkit::TempDir root;
  root.Write("sys/class/net/eth0/flags", "0x1003\n");
  const std::string route = "eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
  // Not a default route, so only the last line of the table can make the status reachable.
  const std::string filler = "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  // Filled until one more filler line together with the default route would pass the cap. The
  // table with the route therefore just fits, and a single extra filler line pushes the route's
  // end beyond it.
  std::string table = kRouteHeader;
  while (table.size() + filler.size() + route.size() <= KernelReachability::kMaxRouteTableBytes) table += filler;
  root.Write("proc/net/route", table + route);
  KernelReachability kernel(root.Str());
  std::uint32_t flags = 0;
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, static_cast<std::uint32_t>(kReachabilityReachable));  // the route still fits
  root.Write("proc/net/route", table + filler + route);
  ASSERT_TRUE(kernel.ReadFlags(flags));
  EXPECT_EQ(flags, 0u);  // past the cap: not looked at
}

TEST(KernelReachability, RouteLinesAreReadWithTheirFieldsChecked) {
  // An IPv4 line needs eight fields, up to the mask, split by tabs or blanks. "up" comes from the
  // lowest bit of the route's flags, so 0003 is up and 0002 is not. The table's header is refused
  // like a malformed line, and an IPv6 line needs its closing interface name.
  const struct {
    const char* line;
    bool v6;
    bool parsed;
    bool isDefault;
    bool up;
  } cases[] = {
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0", false, true, true, true},
      {"eth0 00000000 0102A8C0 0002 0 0 0 00000000", false, true, true, false},
      {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t0", false, false, false, false},       // a field short
      {"eth0\t0000000000\t0\t0003\t0\t0\t0\t00000000", false, false, false, false},  // destination too long
      {"eth0\t0000zz00\t0\t0003\t0\t0\t0\t00000000", false, false, false, false},    // not hexadecimal
      {kRouteHeader, false, false, false, false},
      {"", false, false, false, false},
      {"00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
       "00000000000000000000000000000000 00000400 00000001 00000000 00000001 eth0",
       true, true, true, true},
      {"20010db8000000000000000000000000 20 00000000000000000000000000000000 00 "
       "00000000000000000000000000000000 00000400 00000001 00000000 00000001 eth0",
       true, true, false, true},
      {"0000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 0 0 0 1 eth0", true, false, false,
       false},
      {"00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
       "00000000000000000000000000000000 00000400 00000001 00000000 00000001",
       true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    RouteLine route;
    const bool parsed = c.v6 ? ParseIpv6RouteLine(c.line, route) : ParseIpv4RouteLine(c.line, route);
    EXPECT_EQ(parsed, c.parsed);
    // A refused line promises nothing about the contents of route, so the fields are compared only
    // after success.
    if (!parsed) continue;
    EXPECT_EQ(route.interfaceName, "eth0");
    EXPECT_EQ(route.isDefault, c.isDefault);
    EXPECT_EQ(route.up, c.up);
  }
}

// A netlink message of the type with a payload of `payload` bytes; `claimed` overrides its length.
std::vector<std::uint8_t> Message(std::uint16_t type, std::size_t payload, std::uint32_t claimed = 0) {
  // The buffer is rounded up to four bytes so that joined messages start on a boundary, while the
  // header keeps the exact length. A payload of 5 gives a length of 21 in a buffer of 24.
  std::vector<std::uint8_t> bytes(NLMSG_ALIGN(NLMSG_LENGTH(payload)), 0);
  nlmsghdr header{};
  // Zero stands for the true length; another value lets a test claim more or less than the buffer
  // holds.
  header.nlmsg_len = claimed ? claimed : static_cast<std::uint32_t>(NLMSG_LENGTH(payload));
  header.nlmsg_type = type;
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

TEST(KernelReachability, NetlinkMessagesAreWalkedWithinTheirLengths) {
  auto join = [](std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // The walk has to step by the rounded length: the route after the 5-byte neighbour message
  // begins at 24, not 21. It stops at a length below the 16-byte header, which could not move it
  // forward properly, and at one past the buffer, so whatever follows such a message is ignored.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool changes;
  } cases[] = {
      {"a new route", Message(RTM_NEWROUTE, 12), true},
      {"a removed link", Message(RTM_DELLINK, 16), true},
      {"a route after a neighbour message", join({Message(RTM_NEWNEIGH, 5), Message(RTM_DELROUTE, 12)}), true},
      {"only a neighbour message", Message(RTM_NEWNEIGH, 12), false},
      {"a length past the buffer", Message(RTM_NEWROUTE, 12, 4096), false},
      {"a length shorter than a header", Message(RTM_NEWROUTE, 12, 4), false},
      {"a route behind a message that overruns", join({Message(RTM_NEWNEIGH, 4, 200), Message(RTM_NEWROUTE, 4)}),
       false},
      {"a cut header", std::vector<std::uint8_t>(sizeof(nlmsghdr) - 1, 0), false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetlinkBufferChangesRoutes(c.bytes.data(), c.bytes.size()), c.changes) << c.name;
  }
}

// Runs in a child process with a network namespace of its own: 0 when a default route added on a
// link of its own makes the kernel's status 1 and the route socket tells of it, and removing the
// route makes it 0 again; 77 when no namespace (or no virtual link) can be made; other codes name the failed step.
int RouteChangesInANamespace() {
  // The mount namespace is needed along with the network one, or mounting /sys below would change
  // it for the rest of the machine.
  if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return 77;
  // The interfaces' files under /sys belong to the namespace that mounted it: mount it afresh, in
  // this process's own mount table.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0)
    return 77;
  KernelReachability kernel;
  // A new network namespace has no routes, so a status other than 0 means that the reader still
  // sees the host's network.
  if (CurrentReachabilityStatus(kernel) != 0) return 2;
  // Atomic because the watch's callback and this function may touch it from different threads.
  std::atomic<int> changes{0};
  NetlinkRouteWatch watch;
  // Started before the link exists, so the messages about the link and its route cannot be missed.
  if (!watch.Start([&changes] { changes.fetch_add(1); })) return 3;
  // A dummy link where the kernel has them, else one end of a virtual pair.
  if (std::system("ip link add kv0 type dummy 2>/dev/null") != 0 &&
      std::system("ip link add kv0 type veth peer name kv1 && ip link set kv1 up") != 0)
    return 77;
  if (std::system("ip link set kv0 up && ip route add default dev kv0") != 0) return 4;
  // Waits for both a notice newer than seenChanges and the wanted status, since a notice may come
  // from the link rather than the route. 400 rounds of 5 ms give it about two seconds before it
  // fails.
  auto waitFor = [&](std::int32_t status, int seenChanges) {
    for (int i = 0; i < 400; ++i) {
      if (changes.load() > seenChanges && CurrentReachabilityStatus(kernel) == status) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  if (!waitFor(1, 0)) return 5;
  if (kernel.Interface() != "kv0") return 6;
  // Taken before the route is removed, so the notices that came with adding it cannot satisfy the
  // second wait.
  const int before = changes.load();
  if (std::system("ip route del default dev kv0") != 0) return 7;
  if (!waitFor(0, before)) return 8;
  // Ends the callbacks while the counter they refer to still exists.
  watch.Stop();
  return 0;
}

TEST(KernelReachability, ADefaultRouteAddedAndRemovedInANamespaceFlipsTheStatus) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
  // The namespaces are entered in a child process, so the test program itself stays in the host's
  // network.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and buffered output that the child inherited, which would
  // otherwise run or be printed a second time.
  if (child == 0) ::_exit(RouteChangesInANamespace());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child ended by a signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  // 77 has to be looked at before the comparison with 0, or a machine without namespaces would
  // count as a failure instead of a skip.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no network namespace or virtual link here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the step that failed";
}

}  // namespace
