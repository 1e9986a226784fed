#pragma once
// The editor link's message layer: non-blocking IPv4 sockets, whole-buffer send and receive with
// time-outs, and length-prefixed messages (4-byte payload size, 4-byte code, payload; all
// little-endian).
//
//   kiv::net::Socket socket;
//   std::unique_ptr<kiv::net::Connection> c(socket.Connect("127.0.0.1", 7000, 0));
//   kiv::net::MessageBuffer request(160);
//   request.AppendString("levels");
//   socket.SendMessage(c.get(), request, 1);
//   kiv::net::Message reply;
//   if (socket.ReadMessage(reply, c.get(), 1) >= 0 && reply.code == 160) { ... reply.ReadU32() ... }
//
// Sends never raise SIGPIPE. A peer's declared payload size is checked against a cap before
// anything is allocated, and every payload read is bounds-checked.
#include <cstdint>
#include <cstring>
#include <string>

namespace kiv::net {

// Time and waiting of the layer. The system one reads the monotonic clock and waits with poll();
// tests install one that advances time without sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds.
  virtual double Now() = 0;
  // Waits up to `seconds` for the descriptor to become readable (returns earlier when it does).
  virtual void WaitReadable(int fd, double seconds) = 0;
  // Waits up to `seconds` for room to send on the descriptor.
  virtual void WaitWritable(int fd, double seconds) = 0;

  static Clock& System();
};

// A byte store that keeps N bytes inline before it allocates; grows to the larger of four times
// its capacity and the size needed.
template <std::uint32_t N>
class InlineBytes {
 public:
  InlineBytes() = default;
  InlineBytes(const InlineBytes&) = delete;
  InlineBytes& operator=(const InlineBytes&) = delete;
  ~InlineBytes() {
    if (heap_) delete[] heap_;
  }
  std::uint8_t* Data() { return heap_ ? heap_ : inline_; }
  const std::uint8_t* Data() const { return heap_ ? heap_ : inline_; }
  std::uint64_t Capacity() const { return capacity_; }
  bool OnHeap() const { return heap_ != nullptr; }
  // Makes room for `needed` bytes, keeping the first `keep` bytes.
  void Grow(std::uint64_t needed, std::uint64_t keep) {
    if (needed <= capacity_) return;
    std::uint64_t next = capacity_ * 4 > needed ? capacity_ * 4 : needed;
    auto* block = new std::uint8_t[next];
    if (keep) std::memcpy(block, Data(), keep);
    if (heap_) delete[] heap_;
    heap_ = block;
    capacity_ = next;
  }

 private:
  std::uint8_t inline_[N];
  std::uint8_t* heap_ = nullptr;
  std::uint64_t capacity_ = N;
};

// One connected endpoint, made by Socket::Connect or Socket::Accept. It owns its descriptor.
class Connection {
 public:
  explicit Connection(int descriptor) : descriptor_(descriptor) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Close(); }

  int Descriptor() const { return descriptor_; }
  // 0 until a receive or a poll fails, then that error number; never cleared.
  int LastError() const { return lastError_; }
  void SetLastError(int error) { lastError_ = error; }
  // Closes the descriptor (once) and marks the connection as having none.
  void Close();

 private:
  int descriptor_;
  int lastError_ = 0;
};

// An incoming message. Reads past the payload answer zero and mark the message as overrun.
class Message {
 public:
  std::uint32_t size = 0;  // payload bytes
  std::uint16_t code = 0;  // low 16 bits of the code word

  // Sizes the payload store for `bytes` and returns it (the cursor spans it).
  std::uint8_t* Resize(std::uint32_t bytes);
  // Sets the cursor span to nothing (an empty payload).
  void ClearSpan() { cursor_ = end_ = nullptr; }

  std::uint32_t Remaining() const { return static_cast<std::uint32_t>(end_ - cursor_); }
  bool Overrun() const { return overrun_; }
  const std::uint8_t* Cursor() const { return cursor_; }

