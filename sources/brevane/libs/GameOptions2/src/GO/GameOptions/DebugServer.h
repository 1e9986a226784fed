#pragma once
// The realtime debug server of the remote game options, for a desktop tuning tool: it listens on a
// TCP port (loopback unless configured otherwise), takes one client at a time in the game's frame
// without waiting when nobody is there, reads one packet (up to three newlines in a row, the close
// of the connection, 256 reads of at most 511 bytes, or 2 s of waiting in all) and answers with
// "<code>: <text>". The same object's client socket carries the HTTP posts of the device reports.
#include <cstdint>
#include <string>

#include "GO/GameOptions/GameOptions.h"

class GameOptions::DebugServer {
 public:
  static constexpr std::int32_t kIdle = 1;
  static constexpr std::int32_t kPacketHeld = 2;
  static constexpr std::size_t kBufferSize = 512;
  static constexpr int kMostReads = 256;
  // Waits for more of a packet, in steps, and their bound in all.
  static constexpr int kWaitStepMs = 100;
  static constexpr int kMostWaitMs = 2000;

  // Listens on the port at once (0: a free port).
  explicit DebugServer(int port);
  // A client only (for a report's post): no listening socket.
  DebugServer();
  ~DebugServer();
  DebugServer(const DebugServer&) = delete;
  DebugServer& operator=(const DebugServer&) = delete;

  // Socket, address reuse, bind to the configured address, listen; each failure logged.
  void Start();
  // The frame's turn: a waiting client is accepted and its packet received.
  void Poll();
  // Accepts a waiting client when it is a process of the user running the game (the owner of its
  // socket in the machine's socket tables); any other, or one whose owner is not found, is closed
  // with a log line.
  bool Accept();
  // Receives a packet when data is waiting; a post's answer may be waited for up to the given
  // milliseconds first (a debug client is never waited for).
  void Receive(int firstWaitMs = 0);
  // Sends "<code>: <text>", closes the client, back to idle.
  void Reply(std::int32_t code, const std::string& text);

  // The IPv4 address of the configured network interface ("0.0.0.0" without one).
  static std::string GetLocalIp();
  // Connects the client socket to the host at the options service's port, within the post
  // time-out.
  bool Connect(const std::string& host);
  // Reads and drops the answer's header block.
  void ReadHeaders();
  // The configured time-out of a post's connect, send and answer.
  static int PostTimeoutMs();
  // Closes the client socket.
  void Disconnect();
  // Sends all bytes; the count sent.
  std::int64_t Send(const std::string& bytes);

  // The port the listening socket is bound to; -1 without one.
  int BoundPort() const;
  int ListenSocket() const { return listenSocket_; }
  int ClientSocket() const { return clientSocket_; }

  std::int32_t state = kIdle;
  std::string received;
  bool connected = false;

 private:
  // Waits up to the milliseconds for the client socket to be readable.
  bool WaitReadable(int ms) const;

  int port_ = 0;
  int listenSocket_ = -1;
  int clientSocket_ = -1;
  char buffer_[kBufferSize] = {};
};
