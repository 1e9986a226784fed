/*
 * Turns the consent service's answers and the player's clicks into three effects: the userAgreed
 * flag, the tracking SDK's consent setting and signals on the tracking hub. CheckConsent queues
 * callbacks and shows the notice; the listener methods then run those callbacks, report the click
 * and check the purposes. A changed consent also refreshes the SDK's setting. lock_ guards the
 * callback lists and the tracking request, and is released before any of them runs.
 */
#include "LegalManager/ConsentManager.h"

#include <utility>

#include "LegalManager/LegalManager.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/TrackingMgr.h"
#include "consentwrapper/ConsentState.h"
#include "consentwrapper/ConsentWrapper.h"
#include "core/PlatformConfig.h"
#include "ios/GameBridge.h"
#include "thread/MainThreadQueue.h"
#include "tracking/TrackingManager.h"

namespace {
std::atomic<ConsentManager*> g_consent{nullptr};
}  // namespace

ConsentManager::ConsentManager() {
  // Set before Init, whose result is not used here: Instance answers even when the service failed
  // to start.
  g_consent = this;
  GameBridge::Log("Consent Constructor");
  wrapper_ = consentwrapper::CreateInstance();
  Init();
}

ConsentManager::~ConsentManager() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    noticeHiddenCallbacks_.clear();
    agreeCallbacks_.clear();
  }
  // The only holder: the facade goes, and with it the listener registry's entries.
  wrapper_.reset();
  ConsentManager* self = this;
  // Clears the pointer only if it still names this object, so a manager made later stays
  // registered. The exchange overwrites its first argument when it fails, hence the local copy of
  // this.
  g_consent.compare_exchange_strong(self, nullptr);
}

ConsentManager* ConsentManager::Instance() { return g_consent; }

bool ConsentManager::Init() {
  GameBridge::Log("Consent Init Begin");
  void* ui = GameBridge::GetRootViewController();
  if (!ui) {
    GameBridge::Log("Consent Native Ui null");
    return false;
  }
  // Another facade still lives (the factory makes one at a time): nothing to initialise.
  if (!wrapper_ || wrapper_->Initialize(ui, kiv::PlatformConfig::Instance().consentApiKey, "").code != 0) {
    GameBridge::Log("Consent Failed");
    return false;
  }
  GameBridge::Log("Consent Init Success");
  // Reached only after a successful start; on the false returns above, this object is not added as
  // a listener.
  wrapper_->AddListener(this);
  return true;
}

void ConsentManager::CheckConsent() {
  GameBridge::Log("Consent Check Start");
  userAgreed = false;
  // A failure answers false: counted as no.
  if (!wrapper_ || !wrapper_->ShouldConsentBeCollected().value) return;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Takes lock_ itself, and std::mutex is not recursive, so whoever runs this callback must have
    // released the lock. It empties both lists, including entries left by earlier checks.
    noticeHiddenCallbacks_.push_back([this] {
      std::lock_guard<std::mutex> inner(lock_);
      noticeHiddenCallbacks_.clear();
      agreeCallbacks_.clear();
    });
    agreeCallbacks_.push_back([this] {
      userAgreed = true;
      CheckPurposes();
    });
  }
  // Comes after the callbacks are queued, so that an answer to the notice finds them.
  wrapper_->SetupUI();
}

void ConsentManager::ShowPreferences() {
  if (wrapper_) wrapper_->ShowPreferences();
}

// Three answers: true for a stored refusal, false when tracking may run, none when the service
// cannot tell. For example, a choice already made with the vendor not consented gives true.
std::optional<bool> ConsentManager::TrackingRefused() const {
  // Where the compliance rules leave the consent flow out, tracking is allowed.
  if (LegalManager::ConsentForbidden()) return false;
  if (!wrapper_) return std::nullopt;
  const consentwrapper::BoolResult undecided = wrapper_->ShouldConsentBeCollected();
  if (undecided.code != 0) return std::nullopt;
  // Nothing chosen yet: the notice asks, and a refusal then erases what was kept meanwhile.
  if (undecided.value) return false;
  const consentwrapper::BoolResult vendor = wrapper_->GetConsentStatus(consentwrapper::kTrackingVendorId);
  if (vendor.code != 0) return std::nullopt;
  return !vendor.value;
}

