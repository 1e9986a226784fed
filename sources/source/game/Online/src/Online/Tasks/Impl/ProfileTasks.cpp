/*
 * Runs the profile operations as request tasks. Merging, initialising and deleting go through the
 * UserProfile singleton and answer through ResultCallback, while the visibility change builds a
 * request of its own and answers through OnResponse.
 */
#include "Online/Tasks/Impl/ProfileTasks.h"

#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/UserProfile.h"
#include "vtwebtools/Json.h"

namespace {
// The empty name of the visibility list.
constexpr std::int32_t kVisibilityNone = 4;
}  // namespace

TaskMergeProfile::TaskMergeProfile(const Json::Value& fields) : NyraRequestTask("MergeProfile", 20), fields_(fields) {}

void TaskMergeProfile::Execute() {
  // The client argument is unused, but going through Send still ends the attempt with kClientGone
  // when there is no client.
  Send([this](Nyra&) {
    return UserProfile::GetInstance()->UpdateProfile(fields_, true, ResultCallback(), this, kVisibilityNone, "");
  });
}

TaskSetProfileVisibility::TaskSetProfileVisibility(std::int32_t accountType, const Json::Value& visibility)
    : NyraRequestTask("SetProfileVisibility", accountType), visibility_(visibility) {}

// A visibility that is already a string goes out unchanged, since writing it as JSON again would
// wrap it in quotes. Other values are serialised for each attempt.
void TaskSetProfileVisibility::Execute() {
  Send([this](Nyra& client) {
    NyraRequest request = MakeRequest();
    Json::Value& params = request.State().params;
    params["accountType"] = accountType_;
    params["operation"] = "merge";
    // The storage front-end takes the visibility document as its JSON text.
    params["visibility"] =
        visibility_.isString() ? visibility_.asString() : vtwebtools::JsonWriter::CompactText(visibility_);
    return client.GetServices().Get<Nyra_Tavik>()->HandleSetProfileVisibilityOperation(request);
  });
}

TaskInitializeProfile::TaskInitializeProfile(std::int32_t accountType)
    : NyraRequestTask("InitializeProfile", accountType) {}

void TaskInitializeProfile::Execute() {
  UserProfile* profile = UserProfile::GetInstance();
  if (profile->initialized.load()) {
    // Finishes inside Execute without a request, so the queue sees the task done in the same
    // update that started it.
    FinishNow(0);
    return;
  }
  Send([this, profile](Nyra&) { return profile->Initialize(accountType_, true, ResultCallback(), this); });
}

TaskDeleteProfile::TaskDeleteProfile() : NyraRequestTask("DeleteProfile", 20) {}

void TaskDeleteProfile::Execute() {
  Send([this](Nyra&) { return UserProfile::GetInstance()->Delete(true, ResultCallback(), this); });
}
