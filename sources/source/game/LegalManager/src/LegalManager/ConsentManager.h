#pragma once
// ConsentManager: the game's single owner of the consent wrapper. It starts the consent service at
// game start, asks whether the consent notice must be shown (the consent check of the privacy
// screens), opens the preferences (the options' consent button), reports every choice the player
// makes on the service's screens to the tracking hub, and, once the player agreed to cookies and
// to one ad purpose, asks for the system's tracking authorisation through the request the game
// installs. Everything it logs goes to the console through GameBridge::Log.
//
// The service may report on a thread of its own: the agreement is atomic, the pending callbacks
// are guarded and run outside the lock, and the reports and the tracking request are handed to
// the main thread (the hub and the tracking front are main-thread objects).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "consentwrapper/EventListener.h"
#include "core/Signal.h"

namespace consentwrapper {
class ConsentWrapper;
}  // namespace consentwrapper

class TrackingMgr;

class ConsentManager : public consentwrapper::EventListener {
 public:
  // The purposes, in checking order: cookies, then the ad purposes.
  static constexpr const char* kCookies = "cookies";
  static constexpr const char* kAdPurposes[] = {"create_ads_profile", "select_personalized_ads",
                                                "measure_ad_performance", "market_research"};

  // Becomes the instance, makes the wrapper and initialises it.
  ConsentManager();
  ~ConsentManager() override;
  ConsentManager(const ConsentManager&) = delete;
  ConsentManager& operator=(const ConsentManager&) = delete;
  // The manager while it lives; null otherwise.
  static ConsentManager* Instance();

  // Initialises the wrapper over the game's UI handle with the API key; true when it took.
  bool Init();
  // Clears the agreement and, when the service says consent must be collected, shows its notice
  // with one pending callback of each kind.
  virtual void CheckConsent();
  // Opens the service's preferences.
  void ShowPreferences();
  // Hands the player's answer for the tracking vendor to the tracking SDK (refused: nothing is
  // queued or sent, the stored events are erased; agreed: tracking from then on). Run at the
  // managers' start, on becoming active and on every change of the consent; an answer the service
  // cannot give yet changes nothing.
  void RefreshTrackingConsent();
  // The player refused the tracking vendor in a stored choice, and the compliance rules leave the
  // consent flow in force; none when the service cannot tell yet.
  std::optional<bool> TrackingRefused() const;
  // Cookies and one ad purpose given: the player agreed, and the tracking request follows.
  void CheckPurposes();
  // Forgets the stored consent choices, so the player is asked again: only the agreement is
  // cleared and the reset counted.
  virtual void ResetData();
  // The game's tracking-authorisation request (run on the main thread); none until installed.
  void SetTrackingAuthorizationRequest(std::function<void()> request);

  // The callbacks pending from consent checks (tests read their counts).
  std::size_t PendingNoticeHiddenCallbacks() const;
  std::size_t PendingAgreeCallbacks() const;

  // consentwrapper::EventListener.
  // Once ready, the stored answer holds for tracking.
  void OnReady() override { RefreshTrackingConsent(); }
  void OnError(const std::string&) override {}
  void OnConsentChanged() override;
  void OnShowNotice() override {}
  void OnHideNotice() override;
  void OnShowPreferences() override {}
  void OnHidePreferences() override {}
  void OnPreferencesClickSaveChoices() override;
  void OnPreferencesClickAgreeToAll() override;
  void OnPreferencesClickDisagreeToAll() override;
  void OnNoticeClickAgree() override;
  void OnNoticeClickMoreInfo() override;
  void OnNoticeClickDisagree() override;

  std::int32_t resets = 0;
  // The player's current agreement as the manager sees it.
  std::atomic<bool> userAgreed{false};

 private:
  using Callbacks = std::vector<std::function<void()>>;
  // Fires the hub's signal on the main thread.
  static void Report(kiv::Signal<> TrackingMgr::*signal);
  void RunAgreeCallbacks();

  std::shared_ptr<consentwrapper::ConsentWrapper> wrapper_;
  mutable std::mutex lock_;
  Callbacks noticeHiddenCallbacks_;
  Callbacks agreeCallbacks_;
  std::function<void()> requestTracking_;
};
