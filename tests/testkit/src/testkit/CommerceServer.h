#pragma once
// A loopback commerce server for the compliance library's tests, over LoopbackHttpServer (HTTPS
// with the test certificates). Each request's form (the body, or the URL's query when the body is
// empty) is decoded and its signature checked with the settings' secret
// (kiv::PlatformConfig::legalSigningSecret): the MD5, in upper-case hexadecimal, of every value but
// "sign" in order, then the secret. A request whose signature does not match is answered
// 400 {"error":-4} and reaches no handler. Every request is recorded.
//
// The paths are a table of handlers: a scripted answer (any HttpReply: status and body, a delayed
// body through split and pause, an early close through cutAt, silence through hold) or a handler
// of its own, such as the stateful "/time-limit.php" of TimeLimitServer. A path without a handler
// is answered 404.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/TestCertificates.h"

namespace testkit {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

struct CommerceCall {
  HttpRecord record;
  FormPairs form;  // decoded, in the order sent
  bool signatureValid = false;

  // The first value of the key; empty when absent.
  std::string Value(const std::string& key) const;
  bool Has(const std::string& key) const;
};

class CommerceServer {
 public:
  using Handler = std::function<HttpReply(const CommerceCall&)>;

  explicit CommerceServer(const TestCertificates& certificates,
                          TestCertificates::Leaf leaf = TestCertificates::Leaf::kLoopback);
  CommerceServer(const CommerceServer&) = delete;
  CommerceServer& operator=(const CommerceServer&) = delete;

  bool Ok() const { return http_.Ok(); }
  std::string BaseUrl() const { return http_.BaseUrl(); }
  LoopbackHttpServer& Http() { return http_; }

  // The handler of a path, replacing the one it had.
  void Handle(const std::string& path, Handler handler);
  // The same reply to every request of the path.
  void Answer(const std::string& path, HttpReply reply);
  void AnswerJson(const std::string& path, int status, const std::string& json);

  std::vector<CommerceCall> Calls() const;
  std::size_t CallCount() const;
  // Waits (at most bound) until count requests have been recorded.
  bool WaitForCalls(std::size_t count, std::chrono::milliseconds bound) const;

  // "k=v&k=v" with "+" and "%XX" decoded; a pair without "=" has an empty value.
  static FormPairs DecodeForm(const std::string& text);
  static bool SignatureValid(const FormPairs& form, const std::string& secret);

 private:
  HttpReply Serve(const HttpRecord& record);

  LoopbackHttpServer http_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Handler> handlers_;
  std::vector<CommerceCall> calls_;
};

// The stateful "/time-limit.php". Each user (by "hbr_credential") has a budget of seconds that runs
// down on the server's own clock from the user's first request on; an adult gets -1; a minor
// outside 20:00-20:59 UTC+8 on a Friday, Saturday, Sunday or listed holiday gets -2, and 0 once the
// budget is spent. A timestamp more than 300 s off the server's clock gets 400 with error -24, the
// server's time and whether play is available. A user it does not know gets 400 with error -32.
class TimeLimitServer {
 public:
  explicit TimeLimitServer(std::int64_t nowSeconds) : now_(nowSeconds) {}

  void SetNow(std::int64_t seconds);
  void Advance(std::int64_t seconds);
  std::int64_t Now() const;
  void SetBudget(const std::string& user, std::int64_t seconds);
  void SetAdult(const std::string& user);
  // A date ("YYYY-MM-DD", UTC+8) on which the allowed hour applies and "is_holiday" is true.
  void AddHoliday(const std::string& date);

  HttpReply Answer(const CommerceCall& call);
  // For CommerceServer::Handle("/time-limit.php", ...); this object must outlive the server.
  CommerceServer::Handler Handler();

  static constexpr std::int64_t kStaleSeconds = 300;

 private:
  struct User {
    std::int64_t budget = 0;
    std::int64_t firstSeen = -1;
    bool adult = false;
  };
  std::string LocalDate() const;
  bool InAllowedHour() const;

  mutable std::mutex mutex_;
  std::int64_t now_;
  std::map<std::string, User> users_;
  std::set<std::string> holidays_;
};

}  // namespace testkit
