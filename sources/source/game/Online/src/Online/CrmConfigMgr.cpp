/*
 * Runs a frame-driven state machine that moves between idle, refreshing and dispatching. When the
 * timer runs out, Update queues a refresh if the player is set up online, or a dispatch alone if
 * not. A successful refresh queues a dispatch as well, and a finished dispatch leads to Apply,
 * which reads the stored text into the public values, returns to idle and restarts the timer.
 * Update does nothing until Start has run. Queue completions share the self_ cell, which the
 * destructor nulls, so a late completion returns without touching the manager.
 */
#include "Online/CrmConfigMgr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "Events/EventDispatcher.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/Impl/ConfigTasks.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimeMgr/LocalDateTime.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "core/Log.h"
#include "crm/CrmManager.h"
#include "online-client/core/Nyra.h"
#include "vtwebtools/Json.h"

namespace {

CrmConfigMgr* g_crmConfig = nullptr;

// The start-up progress position of the online configuration.
constexpr std::int32_t kProgressPosition = 3;

// Only ASCII letters change, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
std::int32_t Clamp(long long value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// A decimal integer; 0 for a missing or unreadable value, and held to the 32-bit range.
std::int32_t ParseValue(const char* text) { return Clamp(std::strtoll(text, nullptr, 10)); }

// A configuration integer: an integer as it is (held to 32 bits), a real truncated toward zero, a
// boolean as 0 or 1, anything else 0.
std::int32_t LenientInt(const Json::Value& value) {
  if (value.isBool()) return value.asBool() ? 1 : 0;
  if (value.isInt64()) return Clamp(value.asInt64());
  // Signed values were taken above, so an unsigned one reaching this line is beyond the signed
  // 64-bit range and can only saturate.
  if (value.isUInt64()) return std::numeric_limits<std::int32_t>::max();
  if (value.isDouble()) {
    const double real = std::trunc(value.asDouble());
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(real)) return 0;
    if (real >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (real <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(real);
  }
  return 0;
}

// The member of an object; null when the value is no object or has no such member.
const Json::Value* Member(const Json::Value& value, const char* name) {
  if (!value.isObject()) return nullptr;
  return value.find(name, name + std::char_traits<char>::length(name));
}

// An object or null: a block whose keys may be looked for.
bool IsBlock(const Json::Value* value) { return value && (value->isObject() || value->isNull()); }

// The config store of the live online client, or null.
ConfigStore* Store(std::shared_ptr<Nyra>& holder) {
  // The caller's holder keeps the client alive while the returned raw pointer is in use, so it
  // must stay in scope as long as the store does.
  holder = Nyra::GetInstance().lock();
  return holder ? holder->GetServices().Get<ConfigStore>() : nullptr;
}

// Calling an empty std::function throws, so an unset reader is tested first and counts as false.
bool Ask(const std::function<bool()>& reader) { return reader && reader(); }

}  // namespace

std::uint64_t CrmConfigMgr::initialWaitSumMs_ = 0;

CrmConfigMgr::CrmConfigMgr(Environment environment) : environment_(std::move(environment)) {
  // Seeds the remembered flag, so the first Update does not take an unchanged connection for one
  // that has just come back.
  internetSeen = Ask(environment_.internet);
  g_crmConfig = this;
}

CrmConfigMgr::~CrmConfigMgr() {
  *self_ = nullptr;
  if (state != kNotStarted) {
    if (const std::shared_ptr<CrmManager> crm = CrmManager::GetInstance()) crm->Reset();
  }
  // A manager made later may already have taken the global pointer; it must keep it.
  if (g_crmConfig == this) g_crmConfig = nullptr;
}

CrmConfigMgr* CrmConfigMgr::Instance() { return g_crmConfig; }

void CrmConfigMgr::ResetInitialWaitSum() { initialWaitSumMs_ = 0; }

void CrmConfigMgr::ReadInitialValues(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  // Both lists share this reader. The flag admits "coins" from the first list only; in the second
  // it falls through to the error log. Prices are appended without clearing, so a second document
  // would add to the first one's.
  const auto read = [this](const pugi::xml_node& list, const char* element, bool initial) {
    for (const pugi::xml_node& item : list.children(element)) {
      const std::string id = Lower(item.attribute("id").value());
      const std::int32_t value = ParseValue(item.attribute("value").value());
      if (initial && id == "coins") {
        initialCoins = value;
      } else if (id.find("revive_prices_in_rings_element_") != std::string::npos) {
        revivePrices.push_back(value);
      } else if (id == "seconds_time_reseted") {
        secondsTimeReseted = value;
      } else if (id == "timer_manager_sync_period") {
        syncPeriodMs = value;
      } else {
        KIV_LOG(kiv::kLogError, "Unhandled initial value");
      }
    }
  };
  read(root.child("GameInitialValues"), "InitialValueItem", true);
  read(root.child("GameAdditionalValues"), "AdditionalValues", false);
}

void CrmConfigMgr::Start() {
  // A repeated call must not reset the state while a refresh or dispatch is under way.
  if (state != kNotStarted) return;
  state = kIdle;
  refreshStarted = false;
  ClearPendingTask();
}

bool CrmConfigMgr::IsResetDue() const {
  const TimerManager* timer = TimerManager::Instance();
  if (!timer || !timer->IsSynchronised()) return true;
  // The comparison is strict and zero never expires: with resetTime 1000 the reset is not due at
  // 1000 but is at 1001.
  return resetTime > 0 && ServerTime::Now() > resetTime;
}

bool CrmConfigMgr::CanRefresh() const {
  if (!Ask(environment_.internet)) return false;
  const OnlineManager* online = OnlineManager::Instance();
  if (!online || !online->standardProfile.IsInitialized()) return false;
  const TimerManager* timer = TimerManager::Instance();
  return timer && timer->IsSynchronised();
}

void CrmConfigMgr::Update() {
  if (state == kNotStarted) return;
  const bool due = IsResetDue();
  // Only the change to due expires the timer. Expiring it on every due frame would defeat the
  // retry delays and the refresh period.
  if (due != resetDue) {
    resetDue = due;
    if (due) refreshTimer.Expire();
  }
  const bool internet = Ask(environment_.internet);
  if (internet != internetSeen) {
    internetSeen = internet;
    // A returning connection cuts short the retry delay of a failed refresh; after a successful
    // one the normal period goes on.
    if (internet && refreshOutcome.failed) refreshTimer.Expire();
  }
  // Until the first refresh is queued, the timer is expired on every frame that allows one, so it
  // need not wait out the 300000 ms. If a dispatch is running, Apply restarts the timer and the
  // next Update expires it again.
  if (!refreshStarted && CanRefresh()) refreshTimer.Expire();
  if (state != kIdle || !refreshTimer.IsExpired()) return;

  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  if (CanRefresh()) {
    refreshStarted = true;
    // The task reports into a record the queue keeps, so a manager gone before the end is never
    // written to.
    auto outcome = std::make_shared<DownloadStatus>();
    auto queue = std::make_shared<OnlineTaskQueue>();
    queue->Enqueue(std::make_shared<TaskRefreshConfigs>(outcome.get()));
    queue->completion = [self = self_, outcome](bool success, std::int32_t code) {
      if (!*self) return;
      (*self)->refreshOutcome = *outcome;
      (*self)->OnConfigUpdated(success, code);
    };
    state = kRefreshing;
    refreshTimer.Start(true);
    if (EventFlags* flags = EventFlags::Instance()) flags->Arm(kProgressPosition);
    jobs->AddTask(queue);
  } else {
    // Without a refresh the stored configuration is used only if the clock is synchronised and its
    // time has not passed; otherwise the default one is dispatched.
    QueueDispatch(!IsResetDue());
    state = kDispatching;
  }
}

void CrmConfigMgr::QueueDispatch(bool current) {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  auto outcome = std::make_shared<RefreshStatus>();
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskDispatchConfig>(current ? 0 : 1, outcome.get()));
  // The report is copied into the manager before the handler runs, because
  // OnCurrentConfigDispatched decides by its refreshError.
  queue->completion = [self = self_, outcome, current](bool success, std::int32_t code) {
    if (!*self) return;
    (*self)->dispatchedConfig = *outcome;
    if (current) {
      (*self)->OnCurrentConfigDispatched(success, code);
    } else {
      (*self)->OnDefaultConfigDispatched(success, code);
    }
  };
  jobs->AddTask(queue);
}

// The task's own report in refreshOutcome decides between retry and dispatch, not the queue's
// success flag.
void CrmConfigMgr::OnConfigUpdated(bool success, std::int32_t code) {
  (void)success;
  KIV_LOG(kiv::kLogInfo72, "CrmConfigMgr::OnConfigUpdated - response : %d ", code);
  if (refreshOutcome.failed) {
    // The delay is taken before the index moves, so failures in a row wait 20000, 45000, 90000,
    // 180000 and then 300000 ms each time. Index 4 is the last entry and must not be passed.
    refreshTimer.duration = kRetryDelaysMs[retryIndex];
    if (retryIndex < 4) ++retryIndex;
    lastRefreshResult = std::make_shared<bool>(false);
    // Back to idle, so the retry delay just set leads to the next refresh.
    state = kIdle;
    Notify([](CrmConfigListener& listener) { listener.OnRefreshed(false); });
  } else {
    std::shared_ptr<Nyra> holder;
    ConfigStore* store = Store(holder);
    std::string time;
    if (store && store->GetConfigTime(time) == 0 && !time.empty()) {
      LocalDateTime expiry;
      // All six fields must be read before the time is marked set and valid; text holding only the
      // date part yields three and leaves both flags alone.
      if (std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &expiry.year, &expiry.month, &expiry.day, &expiry.hour,
                      &expiry.minute, &expiry.second) == 6) {
        expiry.set = true;
        expiry.valid = true;
      }
      resetTime = static_cast<std::int32_t>(expiry.ToEpochSeconds());
      // This tests the resetTime just stored. If it has already passed, or the clock is not
      // synchronised, the present moment replaces it.
      if (IsResetDue()) {
        LocalDateTime now;
        now.SetNow();
        resetTime = static_cast<std::int32_t>(now.ToEpochSeconds());
      }
    } else {
      // With no configuration time, zero keeps the configuration from expiring by time.
      resetTime = 0;
    }
    QueueDispatch(true);
    state = kDispatching;
    refreshTimer.duration = kRefreshPeriodMs;
    retryIndex = 0;
    lastRefreshResult = std::make_shared<bool>(true);
    Notify([](CrmConfigListener& listener) { listener.OnRefreshed(true); });
  }
  refreshTimer.Start(false);
}

