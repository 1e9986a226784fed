// The full legislation's user state on the commerce server, the local resets of the user record,
// the server-side resets and the two settings.
#include <memory>
#include <mutex>
#include <string>

#include "Legal/Ecomm.h"
#include "Legal/Legal.h"
#include "Legal/Legislation.h"
#include "Legal/Log.h"

namespace Legal {

std::int32_t Legislation::CheckUsersStateOnServer(UserStateCallback callback) {
  LEGAL_LOG("[Legal] CheckUsersStateOnServer()");
  const auto refusal = [&]() -> std::int32_t {
    // Nothing would ever hear the answer.
    if (!callback) {
      LEGAL_LOG("[Legal] - CheckUsersStateOnServer -> NO_CALLBACK");
      return NO_CALLBACK;
    }
    return SUCCESS;
  };
  return Queue("CheckUsersStateOnServer", refusal,
               [this, callback](bool cancelled) { RunUserStateJob(cancelled, callback); });
}

void Legislation::RunUserStateJob(bool cancelled, const UserStateCallback& callback) {
  if (cancelled) {
    facade_.SetRequestInProgress(false);
    callback(OPERATION_CANCELLED, false, false, 0, "");
    return;
  }
  bool registered = false;
  bool consent = false;
  std::int64_t timeLeft = 0;
  std::string raw;
  const std::int32_t code = NewClient()->CheckUsersStateOnServer(registered, consent, timeLeft, raw);
  LEGAL_LOG(
      "[Legal] - CheckUsersStateOnServer request result: {}. isRegistered: {}, hasParentalConsent: {}, timeLeft: {}, "
      "rawResponse: {}!",
      code, registered ? "true" : "false", consent ? "true" : "false", timeLeft, Log::MaskAnswer(raw));
  // Cleared first, so that the callback may start the next operation.
  facade_.SetRequestInProgress(false);
  callback(code, registered, consent, timeLeft, raw);
}

std::int32_t Legislation::ResetRegistration() {
  LEGAL_LOG("[Legal] ResetRegistration()");
  const std::shared_ptr<UserInfo>& user = facade_.User();
  if (!user->GetRegistered()) return USER_NOT_REGISTERED;
  user->SetAge(-1);
  user->SetGender(0);
  user->SetRegistered(false);
  user->SetName("");
  user->SetPhone("");
  user->SetParentalConsent(0);
  user->SetParentalConsentExt(-1);
  user->SetParentName("");
  user->SetParentPhone("");
  user->Save();
  return facade_.UpdateRestrictions();
}

std::int32_t Legislation::ResetParentalApprovalFromCache() {
  LEGAL_LOG("[Legal] ResetParentalApprovalFromCache()");
  const std::shared_ptr<UserInfo>& user = facade_.User();
  if (user->GetParentalConsent() != 1) return NO_PARENTAL_APPROVAL;
  user->SetParentalConsent(0);
  user->SetParentalConsentExt(-1);
  user->SetParentName("");
  user->SetParentPhone("");
  user->SetAge(0);
  user->Save();
  return facade_.UpdateRestrictions();
}

std::int32_t Legislation::ResetTimeSpentFromCache() {
  LEGAL_LOG("[Legal] ResetTimeSpentFromCache()");
  std::string dropped;
  return UpdatePlayTimeLeft(dropped);
}

std::int32_t Legislation::RequestResetRegistration(std::string& rawAnswer) {
  return NewClient()->RequestReset("/reset-registration.php", rawAnswer);
}

std::int32_t Legislation::RequestWithdrawApproval(std::string& rawAnswer) {
  return NewClient()->RequestReset("/withdraws-approval.php", rawAnswer);
}

std::int32_t Legislation::RequestClearReattempt(std::string& rawAnswer) {
  return NewClient()->RequestReset("/clear-reattempt.php", rawAnswer);
}

std::int32_t Legislation::RequestResetTimeSpent(const std::string& nationalId, std::string& rawAnswer) {
  return NewClient()->ResetTimeSpent(nationalId, rawAnswer);
}

}  // namespace Legal
