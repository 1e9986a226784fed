// 100 000 tracking events mirrored to one loopback QA client: through EventStore::MirrorEvent (the
// event serialised and trimmed, the line queued on the client's session and written on its strand
// by an I/O thread) against the same lines sent with plain blocking send calls from the caller's
// thread. Each iteration ends when the client has read every byte. The ratio of the two times is
// the figure of interest: what the queue, the strand and the serialising cost over a bare socket;
// the third case times the serialising alone.
// The session's byte cap is lifted for the run, so a mirror that outruns the reader is not dropped.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "tracking/Event.h"
#include "tracking/EventStore.h"
#include "tracking/QaServer.h"
#include "tracking/QaSwitches.h"
#include "tracking/Value.h"

namespace {

constexpr int kEvents = 100000;

std::vector<std::shared_ptr<vtotv3::Event>>& Events() {
  static std::vector<std::shared_ptr<vtotv3::Event>> events = [] {
    std::vector<std::shared_ptr<vtotv3::Event>> made;
    made.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
      auto event = std::make_shared<vtotv3::Event>();
      event->SetType(51909 + i % 7);
      event->SetStringParameter("ver", "1.0.3");
      event->SetStringParameter("screen_name", "lobby_" + std::to_string(i % 40));
      vtotv3::Value seconds(12.75 + i);
      event->SetParameter("time_spent", seconds.ToJson());
      made.push_back(event);
    }
    return made;
  }();
  return events;
}

// The mirror's lines of the events.
const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> made;
    std::vector<std::uint8_t> text;
    for (const auto& event : Events()) {
      event->Serialize(text);
      made.emplace_back(std::string(text.begin(), text.end()) + "\r\n");
    }
    return made;
  }();
  return lines;
}

std::uint64_t TotalBytes() {
  std::uint64_t total = 0;
  for (const std::string& line : Lines()) total += line.size();
  return total;
}

int Connect(unsigned short port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads until the count of bytes arrived (or the peer went).
void Drain(int fd, std::uint64_t bytes) {
  std::vector<char> chunk(1 << 16);
  for (std::uint64_t got = 0; got < bytes;) {
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n <= 0) return;
    got += static_cast<std::uint64_t>(n);
  }
}

std::string TempFolder() {
  char pattern[] = "/tmp/qa-mirror-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  return std::string(pattern) + "/";
}

void BM_MirrorEvent(benchmark::State& state) {
  const auto& events = Events();
  const std::uint64_t total = TotalBytes();
  kiv::PlatformConfig::Instance().qaPort = 0;
  kiv::PlatformConfig::Instance().qaSessionByteCap = std::uint64_t{1} << 32;
  VTOTv3::SetTcpSwitch(true);
  const std::string folder = TempFolder();
  {
    vtotv3::EventStore store(folder, folder);
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread runner([&io] { io.run(); });
    store.qaServer = vtotv3::TCPServer::StartIfSwitchedOn(io);
    const int client = Connect(store.qaServer->LocalEndpoint().port());
    while (store.qaServer->Sessions().empty()) std::this_thread::yield();
    for (auto _ : state) {
      std::thread reader([client, total] { Drain(client, total); });
      for (const auto& event : events) store.MirrorEvent(*event);
      reader.join();
    }
    ::close(client);
    store.qaServer->Stop();
    work.reset();
    runner.join();
  }
  VTOTv3::SetTcpSwitch(false);
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

void BM_PlainBlockingSend(benchmark::State& state) {
  const auto& lines = Lines();
  const std::uint64_t total = TotalBytes();
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    state.SkipWithError("cannot listen");
    return;
  }
  const int client = Connect(ntohs(address.sin_port));
  const int server = ::accept(listener, nullptr, nullptr);
  for (auto _ : state) {
    std::thread reader([client, total] { Drain(client, total); });
    for (const std::string& line : lines) {
      for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t n = ::send(server, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    reader.join();
  }
  ::close(server);
  ::close(client);
  ::close(listener);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

// What the mirror spends before anything reaches a socket: each event serialised into its line.
void BM_SerialiseLines(benchmark::State& state) {
  const auto& events = Events();
  std::vector<std::uint8_t> text;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& event : events) {
      text.reserve(1024);
      event->Serialize(text);
      std::string line(text.begin(), text.end());
      line += "\r\n";
      bytes += line.size();
      benchmark::DoNotOptimize(line.data());
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEvents);
}

BENCHMARK(BM_MirrorEvent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainBlockingSend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SerialiseLines)->Unit(benchmark::kMillisecond);

}  // namespace