void CrmConfigMgr::OnCurrentConfigDispatched(bool success, std::int32_t code) {
  KIV_LOG(kiv::kLogInfo72, "CrmConfigMgr::OnCurrentConfigDispatched - response : %d ", code);
  // An out-of-date configuration is still accepted if nothing has been applied yet. Otherwise a
  // failed or outdated one is replaced by the default, and the state stays at dispatching until
  // that second dispatch ends.
  if (!dispatchedConfig.refreshError && (!IsResetDue() || !appliedOnce)) {
    currentConfigUsed = true;
    Apply(success);
  } else {
    QueueDispatch(false);
  }
  // The progress position reports how the refresh went, not the dispatch.
  if (EventFlags* flags = EventFlags::Instance()) flags->Notify(kProgressPosition, !refreshOutcome.failed);
}

// There is no further fallback: the result is applied even when the dispatch failed, which also
// brings the state back to idle.
void CrmConfigMgr::OnDefaultConfigDispatched(bool success, std::int32_t code) {
  KIV_LOG(kiv::kLogInfo72, "CrmConfigMgr::OnDefaultConfigDispatched - response : %d ", code);
  Apply(success);
}

// Values are read in two layers, first "game.init.inventory" and then "game" itself, so the outer
// key wins: a sync period of 100 in the inventory and 200 in "game" ends as 200. "coins" is read
// from the inventory only.
bool CrmConfigMgr::ReadConfiguration(const std::string& text) {
  Json::Value root;
  if (vtwebtools::JsonReader::Parse(root, text) != 0) {
    KIV_LOG(kiv::kLogError, "[CrmConfigMgr] the stored configuration is not JSON");
    return false;
  }
  if (!root.isObject() && !root.isNull()) {
    KIV_LOG(kiv::kLogError, "[CrmConfigMgr] the stored configuration is not an object");
    return false;
  }
  const Json::Value* game = Member(root, "game");
  if (!game) return true;

  const auto readInt = [](const Json::Value& block, const char* key, std::int32_t& into) {
    // A missing key keeps the earlier value, while a present one of an unusable type, such as a
    // string, sets 0.
    if (const Json::Value* value = Member(block, key)) into = LenientInt(*value);
  };
  const auto readList = [](const Json::Value& array) {
    std::vector<std::int32_t> list;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) list.push_back(LenientInt(array[i]));
    return list;
  };
  const auto mergeRewards = [this](const Json::Value& block) {
    const Json::Value* packs = Member(block, "reward_packs");
    if (packs && (packs->isArray() || packs->isNull()) && environment_.mergeRewardPacks)
      environment_.mergeRewardPacks(*packs);
    const Json::Value* pools = Member(block, "reward_pools");
    if (pools && (pools->isArray() || pools->isNull()) && environment_.mergeRewardPools)
      environment_.mergeRewardPools(*pools);
  };

  const Json::Value* init = Member(*game, "init");
  const Json::Value* inventory = init ? Member(*init, "inventory") : nullptr;
  if (IsBlock(game) && IsBlock(init) && IsBlock(inventory)) {
    readInt(*inventory, "coins", initialCoins);
    char elementKey[64];
    std::snprintf(elementKey, sizeof elementKey, "revive_prices_in_rings_element_%d", 0);
    if (const Json::Value* element = Member(*inventory, elementKey)) revivePrices.push_back(LenientInt(*element));
    const Json::Value* prices = Member(*inventory, "revive_prices_in_rings");
    // This list only fills an empty one, so prices from the design data or the single element
    // above take precedence. The list directly under "game" further down replaces whatever is
    // there.
    if (prices && prices->isArray() && prices->size() > 0 && revivePrices.empty()) revivePrices = readList(*prices);
    readInt(*inventory, "seconds_time_reseted", secondsTimeReseted);
    readInt(*inventory, "timer_manager_sync_period", syncPeriodMs);
    mergeRewards(*inventory);
  }

  const Json::Value* prices = Member(*game, "revive_prices_in_rings");
  if (prices && prices->isArray() && prices->size() > 0) revivePrices = readList(*prices);
  readInt(*game, "seconds_time_reseted", secondsTimeReseted);
  readInt(*game, "timer_manager_sync_period", syncPeriodMs);
  if (const Json::Value* rate = Member(*game, "rate_game_popup")) {
    // Only a value that reads as 1 allows the pop-up: true and 1.9 do, 0 and 2 forbid it.
    if (environment_.setRateGameAllowed) environment_.setRateGameAllowed(LenientInt(*rate) == 1);
  }
  mergeRewards(*game);
  return true;
}

