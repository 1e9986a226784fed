// Registration and parental consent of the full legislation: the entry checks on the caller's
// thread, the jobs on the facade's worker pool, what the user record keeps after each exchange with
// the commerce server and what reaches the game.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "Legal/Ecomm.h"
#include "Legal/Legal.h"
#include "Legal/Legislation.h"
#include "Legal/Log.h"
#include "Legal/Restrictions.h"
#include "Legal/Utils.h"

namespace Legal {

std::int32_t Legislation::Queue(const char* operation, const std::function<std::int32_t()>& refusal,
                                std::function<void(bool)> job) {
  std::lock_guard<std::mutex> hold(facade_.RequestLock());
  if (!facade_.IsInitialized()) {
    LEGAL_LOG("[Legal] - {} -> LIB_NOT_INITIALIZED", operation);
    return LIB_NOT_INITIALIZED;
  }
  if (facade_.IsRequestInProgress()) {
    LEGAL_LOG("[Legal] - {} -> OPERATION_ALREADY_IN_PROGRESS", operation);
    return OPERATION_ALREADY_IN_PROGRESS;
  }
  if (const std::int32_t refused = refusal(); refused != SUCCESS) return refused;
  facade_.SetRequestInProgress(true);
  if (facade_.Pool()->Enqueue(std::move(job)) != 0) {
    facade_.SetRequestInProgress(false);
    LEGAL_LOG("[Legal] - {} -> ASYNC_MANAGER_CLOSED", operation);
    return ASYNC_MANAGER_CLOSED;
  }
  return SUCCESS;
}

std::int32_t Legislation::Register(const std::string& name, const std::string& phone, const std::string& nationalId,
                                   ResultCallback callback) {
  // The name is withheld and the phone and national id keep their last 2 characters: the log
  // carries no one's identity.
  LEGAL_LOG("[Legal] - Register -> name: {}, phone: {}, nationalId: {}", Log::Mask(name, Log::MaskKind::kPin),
            Log::Mask(phone, Log::MaskKind::kPhoneNumber), Log::Mask(nationalId, Log::MaskKind::kNationalId));
  const auto refusal = [&]() -> std::int32_t {
    if (!callback) {
      LEGAL_LOG("[Legal] - Register -> NO_CALLBACK");
      return NO_CALLBACK;
    }
    if (facade_.User()->GetCountry().empty()) {
      LEGAL_LOG("[Legal] - Register -> NO_COUNTRYCODE");
      return NO_COUNTRYCODE;
    }
    return SUCCESS;
  };
  return Queue("Register", refusal, [this, name, phone, nationalId, callback](bool cancelled) {
    if (cancelled) {
      facade_.SendResultToGame(callback, OPERATION_CANCELLED, facade_.User()->GetRestrictionList(), "");
      return;
    }
    RegisterRequest(name, phone, nationalId, callback);
  });
}

std::int32_t Legislation::RequestParentalConsent(const std::string& parentName, const std::string& parentPhone,
                                                 ResultCallback callback) {
  const std::shared_ptr<UserInfo>& user = facade_.User();
  // The parent's name and phone after the fallbacks to the stored ones, filled by the checks.
  auto texts = std::make_shared<std::pair<std::string, std::string>>();
  std::string& name = texts->first;
  std::string& phone = texts->second;
  const auto refusal = [&]() -> std::int32_t {
    if (user->GetCountry().empty()) {
      LEGAL_LOG("[Legal] - RequestParentalConsent -> NO_COUNTRYCODE");
      return NO_COUNTRYCODE;
    }
    name = parentName.empty() ? user->GetParentName() : parentName;
    if (name.empty()) {
      LEGAL_LOG("[Legal] - RequestParentalConsent -> INVALID_USER_NAME");
      return INVALID_USER_NAME;
    }
    phone = parentPhone.empty() ? user->GetParentPhone() : parentPhone;
    if (phone.empty()) {
      LEGAL_LOG("[Legal] - RequestParentalConsent -> INVALID_PARENT_PHONE");
      return INVALID_PARENT_PHONE;
    }
    if (!callback) {
      LEGAL_LOG("[Legal] - RequestParentalConsent -> NO_CALLBACK");
      return NO_CALLBACK;
    }
    return SUCCESS;
  };
  return Queue("RequestParentalConsent", refusal, [this, texts, callback](bool cancelled) {
    RunConsentCodeJob(cancelled, texts->first, texts->second, callback);
  });
}

std::int32_t Legislation::CheckParentalConsent(ResultCallback callback) {
  const auto refusal = [&]() -> std::int32_t {
    if (facade_.User()->GetCountry().empty()) {
      LEGAL_LOG("[Legal] - CheckParentalConsent -> NO_COUNTRYCODE");
      return NO_COUNTRYCODE;
    }
    if (!callback) {
      LEGAL_LOG("[Legal] - CheckParentalConsent -> NO_CALLBACK");
      return NO_CALLBACK;
    }
    return SUCCESS;
  };
  return Queue("CheckParentalConsent", refusal,
               [this, callback](bool cancelled) { RunConsentCheckJob(cancelled, callback); });
}

void Legislation::RegisterRequest(const std::string& name, const std::string& phone, const std::string& nationalId,
                                  ResultCallback callback) {
  const std::shared_ptr<UserInfo>& user = facade_.User();
  std::string raw;
  const auto deliver = [&](std::int32_t code) {
    facade_.SendResultToGame(callback, code, user->GetRestrictionList(), raw);
  };
  auto copy = std::make_shared<UserInfo>(*user);
  copy->SetName(name);
  copy->SetPhone(phone);
  copy->SetNationalId(nationalId);
  const std::unique_ptr<Ecomm> client = NewClient();
  if (std::unique_ptr<PreparedResponse> prepared = TakePreparedRegisterResponse()) {
    client->SetPreparedResponse(std::move(prepared));
  }
  std::int32_t code = client->Register(copy, raw);
  if (code != SUCCESS) return deliver(code);

  user->SetName(copy->GetName());
  user->SetPhone(copy->GetPhone());
  user->SetNationalId(copy->GetNationalId());
  user->SetBirthDate(copy->GetBirthDate());
  user->SetRegistered(copy->GetRegistered());
  user->SetRegisterStatus(copy->GetRegisterStatus());
  user->SetParentalConsent(copy->GetParentalConsent());
  user->SetParentalConsentExt(copy->GetParentalConsentExt());
  user->SetPriorConsent(0);
  user->SetGender(copy->GetGender());
  user->Save();
  code = facade_.UpdateRestrictions();
  if (code != SUCCESS) return deliver(code);

  const std::int32_t status = user->GetRegisterStatus();
  if (status == 2) {
    ResetRegistration();
    return deliver(GOV_CHECKS_FAILED);
  }
  if (status != 0 && status != 1) return deliver(SUCCESS);
  if (!user->GetRegistered()) return deliver(REGISTRATION_NOT_COMPLETED);
  user->SetTimeLeftAtLastCall(3600);
  user->Save();
  // The play-time answer replaces the registration's in what the game receives.
  code = UpdatePlayTimeLeft(raw);
  if (code != SUCCESS) return deliver(code);
  const std::int32_t refreshed = facade_.UpdateRestrictions();
  deliver(status == 1 ? REGISTRATION_NOT_COMPLETED : refreshed);
}

void Legislation::RunConsentCodeJob(bool cancelled, const std::string& parentName, const std::string& parentPhone,
                                    const ResultCallback& callback) {
  const std::shared_ptr<UserInfo>& user = facade_.User();
  if (cancelled) return facade_.SendResultToGame(callback, OPERATION_CANCELLED, user->GetRestrictionList(), "");
  auto copy = std::make_shared<UserInfo>(*user);
  copy->SetParentName(parentName);
  copy->SetParentPhone(parentPhone);
  const std::unique_ptr<Ecomm> client = NewClient();
  if (std::unique_ptr<PreparedResponse> prepared = TakePreparedParentalConsentResponse()) {
    client->SetPreparedResponse(std::move(prepared));
  }
  std::string raw;
  std::int32_t code = client->GetParentalConsent(copy, raw);
  if (code == SUCCESS || code == CONSENT_CODE_ERROR_2) {
    user->SetParentName(copy->GetParentName());
    user->SetParentPhone(copy->GetParentPhone());
    user->SetParentalConsent(copy->GetParentalConsent());
    user->SetParentalConsentExt(copy->GetParentalConsentExt());
    user->SetParentConsentServerResponse(copy->GetParentConsentServerResponse());
    user->Save();
    code = facade_.UpdateRestrictions();
    facade_.TakeUserDataGiven();
  }
  facade_.SendResultToGame(callback, code, user->GetRestrictionList(), raw);
}

void Legislation::RunConsentCheckJob(bool cancelled, const ResultCallback& callback) {
  const std::shared_ptr<UserInfo>& user = facade_.User();
  if (cancelled) return facade_.SendResultToGame(callback, OPERATION_CANCELLED, user->GetRestrictionList(), "");
  const std::unique_ptr<Ecomm> client = NewClient();
  if (std::unique_ptr<PreparedResponse> prepared = TakePreparedConsentCheckResponse()) {
    client->SetPreparedResponse(std::move(prepared));
  }
  std::string raw;
  std::int32_t code = client->CheckParentalConsent(user, raw);
  if (code == SUCCESS && user->GetParentalConsentExt() == 1) code = facade_.UpdateRestrictions();
  // An expired code, or a check right after the game gave the user's data while the list still asks
  // for the consent to be checked, starts the consent over.
  const bool checkAsked = Utils::Contains(GetRestrictionId("check_parental_consent"), user->GetRestrictionList());
  if (code == PIN_CODE_EXPIRED || (facade_.IsUserDataGiven() && checkAsked)) {
    user->SetParentalConsent(0);
    user->SetParentalConsentExt(-1);
    code = facade_.UpdateRestrictions();
  }
  facade_.SendResultToGame(callback, code, user->GetRestrictionList(), raw);
}

}  // namespace Legal
