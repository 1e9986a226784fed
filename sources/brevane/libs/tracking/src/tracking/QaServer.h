#pragma once
// The QA listening server: testers' desktop tools connect over TCP and receive every stored event
// as one text line (EventStore::MirrorEvent). It reads nothing from its clients.
//
// It binds kiv::PlatformConfig's QA address and port (loopback and 7946 unless configured), keeps
// at most qaMaxSessions clients (a further one is accepted and closed at once, with a log line)
// and prunes the sessions that closed. Its accept completions and the sessions' writes run on the
// I/O context it is given; the session list is under a lock, so the mirror may broadcast from any
// thread while clients come and go.
//
// A session keeps every line whole and in the order it was handed over: the lines wait in its
// queue and one write at a time is outstanding on its strand, gathering the lines at the front of
// the queue (a long line goes out in several socket writes of at most 64 KiB). A client that lets more than
// qaSessionByteCap bytes pile up unread is dropped; a failed write drops the session too. Sends never raise SIGPIPE
// (asio sends with MSG_NOSIGNAL on Linux).
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// After <utility>: asio's headers use std::exchange without including it.
#include <boost/asio.hpp>

namespace vtotv3 {

class TCPSession : public std::enable_shared_from_this<TCPSession> {
 public:
  TCPSession(boost::asio::ip::tcp::socket socket, std::uint64_t byteCap);
  ~TCPSession();
  TCPSession(const TCPSession&) = delete;
  TCPSession& operator=(const TCPSession&) = delete;

  // Queues the line behind those handed over before and starts writing when idle. A closed
  // session takes nothing; one whose queue would pass the cap is dropped (closed).
  void Send(const std::shared_ptr<const std::string>& line);
  void Send(const std::string& text);
  // Shuts the connection down and closes it (on the session's strand); a second call does nothing.
  void Close();
  bool IsClosed() const { return closed_.load(std::memory_order_acquire); }
  // Bytes queued and not yet written.
  std::uint64_t QueuedBytes() const;

 private:
  // The most lines and bytes one gathered write takes from the front of the queue.
  static constexpr std::size_t kLinesPerWrite = 64;
  static constexpr std::size_t kBytesPerWrite = 256u << 10;

  void WriteFront();

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  boost::asio::ip::tcp::socket socket_;
  const std::uint64_t byteCap_;
  // Serialises the starting of writes: the queue, its byte count and the writing flag.
  mutable std::mutex writeLock_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::uint64_t queuedBytes_ = 0;
  bool writing_ = false;
  std::atomic<bool> closed_{false};
};

class TCPServer : public std::enable_shared_from_this<TCPServer> {
 public:
  // Opens, binds and listens, then accepts on the I/O context. A failed step is logged (its text,
  // the system's error value and message); the server then exists without listening.
  static std::shared_ptr<TCPServer> Start(boost::asio::io_context& io);
  // As the manager starts it: only while the QA switch TCP is on (else null, and nothing
  // listens), after logging the port it opens.
  static std::shared_ptr<TCPServer> StartIfSwitchedOn(boost::asio::io_context& io);
  ~TCPServer();
  TCPServer(const TCPServer&) = delete;
  TCPServer& operator=(const TCPServer&) = delete;

  // Closes every session and the acceptor; nothing is accepted afterwards.
  void Stop();
  bool IsListening() const;
  // The bound endpoint (port 0 until listening).
  boost::asio::ip::tcp::endpoint LocalEndpoint() const;
  // The open sessions, in connection order.
  std::vector<std::shared_ptr<TCPSession>> Sessions() const;
  // Sends the line to every open session, in one order for all of them.
  void Broadcast(std::string line);

 private:
  explicit TCPServer(boost::asio::io_context& io);
  bool Listen();
  void StartAccept();
  void OnAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);
  // Drops closed sessions; under lock_.
  void PruneLocked();

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  mutable std::mutex lock_;
  std::deque<std::shared_ptr<TCPSession>> sessions_;
  bool stopped_ = false;
};

}  // namespace vtotv3
