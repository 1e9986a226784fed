/*
 * Moves length-prefixed messages over non-blocking IPv4 sockets, with deadlines measured on a
 * replaceable clock. A request is built by appending to a MessageBuffer, whose size field Finish
 * patches just before SendAll pushes the bytes out. On the way in, ReadMessage pulls the size
 * word, the code word and then the payload through ReceiveAll, and the Message's bounds-checked
 * cursor hands the payload to its readers. Failures show as short byte counts plus the
 * connection's sticky last error, which ReadMessage combines into its result. A connected
 * descriptor belongs to its Connection; a Socket owns just the one it listens on.
 */
#include "stream/editor/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>

#include "core/Log.h"
#include "core/PlatformConfig.h"

namespace kiv::net {
namespace {

class SystemClock final : public Clock {
 public:
  double Now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
  void WaitReadable(int fd, double seconds) override { Wait(fd, POLLIN, seconds); }
  void WaitWritable(int fd, double seconds) override { Wait(fd, POLLOUT, seconds); }

 private:
  static void Wait(int fd, short events, double seconds) {
    // poll() takes a negative time-out as an endless wait, so a spent deadline must return here.
    // Otherwise seconds are rounded to the nearest millisecond: 0.25 gives 250, while 0.0004 gives
    // 0 and does not wait.
    if (seconds <= 0) return;
    pollfd p{fd, events, 0};
    ::poll(&p, 1, static_cast<int>(seconds * 1000.0 + 0.5));
  }
};

// The shifts fix the byte order to little-endian whatever the machine's own is: 160 is written as
// A0 00 00 00.
void PutU32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v >> 16);
  out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t GetU32(const std::uint8_t* in) {
  // The bytes are widened to unsigned 32 bits before shifting; as a promoted signed int, a top
  // byte of 0x80 or more would run into the sign bit.
  return std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 | std::uint32_t{in[3]} << 24;
}

bool MakeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Text that starts with a digit never reaches the resolver, so a name such as "3dhost" fails at
// once instead of starting a lookup.
bool ParseAddress(const char* host, in_addr* out) {
  // Dotted texts first; a name that does not resolve is also read as a dotted address.
  if (std::isdigit(static_cast<unsigned char>(host[0])) && ::inet_pton(AF_INET, host, out) == 1) return true;
  if (!std::isdigit(static_cast<unsigned char>(host[0]))) {
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast of ai_addr to sockaddr_in valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
      *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
      ::freeaddrinfo(found);
      return true;
    }
    if (found) ::freeaddrinfo(found);
    // "localhost" is reserved for the loopback address; a minimal system without a hosts file
    // cannot resolve it, yet the editor link on the same machine must still connect.
    if (::strcasecmp(host, "localhost") == 0) return ::inet_pton(AF_INET, "127.0.0.1", out) == 1;
  }
  return ::inet_pton(AF_INET, host, out) == 1;
}

}  // namespace

Clock& Clock::System() {
  // Allocated once and never destroyed, so a socket that outlives other statics at exit can still
  // use it.
  static SystemClock* clock = new SystemClock();
  return *clock;
}

void Connection::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

// --- Message -----------------------------------------------------------------------------------

std::uint8_t* Message::Resize(std::uint32_t bytes) {
  // Nothing is kept when the store has to grow, so pointers from an earlier Take are void after
  // that. A size within the current capacity leaves the bytes in place, which ReadMessage relies
  // on to trim a short payload.
  store_.Grow(bytes, 0);
  std::uint8_t* data = store_.Data();
  cursor_ = data;
  end_ = data + bytes;
  overrun_ = false;
  return data;
}

const std::uint8_t* Message::Take(std::uint32_t count) {
  // Comparing with what remains, instead of advancing first, keeps a huge count from overflowing
  // the pointer. A failure moves the cursor to the end, so a later read of one or more bytes fails
  // too and a caller may check Overrun once after a series of reads.
  if (!cursor_ || Remaining() < count) {
    overrun_ = true;
    cursor_ = end_;
    return nullptr;
  }
  const std::uint8_t* at = cursor_;
  cursor_ += count;
  return at;
}

bool Message::ReadBytes(void* out, std::uint32_t count) {
  const std::uint8_t* at = Take(count);
  if (!at) return false;
  if (count) std::memcpy(out, at, count);
  return true;
}

std::uint32_t Message::ReadU32() {
  const std::uint8_t* at = Take(4);
  return at ? GetU32(at) : 0;
}

std::uint64_t Message::ReadU64() {
  const std::uint8_t* at = Take(8);
  return at ? (std::uint64_t{GetU32(at)} | std::uint64_t{GetU32(at + 4)} << 32) : 0;
}

