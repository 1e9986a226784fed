#pragma once
// TrackingMgr: the tracking hub between the game and its tracking events. Game code in many
// libraries fires the hub's signals at the moments that matter for analytics (a screen is entered,
// a mission ends, a gift is applied, a consent button is pressed); behind the hub sit the event
// trackers, one per tracking event id, which listen to the signals they need and emit finished
// parameter sets. The game tracking manager owns the hub and subscribes to each tracker's output.
//
// The trackers live in a library above the ones that fire the signals, so the hub does not know
// them: that library installs tracker makers at start (SetTrackerMakers), and each hub built
// afterwards runs them in order, each making one tracker that connects its handlers to the hub's
// signals. Handlers of one signal therefore run in the order of the makers. A hub built while no
// makers are installed has no trackers. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Profile/EventTracker.h"
#include "core/KivString.h"
#include "core/Signal.h"

class InventoryItem;
class StoreProductEntry;
struct PurchaseRecord;
struct RewardData;

class TrackingMgr {
 public:
  // Makes the tracker of one event id, whose construction connects its handlers to the hub.
  struct TrackerMaker {
    std::int32_t eventId = 0;
    std::function<std::shared_ptr<EventTracker>(TrackingMgr&)> make;
  };
  // Installs the makers that every later hub runs; answers the ones it replaces.
  static std::vector<TrackerMaker> SetTrackerMakers(std::vector<TrackerMaker> makers);

  // Creates the signals, then makes the trackers in the makers' order (an id made before keeps its
  // tracker).
  TrackingMgr();
  TrackingMgr(const TrackingMgr&) = delete;
  TrackingMgr& operator=(const TrackingMgr&) = delete;
  ~TrackingMgr();

  // The tracker of the event id; empty when the hub has none.
  std::shared_ptr<EventTracker> GetEvent(std::int32_t eventId) const;

  // The game tracking manager: calendar time in seconds, first launch; its pause; the Game's return
  // to the foreground.
  kiv::Signal<std::int64_t, bool> sigLaunch;
  kiv::Signal<> sigPause;
  kiv::Signal<> sigResume;
  // The run: the result screen (completed, soft currency earned, stars), the pause menu and the
  // result screen's restart, the pause menu's opening, resume and quit.
  kiv::Signal<bool, std::int32_t, std::int32_t> sigMissionResult;
  kiv::Signal<> sigMissionRestart;
  kiv::Signal<> sigPauseMenuOpen;
  kiv::Signal<> sigPauseMenuResume;
  kiv::Signal<> sigMissionQuit;
  // A tutorial chapter's start, completion and other end (skipped).
  kiv::Signal<const kiv::String&> sigTutorialStart;
  kiv::Signal<const kiv::String&> sigTutorialComplete;
  kiv::Signal<const kiv::String&, bool> sigTutorialEnd;
  kiv::Signal<> sigMissionSucceeded;
  // The in-level revive offer: kind (0 revive, 1 time reset, 2 revive with time reset), cost.
  kiv::Signal<std::int32_t, std::int32_t> sigReviveBought;
  // The Game's manager initialisation, after all managers exist.
  kiv::Signal<> sigManagersReady;
  // The online start-up task that fetches the user profile is done (success, result code); the
  // online initialiser's reaction to the online client's initialisation result (its two values).
  kiv::Signal<bool, std::int32_t> sigOnlineConnectDone;
  kiv::Signal<std::int32_t, std::int32_t> sigOnlineInitialized;
  // The loading screen's update; the gameplay screen when a run starts.
  kiv::Signal<bool> sigLoading;
  kiv::Signal<> sigGameplayStart;
  kiv::Signal<const StoreProductEntry&> sigStoreProductBought;
  // The team screen: character type, new level, cost; buddy type, cost; character type, cost;
  // booster kind, cost.
  kiv::Signal<std::int32_t, std::int32_t, std::int32_t> sigCharacterLevelUp;
  kiv::Signal<std::int32_t, std::int32_t> sigBuddyBought;
  kiv::Signal<std::int32_t, std::int32_t> sigCharacterBought;
  kiv::Signal<std::int32_t, std::int32_t> sigBoosterBought;
  // A character or buddy card the rosters gave the player.
  kiv::Signal<const InventoryItem&> sigCardObtained;
  // Currency item index, amount.
  kiv::Signal<std::int32_t, std::int32_t> sigCurrencyPackBought;
  // The game tracking manager's frame: the last purchase and the purchase count.
  kiv::Signal<const PurchaseRecord&, std::int32_t> sigPurchase;
  // An achievement reached its target: its kind and level.
  kiv::Signal<std::int32_t, std::int32_t> sigAchievementProgress;
  // The achievements screen's reward claim: reward kind, reward key, the reward.
  kiv::Signal<std::int32_t, std::int32_t, const RewardData&> sigRewardIncome;
  // A booster unit used in a run: the booster type.
  kiv::Signal<std::int32_t> sigBoosterPicked;
  // Screen ids: 1 main menu, 2 level select, 3 team profile, 4 achievements, 5 confirmation and
  // not-enough-currency pop-ups, 6 gameplay, 7 and 8 the in-level revive offer (8 when the rings
  // are short), 9 options, 10 result screen, 12 privacy pop-up, 13 language selection.
  kiv::Signal<std::int32_t> sigScreenEnter;
  kiv::Signal<std::int32_t> sigScreenActivate;
  kiv::Signal<std::int32_t> sigScreenLeave;
  kiv::Signal<std::int32_t> sigPurchaseLocation;
  // The inbox's gifts, each with the gift's source name: currency (gift kind, value), currency item
  // (index, amount), buddy (type, amount), character (type, amount), and a save reset.
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> sigGiftCurrency;
  kiv::Signal<const kiv::String&> sigGiftReset;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> sigGiftCurrencyItem;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> sigGiftBuddy;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> sigGiftCharacter;
  // The profile's play-time update.
  kiv::Signal<> sigPlayTimeUpdate;
  // Every progress-holding object went back to its first start (the profile manager's reset).
  kiv::Signal<> sigProgressReset;
  // The player accepted a customer-care save; the player took the cloud save in a conflict.
  kiv::Signal<> sigCustomerCareSaveAccepted;
  kiv::Signal<> sigRemoteSaveAccepted;
  // The consent manager's listener.
  kiv::Signal<> sigConsentChanged;
  kiv::Signal<> sigConsentPrefsAgreeAll;
  kiv::Signal<> sigConsentPrefsSave;
  kiv::Signal<> sigConsentPrefsDisagreeAll;
  kiv::Signal<> sigConsentNoticeAgree;
  kiv::Signal<> sigConsentNoticeDisagree;
  kiv::Signal<> sigConsentNoticeMoreInfo;

 private:
  std::map<std::int32_t, std::shared_ptr<EventTracker>> trackers_;
};
