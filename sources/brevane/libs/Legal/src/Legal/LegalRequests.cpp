// The restriction requests of the compliance facade: the checks on the caller's thread, the job on
// the worker pool, the recomputation of the list from the configuration, its notifications and the
// answer to the game.
#include <string>
#include <utility>

#include "Legal/Legal.h"
#include "Legal/Restrictions.h"
#include "Legal/Utils.h"

namespace Legal {
namespace {

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::int32_t Id(const char* name) { return GetRestrictionId(name); }

std::string ListText(const std::vector<std::int32_t>& list) {
  std::string text;
  for (const std::int32_t id : list) {
    if (!text.empty()) text += ",";
    text += std::to_string(id);
  }
  return text;
}

}  // namespace

std::int32_t Legal::RequestRestrictions(ResultCallback callback) {
  LEGAL_LOG("[Legal] - RequestRestrictions()");
  return Request(kUseFromCache, kKeepStoredValue, kKeepStoredValue, kKeepStoredValue, kKeepStoredValue,
                 kKeepStoredValue, std::move(callback));
}

std::int32_t Legal::RequestRestrictionsForUser(std::int32_t age, std::int32_t gender, ResultCallback callback) {
  LEGAL_LOG("[Legal] - RequestRestrictions() age: {}, gender: {}", age, gender);
  // Prior consent is passed as 0, not as the keep value, so a registered user is refused by the
  // prior-consent check before the registered-user checks on age and gender.
  return Request(kUseFromCache, 0, age, gender, kKeepStoredValue, kKeepStoredValue, std::move(callback));
}

std::int32_t Legal::Request(const std::string& country, std::int32_t priorConsent, std::int32_t age,
                            std::int32_t gender, std::int32_t acceptedTargetedAds,
                            std::int32_t acceptedCrossBorderTransfer, ResultCallback callback) {
  // Testing and setting requestInProgress_ under one lock lets a single request through when two
  // threads call together; Initialize is kept out as well.
  std::lock_guard<std::mutex> hold(requestLock_);
  const auto refuse = [](std::int32_t code, const char* name) {
    LEGAL_LOG("[Legal] - RequestRestrictions -> {}", name);
    return code;
  };
  if (requestInProgress_) return refuse(OPERATION_ALREADY_IN_PROGRESS, "OPERATION_ALREADY_IN_PROGRESS");
  if (!initialised_) return refuse(LIB_NOT_INITIALIZED, "LIB_NOT_INITIALIZED");
  if (user_->GetCountry().empty() && country == kUseFromCache) return refuse(NO_COUNTRYCODE, "NO_COUNTRYCODE");
  // The cast folds negative ages into the upper range: -1 becomes 4294967295 and is refused, 200
  // passes, 201 does not. The keep value 1000000 is exempted by name.
  if (static_cast<std::uint32_t>(age) >= 201 && age != kKeepStoredValue) return refuse(INVALID_AGE, "INVALID_AGE");
  if (user_->GetRegistered()) {
    if (priorConsent != kKeepStoredValue) {
      return refuse(REGISTERED_USER_CANNOT_CHANGE_PRIOR_CONSENT, "REGISTERED_USER_CANNOT_CHANGE_PRIOR_CONSENT");
    }
    if (age != kKeepStoredValue) return refuse(REGISTERED_USER_CANNOT_CHANGE_AGE, "REGISTERED_USER_CANNOT_CHANGE_AGE");
    if (gender != kKeepStoredValue) {
      return refuse(REGISTERED_USER_CANNOT_CHANGE_GENDER, "REGISTERED_USER_CANNOT_CHANGE_GENDER");
    }
    if (country != kUseFromCache && Upper(country) != user_->GetCountry()) {
      return refuse(REGISTERED_USER_CANNOT_CHANGE_COUNTRY, "REGISTERED_USER_CANNOT_CHANGE_COUNTRY");
    }
  }
  if (!callback) return refuse(NO_CALLBACK, "NO_CALLBACK");
  // Set before queuing: a quick job could answer and clear the flag before this thread had set it,
  // and the flag would then block later requests.
  requestInProgress_ = true;
  const std::int32_t queued = pool_->Enqueue([this, country, priorConsent, age, gender, acceptedTargetedAds,
                                              acceptedCrossBorderTransfer, callback](bool closing) {
    RequestRestrictionsJob(closing, country, priorConsent, age, gender, acceptedTargetedAds,
                           acceptedCrossBorderTransfer, callback);
  });
  if (queued != 0) {
    requestInProgress_ = false;
    return refuse(ASYNC_MANAGER_CLOSED, "ASYNC_MANAGER_CLOSED");
  }
  return SUCCESS;
}

void Legal::RequestRestrictionsJob(bool closing, const std::string& country, std::int32_t priorConsent,
                                   std::int32_t age, std::int32_t gender, std::int32_t acceptedTargetedAds,
                                   std::int32_t acceptedCrossBorderTransfer, const ResultCallback& callback) {
  // A job reached by the closing pool still answers, which keeps the promise that an accepted
  // request gets its callback.
  if (closing) {
    SendResultToGame(callback, OPERATION_CANCELLED, user_->GetRestrictionList(), "");
    return;
  }
  // The stored values are read before anything is written: they are the comparison base that
  // decides between the stored list and a recomputation.
  const std::int32_t storedPriorConsent = user_->GetPriorConsent();
  const std::int32_t storedAge = user_->GetAge();
  const std::string storedCountry = user_->GetCountry();
  const bool storedAnswered = user_->GetAnsweredTargetedAds();
  const std::int32_t storedAccepted = user_->GetAcceptedTargetedAds();
  const std::int32_t storedCrossBorder = user_->GetAcceptedCrossBorderTransfer();

  const std::int32_t newPriorConsent = priorConsent == kKeepStoredValue ? storedPriorConsent : priorConsent;
  const std::int32_t newAge = age == kKeepStoredValue ? storedAge : age;
  const std::int32_t newGender = gender == kKeepStoredValue ? user_->GetGender() : gender;
  const bool newAnswered = acceptedTargetedAds != kKeepStoredValue ? true : storedAnswered;
  const std::int32_t newAccepted = acceptedTargetedAds == kKeepStoredValue ? storedAccepted : acceptedTargetedAds;
  const std::int32_t newCrossBorder =
      acceptedCrossBorderTransfer == kKeepStoredValue ? storedCrossBorder : acceptedCrossBorderTransfer;
  const std::string newCountry = country == kUseFromCache ? storedCountry : Upper(country);
  // Written at once and left out of the comparison below: a request that changes the gender alone
  // can reuse the stored list, and ProcessRestrictions reads the new gender from user_.
  user_->SetGender(newGender);

  std::string type;
  const std::int32_t typeCode = GetLegislationType(type);
  if (typeCode != SUCCESS) {
    SendResultToGame(callback, typeCode, user_->GetRestrictionList(), "GetLegislationType failed!");
    return;
  }
  if (type == "China") {
    const std::int32_t status = user_->GetRegisterStatus();
    const bool registered = user_->GetRegistered();
    if (status == 2) {
      SendResultToGame(callback, GOV_CHECKS_FAILED, user_->GetRestrictionList(),
                       "Gov checks failed. Registration should be displayed again.");
      return;
    }
    if (status == 1 || (status == -1 && registered)) {
      if (!fullLegislation_) {
        // The default legislation cannot register and never answers: the request is answered here,
        // so the game is never left waiting.
        SendResultToGame(callback, NOT_SUPPORTED, user_->GetRestrictionList(), "");
        return;
      }
      // The callback is handed over, so this job returns without answering; a second answer from
      // here would run it twice.
      legislation_->RegisterRequest("", "", "", callback);
      return;
    }
    // The stored list may rest on a night or daily limit that has since changed, so the play time
    // is refreshed and the list recomputed before it is reused. A changed country skips this
    // because the path below recomputes anyway.
    if ((user_->GetNightTime() || user_->GetExceededDailyTimeLimit()) && newCountry == storedCountry) {
      std::string raw;
      const std::int32_t code = legislation_->UpdatePlayTimeLeft(raw);
      if (code != SUCCESS) {
        SendResultToGame(callback, code, user_->GetRestrictionList(), raw);
        return;
      }
      UpdateRestrictions();
    }
  }

  // Read only now, since UpdateRestrictions may just have replaced it.
  const std::vector<std::int32_t> stored = user_->GetRestrictionList();
  // An empty list or an unknown age (-1) never takes the shortcut, so such requests are evaluated
  // anew. With stored age 30 and the rest unchanged, a request for 30 reuses the list; one for 31
  // does not.
  if (!stored.empty() && newAge != -1 && newAge == storedAge && newCountry == storedCountry &&
      newPriorConsent == storedPriorConsent && newAnswered == storedAnswered && newAccepted == storedAccepted &&
      newCrossBorder == storedCrossBorder) {
    ProcessRestrictions(stored);
    SendResultToGame(callback, SUCCESS, stored, "");
    return;
  }
  user_->SetPriorConsent(newPriorConsent);
  user_->SetCountry(newCountry);
  user_->SetAge(newAge);
  user_->SetAnsweredTargetedAds(newAnswered);
  user_->SetAcceptedTargetedAds(newAccepted);
  user_->SetAcceptedCrossBorderTransfer(newCrossBorder);
  user_->Save();
  // Parsing adds to the restriction map and is triggered by an empty one. Without the clearing,
  // the old country's restrictions would be evaluated for the new country.
  if (newCountry != storedCountry) config_->ClearConfig();
  const std::int32_t code = UpdateRestrictions();
  // After a failure this is the previously stored list, as UpdateRestrictions stores on SUCCESS
  // alone.
  SendResultToGame(callback, code, user_->GetRestrictionList(), "");
}

std::int32_t Legal::UpdateRestrictions() {
  // Still held while ProcessRestrictions calls the listeners, and not recursive: a listener must
  // not call UpdateRestrictions.
  std::lock_guard<std::mutex> hold(restrictionLock_);
  ComplianceConfig config = config_->Config();
  if (config.restrictions.empty()) {
    const std::int32_t code = config_->ParseConfigJson(user_);
    if (code != SUCCESS) return code;
    config = config_->Config();
  }
  std::vector<std::int32_t> list;
  // Version 21.0.0 itself goes to the second evaluation; 20.9.0 goes to the first.
  const std::int32_t code = Utils::CompareVersions(config.legislationVersion, "21.0.0") < 0
                                ? JsonManager::ExtractRestrictionsFromJsonInfo(config, user_, list)
                                : JsonManager::ExtractRestrictionsFromJsonInfo2(config, user_, list);
  ProcessRestrictions(list);
  if (code == SUCCESS) {
    user_->SetRestrictionList(list);
    // Runs after the notifications, which show 0 and 0 for such a list; the record now agrees with
    // them. A user given as age 30 is then stored as 0, so asking again with 30 differs from the
    // record and is evaluated anew.
    if (Utils::Contains(Id("forbid_personal_data_tracking"), list) && user_->GetPriorConsent() == 0 &&
        user_->GetAge() != -1 && !user_->GetRegistered()) {
      user_->SetAge(0);
      user_->SetGender(0);
    }
    user_->Save();
  }
  return code;
}

void Legal::ProcessRestrictions(const std::vector<std::int32_t>& list) {
  const bool forbidTracking = Utils::Contains(Id("forbid_personal_data_tracking"), list);
  // State 1 wins when both restrictions are listed; 2 needs forbid_targeted_ads without the other,
  // and 0 means neither.
  const std::int32_t trackingState = forbidTracking ? 1 : Utils::Contains(Id("forbid_targeted_ads"), list) ? 2 : 0;
  std::map<std::string, TrackingListener> tracking;
  std::map<std::string, RestrictedModeListener> restrictedMode;
  std::map<std::string, UserDataListener> userData;
  UserDataListener userDataCallback;
  {
    // Copied so the listeners run without listenerLock_ held: one that registers another listener
    // would otherwise lock the mutex twice.
    std::lock_guard<std::mutex> hold(listenerLock_);
    tracking = trackingListeners_;
    restrictedMode = restrictedModeListeners_;
    userData = userDataListeners_;
    userDataCallback = userDataCallback_;
  }
  for (auto& [key, listener] : tracking) listener(trackingState);

  bool restricted = false;
  const auto setEventState = [this](std::int32_t state) {
    user_->SetEventState(state);
    user_->Save();
  };
  const bool gated =
      Utils::Contains(Id("require_disclaimer"), list) || Utils::Contains(Id("require_real_id_registration"), list) ||
      Utils::Contains(Id("forbid_unregistered_access_after_period"), list) ||
      Utils::Contains(Id("require_parental_approval"), list) || Utils::Contains(Id("check_parental_consent"), list);
  if (gated) {
    // Gated lists go straight to state 2, whatever the age, and do not signal restricted mode.
    setEventState(2);
  } else if (user_->GetAge() == -1) {
    if (user_->GetPriorConsent() == 0) setEventState(2);
  } else if (user_->GetEventState() == 0) {
    // Reached only from state 0. Moving to 1 means that a repeat of the same list does not signal
    // restricted mode again.
    if (forbidTracking) {
      setEventState(1);
      restricted = true;
    } else {
      setEventState(2);
    }
  }
  if (restricted) {
    LEGAL_LOG("[Legal] - ProcessRestrictions sending signal to OnlineFramework...user is in restricted mode!");
    for (auto& [key, listener] : restrictedMode) listener(true);
  }

  std::string type;
  GetLegislationType(type);
  const std::int32_t age = user_->GetAge();
  if (age == -1) return;
  const bool limited = legislation_->IsPlayTimeLimited();
  // Real values are passed on only when tracking is allowed: age 34 with gender 2 is shown as 0
  // and 0 when it is forbidden.
  const std::int32_t shownAge = forbidTracking ? 0 : std::max(age, 0);
  const std::int32_t shownGender = forbidTracking ? 0 : user_->GetGender();
  // A play-time limit silences these listeners for China alone, while the single callback below is
  // silenced by a limit under any legislation.
  if (type != "China" || !limited) {
    for (auto& [key, listener] : userData) listener(shownAge, shownGender);
  }
  if (userDataCallback && !limited) userDataCallback(shownAge, shownGender);
}

void Legal::SendResultToGame(const ResultCallback& callback, std::int32_t code, const std::vector<std::int32_t>& list,
                             const std::string& rawResponse) {
  LEGAL_LOG("[Legal] - Sending callback to game...result: {}, restrictions: {}, rawResponse: {}", code, ListText(list),
            Log::MaskAnswer(rawResponse));
  if (callback) callback(code, list, rawResponse);
  // Cleared last, so a request made from inside the callback is refused as already in progress.
  requestInProgress_ = false;
}

}  // namespace Legal