std::string Message::ReadName() {
  const std::uint32_t count = ReadU32();
  if (overrun_) return {};
  const std::uint8_t* at = Take(count);
  if (!at) return {};
  // The cursor has already passed the whole counted field, so text after an inner zero is dropped
  // without upsetting the next read: a count of 5 with 'a' 'b' 0 'c' 'd' gives "ab".
  const void* zero = std::memchr(at, 0, count);
  const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - at) : count;
  return std::string(reinterpret_cast<const char*>(at), length);
}

// --- MessageBuffer -----------------------------------------------------------------------------

void MessageBuffer::Begin(std::uint32_t code) {
  // Rewinding keeps the store, so a buffer that has grown can be reused without allocating again.
  // The zero holds the place of the size until Finish knows it.
  position_ = 0;
  AppendU32(0);
  AppendU32(code);
}

void MessageBuffer::Append(const void* data, std::uint32_t count) {
  // An empty item leaves early, which lets AppendString pass on a null text.
  if (count == 0) return;
  // The sum is taken in 64 bits so it cannot wrap before Grow sees it.
  const std::uint64_t needed = std::uint64_t{position_} + count;
  store_.Grow(needed, position_);
  std::memcpy(store_.Data() + position_, data, count);
  position_ = static_cast<std::uint32_t>(needed);
}

void MessageBuffer::AppendU32(std::uint32_t value) {
  std::uint8_t bytes[4];
  PutU32(bytes, value);
  Append(bytes, 4);
}

void MessageBuffer::AppendString(const char* text) {
  const std::uint32_t length = text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
  // "levels" goes out as the count 7, six letters and a zero, 11 bytes in all. A null text is sent
  // like an empty one: the count 1 and the zero.
  AppendU32(length + 1);
  Append(text, length);
  const std::uint8_t zero = 0;
  Append(&zero, 1);
}

void MessageBuffer::AppendString(const std::string& text) {
  AppendU32(static_cast<std::uint32_t>(text.size()) + 1);
  Append(text.data(), static_cast<std::uint32_t>(text.size()));
  const std::uint8_t zero = 0;
  Append(&zero, 1);
}

void MessageBuffer::Finish() {
  // The 8 header bytes are not counted: a request holding just "levels" is 19 bytes long and
  // stores 11. position_ stays as it is, so a repeated call writes the same value.
  if (position_ >= 8) PutU32(store_.Data(), position_ - 8);
}

// --- Socket ------------------------------------------------------------------------------------

Socket::Socket() : maxMessageSize_(0), clock_(&Clock::System()) {
  // Going through the setter caps the configured limit at 0x7FFFFFFF, so a payload length fits the
  // int that ReadMessage returns.
  SetMaxMessageSize(PlatformConfig::Instance().editorMaxMessageSize);
}

void Socket::Close() {
  // After Connect the number belongs to the Connection; closing it here as well could hit an
  // unrelated descriptor that has since been given the same number.
  if (descriptor_ >= 0 && ownsDescriptor_) ::close(descriptor_);
  descriptor_ = -1;
  ownsDescriptor_ = false;
}

Connection* Socket::Connect(const char* host, int port, int kind) {
  Close();
  port_ = port;
  in_addr address{};
  if (!host || !*host || !ParseAddress(host, &address)) return nullptr;
  const int fd = ::socket(AF_INET, kind == 1 ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (fd < 0) return nullptr;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr = address;
  // The connect runs while the descriptor still blocks, so its outcome is known on return; a
  // non-blocking one would normally report EINPROGRESS and be taken for a failure.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 || !MakeNonBlocking(fd)) {
    ::close(fd);
    return nullptr;
  }
  // The connection owns the descriptor; the socket remembers the number only.
  descriptor_ = fd;
  ownsDescriptor_ = false;
  return new Connection(fd);
}

bool Socket::Listen(int port) { return Listen(port, PlatformConfig::Instance().editorBindAddress.c_str()); }

bool Socket::Listen(int port, const char* bindAddress) {
  Close();
  port_ = port;
  in_addr address{};
  if (!bindAddress || !*bindAddress) bindAddress = "127.0.0.1";
  if (::inet_pton(AF_INET, bindAddress, &address) != 1) {
    KIV_LOG(kLogError, "[Net] cannot listen on '%s': not an IPv4 address", bindAddress);
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // Lets a restarted listener bind its port again while old connections on it linger in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr = address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 128) != 0 || !MakeNonBlocking(fd)) {
    ::close(fd);
    return false;
  }
  // Port 0 asks the system for a free port; remember the one it gave.
  socklen_t length = sizeof at;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0) port_ = ntohs(at.sin_port);
  descriptor_ = fd;
  ownsDescriptor_ = true;
  return true;
}

// The listening descriptor does not block, so null may simply mean that no peer is waiting. The
// new descriptor is switched to non-blocking explicitly because Linux does not pass that mode on
// from the listener.
Connection* Socket::Accept() {
  if (descriptor_ < 0) return nullptr;
  const int fd = ::accept(descriptor_, nullptr, nullptr);
  if (fd < 0) return nullptr;
  if (!MakeNonBlocking(fd)) {
    ::close(fd);
    return nullptr;
  }
  return new Connection(fd);
}