  std::uint32_t ReadU32();
  std::uint64_t ReadU64();
  // Copies `count` bytes; false (nothing copied, overrun marked) when fewer remain.
  bool ReadBytes(void* out, std::uint32_t count);
  // Advances past `count` bytes and returns where they start; null (overrun) when fewer remain.
  const std::uint8_t* Take(std::uint32_t count);
  // A name as the editor host sends it: uint32 byte count, that many bytes; the text ends at the
  // first zero byte among them.
  std::string ReadName();

  const std::uint8_t* Payload() const { return store_.Data(); }
  bool PayloadOnHeap() const { return store_.OnHeap(); }

 private:
  InlineBytes<1024> store_;
  const std::uint8_t* cursor_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool overrun_ = false;
};

// An outgoing message: size and code header followed by payload items.
class MessageBuffer {
 public:
  MessageBuffer() = default;
  // Starts a message with the given code (payload size patched by Finish / Socket::SendMessage).
  explicit MessageBuffer(std::uint32_t code) { Begin(code); }

  void Begin(std::uint32_t code);
  void Append(const void* data, std::uint32_t count);
  void AppendU32(std::uint32_t value);
  // uint32 byte count including the terminating zero, the bytes, the zero.
  void AppendString(const char* text);
  void AppendString(const std::string& text);
  // Writes the payload size (length - 8) into the first four bytes.
  void Finish();

  const std::uint8_t* Data() const { return store_.Data(); }
  std::uint32_t Size() const { return position_; }
  bool OnHeap() const { return store_.OnHeap(); }

 private:
  InlineBytes<4096> store_;
  std::uint32_t position_ = 0;
};

// ReadMessage results below zero.
enum ReadResult : int {
  kReadBadSize = -1,   // incomplete size field, or the connection had failed
  kReadBadCode = -2,   // incomplete code field, or the connection had failed
  kReadNothing = -3,   // nothing arrived before the time-out, or the peer closed
  kReadTooLarge = -4,  // the declared payload exceeds the cap; the connection is marked failed
};

class Socket {
 public:
  Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close(); }

  // kind 1: datagram (UDP); anything else: stream (TCP). A host text starting with a digit is a
  // dotted address; other texts are resolved (first address), and a name that does not resolve is
  // read as a dotted address. The new connection owns the descriptor; the socket keeps its number.
  Connection* Connect(const char* host, int port, int kind);
  // Listens on the configured editor bind address (loopback unless configured otherwise).
  bool Listen(int port);
  bool Listen(int port, const char* bindAddress);
  Connection* Accept();
  // Polls the connection for readability without waiting; a failing poll sets its last error.
  bool WaitReadable(Connection* connection);
  std::uint32_t SendAll(Connection* connection, const void* data, std::uint32_t count, double timeout);
  std::uint32_t ReceiveAll(Connection* connection, void* buffer, std::uint32_t count, double timeout);
  // Payload bytes received (4 for an empty payload), or a ReadResult.
  int ReadMessage(Message& message, Connection* connection, double timeout);
  // Finishes the buffer and sends it whole; true when every byte went out.
  bool SendMessage(Connection* connection, MessageBuffer& buffer, double timeout);

  // Closes the descriptor when the socket owns it (a listening socket), and forgets it.
  void Close();

  int Port() const { return port_; }
  int Descriptor() const { return descriptor_; }
  // Largest payload accepted from a peer (defaults to the platform configuration's cap).
  std::uint32_t MaxMessageSize() const { return maxMessageSize_; }
  void SetMaxMessageSize(std::uint32_t bytes) { maxMessageSize_ = bytes > 0x7FFFFFFFu ? 0x7FFFFFFFu : bytes; }
  void SetClock(Clock* clock) { clock_ = clock ? clock : &Clock::System(); }

 private:
  int port_ = 0;
  int descriptor_ = -1;
  bool ownsDescriptor_ = false;
  std::uint32_t maxMessageSize_;
  Clock* clock_;
};

}  // namespace kiv::net
