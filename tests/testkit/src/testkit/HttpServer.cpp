#include "testkit/HttpServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace testkit {
namespace {

std::string Gzip(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : std::string();
}

// What a reply's body writer keeps between the writes of one response.
struct BodyPlan {
  std::string bytes;
  std::vector<std::size_t> cuts;  // sorted offsets where a new write starts
  std::chrono::milliseconds pause{0};
  std::string hold;
  std::size_t holdAt = 0;
  bool held = false;
  std::size_t cutAt = static_cast<std::size_t>(-1);
  bool resetAtCut = false;
  int peerPort = 0;
  std::shared_ptr<void> inFlight;  // released when the response is gone

  std::size_t NextCut(std::size_t offset) const {
    for (const std::size_t cut : cuts) {
      if (cut > offset) return cut;
    }
    return bytes.size();
  }
};

constexpr time_t kIdleSeconds = 1;

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

HttpReply HttpReply::Text(int status, std::string body, std::string contentType) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

HttpReply HttpReply::Redirect(std::string location, int status) {
  HttpReply reply;
  reply.status = status;
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

std::string HttpRecord::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

bool HttpRecord::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
}

struct LoopbackHttpServer::Impl {
  std::unique_ptr<httplib::Server> server;
};

LoopbackHttpServer::LoopbackHttpServer() : impl_(new Impl) {
  impl_->server = std::make_unique<httplib::Server>();
  Begin();
}

LoopbackHttpServer::LoopbackHttpServer(const TestCertificates& certificates, TestCertificates::Leaf leaf)
    : impl_(new Impl), https_(true), certificates_(&certificates) {
  if (!certificates.Ok()) return;
  auto server = std::make_unique<httplib::SSLServer>(certificates.Certificate(leaf), certificates.Key(leaf));
  if (!server->is_valid()) return;
  SSL_CTX* context = server->ssl_context();
  // Every connection shakes hands in full (a resumed session shows no certificate), so a planned
  // certificate reaches every new connection.
  SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
  SSL_CTX_set_num_tickets(context, 0);
  SSL_CTX_set_cert_cb(
      context, [](SSL* ssl, void* self) { return ChooseCertificate(ssl, self); }, this);
  impl_->server = std::move(server);
  Begin();
}

int LoopbackHttpServer::ChooseCertificate(void* sslPointer, void* serverPointer) {
  auto* self = static_cast<LoopbackHttpServer*>(serverPointer);
  SSL* ssl = static_cast<SSL*>(sslPointer);
  int left = self->otherLeafHandshakes_.load();
  while (left != 0) {
    if (left < 0 || self->otherLeafHandshakes_.compare_exchange_weak(left, left - 1)) {
      const auto leaf = static_cast<TestCertificates::Leaf>(self->otherLeaf_.load());
      SSL_use_certificate(ssl, self->certificates_->Certificate(leaf));
      SSL_use_PrivateKey(ssl, self->certificates_->Key(leaf));
      break;
    }
  }
  return 1;
}

void LoopbackHttpServer::PresentOnHandshakes(TestCertificates::Leaf leaf, int count) {
  otherLeaf_.store(static_cast<int>(leaf));
  otherLeafHandshakes_.store(count);
}

int LoopbackHttpServer::FindConnection(int peerPort) const {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (const dirent* entry = readdir(folder)) {
    const int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == dirfd(folder)) continue;
    sockaddr_in local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port_)
      continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    if (peerPort == 0 || ntohs(peer.sin_port) == peerPort) {
      found = fd;
      if (peerPort != 0) break;
      ::shutdown(fd, SHUT_RDWR);
    }
  }
  closedir(folder);
  return found;
}

