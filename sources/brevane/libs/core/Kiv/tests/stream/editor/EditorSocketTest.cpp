/*
 * Checks the editor's message socket over loopback: how it frames, reads, refuses and sends
 * messages, and how failures show in its results. On the wire a message is a 32-bit little-endian
 * payload size, a 32-bit code and the payload, and the read tests write those bytes by hand from a
 * raw peer descriptor. The fixture puts the socket on a fake clock, while the tests outside it
 * build their own buffers or sockets.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "core/PlatformConfig.h"
#include "stream/editor/Socket.h"
#include "testkit/FakeNetClock.h"
#include "testkit/LogCapture.h"
#include "testkit/Loopback.h"
#include "thread/Thread.h"

namespace {

using kiv::net::Connection;
using kiv::net::Message;
using kiv::net::MessageBuffer;
using kiv::net::Socket;
using testkit::LeU32;

// Our socket connected to a raw peer descriptor on loopback; time runs on a fake clock.
class EditorSocket : public ::testing::Test {
 protected:
  // One thread can play both sides because the kernel completes a loopback connect into the
  // listener's queue before Accept is called.
  void SetUp() override {
    ASSERT_TRUE(listener_.Ok());
    socket_.SetClock(&clock_);
    connection_.reset(socket_.Connect("127.0.0.1", listener_.Port(), 0));
    ASSERT_NE(connection_, nullptr);
    peer_ = listener_.Accept(5000);
    ASSERT_GE(peer_, 0);
  }
  void TearDown() override { testkit::CloseFd(peer_); }
  void PeerSends(const std::string& bytes) { ASSERT_TRUE(testkit::WriteRaw(peer_, bytes)); }
  // Sets the member to -1 so that TearDown doesn't close the same number again, when it may
  // already belong to another descriptor.
  void PeerCloses() {
    testkit::CloseFd(peer_);
    peer_ = -1;
  }

  testkit::LoopbackListener listener_;
  testkit::FakeNetClock clock_;
  Socket socket_;
  std::unique_ptr<Connection> connection_;
  int peer_ = -1;
};

TEST_F(EditorSocket, ConnectKeepsDescriptorNumberAndPort) {
  EXPECT_EQ(socket_.Descriptor(), connection_->Descriptor());
  EXPECT_EQ(socket_.Port(), listener_.Port());
}

// The result normally counts payload bytes, but an empty payload gives 4, not 0, so a caller must
// look at size to tell it from a four-byte payload.
TEST_F(EditorSocket, EmptyPayloadReturnsFourAndKeepsCode) {
  PeerSends(LeU32(0) + LeU32(7));
  Message m;
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 4);
  EXPECT_EQ(m.size, 0u);
  EXPECT_EQ(m.code, 7);
  EXPECT_EQ(m.Remaining(), 0u);
  EXPECT_EQ(m.Cursor(), nullptr);
}

// Cut to sixteen bits, 0x000100A2 becomes 0x00A2, which is 162; the higher bit is dropped without
// an error.
TEST_F(EditorSocket, CodeKeepsLowSixteenBits) {
  PeerSends(LeU32(8) + LeU32(0x000100A2) + testkit::LeU64(0x1122334455667788ull));
  Message m;
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 8);
  EXPECT_EQ(m.code, 162);
  EXPECT_EQ(m.ReadU64(), 0x1122334455667788ull);
  EXPECT_FALSE(m.Overrun());
}

// A field cut in the middle gives that field's own error, while a field of which no byte arrived
// gives kReadNothing, even when the size before it was complete.
TEST_F(EditorSocket, HeaderFailures) {
  struct Case {
    const char* what;
    std::string bytes;
    int expected;
  };
  const Case cases[] = {
      {"nothing, peer closed", "", kiv::net::kReadNothing},
      {"two size bytes", std::string("\x01\x00", 2), kiv::net::kReadBadSize},
      {"size only", LeU32(0), kiv::net::kReadNothing},
      {"size and two code bytes", LeU32(0) + std::string("\xA0\x00", 2), kiv::net::kReadBadCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::LoopbackListener listener;
    Socket socket;
    socket.SetClock(&clock_);
    std::unique_ptr<Connection> conn(socket.Connect("127.0.0.1", listener.Port(), 0));
    ASSERT_NE(conn, nullptr);
    const int peer = listener.Accept(5000);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(testkit::WriteRaw(peer, c.bytes));
    // Closing at once turns the missing bytes into an end of stream; otherwise the read would wait
    // for its timeout.
    testkit::CloseFd(peer);
    Message m;
    EXPECT_EQ(socket.ReadMessage(m, conn.get(), 1), c.expected);
  }
}

TEST_F(EditorSocket, SilentPeerTimesOutOnTheClock) {
  const double start = clock_.Now();
  char buffer[16];
  EXPECT_EQ(socket_.ReceiveAll(connection_.get(), buffer, sizeof buffer, 2), 0u);
  EXPECT_GE(clock_.Now() - start, 2.0);
  EXPECT_LT(clock_.Now() - start, 3.0);
  Message m;
  // A timeout doesn't mark the connection as failed: the next read reports kReadNothing again, not
  // the kReadBadSize that a failed connection gives.
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 2), kiv::net::kReadNothing);
}

TEST_F(EditorSocket, ShortPayloadReportedThroughResultAndBoundsChecked) {
  PeerSends(LeU32(12) + LeU32(160) + LeU32(5));
  PeerCloses();
  Message m;
  // Twelve bytes are announced and four arrive, so the result is 4 while size keeps 12. ReadU32
  // uses up the four bytes, and ReadU64 then yields 0 and sets the overrun flag.
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 4);
  EXPECT_EQ(m.size, 12u);
  EXPECT_EQ(m.ReadU32(), 5u);
  EXPECT_EQ(m.ReadU64(), 0u);  // past what arrived
  EXPECT_TRUE(m.Overrun());
}

TEST_F(EditorSocket, NameCountBeyondPayloadIsRefused) {
  PeerSends(LeU32(8) + LeU32(160) + LeU32(1000) + "abcd");
  Message m;
  ASSERT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 8);
  EXPECT_EQ(m.ReadName(), "");
  EXPECT_TRUE(m.Overrun());
}

TEST_F(EditorSocket, NameEndsAtFirstZero) {
  // The payload is the 4-byte count plus 6 bytes. All six are consumed although the name stops at
  // "ab", so a field after it would still be read from the right place.
  PeerSends(LeU32(10) + LeU32(160) + LeU32(6) + std::string("ab\0cd\0", 6));
  Message m;
  ASSERT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 10);
  EXPECT_EQ(m.ReadName(), "ab");
  EXPECT_EQ(m.Remaining(), 0u);
  EXPECT_FALSE(m.Overrun());
}

TEST_F(EditorSocket, OversizeMessageRefusedWithoutAllocating) {
  testkit::LogCapture log;
  socket_.SetMaxMessageSize(1 << 20);
  // 0xFFFFFFF0 is far above the 1048576 limit. The size has to be checked before the buffer grows,
  // or one header would request almost 4 GiB.
  PeerSends(LeU32(0xFFFFFFF0u) + LeU32(162) + "xxxx");
  Message m;
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), kiv::net::kReadTooLarge);
  EXPECT_FALSE(m.PayloadOnHeap());
  EXPECT_TRUE(log.Contains("refused a message"));
  // The stream is out of step now: the connection stays failed.
  PeerSends(LeU32(0) + LeU32(1));
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), kiv::net::kReadBadSize);
}

TEST_F(EditorSocket, ReceiveErrorFailsEveryLaterRead) {
  connection_->SetLastError(ECONNRESET);
  PeerSends(LeU32(0) + LeU32(1));
  Message m;
  EXPECT_EQ(socket_.ReadMessage(m, connection_.get(), 1), kiv::net::kReadBadSize);
  PeerSends(LeU32(0) + LeU32(1));
  EXPECT_LT(socket_.ReadMessage(m, connection_.get(), 1), 0);
}

TEST_F(EditorSocket, LargePayloadGrowsPastInlineStore) {
  std::string payload(5000, 'q');
  PeerSends(LeU32(5000) + LeU32(3) + payload);
  Message m;
  ASSERT_EQ(socket_.ReadMessage(m, connection_.get(), 1), 5000);
  EXPECT_TRUE(m.PayloadOnHeap());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.Take(5000)), 5000), payload);
}

TEST_F(EditorSocket, SentMessageHasPatchedSizeAndStrings) {
  MessageBuffer b(160);
  b.AppendString("levels");
  b.AppendString("");
  b.AppendU32(0xA1B2C3D4u);
  ASSERT_TRUE(socket_.SendMessage(connection_.get(), b, 1));
  // Each string travels as a count that includes its final zero, then the bytes: 4 + 7 for
  // "levels", 4 + 1 for the empty string and 4 for the number give a payload of 20. Finish isn't
  // called here, so SendMessage has to see to the size field.
  const std::string expected = LeU32(4 + 7 + 4 + 1 + 4) + LeU32(160) + LeU32(7) + std::string("levels\0", 7) +
                               LeU32(1) + std::string("\0", 1) + LeU32(0xA1B2C3D4u);
  EXPECT_EQ(testkit::ReadRaw(peer_, expected.size(), 5000), expected);
}

TEST_F(EditorSocket, SendToClosedPeerDoesNotKillTheProcess) {
  PeerCloses();
  std::string big(1 << 20, 'z');
  // The first sends may still be queued; later ones meet a reset connection. Without MSG_NOSIGNAL
  // SIGPIPE would end the test process here.
  std::uint32_t last = 0;
  for (int i = 0; i < 8; ++i)
    last = socket_.SendAll(connection_.get(), big.data(), static_cast<std::uint32_t>(big.size()), 1);
  EXPECT_LT(last, big.size());
}

TEST(EditorMessageBuffer, AppendStringOfThreeBytes) {
  MessageBuffer b(1);
  b.AppendString("abc");
  ASSERT_EQ(b.Size(), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()) + 8, 8), std::string("\x04\0\0\0abc\0", 8));
}

TEST(EditorMessageBuffer, GrowsPastInlineStoreKeepingBytes) {
  MessageBuffer b(9);
  std::string chunk(3000, 'k');
  // With its 8 header bytes the buffer now holds 3008 and still fits the inline store; the second
  // chunk makes 6008 and forces the move to the heap. The size field leaves the header out, hence
  // 6000.
  b.Append(chunk.data(), 3000);
  EXPECT_FALSE(b.OnHeap());
  b.Append(chunk.data(), 3000);
  EXPECT_TRUE(b.OnHeap());
  b.Finish();
  ASSERT_EQ(b.Size(), 6008u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), 8), LeU32(6000) + LeU32(9));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()) + 8, 6000), chunk + chunk);
}

TEST(EditorSocketListen, BindsLoopbackAndAcceptsOurConnect) {
  Socket server;
  ASSERT_TRUE(server.Listen(0));
  ASSERT_GT(server.Port(), 0);
  sockaddr_storage at{};
  socklen_t length = sizeof at;
  ASSERT_EQ(getsockname(server.Descriptor(), reinterpret_cast<sockaddr*>(&at), &length), 0);
  EXPECT_EQ(reinterpret_cast<sockaddr_in*>(&at)->sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  Socket client;
  std::unique_ptr<Connection> c(client.Connect("127.0.0.1", server.Port(), 0));
  ASSERT_NE(c, nullptr);
  std::unique_ptr<Connection> accepted;
  // Accept returns null while no connection is ready, so it is polled for about one second at
  // most, 500 rounds of 2 ms.
  for (int i = 0; i < 500 && !accepted; ++i) {
    accepted.reset(server.Accept());
    if (!accepted) kiv::thread::Sleep(2);
  }
  ASSERT_NE(accepted, nullptr);
  MessageBuffer b(42);
  b.AppendU32(9);
  ASSERT_TRUE(client.SendMessage(c.get(), b, 1));
  Message m;
  EXPECT_EQ(server.ReadMessage(m, accepted.get(), 5), 4);
  EXPECT_EQ(m.code, 42);
  EXPECT_EQ(m.ReadU32(), 9u);
}

TEST(EditorSocketListen, RefusesBadBindAddress) {
  Socket s;
  EXPECT_FALSE(s.Listen(0, "not-an-address"));
  EXPECT_EQ(s.Descriptor(), -1);
  Socket c;
  EXPECT_EQ(c.Connect("127.0.0.1", 1, 0), nullptr);  // nothing listens on port 1
  EXPECT_EQ(c.Descriptor(), -1);
}

}  // namespace

namespace {

TEST(EditorSocketDatagram, KindOneSendsDatagrams) {
  const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(receiver, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  // Binding to port 0 picks a free port, and getsockname then overwrites the address with the real
  // one. Connect takes the port in host order, hence ntohs.
  ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&at), &length), 0);
  Socket s;
  std::unique_ptr<Connection> c(s.Connect("127.0.0.1", ntohs(at.sin_port), 1));
  ASSERT_NE(c, nullptr);
  int type = 0;
  socklen_t typeLength = sizeof type;
  ASSERT_EQ(getsockopt(c->Descriptor(), SOL_SOCKET, SO_TYPE, &type, &typeLength), 0);
  EXPECT_EQ(type, SOCK_DGRAM);
  EXPECT_EQ(s.SendAll(c.get(), "ping", 4, 1), 4u);
  EXPECT_EQ(testkit::ReadRaw(receiver, 4, 5000), "ping");
  testkit::CloseFd(receiver);
}

}  // namespace
