#pragma once
// The stateful account paths of the loopback commerce server (CommerceServer), kept per user (by
// "hbr_credential"):
//   "/user-register.php": a national id of 17 digits and a digit or "X" (else 400 -21); a known
//     national id registered under another name gives 400 -37; otherwise the user is registered
//     (status 1) with the birthday and gender the id encodes;
//   "/code-new.php": a short code and a PIN for the parent's phone; "/code-check.php" (GET): 204
//     until the test confirms the PIN (Confirm), then the confirmation with birthday and gender;
//   "/reset-registration.php", "/withdraws-approval.php", "/clear-reattempt.php" and
//     "/reset-timespent.php" (by "by=user" or by "national_id"): {"result":true} when there was
//     something to reset, else false;
//   "/get-comprehensive.php": registered, the parent's consent and the time left (from a hook).
// A timestamp more than 300 s off the server's clock is answered 400 -24 on every path.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "testkit/CommerceServer.h"

namespace testkit {

class CommerceAccountServer {
 public:
  explicit CommerceAccountServer(std::int64_t nowSeconds) : now_(nowSeconds) {}

  // Installs the paths on the server; this object must outlive it.
  void Install(CommerceServer& server);

  void SetNow(std::int64_t seconds);
  // The name registered under a national id (a later registration of it under another name gives
  // -37).
  void KnowPerson(const std::string& nationalId, const std::string& name);
  // The parent confirms the user's pending code.
  void Confirm(const std::string& user);
  // The PIN and short code issued to the user; empty when none is pending.
  std::string Pin(const std::string& user) const;
  std::string ShortCode(const std::string& user) const;
  bool Registered(const std::string& user) const;
  bool Consented(const std::string& user) const;
  // What "/get-comprehensive.php" reports as the time left, and what "/reset-timespent.php" does.
  void SetTimeLeft(std::function<std::int64_t(const std::string& user)> timeLeft);
  void SetTimeSpentReset(std::function<void(const std::string& user)> reset);

  static constexpr std::int64_t kStaleSeconds = 300;

 private:
  struct Account {
    bool registered = false;
    std::string nationalId;
    std::string birthday;
    std::string gender;
    std::string pin;
    std::string shortCode;
    bool confirmed = false;
    int attempts = 0;
  };

  HttpReply Serve(const std::string& path, const CommerceCall& call);
  bool Stale(const CommerceCall& call) const;

  mutable std::mutex mutex_;
  std::int64_t now_;
  std::map<std::string, Account> accounts_;
  std::map<std::string, std::string> people_;
  std::function<std::int64_t(const std::string&)> timeLeft_;
  std::function<void(const std::string&)> timeSpentReset_;
  int issued_ = 0;
};

}  // namespace testkit
