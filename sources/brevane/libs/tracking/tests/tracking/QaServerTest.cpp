// The QA listening server and the mirror: nothing while the switches are off; loopback by default;
// a taken port logged; every line whole and in order to every client while two threads mirror;
// a client that never reads dropped at the cap while the other goes on; a ninth client refused.
// The server runs on the test's own I/O context; clients are plain blocking loopback sockets with
// a receive time-out, so nothing waits unbounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "TrackingPlatformSupport.h"
#include "tracking/QaServer.h"
#include "tracking/QaSwitches.h"

namespace {

namespace asio = boost::asio;

// A blocking loopback client.
class Client {
 public:
  // receiveBuffer: a small one makes a client that never reads fill up soon.
  explicit Client(unsigned short port, int receiveBuffer = 0) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    timeval timeout{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  bool Connected() const { return connected_; }
  // Reads until count lines ended in CR LF arrived, the peer closed or the time-out passed.
  std::vector<std::string> ReadLines(std::size_t count) {
    std::vector<std::string> lines;
    char chunk[65536];
    while (lines.size() < count) {
      const std::size_t end = pending_.find("\r\n");
      if (end != std::string::npos) {
        lines.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 2);
        continue;
      }
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
    return lines;
  }
  // Whether the server closed the connection (end of stream) within the time-out.
  bool Closed() {
    char byte;
    return ::recv(fd_, &byte, 1, 0) == 0;
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string pending_;
};

class QaServerTest : public trackingtest::PlatformStoreTest {
 protected:
  void SetUp() override {
    PlatformStoreTest::SetUp();
    kiv::PlatformConfig::Instance().qaPort = 0;
  }
  void TearDown() override {
    if (server_) server_->Stop();
    work_.reset();
    for (auto& thread : threads_) thread.join();
    if (store_) store_->qaServer.reset();
    server_.reset();
    VTOTv3::SetTcpSwitch(false);
    PlatformStoreTest::TearDown();
  }
  // Starts the server with the TCP switch on and two threads running the I/O context.
  void StartServer() {
    VTOTv3::SetTcpSwitch(true);
    server_ = vtotv3::TCPServer::StartIfSwitchedOn(io_);
    ASSERT_TRUE(server_ && server_->IsListening());
    Store().qaServer = server_;
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  unsigned short Port() const { return server_->LocalEndpoint().port(); }
  // Waits (bounded) until the server holds the number of open sessions.
  bool WaitForSessions(std::size_t count) {
    for (int i = 0; i < 1000; ++i) {
      if (server_->Sessions().size() == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // An event whose JSON text carries a thread, a sequence number and a filler of the given size.
  static std::shared_ptr<vtotv3::Event> Numbered(int thread, int sequence, std::size_t filler = 0) {
    auto event = trackingtest::MakeEvent(trackingtest::kPlainType);
    vtotv3::Value t(static_cast<std::int32_t>(thread));
    event->SetParameter("t", t.ToJson());
    vtotv3::Value n(static_cast<std::int32_t>(sequence));
    event->SetParameter("n", n.ToJson());
    if (filler > 0) event->SetStringParameter("filler", std::string(filler, 'f'));
    return event;
  }

  asio::io_context io_;
  std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> work_ =
      std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(io_.get_executor());
  std::vector<std::thread> threads_;
  std::shared_ptr<vtotv3::TCPServer> server_;
};

TEST_F(QaServerTest, WithTheSwitchesOffNothingListensAndNothingIsMirrored) {
  EXPECT_EQ(vtotv3::TCPServer::StartIfSwitchedOn(io_), nullptr);
  VTOTv3::SetLogSwitch(false);
  Store().MirrorEvent(*trackingtest::MakeEvent(trackingtest::kPlainType));
  EXPECT_FALSE(std::filesystem::exists(PathOf("Quorrin.bin")));
}

TEST_F(QaServerTest, TheLogSwitchAppendsTrimmedLines) {
  VTOTv3::SetTcpSwitch(false);
  const auto first = trackingtest::MakeEvent(trackingtest::kPlainType);
  const auto second = trackingtest::MakeEvent(trackingtest::kPlainType);
  Store().MirrorEvent(*first);
  Store().MirrorEvent(*second);
  std::vector<std::uint8_t> text;
  first->Serialize(text);
  std::string want = trackingtest::Text(text) + "\r\n";
  second->Serialize(text);
  want += trackingtest::Text(text) + "\r\n";
  EXPECT_EQ(dir_.Read("gv3/Quorrin.bin"), want);

  // Every event the store writes is mirrored.
  const auto stored = trackingtest::MakeEvent(trackingtest::kPlainType);
  ASSERT_TRUE(Store().Push(stored, true, false, true));
  stored->Serialize(text);
  EXPECT_EQ(dir_.Read("gv3/Quorrin.bin"), want + trackingtest::Text(text) + "\r\n");
}

TEST_F(QaServerTest, TheServerListensOnLoopbackByDefault) {
  StartServer();
  EXPECT_EQ(server_->LocalEndpoint().address().to_string(), "127.0.0.1");
  EXPECT_NE(Port(), 0);
  EXPECT_NE(LogText().find("[Network]: TCP port for Quorrin was opened on: 0"), std::string::npos);
  // No client: mirroring sends nothing and fails nothing.
  Store().MirrorEvent(*trackingtest::MakeEvent(trackingtest::kPlainType));
  const unsigned short port = Port();
  server_->Stop();
  EXPECT_FALSE(server_->IsListening());
  Client late(port);
  EXPECT_FALSE(late.Connected());
}

TEST_F(QaServerTest, APortInUseIsLoggedWithTheSystemsError) {
  asio::ip::tcp::acceptor holder(io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0), false);
  kiv::PlatformConfig::Instance().qaPort = holder.local_endpoint().port();
  const auto server = vtotv3::TCPServer::Start(io_);
  EXPECT_FALSE(server->IsListening());
  EXPECT_TRUE(server->Sessions().empty());
  EXPECT_NE(LogText().find("[TCPServer]: (!) Failed to start server for Quorirn, on bind! with error code: 98 with "
                           "message: Address already in use"),
            std::string::npos)
      << LogText();
}

TEST_F(QaServerTest, TwoClientsGetEveryLineWholeAndInOrderWhileTwoThreadsMirror) {
  StartServer();
  Client first(Port());
  Client second(Port());
  ASSERT_TRUE(first.Connected() && second.Connected());
  ASSERT_TRUE(WaitForSessions(2));

  constexpr int kPerThread = 300;
  std::vector<std::thread> mirrors;
  for (int t = 0; t < 2; ++t) {
    mirrors.emplace_back([this, t] {
      for (int n = 0; n < kPerThread; ++n) {
        // One line of more than 64 KiB among them, and some of a few KiB.
        const std::size_t filler = (t == 0 && n == 100) ? 70000 : (n % 37 == 0 ? 3000 : 0);
        store_->MirrorEvent(*Numbered(t, n, filler));
      }
    });
  }
  std::vector<std::string> seen[2];
  std::thread reader([&] { seen[0] = first.ReadLines(2 * kPerThread); });
  seen[1] = second.ReadLines(2 * kPerThread);
  reader.join();
  for (auto& thread : mirrors) thread.join();

  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    ASSERT_EQ(seen[c].size(), 2u * kPerThread);
    int next[2] = {0, 0};
    bool longSeen = false;
    for (const std::string& line : seen[c]) {
      vtotv3::Event event;
      std::vector<std::uint8_t> bytes = trackingtest::Bytes(line);
      event.Deserialize(bytes);
      ASSERT_TRUE(event.parsedOk) << line.substr(0, 200);
      const int t = static_cast<int>(event.GetIntParameter("t"));
      ASSERT_TRUE(t == 0 || t == 1);
      EXPECT_EQ(static_cast<int>(event.GetIntParameter("n")), next[t]++);
      longSeen = longSeen || event.GetStringParameter("filler").size() == 70000;
    }
    EXPECT_TRUE(longSeen);
  }
  // Both clients got the lines in one order.
  EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(QaServerTest, AClientThatNeverReadsIsDroppedAtTheCapWhileTheOtherGoesOn) {
  kiv::PlatformConfig::Instance().qaSessionByteCap = 256u << 10;
  StartServer();
  Client sleeper(Port(), 4096);
  ASSERT_TRUE(WaitForSessions(1));
  Client reader(Port());
  ASSERT_TRUE(WaitForSessions(2));
  const std::shared_ptr<vtotv3::TCPSession> readerSession = server_->Sessions().at(1);

  constexpr int kLines = 3000;  // about 24 MB: far more than the socket buffers hold
  std::vector<std::string> lines;
  std::thread reading([&] { lines = reader.ReadLines(kLines); });
  for (int n = 0; n < kLines; ++n) {
    store_->MirrorEvent(*Numbered(0, n, 8000));
    // The mirror must not outrun the reader by the cap: it waits (bounded) while half is queued.
    for (int wait = 0; wait < 2000 && readerSession->QueuedBytes() > (128u << 10); ++wait) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  reading.join();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  EXPECT_TRUE(WaitForSessions(1));
  EXPECT_NE(LogText().find("[TCPServer]: (!) A QA client left too much unread and was dropped"), std::string::npos);
}

TEST_F(QaServerTest, ANinthClientIsRefused) {
  StartServer();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(std::make_unique<Client>(Port()));
    ASSERT_TRUE(clients.back()->Connected());
  }
  ASSERT_TRUE(WaitForSessions(8));
  Client ninth(Port());
  ASSERT_TRUE(ninth.Connected());  // the kernel accepts; the server closes it at once
  EXPECT_TRUE(ninth.Closed());
  EXPECT_EQ(server_->Sessions().size(), 8u);
  EXPECT_NE(LogText().find("[TCPServer]: (!) A QA client was refused: 8 clients already connected"), std::string::npos);

  // A client that leaves makes room again once a write to it has failed.
  clients.pop_back();
  bool pruned = false;
  for (int i = 0; i < 200 && !pruned; ++i) {
    store_->MirrorEvent(*Numbered(0, i));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pruned = server_->Sessions().size() == 7;
  }
  ASSERT_TRUE(pruned);
  Client another(Port());
  ASSERT_TRUE(WaitForSessions(8));
  store_->MirrorEvent(*Numbered(1, 0));
  const std::vector<std::string> lines = another.ReadLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(R"("t":1)"), std::string::npos);
}

}  // namespace
