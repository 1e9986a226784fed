#pragma once
// The online services' back end for tests: one stateful HTTPS server on loopback, made the
// data-centre host of the platform configuration (and its CA the one the online side trusts) for
// the life of the object.
//
// Locator: "/config/{id}" (the configuration answer), "/config/{id}/datacenters/{dc}/urls" (a data
// centre's), "/config/{id}/datacenters" (the data-centre list, by "country=") and "/locate" (the
// address of "service=", as plain text).
//
// Auth: an account table by credential text ("type:user"). "/authorize" (POST, form body) answers
// the password, refresh-token and transfer-code grants with an access token of the server lifetime
// the test sets, granting the asked scopes or the part of them the account may have (none of them:
// 403); "/{type}:{user}/authenticate" (GET, "password=" in the query) checks a password. An unknown
// account answers 404, a wrong password or an unknown refresh token or transfer code 401.
//
// Services: routes a later test adds with OnService run behind one token check: the request's
// "access_token" (query or form body) must be a token this back end handed out that has not
// expired (else 401), and must hold the route's scope when it names one (else 403).
//
// Faults: a plan by path prefix that answers in place of the route: a status, a reply held until
// the test lets it go (past the HTTP layer's stall limit when the test moves its clock), malformed
// JSON, a JSON body that is no object, the request's token expired (401), a redirect to a second
// server whose certificate names another host, a body over a size, the route's answer dripped a
// byte at a time, cut short or reset mid-body, and a redirect to another host that takes the
// request (its requests are recorded). One fault is the connection's, not the path's: TLS
// handshakes presenting a certificate for another name (the prefix only names it for ClearFault).
//
// Every reply carries the Date the test set, when it set one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testkit/HttpServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace testkit {

class OnlineBackEnd {
 public:
  struct Fault {
    enum class Kind {
      kStatus,
      kHold,
      kMalformedJson,
      kNotObject,
      kExpiredToken,
      kWrongName,
      kOverCap,
      kDrip,
      kCutShort,
      kResetMidBody,
      kWrongNameHandshake,
      kRedirectElsewhere,
    };
    // A reply of that status with the text "failed"; a status alone stands for this fault.
    Fault(int replyStatus) : kind(Kind::kStatus), status(replyStatus) {}
    // The route's own answer, held until ReleaseHeld (or the server's stop).
    static Fault Hold() { return Fault(Kind::kHold); }
    // 200 with a JSON text cut off in the middle.
    static Fault MalformedJson() { return Fault(Kind::kMalformedJson); }
    // 200 with a JSON array.
    static Fault NotObject() { return Fault(Kind::kNotObject); }
    // The token the request carries becomes expired, and the answer is the token check's 401.
    static Fault ExpiredToken() { return Fault(Kind::kExpiredToken); }
    // 307 to the same target on the server whose certificate names another host.
    static Fault WrongName() { return Fault(Kind::kWrongName); }
    // 200 with a JSON object of exactly that many bytes.
    static Fault OverCap(std::size_t bytes) {
      Fault fault(Kind::kOverCap);
      fault.size = bytes;
      return fault;
    }
    // The route's own answer, its body sent one byte per write with the pause (real time) between.
    static Fault Drip(std::chrono::milliseconds pause) {
      Fault fault(Kind::kDrip);
      fault.pause = pause;
      return fault;
    }
    // The route's own answer, its length announced whole and the connection closed (or reset)
    // half-way through its body.
    static Fault CutShort() { return Fault(Kind::kCutShort); }
    static Fault ResetMidBody() { return Fault(Kind::kResetMidBody); }
    // New connections shake hands with a certificate for another name (with Times, the next count
    // of them: Times(1) is the first connection); the connections open when it is set are ended.
    static Fault WrongNameHandshake() { return Fault(Kind::kWrongNameHandshake); }
    // 307 to the same target on a second server of another host:port with a valid certificate,
    // which records what reaches it and answers 200 with an empty JSON object.
    static Fault RedirectElsewhere() { return Fault(Kind::kRedirectElsewhere); }
    // Answers only the next count requests under the prefix; the plan then forgets it.
    Fault Times(int count) const {
      Fault fault = *this;
      fault.remaining = count;
      return fault;
    }

    Kind kind;
    int status = 0;
    int remaining = -1;  // -1: until cleared
    std::size_t size = 0;
    std::chrono::milliseconds pause{0};

   private:
    explicit Fault(Kind faultKind) : kind(faultKind) {}
  };

  // An access token this back end handed out.
  struct Grant {
    std::string credential;  // "type:user"
    std::string accessToken;
    std::string refreshToken;
    std::set<std::string> scopes;
    std::string hbrId;
    std::int64_t expiresAt = 0;  // seconds on the time source
    bool expired = false;        // expired early by the test or a fault
  };

  using ServiceRoute = std::function<HttpReply(const HttpRecord&, const Grant&)>;

  OnlineBackEnd();
  ~OnlineBackEnd();
  OnlineBackEnd(const OnlineBackEnd&) = delete;
  OnlineBackEnd& operator=(const OnlineBackEnd&) = delete;
  bool Ok() const { return certificates.Ok() && server.Ok(); }

  // The locator's state.
  void SetConfig(const std::string& path, const std::string& body);
  void SetDataCenters(const std::string& country, const std::string& body);
  void SetAddress(const std::string& service, const std::string& address);
  void SetDate(const std::string& date);

