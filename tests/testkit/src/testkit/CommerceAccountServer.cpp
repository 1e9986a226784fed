#include "testkit/CommerceAccountServer.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace testkit {
namespace {

HttpReply Json(int status, const std::string& body) { return HttpReply::Text(status, body, "application/json"); }
HttpReply Result(bool done) { return Json(200, done ? R"({"result":true})" : R"({"result":false})"); }

bool WellFormedId(const std::string& id) {
  if (id.size() != 18) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return std::isdigit(static_cast<unsigned char>(id[17])) || id[17] == 'X';
}

}  // namespace

void CommerceAccountServer::Install(CommerceServer& server) {
  for (const char* path :
       {"/user-register.php", "/code-new.php", "/code-check.php", "/reset-registration.php", "/withdraws-approval.php",
        "/clear-reattempt.php", "/reset-timespent.php", "/get-comprehensive.php"}) {
    const std::string name = path;
    server.Handle(name, [this, name](const CommerceCall& call) { return Serve(name, call); });
  }
}

void CommerceAccountServer::SetNow(std::int64_t seconds) {
  std::lock_guard<std::mutex> hold(mutex_);
  now_ = seconds;
}

void CommerceAccountServer::KnowPerson(const std::string& nationalId, const std::string& name) {
  std::lock_guard<std::mutex> hold(mutex_);
  people_[nationalId] = name;
}

void CommerceAccountServer::Confirm(const std::string& user) {
  std::lock_guard<std::mutex> hold(mutex_);
  accounts_[user].confirmed = true;
}

std::string CommerceAccountServer::Pin(const std::string& user) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = accounts_.find(user);
  return found == accounts_.end() ? std::string() : found->second.pin;
}

std::string CommerceAccountServer::ShortCode(const std::string& user) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = accounts_.find(user);
  return found == accounts_.end() ? std::string() : found->second.shortCode;
}

bool CommerceAccountServer::Registered(const std::string& user) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = accounts_.find(user);
  return found != accounts_.end() && found->second.registered;
}

bool CommerceAccountServer::Consented(const std::string& user) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const auto found = accounts_.find(user);
  return found != accounts_.end() && found->second.confirmed && !found->second.pin.empty();
}

void CommerceAccountServer::SetTimeLeft(std::function<std::int64_t(const std::string&)> timeLeft) {
  std::lock_guard<std::mutex> hold(mutex_);
  timeLeft_ = std::move(timeLeft);
}

void CommerceAccountServer::SetTimeSpentReset(std::function<void(const std::string&)> reset) {
  std::lock_guard<std::mutex> hold(mutex_);
  timeSpentReset_ = std::move(reset);
}

bool CommerceAccountServer::Stale(const CommerceCall& call) const {
  const std::string stamp = call.Value("timestamp");
  std::int64_t sent = 0;
  const auto read = std::from_chars(stamp.data(), stamp.data() + stamp.size(), sent);
  const bool readable = !stamp.empty() && read.ec == std::errc() && read.ptr == stamp.data() + stamp.size();
  return !readable || sent - now_ > kStaleSeconds || now_ - sent > kStaleSeconds;
}

HttpReply CommerceAccountServer::Serve(const std::string& path, const CommerceCall& call) {
  std::function<void(const std::string&)> reset;
  std::function<std::int64_t(const std::string&)> timeLeft;
  std::string resetUser;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (Stale(call)) return Json(400, R"({"error":-24})");
    const std::string user = call.Value("hbr_credential");
    if (path == "/reset-timespent.php" && call.Has("national_id")) {
      for (auto& [name, account] : accounts_) {
        if (account.nationalId == call.Value("national_id")) resetUser = name;
      }
      if (resetUser.empty()) return Result(false);
    }
    Account& account = accounts_[user];
    if (path == "/user-register.php") {
      const std::string id = call.Value("national_id");
      ++account.attempts;
      if (!WellFormedId(id)) return Json(400, R"({"error":-21})");
      const auto known = people_.find(id);
      if (known != people_.end() && known->second != call.Value("name")) return Json(400, R"({"error":-37})");
      account.registered = true;
      account.nationalId = id;
      account.birthday = id.substr(6, 4) + "-" + id.substr(10, 2) + "-" + id.substr(12, 2);
      account.gender = (id[16] - '0') % 2 == 1 ? "male" : "female";
      return Json(200, R"({"registered":true,"register_status":1,"birthday":")" + account.birthday + R"(","gender":")" +
                           account.gender + R"(","parent_consent":false,"parent_consent_ext":-1})");
    }
    if (path == "/code-new.php") {
      if (call.Value("parent_mobile").empty()) return Json(400, R"({"error":-22})");
      ++issued_;
      account.pin = std::to_string(482900 + issued_);
      account.shortCode = "Q7Z" + std::to_string(issued_);
      account.confirmed = false;
      return Json(
          200, R"({"result":"success","shortcode":")" + account.shortCode + R"(","pin_code":")" + account.pin + "\"}");
    }
    if (path == "/code-check.php") {
      if (account.pin.empty() || !account.confirmed) return Json(204, "");
      return Json(
          200, R"({"result":"success","birthday":")" + account.birthday + R"(","gender":")" + account.gender + "\"}");
    }
    if (path == "/reset-registration.php") {
      const bool was = account.registered;
      account = Account{};
      return Result(was);
    }
    if (path == "/withdraws-approval.php") {
      const bool was = account.confirmed;
      account.confirmed = false;
      account.pin.clear();
      account.shortCode.clear();
      return Result(was);
    }
    if (path == "/clear-reattempt.php") {
      const bool was = account.attempts != 0;
      account.attempts = 0;
      return Result(was);
    }
    if (path == "/reset-timespent.php") {
      if (resetUser.empty()) {
        if (call.Value("by") != "user" || !account.registered) return Result(false);
        resetUser = user;
      }
      reset = timeSpentReset_;
    } else {
      timeLeft = timeLeft_;
      const bool consent = account.confirmed && !account.pin.empty();
      const std::int64_t left = timeLeft ? timeLeft(user) : 0;
      return Json(200, std::string(R"({"registered":)") + (account.registered ? "true" : "false") +
                           R"(,"baseInfo":{"parent_consent":[{"parent_consent":)" + (consent ? "true" : "false") +
                           R"(}]},"timeSpent":{"remaining_time":)" + std::to_string(left) + "}}");
    }
  }
  if (reset) reset(resetUser);
  return Result(true);
}

}  // namespace testkit
