// The commerce client's requests of registration, parental consent, the server-side resets and the
// user state: each names its path, lines and query, runs the request cycle and hands the answer to
// its judge (Answers.h).
#include <memory>
#include <string>

#include "Legal/Answers.h"
#include "Legal/Ecomm.h"
#include "Legal/Log.h"
#include "Legal/ResultCode.h"
#include "Legal/UserInfo.h"

namespace Legal {

std::int32_t Ecomm::Register(const std::shared_ptr<UserInfo>& user, std::string& response) {
  CommerceCall call;
  call.path = "/user-register.php";
  call.requestLine = "[Legal] Register request!";
  call.poolMissingLine = "[Legal] Register asyncManager is null!";
  call.refusedLine = "[Legal] Register asyncManager was closed!";
  call.successLine = "[Legal] Register request successfull. Response : {}";
  call.failureLine = "[Legal] Register request failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [&] { return BuildSignedQuery(user->GetNationalId(), user->GetName(), user->GetPhone(), false); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeRegister(outcome.status, outcome.body, *user);
}

std::int32_t Ecomm::GetParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response) {
  CommerceCall call;
  call.path = "/code-new.php";
  call.requestLine = "[Legal] GetParentalConsent request!";
  call.poolMissingLine = "[Legal] RequestParentalConsent asyncManager is null!";
  call.refusedLine = "[Legal] RequestParentalConsent asyncManager was closed!";
  call.successLine = "[Legal] RequestParentalConsent request successfull. Response : {}";
  call.failureLine = "[Legal] RequestParentalConsent request failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [&] { return BuildSignedQuery("", user->GetParentName(), user->GetParentPhone(), true); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeParentalConsentCode(outcome.succeeded, outcome.body, *user);
}

std::int32_t Ecomm::CheckParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response) {
  CommerceCall call;
  call.path = "/code-check.php";
  call.requestLine = "[Legal] CheckParentalConsent request!";
  call.queryInUrl = true;
  call.poolMissingLine = "[Legal] CheckParentalConsent asyncManager is null!";
  call.refusedLine = "[Legal] CheckParentalConsent asyncManager was closed!";
  call.successLine = "[Legal] CheckParentalConsent request successfull. Response : {}";
  call.failureLine = "[Legal] CheckParentalConsent request failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [this] { return BuildSignedQuery("", "", "", false); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeParentalConsentCheck(outcome.status, outcome.body, *user);
}

std::int32_t Ecomm::RequestReset(const std::string& path, std::string& response) {
  CommerceCall call;
  call.path = path;
  call.requestLine = Fmt("[Legal] RequestReset request! Path: {}", path);
  call.poolMissingLine = "[Legal] RequestReset asyncManager is null!";
  call.refusedLine = "[Legal] RequestReset asyncManager was closed!";
  call.successLine = "[Legal] RequestReset successfull. Response : {}";
  call.failureLine = "[Legal] RequestReset failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [this] { return BuildTimeQuery(""); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeReset("RequestReset", outcome.status, outcome.body);
}

std::int32_t Ecomm::ResetTimeSpent(const std::string& nationalId, std::string& response) {
  CommerceCall call;
  call.path = "/reset-timespent.php";
  call.requestLine =
      Fmt("[Legal] ResetTimeSpent request! nationalId: {}.", Log::Mask(nationalId, Log::MaskKind::kNationalId));
  call.usesPrepared = false;
  call.poolMissingLine = "[Legal] ResetTimeSpent asyncManager is null!";
  call.refusedLine = "[Legal] ResetTimeSpent asyncManager was closed!";
  call.successLine = "[Legal] ResetTimeSpent successfull. Response : {}";
  call.failureLine = "[Legal] ResetTimeSpent failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [&] { return nationalId.empty() ? BuildTimeQuery("user") : BuildNationalIdQuery(nationalId); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeReset("ResetTimeSpent", outcome.status, outcome.body);
}

std::int32_t Ecomm::CheckUsersStateOnServer(bool& isRegistered, bool& hasParentalConsent, std::int64_t& timeLeft,
                                            std::string& response) {
  CommerceCall call;
  call.path = "/get-comprehensive.php";
  call.requestLine = "[Legal] CheckUsersStateOnServer request!";
  call.usesPrepared = false;
  call.poolMissingLine = "[Legal] CheckUsersStateOnServer asyncManager is null!";
  call.refusedLine = "[Legal] CheckUsersStateOnServer asyncManager was closed!";
  call.successLine = "[Legal] CheckUsersStateOnServer request successfull. Response : {}";
  call.failureLine = "[Legal] CheckUsersStateOnServer request failed: {}";
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(
      call, [this] { return BuildSignedQuery("", "", "", false); }, outcome);
  if (cycle != SUCCESS) return cycle;
  response = outcome.body;
  return Answers::JudgeUserState(outcome.status, outcome.body, isRegistered, hasParentalConsent, timeLeft);
}

}  // namespace Legal