  // The auth service's state. An account may be granted the scopes given (empty: any scope); its
  // hbr id is made up when none is given. The anonymous sign-up (on at first) creates an unknown
  // "anonymous:…" account, with the password it brings, at its first password grant, as a device's
  // registration would.
  void AddAccount(const std::string& credential, const std::string& password,
                  const std::set<std::string>& grantable = {}, const std::string& hbrId = "");
  void SetAnonymousSignUp(bool on);
  // A transfer code logs its account in once.
  void AddTransferCode(const std::string& code, const std::string& credential);
  // Seconds an access token lives from its grant (7200 at first).
  void SetTokenLifetime(std::int64_t seconds);
  // Wall seconds; the system's at first.
  void SetTimeSource(std::function<std::int64_t()> now);
  // Every token of the account, or the one token, expires now.
  void ExpireTokens(const std::string& credential);
  void ExpireToken(const std::string& accessToken);
  // Every grant handed out, oldest first.
  std::vector<Grant> Grants() const;

  // A service route behind the token check: the exact path, or every path under the prefix that no
  // exact route takes (the longest prefix wins). An empty scope takes any valid token.
  void OnService(const std::string& path, const std::string& scope, ServiceRoute route);
  void OnServiceUnder(const std::string& prefix, const std::string& scope, ServiceRoute route);
  // A route under the prefix outside the token check (the auth service's account creation and
  // password reset by credential path); its grant is empty. Prefixes compete as above.
  void OnOpenUnder(const std::string& prefix, std::function<HttpReply(const HttpRecord&)> route);

  // The fault plan: each request under the longest matching prefix gets the fault.
  void FailUnder(const std::string& prefix, Fault fault);
  void ClearFault(const std::string& prefix);
  // Lets the replies of every hold fault set so far go on, those held now and the later ones of the
  // same fault (a hold fault set anew holds again).
  void ReleaseHeld();
  // The base URL of the server whose certificate names another host (started on first use).
  std::string WrongNameUrl();
  // The base URL of the other host a redirect may lead to (started on first use), and what reached it.
  std::string OtherHostUrl();
  std::vector<HttpRecord> OtherHostRequests() const;

  // Requests received with exactly that path.
  std::vector<HttpRecord> RequestsTo(const std::string& path) const;
  std::size_t Hits(const std::string& path) const { return RequestsTo(path).size(); }
  // Every password, access token, refresh token and transfer code that the back end holds or has
  // handed out: texts that must never show in a log.
  std::vector<std::string> Secrets() const;

  // The fields of a form or query text in order, names and values percent-decoded ('+' a blank).
  static std::vector<std::pair<std::string, std::string>> FormFields(const std::string& text);
  // The first value of a field; empty when absent.
  static std::string FormValue(const std::string& text, const std::string& name);

  // Made in this order and gone in the reverse: the server stops before the folder goes.
  TempDir dir;
  TestCertificates certificates{dir.Path()};
  LoopbackHttpServer server{certificates, TestCertificates::Leaf::kLoopback};

 private:
  struct Account {
    std::string password;
    std::set<std::string> grantable;
    std::string hbrId;
  };
  struct Service {
    std::string scope;
    ServiceRoute route;
    bool open = false;  // no token check
  };
  struct PlannedFault {
    Fault fault;
    std::string hold;  // the hold name of a hold fault
  };
  using Handler = std::function<HttpReply(const HttpRecord&)>;

  // Every request: the fault plan, then the handler; the Date on the reply.
  HttpReply Answer(const HttpRecord& record, const Handler& handler);
  // The fault under the longest prefix of the path, counted down; false when none applies.
  bool TakeFault(const std::string& path, PlannedFault& planned);
  HttpReply Fallback(const HttpRecord& record);
  HttpReply Locate(const HttpRecord& record);
  HttpReply Authorize(const HttpRecord& record);
  HttpReply Authenticate(const HttpRecord& record);
  HttpReply Serve(const HttpRecord& record, const Service& service);
  // Under the lock: a grant of the account for the scopes, its answer as JSON text.
  HttpReply GrantLocked(const std::string& credential, const std::set<std::string>& asked, bool scopeAsked);
  std::int64_t NowLocked() const;
  std::string NextSecretLocked(const char* kind);

  mutable std::mutex mutex_;
  std::map<std::string, std::string> configs_;    // by path
  std::map<std::string, std::string> lists_;      // by country
  std::map<std::string, std::string> addresses_;  // by service
  std::string date_;
  std::map<std::string, Account> accounts_;                 // by credential
  std::map<std::string, std::string> transferCodes_;        // code to credential
  std::vector<std::string> usedTransferCodes_;              // still secrets after their use
  std::vector<Grant> grants_;                               // in order of grant
  std::map<std::string, std::size_t> grantByAccessToken_;   // index into grants_
  std::map<std::string, std::size_t> grantByRefreshToken_;  // index into grants_
  bool anonymousSignUp_ = true;
  std::int64_t tokenLifetime_ = 7200;
  std::function<std::int64_t()> now_;
  std::uint64_t serial_ = 0;
  std::map<std::string, Service> exactServices_;
  std::map<std::string, Service> prefixServices_;
  std::map<std::string, PlannedFault> faults_;  // by prefix
  std::vector<std::string> holds_;              // hold names not yet released
  std::unique_ptr<LoopbackHttpServer> wrongName_;
  std::unique_ptr<LoopbackHttpServer> otherHost_;
  std::string handshakePrefix_;  // the prefix that set the handshake fault

  std::string savedCa_;
  std::string savedHost_;
};

}  // namespace testkit
