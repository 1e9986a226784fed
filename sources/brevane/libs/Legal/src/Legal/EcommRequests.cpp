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
namespace {

// The lines and the form of each request.
CommerceCall CallOf(const char* path, const char* requestLine, const char* poolMissingLine, const char* refusedLine,
                    const char* successLine, const char* failureLine) {
  // queryInUrl stays false and usesPrepared true unless the caller changes them afterwards. The
  // path and the request line are copied, so the c_str() of a local text will do for them; the
  // other four lines are kept as bare pointers and have to outlive the cycle, as the string
  // literals passed here do.
  CommerceCall call;
  call.path = path;
  call.requestLine = requestLine;
  call.poolMissingLine = poolMissingLine;
  call.refusedLine = refusedLine;
  call.successLine = successLine;
  call.failureLine = failureLine;
  return call;
}

}  // namespace

// The user must not be null: its fields are read when the query is built and written by the judge
// after an answer. When the cycle ends without an answer, the record stays as it was.
std::int32_t Ecomm::Register(const std::shared_ptr<UserInfo>& user, std::string& response) {
  const CommerceCall call =
      CallOf("/user-register.php", "[Legal] Register request!", "[Legal] Register asyncManager is null!",
             "[Legal] Register asyncManager was closed!", "[Legal] Register request successfull. Response : {}",
             "[Legal] Register request failed: {}");
  return Exchange(
      call, [&] { return BuildSignedQuery(user->GetNationalId(), user->GetName(), user->GetPhone(), false); }, response,
      [&](const CommerceOutcome& outcome) { return Answers::JudgeRegister(outcome.status, outcome.body, *user); });
}

std::int32_t Ecomm::GetParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response) {
  const CommerceCall call = CallOf("/code-new.php", "[Legal] GetParentalConsent request!",
                                   "[Legal] RequestParentalConsent asyncManager is null!",
                                   "[Legal] RequestParentalConsent asyncManager was closed!",
                                   "[Legal] RequestParentalConsent request successfull. Response : {}",
                                   "[Legal] RequestParentalConsent request failed: {}");
  // The empty national id together with true makes BuildSignedQuery use the parent keys; an empty
  // parent name or phone drops out of the query along with its key.
  return Exchange(
      call, [&] { return BuildSignedQuery("", user->GetParentName(), user->GetParentPhone(), true); }, response,
      [&](const CommerceOutcome& outcome) {
        // This judge is told whether the success handler answered, where the other requests hand
        // over the status number.
        return Answers::JudgeParentalConsentCode(outcome.succeeded, outcome.body, *user);
      });
}

std::int32_t Ecomm::CheckParentalConsent(const std::shared_ptr<UserInfo>& user, std::string& response) {
  CommerceCall call = CallOf("/code-check.php", "[Legal] CheckParentalConsent request!",
                             "[Legal] CheckParentalConsent asyncManager is null!",
                             "[Legal] CheckParentalConsent asyncManager was closed!",
                             "[Legal] CheckParentalConsent request successfull. Response : {}",
                             "[Legal] CheckParentalConsent request failed: {}");
  call.queryInUrl = true;
  // Three empty values leave the personal pairs out of the query; the record is touched only by
  // the judge.
  return Exchange(
      call, [this] { return BuildSignedQuery("", "", "", false); }, response,
      [&](const CommerceOutcome& outcome) {
        return Answers::JudgeParentalConsentCheck(outcome.status, outcome.body, *user);
      });
}

std::int32_t Ecomm::RequestReset(const std::string& path, std::string& response) {
  // The path is an argument and not part of the template, so a brace in it is logged as it is
  // instead of opening a placeholder.
  const std::string requestLine = Fmt("[Legal] RequestReset request! Path: {}", path);
  const CommerceCall call =
      CallOf(path.c_str(), requestLine.c_str(), "[Legal] RequestReset asyncManager is null!",
             "[Legal] RequestReset asyncManager was closed!", "[Legal] RequestReset successfull. Response : {}",
             "[Legal] RequestReset failed: {}");
  return Exchange(
      call, [this] { return BuildTimeQuery(""); }, response,
      [](const CommerceOutcome& outcome) { return Answers::JudgeReset("RequestReset", outcome.status, outcome.body); });
}

std::int32_t Ecomm::ResetTimeSpent(const std::string& nationalId, std::string& response) {
  const std::string requestLine =
      Fmt("[Legal] ResetTimeSpent request! nationalId: {}.", Log::Mask(nationalId, Log::MaskKind::kNationalId));
  CommerceCall call =
      CallOf("/reset-timespent.php", requestLine.c_str(), "[Legal] ResetTimeSpent asyncManager is null!",
             "[Legal] ResetTimeSpent asyncManager was closed!", "[Legal] ResetTimeSpent successfull. Response : {}",
             "[Legal] ResetTimeSpent failed: {}");
  call.usesPrepared = false;
  // The id alone picks the query: "" gives BuildTimeQuery("user"), and other text goes to
  // BuildNationalIdQuery without a check of its form here.
  return Exchange(
      call, [&] { return nationalId.empty() ? BuildTimeQuery("user") : BuildNationalIdQuery(nationalId); }, response,
      [](const CommerceOutcome& outcome) {
        return Answers::JudgeReset("ResetTimeSpent", outcome.status, outcome.body);
      });
}

// The three outputs are handed to the judge alone, so they keep the caller's values when the cycle
// gives 4, 5, 6, 7 or 8.
std::int32_t Ecomm::CheckUsersStateOnServer(bool& isRegistered, bool& hasParentalConsent, std::int64_t& timeLeft,
                                            std::string& response) {
  CommerceCall call = CallOf("/get-comprehensive.php", "[Legal] CheckUsersStateOnServer request!",
                             "[Legal] CheckUsersStateOnServer asyncManager is null!",
                             "[Legal] CheckUsersStateOnServer asyncManager was closed!",
                             "[Legal] CheckUsersStateOnServer request successfull. Response : {}",
                             "[Legal] CheckUsersStateOnServer request failed: {}");
  call.usesPrepared = false;
  return Exchange(
      call, [this] { return BuildSignedQuery("", "", "", false); }, response,
      [&](const CommerceOutcome& outcome) {
        return Answers::JudgeUserState(outcome.status, outcome.body, isRegistered, hasParentalConsent, timeLeft);
      });
}

// RunCycle returns only after an answer or a failure, and judge is then called here on the
// caller's thread, not by the pool's job. That is why the judges may write through references to
// the caller's variables.
std::int32_t Ecomm::Exchange(const CommerceCall& call, const std::function<std::string()>& buildQuery,
                             std::string& response, const std::function<std::int32_t(const CommerceOutcome&)>& judge) {
  CommerceOutcome outcome;
  const std::int32_t cycle = RunCycle(call, buildQuery, outcome);
  // SUCCESS means only that one of the two handlers answered; a request that failed at the server
  // passes this line too, and the judge decides on it.
  if (cycle != SUCCESS) return cycle;
  // Set before judging, so the caller has the body even when the judge turns the answer down.
  response = outcome.body;
  return judge(outcome);
}

}  // namespace Legal
