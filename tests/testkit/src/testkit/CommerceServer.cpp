#include "testkit/CommerceServer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>

#include "core/PlatformConfig.h"

namespace testkit {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string DecodeComponent(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[digest[i] >> 4];
    out += kDigits[digest[i] & 0x0f];
  }
  return out;
}

HttpReply Json(int status, const std::string& body) { return HttpReply::Text(status, body, "application/json"); }

}  // namespace

std::string CommerceCall::Value(const std::string& key) const {
  for (const auto& [name, value] : form) {
    if (name == key) return value;
  }
  return {};
}

bool CommerceCall::Has(const std::string& key) const {
  return std::any_of(form.begin(), form.end(), [&](const auto& pair) { return pair.first == key; });
}

CommerceServer::CommerceServer(const TestCertificates& certificates, TestCertificates::Leaf leaf)
    : http_(certificates, leaf) {
  http_.SetFallback([this](const HttpRecord& record) { return Serve(record); });
}

void CommerceServer::Handle(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  handlers_[path] = std::move(handler);
}

void CommerceServer::Answer(const std::string& path, HttpReply reply) {
  Handle(path, [reply](const CommerceCall&) { return reply; });
}

void CommerceServer::AnswerJson(const std::string& path, int status, const std::string& json) {
  Answer(path, Json(status, json));
}

std::vector<CommerceCall> CommerceServer::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::size_t CommerceServer::CallCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_.size();
}

bool CommerceServer::WaitForCalls(std::size_t count, std::chrono::milliseconds bound) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, bound, [&] { return calls_.size() >= count; });
}

FormPairs CommerceServer::DecodeForm(const std::string& text) {
  FormPairs pairs;
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string field = text.substr(start, end - start);
    if (!field.empty()) {
      const std::size_t equals = field.find('=');
      if (equals == std::string::npos) {
        pairs.emplace_back(DecodeComponent(field), std::string());
      } else {
        pairs.emplace_back(DecodeComponent(field.substr(0, equals)), DecodeComponent(field.substr(equals + 1)));
      }
    }
    start = end + 1;
  }
  return pairs;
}

bool CommerceServer::SignatureValid(const FormPairs& form, const std::string& secret) {
  std::string input;
  std::string sign;
  int signs = 0;
  for (const auto& [key, value] : form) {
    if (key == "sign") {
      sign = value;
      ++signs;
    } else {
      input += value;
    }
  }
  return signs == 1 && sign == Md5Hex(input + secret);
}

HttpReply CommerceServer::Serve(const HttpRecord& record) {
  CommerceCall call;
  call.record = record;
  call.form = DecodeForm(record.body.empty() ? record.query : record.body);
  call.signatureValid = SignatureValid(call.form, kiv::PlatformConfig::Instance().legalSigningSecret);
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    const auto found = handlers_.find(record.path);
    if (found != handlers_.end()) handler = found->second;
  }
  changed_.notify_all();
  if (!call.signatureValid) return Json(400, R"({"error":-4,"message":"bad sign"})");
  if (!handler) return Json(404, R"({"error":-404})");
  return handler(call);
}

void TimeLimitServer::SetNow(std::int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = seconds;
}

void TimeLimitServer::Advance(std::int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += seconds;
}

std::int64_t TimeLimitServer::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void TimeLimitServer::SetBudget(const std::string& user, std::int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  users_[user] = User{seconds, -1, false};
}

void TimeLimitServer::SetAdult(const std::string& user) {
  std::lock_guard<std::mutex> lock(mutex_);
  users_[user] = User{0, -1, true};
}

void TimeLimitServer::AddHoliday(const std::string& date) {
  std::lock_guard<std::mutex> lock(mutex_);
  holidays_.insert(date);
}

std::string TimeLimitServer::LocalDate() const {
  const std::time_t local = static_cast<std::time_t>(now_ + 8 * 3600);
  std::tm broken{};
  gmtime_r(&local, &broken);
  char text[16] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &broken);
  return text;
}

bool TimeLimitServer::InAllowedHour() const {
  const std::time_t local = static_cast<std::time_t>(now_ + 8 * 3600);
  std::tm broken{};
  gmtime_r(&local, &broken);
  const bool day = broken.tm_wday == 5 || broken.tm_wday == 6 || broken.tm_wday == 0 || holidays_.count(LocalDate());
  return day && broken.tm_hour == 20;
}

HttpReply TimeLimitServer::Answer(const CommerceCall& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = users_.find(call.Value("hbr_credential"));
  if (found == users_.end()) return Json(400, R"({"error":-32})");
  User& user = found->second;
  if (user.firstSeen < 0) user.firstSeen = now_;
  const std::int64_t left = std::max<std::int64_t>(0, user.budget - (now_ - user.firstSeen));
  const bool holiday = holidays_.count(LocalDate()) != 0;
  const std::string holidayText = holiday ? "true" : "false";
  const bool available = user.adult || (InAllowedHour() && left > 0);
  const std::string stamp = call.Value("timestamp");
  std::int64_t sent = 0;
  const auto read = std::from_chars(stamp.data(), stamp.data() + stamp.size(), sent);
  const bool readable = !stamp.empty() && read.ec == std::errc() && read.ptr == stamp.data() + stamp.size();
  if (!readable || sent - now_ > kStaleSeconds || now_ - sent > kStaleSeconds) {
    return Json(400, R"({"error":-24,"is_available":)" + std::string(available ? "true" : "false") +
                         R"(,"is_holiday":)" + holidayText + R"(,"server_timestamp":)" + std::to_string(now_) + "}");
  }
  std::int64_t remaining = left;
  if (user.adult) {
    remaining = -1;
  } else if (!InAllowedHour()) {
    remaining = -2;
  }
  return Json(200, R"({"remaining_time":)" + std::to_string(remaining) + R"(,"is_holiday":)" + holidayText + "}");
}

CommerceServer::Handler TimeLimitServer::Handler() {
  return [this](const CommerceCall& call) { return Answer(call); };
}

}  // namespace testkit