void LoopbackHttpServer::DropConnections() { FindConnection(0); }

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Begin() {
  httplib::Server& server = *impl_->server;
  // Enough workers that idle keep-alive connections never starve new ones.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  // A connection that sits idle, or a peer that stops sending or reading, lets go of its worker
  // within a second: that bounds how long Stop waits for connections the clients keep open.
  server.set_keep_alive_timeout(kIdleSeconds);
  server.set_read_timeout(kIdleSeconds, 0);
  server.set_write_timeout(kIdleSeconds, 0);
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    Serve(&request, &response);
  };
  // Bodies are read by the route itself: the library alone would refuse form bodies above 8 KiB
  // (with 413) before any route sees them, and the services' stores send values of any size.
  const auto bodyHandler = [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& read) {
    std::string body;
    read([&body](const char* data, std::size_t length) {
      body.append(data, length);
      return true;
    });
    Serve(&request, &response, &body);
  };
  const std::string any = ".*";
  server.Get(any, handler);
  server.Post(any, bodyHandler);
  server.Put(any, bodyHandler);
  server.Patch(any, bodyHandler);
  server.Delete(any, handler);
  server.Options(any, handler);
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return;
  port_ = port;
  thread_ = std::thread([this] {
    impl_->server->listen_after_bind();
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  });
}

std::string LoopbackHttpServer::BaseUrl() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHttpServer::On(const std::string& path, Route route) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(route);
}

void LoopbackHttpServer::On(const std::string& path, HttpReply reply) {
  On(path, [reply](const HttpRecord&) { return reply; });
}

void LoopbackHttpServer::SetFallback(Route route) {
  std::lock_guard<std::mutex> lock(mutex_);
  fallback_ = std::move(route);
}

void LoopbackHttpServer::Release(const std::string& hold) {
  std::lock_guard<std::mutex> lock(mutex_);
  released_.push_back(hold);
  changed_.notify_all();
}

std::vector<HttpRecord> LoopbackHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return requests_.size() >= count; });
}

int LoopbackHttpServer::MaxInFlight() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return maxInFlight_;
}

bool LoopbackHttpServer::WaitHold(const std::string& hold) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock,
                [&] { return stopping_ || std::find(released_.begin(), released_.end(), hold) != released_.end(); });
  return !stopping_;
}

bool LoopbackHttpServer::WaitPause(std::chrono::milliseconds pause) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, pause, [&] { return stopping_; });
  return !stopping_;
}

