#pragma once
// CrmConfigMgr: the online game configuration. It holds the game values the back end may change
// without an update (starting coins, revive prices, the time-revive seconds, the server-time
// resynchronisation period, the reward packs and pools, whether the rate-the-game pop-up may show),
// starts from the design data's initial values, refreshes the stored configuration from the
// configuration service every 300 000 ms once the player is set up online, has the online client's
// config store dispatch it (to the store catalogue and the CRM manager) and then reads the
// dispatched configuration into its values. Listeners and the engine event 15 tell the rest of the
// game; a first start may wait up to 15 000 ms of frame time for the first online configuration.
//
// One instance (Instance while it lives). Main thread only: the frame runs Update and
// WaitForInitialConfig, and the queue completions arrive on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/value.h>
#include <pugixml.hpp>

#include "Listeners/ListenerList.h"
#include "Online/StandardProfile.h"
#include "Online/Tasks/Timers.h"
#include "online-client/storage/ConfigStore.h"

// What the configuration manager tells the game about its work.
class CrmConfigListener : public Listener {
 public:
  // The profile synchroniser's credential matched the remembered one (same) or not.
  virtual void OnCredentialChecked(bool same) { (void)same; }
  // A refresh of the stored configuration ended.
  virtual void OnRefreshed(bool ok) { (void)ok; }
  // A dispatched configuration was applied; ok is the dispatch's own outcome.
  virtual void OnApplied(bool ok) { (void)ok; }
  // The wait for the first online configuration is over.
  virtual void OnInitialWaitOver() {}
};

class CrmConfigMgr : public StandardProfileListener, public ListenerList<CrmConfigListener> {
 public:
  enum State : std::int32_t { kNotStarted = 0, kIdle = 1, kRefreshing = 2, kDispatching = 3 };
  static constexpr std::uint32_t kRefreshPeriodMs = 300000;
  static constexpr std::uint32_t kInitialWaitMs = 15000;
  // The refresh timer's durations after consecutive failed refreshes (the last one repeats).
  static constexpr std::uint32_t kRetryDelaysMs[5] = {20000, 45000, 90000, 180000, 300000};
  // The engine event an applied configuration dispatches.
  static constexpr std::int32_t kConfigAppliedEvent = 15;

  // What the manager asks of the game around it; the Game fills it. Unset readers answer false;
  // unset actions do nothing.
  struct Environment {
    std::function<bool()> internet;    // the Game's internet flag
    std::function<bool()> firstStart;  // the Game's first-start flag
    // The store catalogue rebuilds its product tables (StoreManager::RefreshCatalog(true)).
    std::function<void()> refreshCatalog;
    // A configuration's "reward_packs" (then the achievements' rewards are linked again) and
    // "reward_pools" sections, each an array of objects merged by "name".
    std::function<void(const Json::Value& section)> mergeRewardPacks;
    std::function<void(const Json::Value& section)> mergeRewardPools;
    // Allows or forbids the rate-the-game pop-up (GS_PopUpRateGame::SetShouldShowOnline).
    std::function<void(bool allowed)> setRateGameAllowed;
  };

  explicit CrmConfigMgr(Environment environment = {});
  ~CrmConfigMgr() override;
  CrmConfigMgr(const CrmConfigMgr&) = delete;
  CrmConfigMgr& operator=(const CrmConfigMgr&) = delete;
  // The manager while it lives; null otherwise.
  static CrmConfigMgr* Instance();
  // Starts the process-wide sum of the initial wait again (for a fresh game in one process).
  static void ResetInitialWaitSum();

  // The design data's initial values: under the document's root, the "InitialValueItem" elements
  // of "GameInitialValues" and then the "AdditionalValues" elements of "GameAdditionalValues",
  // each an "id" and a decimal "value" (0 when missing). By id, ignoring ASCII case: "coins" (an
  // initial value only) the starting coins; one containing "revive_prices_in_rings_element_" a
  // revive price, appended in document order; "seconds_time_reseted"; "timer_manager_sync_period".
  // Any other id is logged at error level and skipped.
  virtual void ReadInitialValues(const pugi::xml_document& document);

  // The Game's CRM-ready hook: a manager not started becomes idle, forgets that it refreshed and
  // drops the last refresh result.
  void Start();
  // Per frame.
  void Update();
  // Per frame until the wait is over (frame milliseconds).
  void WaitForInitialConfig(std::uint32_t frameMs);
  // True while the server clock is not synchronised, or once the stored configuration's time has
  // passed.
  bool IsResetDue() const;
  // Internet, the standard profile set up online, and the server clock synchronised.
  bool CanRefresh() const;
  // The Game's resume: the refresh becomes due at once.
  void OnResume() { refreshTimer.Expire(); }

  // The queue completions.
  void OnConfigUpdated(bool success, std::int32_t code);
  void OnCurrentConfigDispatched(bool success, std::int32_t code);
  void OnDefaultConfigDispatched(bool success, std::int32_t code);
  // Reads the dispatched configuration (when the current one was used) and tells the game.
  void Apply(bool ok);
  // The profile synchroniser's report: checks the profile's "credential".
  void OnProfileSynced(bool success, const Json::Value& profile) override;

  // The language of the stored configurations (when the config store holds one); the code is kept
  // for the manager's own record in every case.
  void SetLanguage(const std::string& code);
  const std::string& Language() const { return language_; }
  // Drops the last refresh result.
  virtual void ClearPendingTask() { lastRefreshResult.reset(); }

  // Reads the stored configuration text's keys into the values (see Apply); false when it is not
  // JSON or its root is neither an object nor null (nothing changes then).
  bool ReadConfiguration(const std::string& text);

  std::int32_t state = kNotStarted;
  bool appliedOnce = false;
  bool currentConfigUsed = false;
  // The outcome of the last refresh (true: refreshed); empty until the first refresh ends.
  std::shared_ptr<bool> lastRefreshResult;
  bool resetDue = false;
  bool internetSeen = false;
  // Seconds since 1970 after which the stored configuration is out of date (0: none).
  std::int32_t resetTime = 0;
  // The coins a new player starts with (0 until read).
  std::int32_t initialCoins = 0;
  Timer refreshTimer{kRefreshPeriodMs};
  std::int32_t retryIndex = 0;
  // The refresh task's report (failed, up to date, new configuration, code, message).
  DownloadStatus refreshOutcome;
  // The dispatch task's report; its refreshError is the dispatch failure.
  RefreshStatus dispatchedConfig;
  bool refreshStarted = false;
  std::string credential;
  // The revive prices in rings (empty until configured).
  std::vector<std::int32_t> revivePrices;
  // The seconds a revive after the time ran out gives back (0 until configured).
  std::int32_t secondsTimeReseted = 0;
  // The wait between two server-time checks of the frame (ms); 0 until configured.
  std::int32_t syncPeriodMs = 0;
  bool initialWaitOver = false;
  // Set by the cloud save while it restores a save: the stored configuration is not read and the
  // initial wait ends.
  bool skipStoredConfig = false;

 private:
  // Queues a dispatch: mode 0 the current configuration, else the default one.
  void QueueDispatch(bool current);
  template <class Visit>
  void Notify(Visit&& visit) {
    ForEach([&](CrmConfigListener* listener) { visit(*listener); });
  }

  Environment environment_;
  std::string language_;
  // The frame time summed by the initial wait (shared by every manager of the process).
  static std::uint64_t initialWaitSumMs_;
  // The queue completions reach the manager only while it lives.
  std::shared_ptr<CrmConfigMgr*> self_ = std::make_shared<CrmConfigMgr*>(this);
};
