#include "tracking/DNSClient.h"

#include <cctype>

#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/TrackingManagerImpl.h"

namespace vtotv3 {

using boost::asio::ip::tcp;

DNSClient::DNSClient(boost::asio::io_context& io, const TrackingManagerImpl& manager) : io_(io), manager_(manager) {}

DNSClient::~DNSClient() { Stop(); }

std::pair<std::string, std::string> DNSClient::HostAndPort(const TrackingService& service) {
  std::string host = service.trackingHost;
  // Anything after the host (a path) is not the probe's business.
  const std::size_t slash = host.find('/');
  if (slash != std::string::npos) host.erase(slash);
  std::string port = service.useTls ? "443" : "80";
  const std::size_t colon = host.rfind(':');
  // One colon (a name or IPv4 address with its port), or "]:" after a bracketed IPv6 address.
  const bool bracketed = !host.empty() && host.front() == '[';
  if (colon != std::string::npos && colon + 1 < host.size() &&
      (bracketed ? host[colon - 1] == ']' : host.find(':') == colon)) {
    const std::string digits = host.substr(colon + 1);
    bool numeric = true;
    for (const char c : digits) numeric = numeric && std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (numeric) {
      port = digits;
      host.erase(colon);
    }
  }
  if (bracketed && host.size() >= 2 && host.back() == ']') host = host.substr(1, host.size() - 2);
  return {host, port};
}

void DNSClient::Start() {
  if (stopped_) return;
  const std::shared_ptr<const TrackingService> service = manager_.GetTrackingService();
  const std::pair<std::string, std::string> address = HostAndPort(*service);
  const std::string& host = address.first;
  std::lock_guard<std::mutex> hold(lock_);
  if (stopped_) return;
  auto resolver = std::make_shared<tcp::resolver>(io_);
  resolver_ = resolver;
  const std::weak_ptr<DNSClient> weak = weak_from_this();
  resolver->async_resolve(
      host, address.second, tcp::resolver::address_configured,
      [weak, resolver, host](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
        if (const std::shared_ptr<DNSClient> self = weak.lock()) self->OnResolve(error, results, host);
      });
}

void DNSClient::OnResolve(const boost::system::error_code& error, const tcp::resolver::results_type& results,
                          const std::string& host) {
  if (stopped_) return;
  if (error || results.empty()) {
    state.store(kFailed, std::memory_order_release);
    VTOTv3::Log(msg::kDnsDNSResolveFailedOnServer + host + " with code: " + std::to_string(error.value()), 1);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (stopped_) return;
  state.store(kResolved, std::memory_order_release);
  if (!socket_) socket_ = std::make_shared<tcp::socket>(io_);
  const std::shared_ptr<tcp::socket> socket = socket_;
  const std::weak_ptr<DNSClient> weak = weak_from_this();
  boost::asio::async_connect(*socket, results,
                             [weak, socket, host](const boost::system::error_code& connectError, const tcp::endpoint&) {
                               if (const std::shared_ptr<DNSClient> self = weak.lock()) {
                                 self->OnConnect(connectError, host);
                               }
                             });
}

void DNSClient::OnConnect(const boost::system::error_code& error, const std::string& host) {
  if (stopped_) return;
  if (!error) {
    state.store(kConnected, std::memory_order_release);
    CloseSocket();
    return;
  }
  state.store(kFailed, std::memory_order_release);
  // A failed attempt leaves no descriptor behind either; the next resolution makes a fresh socket.
  CloseSocket();
  VTOTv3::Log(msg::kDnsDNSFailedToConnectOnEndpoint + host + " with code: " + std::to_string(error.value()), 1);
}

void DNSClient::CloseSocket() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!stopped_) CloseSocketLocked();
}

void DNSClient::CloseSocketLocked() {
  if (!socket_) return;
  boost::system::error_code ignored;
  if (socket_->is_open()) {
    socket_->shutdown(tcp::socket::shutdown_both, ignored);
    socket_->close(ignored);
  }
  socket_.reset();
}

void DNSClient::Stop() {
  std::lock_guard<std::mutex> hold(lock_);
  stopped_ = true;
  if (resolver_) resolver_->cancel();
  CloseSocketLocked();
  resolver_.reset();
}

bool DNSClient::HasOpenSocket() const {
  std::lock_guard<std::mutex> hold(lock_);
  return socket_ && socket_->is_open();
}

}  // namespace vtotv3