bool Socket::WaitReadable(Connection* connection) {
  if (!connection || connection->Descriptor() < 0) return false;
  pollfd p{connection->Descriptor(), POLLIN, 0};
  const int n = ::poll(&p, 1, 0);
  if (n < 0) {
    connection->SetLastError(errno);
    return false;
  }
  // A hang-up counts as readable so that the next recv runs and sees the end of the stream.
  return n > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

// The time-out covers the whole buffer, not a single send. A short result is the sign of failure;
// the connection's last error is not touched here.
std::uint32_t Socket::SendAll(Connection* connection, const void* data, std::uint32_t count, double timeout) {
  if (!connection || connection->Descriptor() < 0) return 0;
  const double start = clock_->Now();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t sent = 0;
  while (sent < count) {
    const ssize_t n = ::send(connection->Descriptor(), bytes + sent, count - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::uint32_t>(n);
      continue;
    }
    // A full send queue is retried until the time-out; a broken connection will not recover.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOBUFS) return sent;
    const double left = timeout - (clock_->Now() - start);
    if (left <= 0) return sent;
    // With a queue that stays full and 2.5 seconds left, the waits are 1, 1 and 0.5 seconds.
    clock_->WaitWritable(connection->Descriptor(), left < 1.0 ? left : 1.0);
  }
  return count;
}

// Bytes already queued are taken even with a time-out of 0, because the deadline is checked only
// when recv has nothing to give. A closed peer and a time-out both end in a short count without a
// new error; a socket failure also records its errno.
std::uint32_t Socket::ReceiveAll(Connection* connection, void* buffer, std::uint32_t count, double timeout) {
  if (!connection || connection->Descriptor() < 0) return 0;
  const double start = clock_->Now();
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::uint32_t received = 0;
  while (received < count) {
    const ssize_t n = ::recv(connection->Descriptor(), bytes + received, count - received, 0);
    if (n == 0) return received;  // the peer closed
    if (n > 0) {
      received += static_cast<std::uint32_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      connection->SetLastError(errno);
      return received;
    }
    // A failed poll shows up through the last error and stops the loop; merely not being readable
    // yet does not.
    const bool readable = WaitReadable(connection);
    const double elapsed = clock_->Now() - start;
    if (!(readable || connection->LastError() == 0) || elapsed >= timeout) return received;
    // Wait in steps of at most one second (earlier when bytes arrive).
    const double left = timeout - elapsed;
    clock_->WaitReadable(connection->Descriptor(), left < 1.0 ? left : 1.0);
  }
  return count;
}

// The time-out starts afresh for the size, the code and the payload, so one call can take about
// three times as long. A connection that has failed once keeps answering with an error, since its
// last error stays set.
int Socket::ReadMessage(Message& message, Connection* connection, double timeout) {
  if (!connection) return kReadBadSize;
  std::uint8_t header[4];
  std::uint32_t got = ReceiveAll(connection, header, 4, timeout);
  if (got == 0 && connection->LastError() == 0) return kReadNothing;
  if (got < 4 || connection->LastError() != 0) return kReadBadSize;
  const std::uint32_t size = GetU32(header);
  // The code is read before the size is judged, so that a refusal can be logged with it.
  got = ReceiveAll(connection, header, 4, timeout);
  if (got == 0 && connection->LastError() == 0) return kReadNothing;
  if (got < 4 || connection->LastError() != 0) return kReadBadCode;
  const std::uint32_t code = GetU32(header);
  if (size > maxMessageSize_) {
    // The payload is not read, so the stream is out of step from here on: fail the connection.
    KIV_LOG(kLogError, "[Net] refused a message of %u bytes (code %u): the limit is %u bytes", size, code,
            maxMessageSize_);
    connection->SetLastError(EMSGSIZE);
    return kReadTooLarge;
  }
  int result = 4;
  if (size > 0) {
    std::uint8_t* payload = message.Resize(size);
    result = static_cast<int>(ReceiveAll(connection, payload, size, timeout));
    if (static_cast<std::uint32_t>(result) < size) {
      // A short payload: only what arrived is readable.
      message.Resize(static_cast<std::uint32_t>(result));
    }
  } else {
    message.ClearSpan();
  }
  // The declared length is kept even when less arrived: 100 declared and 60 received gives a
  // result of 60, a size of 100 and 60 readable bytes.
  message.size = size;
  message.code = static_cast<std::uint16_t>(code & 0xFFFF);
  return result;
}

bool Socket::SendMessage(Connection* connection, MessageBuffer& buffer, double timeout) {
  buffer.Finish();
  return SendAll(connection, buffer.Data(), buffer.Size(), timeout) == buffer.Size();
}

}  // namespace kiv::net