void CrmConfigMgr::Apply(bool ok) {
  state = kIdle;
  if (environment_.refreshCatalog) environment_.refreshCatalog();
  if (currentConfigUsed && !skipStoredConfig) {
    std::shared_ptr<Nyra> holder;
    std::string text;
    ConfigStore* store = Store(holder);
    // Text that cannot be read leaves the values as they were, and the rest of Apply still runs.
    if (store && store->GetStoredConfigCount() >= 1 && store->ReadCachedConfig(text) == 0) ReadConfiguration(text);
  }
  // Set even when no stored text was read, and before the event and the listeners, which may ask
  // for it.
  appliedOnce = true;
  // Records the present answer, so the next Update does not mistake an already handled due state
  // for a new one and expire the timer just started.
  resetDue = IsResetDue();
  refreshTimer.duration = kRefreshPeriodMs;
  refreshTimer.Start(false);
  retryIndex = 0;
  if (EventDispatcher* events = EventDispatcher::Main()) {
    EventRecord event;
    event.type = kConfigAppliedEvent;
    events->Dispatch(event);
  }
  Notify([ok](CrmConfigListener& listener) { listener.OnApplied(ok); });
}

void CrmConfigMgr::WaitForInitialConfig(std::uint32_t frameMs) {
  if (initialWaitOver) return;
  bool over = true;
  // The wait applies only to a first start with internet and no restored save; in other cases it
  // ends on the first call.
  if (Ask(environment_.firstStart) && Ask(environment_.internet) && !skipStoredConfig) {
    // The sum is shared by the process, so a new manager continues it: after 10000 ms spent under
    // an earlier one, about 5000 remain.
    initialWaitSumMs_ += frameMs;
    const bool refreshFailed = lastRefreshResult && !*lastRefreshResult;
    // The limit itself still waits. At 16 ms a frame, 937 frames give 14992 and the 938th gives
    // 15008, which ends the wait.
    over = initialWaitSumMs_ > kInitialWaitMs || refreshFailed || currentConfigUsed;
  }
  if (!over) return;
  // Set before notifying, so the listeners hear of the end once per manager.
  initialWaitOver = true;
  Notify([](CrmConfigListener& listener) { listener.OnInitialWaitOver(); });
}

void CrmConfigMgr::OnProfileSynced(bool success, const Json::Value& profile) {
  bool same = false;
  if (success) {
    std::string text;
    if (const Json::Value* member = Member(profile, "credential"); member && member->isString())
      text = member->asString();
    if (text == credential) {
      same = true;
      credential = text;
      refreshTimer.Expire();
    }
  }
  // A failed sync and a differing credential are both reported as false; only a match makes the
  // refresh due.
  Notify([same](CrmConfigListener& listener) { listener.OnCredentialChecked(same); });
}

void CrmConfigMgr::SetLanguage(const std::string& code) {
  language_ = code;
  std::shared_ptr<Nyra> holder;
  ConfigStore* store = Store(holder);
  // Without a live client or a stored configuration, only the manager's own record changes.
  if (store && store->GetStoredConfigCount() >= 1) store->language = code;
}
