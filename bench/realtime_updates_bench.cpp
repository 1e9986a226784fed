// The realtime debug server's cost per partial update: 1 000 updates of a colour parameter, each
// sent by a loopback client on a connection of its own and answered in the game's frame, against
// the same texts handed to the packet handling directly (parse, store, colour matrices).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testkit/FakeDeviceQueries.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/DebugServer.h"
#include "GO/GameOptions/GameOptions.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "GO/GameOptions/GameOptionsUtils.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"

namespace {

constexpr int kUpdates = 1000;

constexpr const char* kShipped = R"({"header": {"library_version": 1}, "profiles": {"ColorCorrection": {
  "selection": [{"Cc": []}], "defaults": [{"Default": [["CC_Tags", "Main"], ["Main_Contrast", 1.0]]}]}}})";

const std::vector<std::string>& Updates() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kUpdates; ++i) {
      out.push_back(R"({"header": {"partial": true}, "values": {"Main_Contrast": )" + std::to_string(1.0 + i * 0.001) +
                    "}}");
    }
    return out;
  }();
  return texts;
}

// Started options with the realtime server on a free loopback port, in a scratch documents folder.
class Stage {
 public:
  Stage() {
    char folder[] = "/tmp/realtime_updates_bench.XXXXXX";
    if (!::mkdtemp(folder)) std::abort();
    folder_ = folder;
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.preferences = folder_;
    config.documents = folder_;
    config.gameOptionsDebugPort = 0;
    ios::ResetPlatformQueryCache();
    std::filesystem::create_directories(folder_ + "/1");
    GameOptions::File::Write(folder_ + "/1/go.txt", R"({"d": {"enable_realtime_server": true}})");
    auto device = std::make_shared<FakeDevice>();
    device->documents = folder_;
    options_.SetDeviceSpecs(FakeSpecs(device));
    GameOptionsInitParams params;
    params.profileText = kShipped;
    params.clientId = "1:bench:1.0";
    if (!options_.Initialize(params)) std::abort();
  }
  ~Stage() {
    GameOptionsDebug::Reset();
    ColorCorrection::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  GameOptions& Options() { return options_; }
  int Port() const { return GameOptionsDebug::Instance()->Server()->BoundPort(); }

 private:
  std::string folder_;
  GameOptions options_;
};

// One update through the server: connect, send, the frame's turn, the reply.
bool SendThroughServer(Stage& stage, const std::string& text) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(stage.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  const std::string packet = text + "\n\n\n";
  ok = ok && ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
  stage.Options().Update();
  char reply[128];
  ok = ok && ::recv(fd, reply, sizeof reply, 0) > 0 && reply[0] == '0';
  ::close(fd);
  return ok;
}

void BM_UpdatesThroughTheServer(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    for (const std::string& text : Updates()) {
      if (!SendThroughServer(stage, text)) {
        state.SkipWithError("an update was not answered with 0");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_UpdatesThroughTheServer)->Unit(benchmark::kMillisecond);

void BM_UpdatesAppliedDirectly(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    for (const std::string& text : Updates()) {
      std::int32_t code = -1;
      std::string reply;
      stage.Options().HandleDebugPacket(text, code, reply);
      if (code != 0) {
        state.SkipWithError("an update was not applied");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_UpdatesAppliedDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