void ConsentManager::RefreshTrackingConsent() {
  const std::optional<bool> refused = TrackingRefused();
  // Without an answer the SDK keeps its present setting.
  if (!refused) return;
  if (const std::shared_ptr<vtotv3::TrackingManager> tracking = vtotv3::TrackingManager::GetInstance())
    tracking->SetConsentGiven(!*refused);
}

void ConsentManager::CheckPurposes() {
  if (!wrapper_) return;
  const consentwrapper::BoolResult cookies = wrapper_->GetConsentStatusForPurpose(kCookies);
  // A failed query counts as not given.
  const bool cookiesGiven = cookies.code == 0 && cookies.value;
  bool adPurpose = false;
  for (const char* purpose : kAdPurposes) {
    const consentwrapper::BoolResult given = wrapper_->GetConsentStatusForPurpose(purpose);
    if (given.code == 0 && given.value) {
      adPurpose = true;
      break;
    }
  }
  // Leaves userAgreed as it is: a click on agree is not taken back because a purpose is missing.
  if (!adPurpose || !cookiesGiven) return;
  userAgreed = true;
  std::function<void()> request;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Copied, not moved out, so the request stays installed for the next time.
    request = requestTracking_;
  }
  // The tracking front is a main-thread object; the service may report on its own thread.
  if (request) kiv::MainThreadQueue::Instance().Post(std::move(request));
}

void ConsentManager::ResetData() {
  GameBridge::Log("Consent data reset");
  userAgreed = false;
  ++resets;
}

void ConsentManager::SetTrackingAuthorizationRequest(std::function<void()> request) {
  std::lock_guard<std::mutex> lock(lock_);
  requestTracking_ = std::move(request);
}

std::size_t ConsentManager::PendingNoticeHiddenCallbacks() const {
  std::lock_guard<std::mutex> lock(lock_);
  return noticeHiddenCallbacks_.size();
}

std::size_t ConsentManager::PendingAgreeCallbacks() const {
  std::lock_guard<std::mutex> lock(lock_);
  return agreeCallbacks_.size();
}

void ConsentManager::Report(kiv::Signal<> TrackingMgr::*signal) {
  kiv::MainThreadQueue::Instance().Post([signal] {
    // The hub is looked up when the posted task runs, so a hub that has gone by then just misses
    // the report.
    if (TrackingMgr* hub = AppTrackingManager::LiveHub()) (hub->*signal).Emit();
  });
}

void ConsentManager::RunAgreeCallbacks() {
  Callbacks copies;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The list is copied and not emptied: the entries stay pending until the notice is hidden.
    copies = agreeCallbacks_;
  }
  // Outside the lock: the callbacks ask the wrapper.
  for (const auto& callback : copies) callback();
}

void ConsentManager::OnConsentChanged() {
  Report(&TrackingMgr::sigConsentChanged);
  // At once, on the service's thread: the SDK's gate is safe there, and what the game queues from
  // now on already meets the new answer.
  RefreshTrackingConsent();
  CheckPurposes();
}

void ConsentManager::OnHideNotice() {
  Callbacks copies;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // The copy is needed because the callback clears the very list it came from.
    copies = noticeHiddenCallbacks_;
  }
  for (const auto& callback : copies) callback();
}

void ConsentManager::OnPreferencesClickSaveChoices() { Report(&TrackingMgr::sigConsentPrefsSave); }

void ConsentManager::OnPreferencesClickAgreeToAll() {
  RunAgreeCallbacks();
  // Set here as well, because no callback is pending when the preferences were opened without a
  // consent check.
  userAgreed = true;
  Report(&TrackingMgr::sigConsentPrefsAgreeAll);
  CheckPurposes();
}

void ConsentManager::OnPreferencesClickDisagreeToAll() {
  // Only the flag changes here; the SDK learns of a refusal through RefreshTrackingConsent.
  userAgreed = false;
  Report(&TrackingMgr::sigConsentPrefsDisagreeAll);
}

void ConsentManager::OnNoticeClickAgree() {
  RunAgreeCallbacks();
  userAgreed = true;
  Report(&TrackingMgr::sigConsentNoticeAgree);
  CheckPurposes();
}

void ConsentManager::OnNoticeClickMoreInfo() { Report(&TrackingMgr::sigConsentNoticeMoreInfo); }

void ConsentManager::OnNoticeClickDisagree() {
  userAgreed = false;
  Report(&TrackingMgr::sigConsentNoticeDisagree);
}
