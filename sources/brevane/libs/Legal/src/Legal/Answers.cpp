/*
 * Turns the HTTP status and body of the legal service's answers into result codes, and copies the
 * facts they carry into a UserInfo or the caller's variables. The judges parse the body into a
 * local document and read it through small typed helpers that leave their output alone when a
 * member is missing or has the wrong type, so a partial answer changes only what it names. Nothing
 * is sent from here and no state is kept between calls. Bodies reach the log only through Shown.
 */
#include "Legal/Answers.h"

#include <string_view>

#include "Legal/Log.h"
#include "Legal/ResultCode.h"
#include "Legal/Utils.h"
#include "text/Json.h"

namespace Legal::Answers {
namespace {

constexpr std::int32_t kOk = 200;
constexpr std::int32_t kNoContent = 204;
constexpr std::int32_t kBadRequest = 400;

// The value must be a JSON object, as RapidJSON's FindMember requires, so callers check that
// first. Of several members with the same name the first is found. The pointer leads into the
// document and is good only while that lives unchanged.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
  const auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

// Takes the null that Member gives for a missing name. The stored length is compared too, so a
// text with a zero character inside is not cut short and taken for a match.
bool IsText(const rapidjson::Value* value, std::string_view text) {
  return value != nullptr && value->IsString() &&
         std::string_view(value->GetString(), value->GetStringLength()) == text;
}

// The integer of a member that fits in 32 bits.
bool Int32Of(const rapidjson::Value& object, const char* name, std::int32_t& out) {
  const rapidjson::Value* value = Member(object, name);
  // Fails for "3", for 3.0 and for 3000000000, which does not fit; out then keeps its value.
  if (value == nullptr || !value->IsInt()) return false;
  out = value->GetInt();
  return true;
}

bool BoolOf(const rapidjson::Value& object, const char* name, bool& out) {
  const rapidjson::Value* value = Member(object, name);
  // Only true and false count; 1 or "true" leave out as it was.
  if (value == nullptr || !value->IsBool()) return false;
  out = value->GetBool();
  return true;
}

// "male" 2, "female" 3 (exactly), any other text 0.
std::int32_t GenderOf(const rapidjson::Value& text) {
  // A value that is no text at all, such as null or a number, gives 0 as well.
  if (IsText(&text, "male")) return 2;
  if (IsText(&text, "female")) return 3;
  return 0;
}

std::string Shown(const std::string& body) { return Log::MaskAnswer(body); }

// The consent-code answer as the record keeps it: without its PIN, a one-time code that nothing
// needs again once the parent has it.
std::string WithoutPinCode(const std::string& body) {
  // A body that is no object, or has no PIN, is returned byte for byte. Otherwise the text is
  // written anew, so spacing may differ: {"a": 2, "pin_code": 3} becomes {"a":2}.
  rapidjson::Document answer;
  if (!Utils::ParseJsonObject(body, answer) || !answer.HasMember("pin_code")) return body;
  // An answer may name the member more than once: every copy goes.
  while (answer.RemoveMember("pin_code")) {
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  answer.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

void StoreRegistration(const rapidjson::Value& answer, UserInfo& user) {
  bool registered = false;
  if (BoolOf(answer, "registered", registered)) user.SetRegistered(registered);
  // Shared by the reads below; each uses it only after its own read succeeded, so a number left
  // from an earlier member is never stored.
  std::int32_t number = 0;
  if (Int32Of(answer, "register_status", number)) user.SetRegisterStatus(number);
  if (Int32Of(answer, "age", number)) user.SetAge(number);
  const rapidjson::Value* birthday = Member(answer, "birthday");
  if (birthday != nullptr && birthday->IsString()) user.SetBirthDate(birthday->GetString());
  // Being present is enough here: a gender of null or of another type resets the stored one to 0,
  // while a missing member leaves it.
  if (const rapidjson::Value* gender = Member(answer, "gender")) user.SetGender(GenderOf(*gender));
  // Three states: null is -1, false is 0, true is 1. Any other type leaves the stored consent as
  // it is.
  if (const rapidjson::Value* consent = Member(answer, "parent_consent")) {
    if (consent->IsNull()) user.SetParentalConsent(-1);
    if (consent->IsBool()) user.SetParentalConsent(consent->GetBool() ? 1 : 0);
  }
  if (Int32Of(answer, "parent_consent_ext", number)) user.SetParentalConsentExt(number);
}

// The refusals of "/user-register.php" by the server's error number.
struct Refusal {
  std::int32_t error;
  std::int32_t code;
  // A format with one placeholder, which JudgeRegister fills with the masked body.
  const char* line;
};

// Searched from the top by error number, so a new refusal needs only a new row. A number not
// listed here ends as REQUEST_FAILED.
constexpr Refusal kRegisterRefusals[] = {
    {-23, INVALID_NAME_FORMAT, "[Legal] - Register failed - Invalid name format! Response: {}!"},
    {-22, INVALID_PHONE_NUMBER, "[Legal] - Register failed - Invalid phone number! Response: {}!"},
    {-21, INVALID_NATIONAL_ID, "[Legal] - Register failed - Invalid national id! Response: {}!"},
    {-37, NAME_AND_NATIONAL_ID_MISMATCH, "[Legal] - Register failed - Name and nationalId do not match! Response: {}!"},
    {-38, ECOMM_TOO_MANY_HOURLY_ATTEMPTS, "[Legal] - Register failed - ECOMM_TOO_MANY_HOURLY_ATTEMPTS! Response: {}!"},
    {-39, ECOMM_TOO_MANY_DAILY_ATTEMPTS, "[Legal] - Register failed - ECOMM_TOO_MANY_DAILY_ATTEMPTS! Response: {}!"},
    {-40, ECOMM_TOO_MANY_MINUTE_ATTEMPTS, "[Legal] - Register failed - ECOMM_TOO_MANY_MINUTE_ATTEMPTS! Response: {}!"},
};

}  // namespace

std::int32_t JudgeRegister(std::int32_t status, const std::string& body, UserInfo& user) {
  rapidjson::Document answer;
  const bool object = Utils::ParseJsonObject(body, answer);
  // A 400 with a readable object is let through to the refusals below; a 400 without one is
  // handled here like an unreadable 200.
  if (status == kOk || (status == kBadRequest && !object)) {
    if (!object) {
      LEGAL_LOG("[Legal] - Register request received invalid json! JSON: {}!", Shown(body));
      return REQUEST_FAILED;
    }
    if (status == kOk) {
      StoreRegistration(answer, user);
      LEGAL_LOG("[Legal] - Register request received status {} with json {}!", status, Shown(body));
      return SUCCESS;
    }
  }
  std::int32_t error = 0;
  // Reading the member needs an object, and a 400 without one has already returned above; the test
  // of the status must therefore stay in front.
  if (status == kBadRequest && Int32Of(answer, "error", error)) {
    for (const Refusal& refusal : kRegisterRefusals) {
      if (refusal.error != error) continue;
      LEGAL_LOG(refusal.line, Shown(body));
      return refusal.code;
    }
  }
  if (object) {
    LEGAL_LOG("[Legal] - Register request error");
  } else {
    LEGAL_LOG("[Legal] - Register request received invalid json with error {}! JSON: {}!", status, Shown(body));
  }
  return REQUEST_FAILED;
}

std::int32_t JudgeParentalConsentCode(bool succeeded, const std::string& body, UserInfo& user) {
  // Stored before anything is judged, so the record also holds refusals and unreadable answers.
  user.SetParentConsentServerResponse(WithoutPinCode(body));
  rapidjson::Document answer;
  const bool object = Utils::ParseJsonObject(body, answer);
  if (succeeded) {
    LEGAL_LOG("[Legal] GetParentalConsent request successfull. Response : {}", Shown(body));
    // The short code and the PIN only have to be present; their values are not looked at. Success
    // sets the extended consent to 0 and leaves the consent itself alone, since the parent has not
    // answered yet.
    if (object && IsText(Member(answer, "result"), "success") && answer.HasMember("shortcode") &&
        answer.HasMember("pin_code")) {
      user.SetParentalConsentExt(0);
      return SUCCESS;
    }
    LEGAL_LOG("[Legal] - GetParentalConsent request received invalid json! JSON: {}!", Shown(body));
    return REQUEST_FAILED;
  }
  LEGAL_LOG("[Legal] GetParentalConsent request failed: {}", Shown(body));
  if (!object) {
    LEGAL_LOG("[Legal] - GetParentalConsent request received invalid json! JSON: {}!", Shown(body));
    return REQUEST_FAILED;
  }
  std::int32_t error = 0;
  if (!Int32Of(answer, "error", error)) return REQUEST_FAILED;
  switch (error) {
    case -23:
      LEGAL_LOG("[Legal] - GetParentalConsent - Invalid name format! Response: {}!", Shown(body));
      return INVALID_USER_NAME;
    case -22:
      LEGAL_LOG("[Legal] - GetParentalConsent - Invalid phone number! Response: {}!", Shown(body));
      return INVALID_PARENT_PHONE;
    case -5: {
      std::int32_t additional = 0;
      // A second number refines -5: a missing one or -28 gives CONSENT_CODE_ERROR_5, -27 gives
      // CONSENT_CODE_ERROR_5_27, and another one, say -30, gives CONSENT_CODE_ERROR_5_OTHER.
      if (!Int32Of(answer, "additional", additional) || additional == -28) return CONSENT_CODE_ERROR_5;
      return additional == -27 ? CONSENT_CODE_ERROR_5_27 : CONSENT_CODE_ERROR_5_OTHER;
    }
    // A failed request that still counts as success: the user ends with the same two consent
    // values that JudgeParentalConsentCheck stores for a confirmed consent.
    case -3:
      user.SetParentalConsent(1);
      user.SetParentalConsentExt(1);
      return SUCCESS;
    case -2:
      user.SetParentalConsentExt(2);
      return CONSENT_CODE_ERROR_2;
    case -1:
      return CONSENT_CODE_ERROR_1;
    default:
      return REQUEST_FAILED;
  }
}

std::int32_t JudgeParentalConsentCheck(std::int32_t status, const std::string& body, UserInfo& user) {
  // No body is read and the user stays untouched, so SUCCESS alone does not mean that consent was
  // given; the caller has to look at the consent in the UserInfo.
  if (status == kNoContent) {
    LEGAL_LOG("[Legal] - CheckParentalConsent No PIN code receive yet. Or user is not exist!");
    return SUCCESS;
  }
  rapidjson::Document answer;
  const bool object = Utils::ParseJsonObject(body, answer);
  if (status == kOk && object && IsText(Member(answer, "result"), "success")) {
    user.SetParentalConsent(1);
    user.SetParentalConsentExt(1);
    const rapidjson::Value* birthday = Member(answer, "birthday");
    if (birthday != nullptr && birthday->IsString()) user.SetBirthDate(birthday->GetString());
    // Stricter than at registration: null clears the gender and a text is translated, but a number
    // leaves the stored one.
    if (const rapidjson::Value* gender = Member(answer, "gender")) {
      if (gender->IsNull()) user.SetGender(0);
      if (gender->IsString()) user.SetGender(GenderOf(*gender));
    }
    return SUCCESS;
  }
  // Also takes a 200 whose object does not say "success". Past this point the answer is an object
  // with another status, so its error number can be read.
  if (status == kOk || !object) {
    LEGAL_LOG("[Legal] - CheckParentalConsent request received invalid json! JSON: {}!", Shown(body));
    return REQUEST_FAILED;
  }
  std::int32_t error = 0;
  if (Int32Of(answer, "error", error) && error == -34) {
    LEGAL_LOG("[Legal] - CheckParentalConsent PIN_CODE_EXPIRED! Response: {}!", Shown(body));
    return PIN_CODE_EXPIRED;
  }
  LEGAL_LOG("[Legal] - CheckParentalConsent Error!");
  return SUCCESS;
}

std::int32_t JudgeReset(const char* name, std::int32_t status, const std::string& body) {
  if (status != kOk) {
    LEGAL_LOG("[Legal] - {} Ecomm server error! Error: {}!", name, Shown(body));
    return REQUEST_FAILED;
  }
  rapidjson::Document answer;
  if (!Utils::ParseJsonObject(body, answer)) {
    LEGAL_LOG("[Legal] - {} received invalid json! JSON: {}!", name, Shown(body));
    return REQUEST_FAILED;
  }
  bool done = false;
  // Only an explicit false is a failure; an object without a Boolean "result" is accepted.
  if (!BoolOf(answer, "result", done)) return SUCCESS;
  if (done) {
    LEGAL_LOG("[Legal] - {} success!", name);
    return SUCCESS;
  }
  // The name is not only printed, it also picks the wording, so callers must pass exactly
  // "RequestReset" to get this line.
  if (std::string_view(name) == "RequestReset") {
    LEGAL_LOG("[Legal] - RequestReset failed or user was reseted before!");
  } else {
    LEGAL_LOG("[Legal] - {} failed!", name);
  }
  return REQUEST_FAILED;
}

// The three outputs are written only from a 200 with a JSON object, and each only if its member is
// there with the right type. The caller has to give them starting values.
std::int32_t JudgeUserState(std::int32_t status, const std::string& body, bool& isRegistered, bool& hasParentalConsent,
                            std::int64_t& timeLeft) {
  rapidjson::Document answer;
  const bool object = Utils::ParseJsonObject(body, answer);
  if (status != kOk) {
    if (object) {
      LEGAL_LOG("[Legal] - CheckUsersStateOnServer request error");
    } else {
      LEGAL_LOG("[Legal] - CheckUsersStateOnServer request received invalid json with error {}! JSON: {}!", status,
                Shown(body));
    }
    return REQUEST_FAILED;
  }
  if (!object) {
    LEGAL_LOG("[Legal] - CheckUsersStateOnServer request received invalid json! JSON: {}!", Shown(body));
    return REQUEST_FAILED;
  }
  BoolOf(answer, "registered", isRegistered);
  const rapidjson::Value* base = Member(answer, "baseInfo");
  // Each level is checked before the next is opened, since looking up a member needs an object.
  // The value sits in {"baseInfo": {"parent_consent": [{"parent_consent": true}]}}, and only the
  // first element of the array is read.
  const rapidjson::Value* consents = base != nullptr && base->IsObject() ? Member(*base, "parent_consent") : nullptr;
  if (consents != nullptr && consents->IsArray() && !consents->Empty() && (*consents)[0].IsObject()) {
    BoolOf((*consents)[0], "parent_consent", hasParentalConsent);
  }
  const rapidjson::Value* spent = Member(answer, "timeSpent");
  const rapidjson::Value* remaining =
      spent != nullptr && spent->IsObject() ? Member(*spent, "remaining_time") : nullptr;
  // Small integers pass this test too; a fraction or a text leaves timeLeft unchanged.
  if (remaining != nullptr && remaining->IsInt64()) timeLeft = remaining->GetInt64();
  return SUCCESS;
}

}  // namespace Legal::Answers
