#pragma once
// A loopback HTTP(S) back end for tests, on cpp-httplib: it listens on 127.0.0.1 on a port the
// system chooses, answers each path from a route the test sets, and records every request.
//
// Replies are set per route: status, headers and body; the body can go out gzip-compressed, in
// chunked coding, in separate writes at chosen offsets with pauses between them, and any reply can
// be held (before its headers, or at a body offset) until the test releases it. Closing a
// connection before any reply is the raw LoopbackListener's job (Loopback.h).
//
// Stop ends the server within a bound even while clients keep connections open: it releases every
// hold and pause at once, and a connection that is idle, or whose peer stops sending or reading,
// is let go within a second.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/TestCertificates.h"

namespace testkit {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
  int status = 200;
  HttpHeaders headers;
  // Empty: the one in headers, if any; an empty body then goes without, a body gets text/plain.
  std::string contentType = "text/plain";
  std::string body;
  bool gzip = false;     // the body is sent gzip-compressed, with "Content-Encoding: gzip"
  bool chunked = false;  // chunked transfer coding instead of a Content-Length
  // Offsets into the bytes sent at which a new write starts (each a chunk in chunked coding).
  std::vector<std::size_t> splitAt;
  std::chrono::milliseconds pause{0};  // before every write but the first
  std::string hold;                    // nothing is sent until Release(hold)
  // The body waits at hold_body_at (an offset into the bytes sent) until Release(hold_body); in
  // chunked coding an offset at the end keeps the closing chunk back.
  std::string holdBody;
  std::size_t holdBodyAt = 0;
  std::string date;  // a fixed "Date" header
  // The body stops at this offset into the bytes sent although its length was announced whole:
  // the connection ends there, closed (cut short) or reset (reset_at_cut). npos: the whole body.
  std::size_t cutAt = static_cast<std::size_t>(-1);
  bool resetAtCut = false;

  static HttpReply Text(int status, std::string body, std::string contentType = "text/plain");
  static HttpReply Redirect(std::string location, int status = 302);
};

struct HttpRecord {
  std::string method;
  std::string target;  // as sent: path, and '?' and query when there is one
  std::string path;    // as sent, before any '?'
  std::string query;   // as sent, after the '?'
  HttpHeaders headers;
  std::string body;
  int peerPort = 0;

  // The first value of a header, by case-insensitive name; empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class LoopbackHttpServer {
 public:
  using Route = std::function<HttpReply(const HttpRecord&)>;

  LoopbackHttpServer();  // plain HTTP
  // HTTPS with the given leaf of the certificates (which must outlive the server).
  LoopbackHttpServer(const TestCertificates& certificates, TestCertificates::Leaf leaf);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  bool Ok() const { return port_ > 0; }
  int Port() const { return port_; }
  // "http://127.0.0.1:P" or "https://127.0.0.1:P".
  std::string BaseUrl() const;

  // Routes by exact path (any method); paths without a route get the fallback, by default 404.
  void On(const std::string& path, Route route);
  void On(const std::string& path, HttpReply reply);
  void SetFallback(Route route);

  // Lets every reply held under the name go on, now and later.
  void Release(const std::string& hold);

  // HTTPS only: the next count TLS handshakes (every one with -1, none with 0) present the leaf
  // given instead of the server's own. Sessions are never resumed, so every new connection shakes
  // hands in full.
  void PresentOnHandshakes(TestCertificates::Leaf leaf, int count);
  // Ends every connection the server holds open now (idle keep-alive ones included): the clients'
  // next requests come on new connections.
  void DropConnections();

  std::vector<HttpRecord> Requests() const;
  // Waits (at most bound) until count requests have arrived.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds bound) const;
  // The most requests that were being answered at the same time.
  int MaxInFlight() const;

  // Stops serving; true when everything ended within bound.
  bool Stop(std::chrono::milliseconds bound = std::chrono::seconds(5));

 private:
  struct Impl;
  void Begin();
  // The body read by the route when given, else the request's.
  void Serve(const void* request, void* response, const std::string* body = nullptr);
  // Waits until the hold is released or the server stops; false when it stops.
  bool WaitHold(const std::string& hold);
  // Waits for the pause unless the server stops first; false when it stops.
  bool WaitPause(std::chrono::milliseconds pause);

  // The server's socket of the connection to the peer port, or -1.
  int FindConnection(int peerPort) const;
  // The certificate choice of a handshake (OpenSSL's certificate callback).
  static int ChooseCertificate(void* ssl, void* server);

  std::unique_ptr<Impl> impl_;
  bool https_ = false;
  const TestCertificates* certificates_ = nullptr;
  std::atomic<int> otherLeafHandshakes_{0};
  std::atomic<int> otherLeaf_{0};
  int port_ = 0;
  std::thread thread_;
  bool stopped_ = false;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Route> routes_;
  Route fallback_;
  std::vector<std::string> released_;
  std::vector<HttpRecord> requests_;
  int inFlight_ = 0;
  int maxInFlight_ = 0;
  bool stopping_ = false;
  bool finished_ = false;
};

}  // namespace testkit
