#pragma once
// Raw loopback endpoints for tests of network code: a listener on 127.0.0.1 with a system-chosen
// port, and blocking helpers to write and read raw bytes on the peer side.
#include <cstdint>
#include <string>

namespace testkit {

class LoopbackListener {
 public:
  LoopbackListener();  // listens on 127.0.0.1, port chosen by the system
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int Port() const { return port_; }
  bool Ok() const { return fd_ >= 0; }
  // Accepts one connection, waiting at most timeout_ms; -1 when none came. The caller closes it.
  int Accept(int timeoutMs);

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A blocking TCP connection to 127.0.0.1:port; -1 when refused. The caller closes it.
int ConnectLoopback(int port);

// Writes every byte (blocking, no SIGPIPE); false when the peer is gone.
bool WriteRaw(int fd, const void* data, std::size_t count);
bool WriteRaw(int fd, const std::string& bytes);
// Reads exactly count bytes, waiting at most timeout_ms overall; returns what arrived.
std::string ReadRaw(int fd, std::size_t count, int timeoutMs);
void CloseFd(int fd);

// Little-endian byte texts for building wire data.
std::string LeU32(std::uint32_t v);
std::string LeU64(std::uint64_t v);

}  // namespace testkit