void LoopbackHttpServer::Serve(const void* requestPointer, void* responsePointer, const std::string* body) {
  const auto& request = *static_cast<const httplib::Request*>(requestPointer);
  auto& response = *static_cast<httplib::Response*>(responsePointer);

  HttpRecord record;
  record.method = request.method;
  record.target = request.target;
  const std::size_t question = request.target.find('?');
  record.path = request.target.substr(0, question);
  if (question != std::string::npos) record.query = request.target.substr(question + 1);
  for (const auto& [name, value] : request.headers) {
    // The server adds these on its side; they were not sent.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    record.headers.emplace_back(name, value);
  }
  record.body = body ? *body : request.body;
  record.peerPort = request.remote_port;

  Route route;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(record);
    maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
    const auto found = routes_.find(record.path);
    if (found != routes_.end())
      route = found->second;
    else
      route = fallback_;
    changed_.notify_all();
  }
  std::shared_ptr<void> inFlight(nullptr, [this](void*) {
    std::lock_guard<std::mutex> lock(mutex_);
    --inFlight_;
  });

  const HttpReply reply = route ? route(record) : HttpReply::Text(404, "not found");
  if (!reply.hold.empty() && !WaitHold(reply.hold)) return;

  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  if (!reply.date.empty()) response.set_header("Date", reply.date);
  auto plan = std::make_shared<BodyPlan>();
  plan->bytes = reply.gzip ? Gzip(reply.body) : reply.body;
  if (reply.gzip) response.set_header("Content-Encoding", "gzip");
  plan->cuts = reply.splitAt;
  std::sort(plan->cuts.begin(), plan->cuts.end());
  plan->pause = reply.pause;
  plan->hold = reply.holdBody;
  plan->holdAt = std::min(reply.holdBodyAt, plan->bytes.size());
  if (!plan->hold.empty()) plan->cuts.push_back(plan->holdAt);
  plan->cutAt = reply.cutAt;
  plan->resetAtCut = reply.resetAtCut;
  plan->peerPort = record.peerPort;
  if (plan->cutAt < plan->bytes.size()) plan->cuts.push_back(plan->cutAt);
  std::sort(plan->cuts.begin(), plan->cuts.end());
  plan->inFlight = std::move(inFlight);

  if (plan->bytes.empty() && !reply.chunked) {
    if (!reply.contentType.empty() && reply.status != 204 && reply.status != 304) {
      response.set_header("Content-Type", reply.contentType);
    }
    return;
  }
  // Writes the piece of the body that starts at offset, at most up to limit (the end of the range
  // the library asks for when it answers a "Range"); false ends the response.
  const auto writePiece = [this, plan](std::size_t offset, std::size_t limit, httplib::DataSink& sink) {
    if (offset >= plan->cutAt) {
      // The rest of the announced body never comes: a reset leaves the socket to close abortively.
      if (plan->resetAtCut) {
        const int fd = FindConnection(plan->peerPort);
        if (fd >= 0) {
          const linger abortClose{1, 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortClose, sizeof abortClose);
        }
      }
      return false;
    }
    if (!plan->hold.empty() && !plan->held && offset >= plan->holdAt) {
      plan->held = true;
      if (!WaitHold(plan->hold)) return false;
    } else if (offset > 0 && plan->pause.count() > 0 && !WaitPause(plan->pause)) {
      return false;
    }
    const std::size_t end = std::min(plan->NextCut(offset), limit);
    return sink.write(plan->bytes.data() + offset, end - offset);
  };
  if (reply.chunked) {
    response.set_chunked_content_provider(reply.contentType,
                                          [this, plan, writePiece](std::size_t offset, httplib::DataSink& sink) {
                                            if (offset < plan->bytes.size())
                                              return writePiece(offset, plan->bytes.size(), sink);
                                            // A hold at the end of the body keeps the closing chunk back.
                                            if (!plan->hold.empty() && !plan->held) {
                                              plan->held = true;
                                              if (!WaitHold(plan->hold)) return false;
                                            }
                                            sink.done();
                                            return true;
                                          });
  } else {
    response.set_content_provider(plan->bytes.size(), reply.contentType,
                                  [writePiece](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    return writePiece(offset, offset + length, sink);
                                  });
  }
  // The providers always name a content type; with an empty one only a Content-Type among the
  // reply's headers goes out (a body with none at all gets the library's text/plain).
  if (reply.contentType.empty()) {
    const auto [first, last] = response.headers.equal_range("Content-Type");
    for (auto it = first; it != last;) it = it->second.empty() ? response.headers.erase(it) : std::next(it);
  }
}

bool LoopbackHttpServer::Stop(std::chrono::milliseconds bound) {
  if (stopped_ || !thread_.joinable()) {
    stopped_ = true;
    return true;
  }
  stopped_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // The library's stop acts only on a server that is listening: one stopped right after Begin,
  // before its thread reached the accept loop, would go on to block there for good. So the stop
  // waits for the listening to have begun (or the thread to have ended) and is asked once.
  const auto deadline = std::chrono::steady_clock::now() + bound;
  std::unique_lock<std::mutex> lock(mutex_);
  bool asked = false;
  while (!finished_) {
    if (!asked && impl_->server->is_running()) {
      lock.unlock();
      impl_->server->stop();
      lock.lock();
      asked = true;
    }
    changed_.wait_for(lock, std::chrono::milliseconds(asked ? 100 : 1), [&] { return finished_; });
  }
  const bool within = std::chrono::steady_clock::now() <= deadline;
  lock.unlock();
  thread_.join();
  return within;
}

}  // namespace testkit
