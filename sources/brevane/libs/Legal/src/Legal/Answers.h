#pragma once
// How the commerce client reads the server's answers to registration, parental consent, the resets
// and the user state: the HTTP status and the answer body become a result code and, where the
// answer carries them, values for the user record or the caller. A member is used only when it has
// the JSON type the answer promises (a wrong type is ignored, never converted); anything that is
// not the expected JSON object gives the request's failure code. Each judge logs its own lines,
// with the answer masked (Log::MaskAnswer); the raw answer itself goes only where the caller keeps
// it.
#include <cstdint>
#include <string>

#include "Legal/UserInfo.h"

namespace Legal::Answers {

// "/user-register.php". 200 with an object: the registration members are stored into the record
// (registered, register status, age, then the birthday, which has the final word, gender and the
// two consent members) and the answer is SUCCESS. 400 with a known "error" number: that refusal's
// code. Anything else: REQUEST_FAILED, the record untouched.
std::int32_t JudgeRegister(std::int32_t status, const std::string& body, UserInfo& user);

// "/code-new.php", judged by the handler that delivered it (succeeded: the success handler). The
// body is kept in the record's parentConsentServerResponse first, whatever it holds, except the
// PIN of a JSON answer ("pin_code"), which is never kept.
std::int32_t JudgeParentalConsentCode(bool succeeded, const std::string& body, UserInfo& user);

// "/code-check.php". 204: no PIN yet (SUCCESS, nothing read). 200 with a success object: the
// consent is confirmed in the record, with the birthday and gender the server gives. An error
// object with -34: PIN_CODE_EXPIRED; another error object: SUCCESS with the record untouched.
std::int32_t JudgeParentalConsentCheck(std::int32_t status, const std::string& body, UserInfo& user);

// The reset paths. name: "RequestReset" or "ResetTimeSpent", which names the lines.
std::int32_t JudgeReset(const char* name, std::int32_t status, const std::string& body);

// "/get-comprehensive.php". The three outputs are written only when the answer carries them in the
// expected form, else they keep the caller's values.
std::int32_t JudgeUserState(std::int32_t status, const std::string& body, bool& isRegistered, bool& hasParentalConsent,
                            std::int64_t& timeLeft);

}  // namespace Legal::Answers
