#include "tracking/QaServer.h"

#include <utility>

#include "core/PlatformConfig.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/QaSwitches.h"

namespace vtotv3 {

namespace asio = boost::asio;
using asio::ip::tcp;

// ---- TCPSession ----

TCPSession::TCPSession(tcp::socket socket, std::uint64_t byteCap)
    : strand_(asio::make_strand(socket.get_executor())), socket_(std::move(socket)), byteCap_(byteCap) {}

TCPSession::~TCPSession() {
  boost::system::error_code ignored;
  if (socket_.is_open()) {
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }
}

void TCPSession::Send(const std::string& text) { Send(std::make_shared<const std::string>(text)); }

void TCPSession::Send(const std::shared_ptr<const std::string>& line) {
  if (IsClosed()) return;
  bool start = false;
  bool overCap = false;
  std::uint64_t wanted = 0;
  {
    std::lock_guard<std::mutex> hold(writeLock_);
    wanted = queuedBytes_ + line->size();
    if (wanted > byteCap_) {
      overCap = true;
    } else {
      queue_.push_back(line);
      queuedBytes_ = wanted;
      start = !writing_;
      writing_ = true;
    }
  }
  if (overCap) {
    VTOTv3::Log(
        "[TCPServer]: (!) A QA client left too much unread and was dropped: " + std::to_string(wanted) + " bytes", 2);
    Close();
    return;
  }
  if (start) asio::post(strand_, [self = shared_from_this()] { self->WriteFront(); });
}

void TCPSession::WriteFront() {
  // The lines waiting at the front go out in one gathered write (their order kept); those queued
  // meanwhile wait for the next one.
  auto batch = std::make_shared<std::vector<std::shared_ptr<const std::string>>>();
  std::vector<asio::const_buffer> buffers;
  {
    std::lock_guard<std::mutex> hold(writeLock_);
    if (queue_.empty() || IsClosed()) {
      writing_ = false;
      return;
    }
    std::size_t bytes = 0;
    for (const auto& line : queue_) {
      if (batch->size() == kLinesPerWrite || (!batch->empty() && bytes + line->size() > kBytesPerWrite)) break;
      batch->push_back(line);
      buffers.emplace_back(asio::buffer(*line));
      bytes += line->size();
    }
  }
  asio::async_write(socket_, buffers,
                    asio::bind_executor(strand_, [self = shared_from_this(), batch](
                                                     const boost::system::error_code& error, std::size_t) {
                      if (error) {
                        self->Close();
                        return;
                      }
                      {
                        std::lock_guard<std::mutex> hold(self->writeLock_);
                        for (std::size_t i = 0; i < batch->size() && !self->queue_.empty(); ++i) {
                          self->queuedBytes_ -= self->queue_.front()->size();
                          self->queue_.pop_front();
                        }
                      }
                      self->WriteFront();
                    }));
}

void TCPSession::Close() {
  if (closed_.exchange(true, std::memory_order_acq_rel)) return;
  {
    std::lock_guard<std::mutex> hold(writeLock_);
    queue_.clear();
    queuedBytes_ = 0;
  }
  asio::post(strand_, [self = shared_from_this()] {
    boost::system::error_code ignored;
    if (self->socket_.is_open()) {
      self->socket_.shutdown(tcp::socket::shutdown_both, ignored);
      self->socket_.close(ignored);
    }
  });
}

std::uint64_t TCPSession::QueuedBytes() const {
  std::lock_guard<std::mutex> hold(writeLock_);
  return queuedBytes_;
}

// ---- TCPServer ----

TCPServer::TCPServer(asio::io_context& io) : io_(io), acceptor_(io) {}

TCPServer::~TCPServer() { Stop(); }

std::shared_ptr<TCPServer> TCPServer::Start(asio::io_context& io) {
  std::shared_ptr<TCPServer> server(new TCPServer(io));
  if (server->Listen()) server->StartAccept();
  return server;
}

std::shared_ptr<TCPServer> TCPServer::StartIfSwitchedOn(asio::io_context& io) {
  if (!VTOTv3::IsTcpSwitchOn()) return nullptr;
  VTOTv3::Log(msg::kNetworkTcpPortOpened + std::to_string(kiv::PlatformConfig::Instance().qaPort), 1);
  return Start(io);
}

bool TCPServer::Listen() {
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  const auto failed = [this](const char* step, const boost::system::error_code& error) {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    VTOTv3::Log(
        std::string(step) + " with error code: " + std::to_string(error.value()) + " with message: " + error.message(),
        2);
    return false;
  };
  boost::system::error_code error;
  const asio::ip::address address = asio::ip::make_address(config.qaBindAddress, error);
  if (error || config.qaPort < 0 || config.qaPort > 65535) {
    VTOTv3::Log("[TCPServer]: (!) The QA server's address is not usable: " + config.qaBindAddress + ":" +
                    std::to_string(config.qaPort),
                2);
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(config.qaPort));
  acceptor_.open(endpoint.protocol(), error);
  if (error) return failed(msg::kTcpServerOpenFailed, error);
  acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
  if (error) return failed(msg::kTcpServerSetOptionFailed, error);
  acceptor_.bind(endpoint, error);
  if (error) return failed(msg::kTcpServerBindFailed, error);
  acceptor_.listen(128, error);
  if (error) return failed(msg::kTcpServerListenFailed, error);
  return true;
}

bool TCPServer::IsListening() const {
  std::lock_guard<std::mutex> hold(lock_);
  return !stopped_ && acceptor_.is_open();
}

tcp::endpoint TCPServer::LocalEndpoint() const {
  boost::system::error_code error;
  std::lock_guard<std::mutex> hold(lock_);
  if (!acceptor_.is_open()) return {};
  const tcp::endpoint endpoint = acceptor_.local_endpoint(error);
  return error ? tcp::endpoint{} : endpoint;
}

void TCPServer::StartAccept() {
  std::weak_ptr<TCPServer> weak = weak_from_this();
  std::lock_guard<std::mutex> hold(lock_);
  if (stopped_ || !acceptor_.is_open()) return;
  acceptor_.async_accept(io_, [weak](const boost::system::error_code& error, tcp::socket socket) {
    if (const std::shared_ptr<TCPServer> server = weak.lock()) server->OnAccept(error, std::move(socket));
  });
}

void TCPServer::OnAccept(const boost::system::error_code& error, tcp::socket socket) {
  // An accept error ends accepting (the listening socket stays until Stop).
  if (error) return;
  const kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return;
    PruneLocked();
    if (sessions_.size() >= config.qaMaxSessions) {
      VTOTv3::Log("[TCPServer]: (!) A QA client was refused: " + std::to_string(sessions_.size()) +
                      " clients already connected",
                  2);
      boost::system::error_code ignored;
      socket.shutdown(tcp::socket::shutdown_both, ignored);
      socket.close(ignored);
    } else {
      sessions_.push_back(std::make_shared<TCPSession>(std::move(socket), config.qaSessionByteCap));
    }
  }
  StartAccept();
}

void TCPServer::PruneLocked() {
  std::erase_if(sessions_, [](const std::shared_ptr<TCPSession>& session) { return session->IsClosed(); });
}

std::vector<std::shared_ptr<TCPSession>> TCPServer::Sessions() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::shared_ptr<TCPSession>> open;
  for (const auto& session : sessions_) {
    if (!session->IsClosed()) open.push_back(session);
  }
  return open;
}

void TCPServer::Broadcast(std::string line) {
  const auto shared = std::make_shared<const std::string>(std::move(line));
  // Under the list's lock, so every session queues concurrent lines in the same order.
  std::lock_guard<std::mutex> hold(lock_);
  PruneLocked();
  for (const auto& session : sessions_) session->Send(shared);
}

void TCPServer::Stop() {
  std::deque<std::shared_ptr<TCPSession>> sessions;
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    sessions.swap(sessions_);
    boost::system::error_code ignored;
    if (acceptor_.is_open()) {
      acceptor_.cancel(ignored);
      acceptor_.close(ignored);
    }
  }
  for (const auto& session : sessions) session->Close();
}

}  // namespace vtotv3
