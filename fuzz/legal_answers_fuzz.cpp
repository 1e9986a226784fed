// The compliance library's judges of the commerce server's answers (registration, the consent code
// and its check, the resets and the user state) on arbitrary statuses and bodies, and the masking
// of answers for the log. The first byte picks the status; the rest is the body.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Legal/Answers.h"
#include "Legal/Log.h"
#include "Legal/ResultCode.h"
#include "Legal/UserInfo.h"
#include "Legal/Utils.h"
#include "fuzz_check.h"

namespace {

namespace answers = Legal::Answers;

constexpr std::int32_t kStatuses[] = {200, 400, 204, 403, 500, 0, 401, 304};

// A log listener that drops every line, so that the judges format their lines (masking included).
class Drop final : public Legal::LogListener {
 public:
  void OnLog(const std::string&) override {}
};

struct Snapshot {
  bool registered;
  std::int32_t registerStatus;
  std::int32_t age;
  std::string birthDate;
  std::int32_t gender;
  std::int32_t parentalConsent;
  std::int32_t parentalConsentExt;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const Legal::UserInfo& user) {
  return Snapshot{user.GetRegistered(),        user.GetRegisterStatus(), user.GetAge(),
                  user.GetBirthDate(),         user.GetGender(),         user.GetParentalConsent(),
                  user.GetParentalConsentExt()};
}

bool OneOf(std::int32_t code, std::initializer_list<std::int32_t> codes) {
  for (const std::int32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    Legal::Log::SetListener(std::make_unique<Drop>());
    return true;
  }();
  static_cast<void>(installed);
  if (size == 0) return 0;
  const std::int32_t status = kStatuses[data[0] % (sizeof(kStatuses) / sizeof(kStatuses[0]))];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::unique_ptr<Legal::UserStore> noStore;

  {
    Legal::UserInfo user(noStore);
    const Snapshot before = Take(user);
    const std::int32_t code = answers::JudgeRegister(status, body, user);
    fuzz::Check(OneOf(
        code, {Legal::SUCCESS, Legal::REQUEST_FAILED, Legal::INVALID_NAME_FORMAT, Legal::INVALID_PHONE_NUMBER,
               Legal::INVALID_NATIONAL_ID, Legal::NAME_AND_NATIONAL_ID_MISMATCH, Legal::ECOMM_TOO_MANY_HOURLY_ATTEMPTS,
               Legal::ECOMM_TOO_MANY_DAILY_ATTEMPTS, Legal::ECOMM_TOO_MANY_MINUTE_ATTEMPTS}));
    // Only an accepted answer writes the record; a refusal needs status 400.
    if (code != Legal::SUCCESS) fuzz::Check(Take(user) == before);
    if (code == Legal::SUCCESS) fuzz::Check(status == 200);
    if (code != Legal::SUCCESS && code != Legal::REQUEST_FAILED) fuzz::Check(status == 400);
    const std::int32_t gender = user.GetGender();
    fuzz::Check(gender == 0 || gender == 2 || gender == 3 || gender == before.gender);
  }
  for (const bool succeeded : {true, false}) {
    Legal::UserInfo user(noStore);
    const Snapshot before = Take(user);
    const std::int32_t code = answers::JudgeParentalConsentCode(succeeded, body, user);
    fuzz::Check(code == Legal::SUCCESS || code == Legal::REQUEST_FAILED ||
                (!succeeded && code >= Legal::CONSENT_CODE_ERROR_1 && code <= Legal::CONSENT_CODE_ERROR_2) ||
                (!succeeded && (code == Legal::INVALID_USER_NAME || code == Legal::INVALID_PARENT_PHONE)));
    // The answer is kept as it came, but for the one-time PIN an object answer carries, which is
    // never kept.
    const std::string& kept = user.GetParentConsentServerResponse();
    if (kept != body) {
      rapidjson::Document answer;
      fuzz::Check(Legal::Utils::ParseJsonObject(body, answer) && answer.HasMember("pin_code"));
      fuzz::Check(Legal::Utils::ParseJsonObject(kept, answer) && !answer.HasMember("pin_code"));
    }
    const Snapshot after = Take(user);
    if (code == Legal::REQUEST_FAILED) fuzz::Check(after == before);
    if (code == Legal::SUCCESS) fuzz::Check(after.parentalConsentExt == (succeeded ? 0 : 1));
  }
  {
    Legal::UserInfo user(noStore);
    const Snapshot before = Take(user);
    const std::int32_t code = answers::JudgeParentalConsentCheck(status, body, user);
    fuzz::Check(OneOf(code, {Legal::SUCCESS, Legal::REQUEST_FAILED, Legal::PIN_CODE_EXPIRED}));
    const Snapshot after = Take(user);
    // Only a 200 success object confirms; everything else leaves the record.
    if (after != before) fuzz::Check(status == 200 && after.parentalConsent == 1 && after.parentalConsentExt == 1);
    if (status == 204) fuzz::Check(code == Legal::SUCCESS);
  }
  for (const char* name : {"RequestReset", "ResetTimeSpent"}) {
    const std::int32_t code = answers::JudgeReset(name, status, body);
    fuzz::Check(code == Legal::SUCCESS || code == Legal::REQUEST_FAILED);
    if (status != 200) fuzz::Check(code == Legal::REQUEST_FAILED);
  }
  {
    bool registered = false;
    bool consent = false;
    std::int64_t timeLeft = 0;
    const std::int32_t code = answers::JudgeUserState(status, body, registered, consent, timeLeft);
    fuzz::Check(code == Legal::SUCCESS || code == Legal::REQUEST_FAILED);
    if (code != Legal::SUCCESS) fuzz::Check(!registered && !consent && timeLeft == 0);
    if (status != 200) fuzz::Check(code == Legal::REQUEST_FAILED);
  }
  // Masking what is already masked changes nothing more.
  const std::string masked = Legal::Log::MaskAnswer(body);
  fuzz::Check(Legal::Log::MaskAnswer(masked) == masked);
  return 0;
}
