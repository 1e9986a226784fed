#pragma once
// vtotv3::DNSClient: the connectivity probe. Before packages go out the sending side wants to know
// that the tracking service's host resolves and accepts a TCP connection; a probe resolves the host
// the manager publishes, connects to the resolved addresses in order until one accepts, closes that
// connection at once and publishes the outcome in an atomic state. It sends and receives nothing.
//
// The port probed is the one uploads will use: the one the address carries ("127.0.0.1:8443"),
// else 443 with TLS and 80 without.
//
// Completions run on the given I/O context's threads; Start may be called from any thread. After
// Stop no completion changes the state or logs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// After <utility>: asio's headers use std::exchange without including it.
#include <boost/asio.hpp>

namespace vtotv3 {

class TrackingManagerImpl;
struct TrackingService;

class DNSClient : public std::enable_shared_from_this<DNSClient> {
 public:
  enum State : std::int32_t {
    kReset = 0,
    kResolved = 2,   // resolved, connection attempt running
    kFailed = 3,     // resolution or connection failed
    kConnected = 4,  // the host is reachable
  };

  DNSClient(boost::asio::io_context& io, const TrackingManagerImpl& manager);
  ~DNSClient();
  DNSClient(const DNSClient&) = delete;
  DNSClient& operator=(const DNSClient&) = delete;

  // Starts one probe and returns at once; the state keeps the last outcome until the new one.
  void Start();
  // Cancels what runs and closes the socket; nothing changes afterwards.
  void Stop();

  std::int32_t GetState() const { return state.load(std::memory_order_acquire); }
  // Whether the probe holds an open socket now (between a resolution and its connection's end).
  bool HasOpenSocket() const;

  // The host and port a probe of the address connects to.
  static std::pair<std::string, std::string> HostAndPort(const TrackingService& service);

  std::atomic<std::int32_t> state{kReset};

 private:
  void OnResolve(const boost::system::error_code& error, const boost::asio::ip::tcp::resolver::results_type& results,
                 const std::string& host);
  void OnConnect(const boost::system::error_code& error, const std::string& host);
  void CloseSocket();
  void CloseSocketLocked();

  boost::asio::io_context& io_;
  const TrackingManagerImpl& manager_;
  std::atomic<bool> stopped_{false};
  mutable std::mutex lock_;  // the resolver and the socket
  std::shared_ptr<boost::asio::ip::tcp::resolver> resolver_;
  std::shared_ptr<boost::asio::ip::tcp::socket> socket_;
};

}  // namespace vtotv3
