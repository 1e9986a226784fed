/*
 * Gives the interface its inert default bodies and the full legislation its shared request state.
 * Setters store the user identifier, the server address and up to one canned answer per request
 * kind; a request later copies the texts through the getters and moves the canned answer out. One
 * mutex covers those texts and slots, while the client id is constant and the login/logout switch
 * is atomic. An answer must be prepared before its request starts, or it waits for the next one of
 * that kind.
 */
#include "Legal/Legislation.h"

#include <utility>

#include "Legal/Log.h"

namespace Legal {

// The callback is dropped uncalled, so the return code is the caller's only sign of the refusal.
std::int32_t LegislationBase::Register(const std::string&, const std::string&, const std::string&, ResultCallback) {
  return NOT_SUPPORTED;
}
std::int32_t LegislationBase::RequestParentalConsent(const std::string&, const std::string&, ResultCallback) {
  return NOT_SUPPORTED;
}
std::int32_t LegislationBase::CheckUsersStateOnServer(UserStateCallback) { return NOT_SUPPORTED; }
std::int32_t LegislationBase::CheckParentalConsent(ResultCallback) { return NOT_SUPPORTED; }
// The caller's variable is not written, so it must be initialised before the call.
std::int32_t LegislationBase::GetPlayTimeLeft(std::int64_t&) { return NOT_SUPPORTED; }
PlayTimeType LegislationBase::GetPlayTimeType() { return PlayTimeType::kUnknown; }
std::int32_t LegislationBase::ResetRegistration() { return NOT_SUPPORTED; }
std::int32_t LegislationBase::ResetParentalApprovalFromCache() { return NOT_SUPPORTED; }
void LegislationBase::SetUserIdentifier(const std::string&) {}
void LegislationBase::SetServerURL(const std::string&) {}
std::int32_t LegislationBase::ResetTimeSpentFromCache() { return NOT_SUPPORTED; }
bool LegislationBase::IsPlayTimeLimited() { return false; }
void LegislationBase::SendTimePlayed() {}
void LegislationBase::UpdateLoginLogout() {}
std::int32_t LegislationBase::RequestResetRegistration(std::string&) { return NOT_SUPPORTED; }
std::int32_t LegislationBase::RequestWithdrawApproval(std::string&) { return NOT_SUPPORTED; }
std::int32_t LegislationBase::RequestResetTimeSpent(const std::string&, std::string&) { return NOT_SUPPORTED; }
std::int32_t LegislationBase::RequestClearReattempt(std::string&) { return NOT_SUPPORTED; }
// With neither a return code nor a call to the callback, a caller waiting on the callback would
// get no outcome here.
void LegislationBase::RegisterRequest(const std::string&, const std::string&, const std::string&, ResultCallback) {}
std::int32_t LegislationBase::UpdatePlayTimeLeft(std::string&) { return NOT_SUPPORTED; }
std::int32_t LegislationBase::RequestTimeLimit(std::string&) { return NOT_SUPPORTED; }
void LegislationBase::SetPreparedRegisterResponse(std::int32_t, std::int32_t, const std::string&) {}
void LegislationBase::SetPreparedParentalConsentResponse(std::int32_t, std::int32_t, const std::string&) {}
void LegislationBase::SetPreparedConsentCheckResponse(std::int32_t, std::int32_t, const std::string&) {}
void LegislationBase::SetPreparedPlayTimeResponse(std::int32_t, std::int32_t, const std::string&) {}
void LegislationBase::SetLoginLogoutUpdateDisabled(bool) {}

// The facade reference is only stored, not used, during construction.
Legislation::Legislation(Legal& facade, std::string clientId, std::string userIdentifier, std::string serverUrl)
    : clientId_(std::move(clientId)),
      userIdentifier_(std::move(userIdentifier)),
      serverUrl_(std::move(serverUrl)),
      facade_(facade) {}

void Legislation::SetUserIdentifier(const std::string& userIdentifier) {
  // The identifier is the credential the queries send: the log shows only its last 2 characters.
  LEGAL_LOG("SetUserIdentifier() with: {}", Log::Mask(userIdentifier, Log::MaskKind::kPhoneNumber));
  std::lock_guard<std::mutex> hold(lock_);
  userIdentifier_ = userIdentifier;
}

void Legislation::SetServerURL(const std::string& serverUrl) {
  LEGAL_LOG("SetServerURL() with: {}", serverUrl);
  // NewClient reads the address for each client it builds, so a change takes effect from the next
  // client.
  std::lock_guard<std::mutex> hold(lock_);
  serverUrl_ = serverUrl;
}

void Legislation::SetPreparedRegisterResponse(std::int32_t succeeded, std::int32_t status, const std::string& body) {
  Prepare(preparedRegister_, succeeded, status, body);
}

void Legislation::SetPreparedParentalConsentResponse(std::int32_t succeeded, std::int32_t status,
                                                     const std::string& body) {
  Prepare(preparedParentalConsent_, succeeded, status, body);
}

void Legislation::SetPreparedConsentCheckResponse(std::int32_t succeeded, std::int32_t status,
                                                  const std::string& body) {
  Prepare(preparedConsentCheck_, succeeded, status, body);
}

// UpdatePlayTimeLeft consumes this answer. RequestTimeLimit sends the same query without looking
// at the slot, so it leaves a prepared answer in place.
void Legislation::SetPreparedPlayTimeResponse(std::int32_t succeeded, std::int32_t status, const std::string& body) {
  Prepare(preparedPlayTime_, succeeded, status, body);
}

void Legislation::SetLoginLogoutUpdateDisabled(bool disabled) {
  // Pairs with the acquire load in IsLoginLogoutUpdateDisabled. UpdateLoginLogout tests the switch
  // once on entry, so setting it does not stop a request already begun.
  loginLogoutUpdateDisabled_.store(disabled, std::memory_order_release);
}

// Take locks the mutex itself, and it is not recursive: these wrappers must not be called with
// lock_ held.
std::unique_ptr<PreparedResponse> Legislation::TakePreparedRegisterResponse() { return Take(preparedRegister_); }
std::unique_ptr<PreparedResponse> Legislation::TakePreparedParentalConsentResponse() {
  return Take(preparedParentalConsent_);
}
std::unique_ptr<PreparedResponse> Legislation::TakePreparedConsentCheckResponse() {
  return Take(preparedConsentCheck_);
}
std::unique_ptr<PreparedResponse> Legislation::TakePreparedPlayTimeResponse() { return Take(preparedPlayTime_); }

// Needs no lock because the member is const after construction.
std::string Legislation::ClientId() const { return clientId_; }

std::string Legislation::UserIdentifier() const {
  // The return value is copied before the guard is released, so a concurrent setter cannot change
  // the text halfway through.
  std::lock_guard<std::mutex> hold(lock_);
  return userIdentifier_;
}

std::string Legislation::ServerUrl() const {
  std::lock_guard<std::mutex> hold(lock_);
  return serverUrl_;
}

// The last call wins: preparing (1, 200, "a") and then (0, 500, "b") before a request leaves only
// the second.
void Legislation::Prepare(std::unique_ptr<PreparedResponse>& slot, std::int32_t succeeded, std::int32_t status,
                          const std::string& body) {
  // Built before locking, so an allocation that throws leaves the slot as it was.
  auto response = std::make_unique<PreparedResponse>(PreparedResponse{succeeded, status, body});
  // Declared outside the locked block so that the old response is destroyed after the mutex is
  // released.
  std::unique_ptr<PreparedResponse> replaced;
  {
    std::lock_guard<std::mutex> hold(lock_);
    replaced = std::exchange(slot, std::move(response));
  }
}

std::unique_ptr<PreparedResponse> Legislation::Take(std::unique_ptr<PreparedResponse>& slot) {
  std::lock_guard<std::mutex> hold(lock_);
  // The move is needed because slot is a reference to a move-only pointer. It leaves the slot
  // null, so a second take returns null until another answer is prepared.
  return std::move(slot);
}

}  // namespace Legal
