/*
 * Logs an account type in through one of two service calls, chosen by the account type, and hands
 * the request's error text to the owner if an output was given.
 */
#include "Online/Tasks/Impl/TaskAuthorize.h"

#include <utility>

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"

TaskAuthorize::TaskAuthorize(std::int32_t accountType, std::string username, std::string password)
    : NyraRequestTask("Authorize", accountType), username_(std::move(username)), password_(std::move(password)) {}

TaskAuthorize::TaskAuthorize(std::int32_t accountType, std::string* output)
    : NyraRequestTask("Authorize", accountType), output_(output) {}

void TaskAuthorize::Execute() {
  Send([this](Nyra& client) {
    Nyra_Keld* keld = client.GetServices().Get<Nyra_Keld>();
    NyraRequest request = MakeRequest();
    Json::Value& params = request.State().params;
    params["accountType"] = accountType_;
    params["scope"] = kScope;
    // Runs on every attempt, so a retry also begins by dropping a login that is still there.
    if (keld->IsLoggedIn(accountType_)) keld->Logout(accountType_);
    // Returns before the credentials are added, so account 20 never sends them.
    if (accountType_ == 20) return keld->HandleAuthorize(request);
    params["username"] = username_;
    params["password"] = password_;
    return keld->HandleLogin(request);
  });
}

void TaskAuthorize::OnFinished() {
  if (output_) *output_ = requestErrorText_;
}
