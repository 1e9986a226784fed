// The realtime debug server with a loopback client: its replies, partial updates reaching the
// colour matrix, whole configurations saved for the next start, the packet's terminator in one read,
// split over reads or missing before the close, silent clients, the loopback binding, and clients
// of another user turned away.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GO/GameOptions/DebugServer.h"
#include "GO/GameOptions/GameOptionsDebug.h"
#include "OptionsFixture.h"
#include "testkit/LogCapture.h"

namespace {

constexpr const char* kShipped =
    R"({"header": {"library_version": 1, "file_version": 2}, "profiles": {"ColorCorrection": {
  "selection": [{"Cc": []}],
  "defaults": [{"Default": [["CC_Tags", "Main"], ["Main_Contrast", 1.0], ["known", 1]]}]}}})";

// A loopback client of the server.
class Client {
 public:
  explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWrite() const { ::shutdown(fd_, SHUT_WR); }
  // Everything until the server closes (bounded).
  std::string ReadAll() const {
    std::string out;
    char buffer[512];
    for (;;) {
      pollfd entry{fd_, POLLIN, 0};
      if (::poll(&entry, 1, 5000) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_;
  bool connected_ = false;
};

class RealtimeServer : public OptionsFixture {
 protected:
  void SetUp() override {
    WriteDebugFile("go.txt", R"({"d": {"enable_realtime_server": true}})");
    options_ = Start(kShipped);
    ASSERT_TRUE(options_->IsInitialized());
    server_ = GameOptionsDebug::Instance()->Server();
    ASSERT_NE(server_, nullptr);
    ASSERT_GT(server_->BoundPort(), 0);
  }
  // Sends the packet from a new client, lets the server take its frame and returns the reply.
  std::string Exchange(const std::string& packet) {
    Client client(server_->BoundPort());
    EXPECT_TRUE(client.Connected());
    client.Send(packet);
    options_->Update();
    return client.ReadAll();
  }
  std::string DebugJson() const {
    std::ifstream in(DebugFolder() / "GameOptions_debug.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::unique_ptr<GameOptions> options_;
  GameOptions::DebugServer* server_ = nullptr;
};

TEST_F(RealtimeServer, RepliesToEachKindOfPacket) {
  struct Case {
    const char* name;
    std::string packet;
    std::string reply;
  };
  const Case cases[] = {
      {"a partial update of known keys",
       R"({"header": {"partial": true}, "values": {"known": 5, "Main_Contrast": 1.5}})",
       "0: All effects were found in the map."},
      {"a partial update without values", R"({"header": {"partial": true}})", "0: All effects were found in the map."},
      {"two new keys and an array",
       R"({"header": {"partial": true}, "values": {"new": 1, "known": 2.5, "n": null, "l": []}})",
       "3: 3 effects were not found in the map."},
      {"a whole configuration", R"({"header": {"library_version": 1}, "profiles": {}})",
       "4: Changes will take effect after game restart."},
      {"partial false is a whole configuration", R"({"header": {"partial": false}})",
       "4: Changes will take effect after game restart."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exchange(c.packet + "\n\n\n"), c.reply);
    EXPECT_EQ(server_->state, GameOptions::DebugServer::kIdle);
  }
  // The last whole configuration waits for the next start, readable by its owner only.
  EXPECT_EQ(DebugJson(), R"({"header": {"partial": false}})");
  EXPECT_EQ(std::filesystem::status(DebugFolder() / "GameOptions_debug.json").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // "known" was replaced; the real 2.5 went to the float values, where "known" was new.
  EXPECT_EQ(options_->GetOptionValues()->GetInt("known", 0), 5);
  EXPECT_EQ(options_->GetOptionValues()->GetFloat("known", 0.0f), 2.5f);
  EXPECT_EQ(options_->GetOptionValues()->GetInt("new", 0), 1);

  // Not JSON: the reader's messages, at most 250 characters.
  const std::string reply = Exchange("{\"a\": tru\n\n\n");
  ASSERT_EQ(reply.rfind("2: ", 0), 0u) << reply;
  EXPECT_LE(reply.size(), 3u + 250u);
  EXPECT_NE(reply.find("Line 1"), std::string::npos) << reply;
}

TEST_F(RealtimeServer, APartialUpdateChangesTheNextColourMatrix) {
  const std::vector<float> before = options_->GetList("Main");
  EXPECT_EQ(Exchange(R"({"header": {"partial": true}, "values": {"Main_Contrast": 1.8}})"
                     "\n\n\n"),
            "0: All effects were found in the map.");
  EXPECT_NE(options_->GetList("Main"), before);
  EXPECT_EQ(options_->GetOptionValues()->GetFloat("Main_Contrast", 0.0f), 1.8f);
}

TEST_F(RealtimeServer, ThePacketEndsAtTheTerminatorOrTheClose) {
  const std::string update = R"({"header": {"partial": true}, "values": {"known": 9}})";
  // In one read, with bytes after it that are dropped.
  EXPECT_EQ(Exchange(update + "\n\n\ntrailing garbage"), "0: All effects were found in the map.");
  EXPECT_EQ(server_->received, update);  // cut at the terminator
  // Split over reads: the second half arrives while the server waits.
  {
    Client client(server_->BoundPort());
    client.Send(update + "\n");
    std::thread late([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      client.Send("\n\n");
    });
    options_->Update();
    late.join();
    EXPECT_EQ(client.ReadAll(), "0: All effects were found in the map.");
  }
  // No terminator: the close ends the packet.
  {
    Client client(server_->BoundPort());
    client.Send(update);
    client.CloseWrite();
    options_->Update();
    EXPECT_EQ(client.ReadAll(), "0: All effects were found in the map.");
  }
  EXPECT_EQ(options_->GetOptionValues()->GetInt("known", 0), 9);
}

TEST_F(RealtimeServer, SilentClientsDoNotHoldTheFrame) {
  // Nothing sent: no answer, the connection goes.
  {
    Client client(server_->BoundPort());
    options_->Update();
    EXPECT_EQ(client.ReadAll(), "");
    EXPECT_EQ(server_->state, GameOptions::DebugServer::kIdle);
  }
  // A beginning and then silence: the receive gives up within its bound and answers what came.
  {
    Client client(server_->BoundPort());
    client.Send("{\"header\": ");
    const auto start = std::chrono::steady_clock::now();
    options_->Update();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(30));  // the bound is 2 s; this only catches no bound at all
    const std::string reply = client.ReadAll();
    EXPECT_EQ(reply.rfind("2: ", 0), 0u) << reply;
  }
  // No client: the frame goes on.
  options_->Update();
  EXPECT_EQ(server_->state, GameOptions::DebugServer::kIdle);
}

// A process of another user (a child that drops to "nobody" before it connects) is refused: its
// packet changes no value and gets no answer. The same packet from this user's process applies.
TEST_F(RealtimeServer, AClientOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the user id needs root";
  constexpr unsigned kNobody = 65534;
  const int port = server_->BoundPort();
  const std::string packet = std::string(R"({"header": {"partial": true}, "values": {"known": 9}})") + "\n\n\n";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // System calls only: of the parent's threads, only this one exists here.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
    if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size())) ::_exit(4);
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 20000) <= 0) ::_exit(5);
    char byte = 0;
    // Closed without an answer: an end of file, or a reset (the server closed with the packet unread).
    ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 6);
  }
  testkit::LogCapture log;
  const std::string refusal = "refused a client of user " + std::to_string(kNobody);
  for (int frame = 0; frame < 1000 && !log.Contains(refusal); ++frame) {
    options_->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's client was answered, or could not send";
  EXPECT_TRUE(log.Contains(refusal));
  EXPECT_EQ(options_->GetOptionValues()->GetInt("known", 0), 1);
  EXPECT_EQ(server_->state, GameOptions::DebugServer::kIdle);

  EXPECT_EQ(Exchange(packet), "0: All effects were found in the map.");
  EXPECT_EQ(options_->GetOptionValues()->GetInt("known", 0), 9);
}

TEST_F(RealtimeServer, ItListensOnLoopbackOnlyAndAStartAfterAFailureKeepsIt) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(server_->ListenSocket(), reinterpret_cast<sockaddr*>(&address), &length), 0);
  char text[INET_ADDRSTRLEN] = {};
  ASSERT_NE(::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text), nullptr);
  EXPECT_STREQ(text, "127.0.0.1");

  // A failed start run again makes no second server.
  options_.reset();
  std::unique_ptr<GameOptions> options = MakeOptions();
  GameOptionsInitParams params;
  params.clientId = "1:game:1.0";
  EXPECT_FALSE(options->Initialize(params));
  EXPECT_EQ(GameOptionsDebug::Instance()->Server(), server_);
  params.profileText = kShipped;
  EXPECT_TRUE(options->Initialize(params));
  EXPECT_EQ(GameOptionsDebug::Instance()->Server(), server_);
  EXPECT_TRUE(options->ColorCorrectionEnabled());
}

}  // namespace
