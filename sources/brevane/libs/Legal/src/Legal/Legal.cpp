/*
 * Builds the one live facade from a parameter block, brings it to a parsed configuration with a
 * running update job, and takes it down again. Create moves the block's objects into the facade.
 * Initialize then readies the user record and the configuration, in that order, and sets
 * initialised_ after parsing has succeeded, which opens the legislation getters, Pause, Resume and
 * the requests. requestLock_ serialises Initialize with incoming requests, pauseLock_ covers the
 * carried play time and listenerLock_ the listener maps. The destructor stops the update job
 * before it releases what the job uses.
 */
#include "Legal/Legal.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Legal/Restrictions.h"
#include "Legal/Time.h"
#include "Legal/Utils.h"
#include "text/Json.h"

namespace Legal {
namespace {

std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}

// Weak, so the slot never keeps the facade alive: once the last owner lets go it expires and
// Create may build another. Read and written under CreationLock.
std::weak_ptr<Legal>& LiveInstance() {
  static std::weak_ptr<Legal> instance;
  return instance;
}

std::string Upper(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The whole seconds from the last daily-limit check to now when they are 1 to 299, else 0: longer
// stretches are accounted by the next check itself, and nothing is carried twice.
std::int64_t CarriedSeconds(double now, double lastCheck) {
  // Fractions are dropped before the range test: 299.8 counts as 299 and is carried, 300.2 becomes
  // 300 and gives 0, and so does 0.9. The negated test also turns a NaN, or a clock behind
  // lastCheck, into 0.
  const double elapsed = std::trunc(now - lastCheck);
  if (!(elapsed >= 1.0 && elapsed <= 299.0)) return 0;
  return static_cast<std::int64_t>(elapsed);
}

}  // namespace

InitParams::InitParams(std::unique_ptr<ConfigProvider> provider) : provider_(std::move(provider)) {}

InitParams::~InitParams() = default;

void InitParams::SetUserStore(std::unique_ptr<UserStore> userStore) { userStore_ = std::move(userStore); }

void InitParams::SetStorage(std::unique_ptr<FileStorage> storage) {
  storage_ = std::move(storage);
  if (!userStore_ && storage_) {
    userStore_ = std::make_unique<UserStore>(std::make_unique<FileStorage>(storage_->RootPath()));
  }
}

void InitParams::SetListener(std::unique_ptr<LogListener> listener) { listener_ = std::move(listener); }

std::shared_ptr<Legal> InitParams::Create() {
  if (!storage_) storage_ = std::make_unique<FileStorage>("");
  if (!userStore_) userStore_ = std::make_unique<UserStore>(std::make_unique<FileStorage>(storage_->RootPath()));
  // The full legislation's requests wait on a worker for a transfer job on another, beside the
  // update job's worker.
  if (enableLegislation && threadCount < kLegislationThreads) {
    LEGAL_LOG("[Legal] - Create: the full legislation needs {} threads, {} given", kLegislationThreads, threadCount);
    return nullptr;
  }
  std::shared_ptr<Legal> facade;
  {
    // Held from the liveness test until the new facade is published, so two concurrent calls
    // cannot both find the slot expired.
    std::lock_guard<std::mutex> hold(CreationLock());
    if (!LiveInstance().expired()) {
      storage_.reset();
      userStore_.reset();
      return nullptr;
    }
    facade.reset(new Legal(threadCount, std::move(storage_), std::move(userStore_)));
    // The update job holds one worker for the facade's whole life; requests need another.
    const std::size_t needed = std::max<std::size_t>(threadCount, 2);
    // The started count is tested, not the number asked for: threadCount 3 with two threads
    // running is refused. On that return the facade is destroyed with live_ still false, so the
    // log listener already installed stays.
    if (facade->pool_->StartedThreads() < needed) {
      LEGAL_LOG("[Legal] - Create: the worker pool started {} of the {} threads it needs",
                facade->pool_->StartedThreads(), needed);
      return nullptr;
    }
    facade->live_ = true;
    LiveInstance() = facade;
    std::printf("%s instance created.\n", kLibVersion);
    std::fflush(stdout);
  }
  facade->provider_ = std::move(provider_);
  facade->user_->SetPersonalDataKey(personalDataKey);
  if (listener_) Log::SetListener(std::move(listener_));
  if (enableLegislation) {
    facade->SetLegislation(std::make_unique<Legislation>(*facade, clientId, userIdentifier, serverUrl));
  }
  return facade;
}

// user_ and config_ are built over the slots userStore_ and storage_ themselves, not over the
// objects inside, so both slots must outlive them. The default legislation makes legislation_
// non-null from the start.
Legal::Legal(std::uint32_t threadCount, std::unique_ptr<FileStorage> storage, std::unique_ptr<UserStore> userStore)
    : storage_(std::move(storage)),
      userStore_(std::move(userStore)),
      legislation_(std::make_unique<LegislationBase>()) {
  pool_ = std::make_shared<AsyncManager>(threadCount);
  user_ = std::make_shared<UserInfo>(userStore_);
  config_ = std::make_shared<JsonManager>(storage_);
}

Legal::~Legal() {
  {
    // Only the pause needs the request lock. The update job may itself be waiting for this lock, so
    // the job is stopped and joined after it is released.
    std::lock_guard<std::mutex> hold(requestLock_);
    Pause();
  }
  // Comes before anything is released: the job calls through legislation_, and request jobs reach
  // user_ and config_ through a raw this pointer.
  StopUpdateThread();
  // Released by hand because the order matters: storage_ and userStore_ are declared after user_
  // and config_, so plain member destruction would end the slots first, while those two still
  // refer to them.
  legislation_.reset();
  if (live_) Log::SetListener(nullptr);
  user_.reset();
  config_.reset();
  pool_.reset();
}

// Can be called again after a failure: initialised_ is still false then, and a user record or
// configuration that did initialise is skipped the second time. The provider's text is checked
// before anything is stored.
std::int32_t Legal::Initialize(const std::string& country, std::uint32_t gameType, const std::string& storeType) {
  std::lock_guard<std::mutex> hold(requestLock_);
  if (initialised_) {
    LEGAL_LOG("[Legal] - LIB_ALREADY_INITIALIZED");
    return LIB_ALREADY_INITIALIZED;
  }
  if (gameType == 0) {
    LEGAL_LOG("[Legal] - INVALID_GAME_TYPE");
    return INVALID_GAME_TYPE;
  }
  std::string text;
  if (provider_) {
    StorageText given = provider_->GetConfig();
    if (given.code != SUCCESS) {
      LEGAL_LOG("[Legal] Json config provider returns something invalid!");
      return given.code;
    }
    // An empty text is let through, since a cached document can still serve; without one,
    // config_->Initialize refuses it.
    if (!given.text.empty()) {
      rapidjson::Document document;
      if (!Utils::ParseJsonObject(given.text, document)) {
        LEGAL_LOG("[Legal] Invalid json: \"{}\"", given.text);
        return INVALID_JSON;
      }
    }
    text = std::move(given.text);
  }
  gameType_ = gameType;
  storeType_ = storeType;
  if (!user_->IsInitialized()) {
    const std::int32_t code = user_->Initialize();
    if (code != SUCCESS) {
      LEGAL_LOG("[Legal] - Failed to initialize UserInfo. Error: {}", code);
      return code;
    }
  }
  if (!config_->IsInitialized()) {
    const std::int32_t code = config_->Initialize(text);
    if (code != SUCCESS) {
      if (provider_) {
        LEGAL_LOG("[Legal] - Failed to initialize JsonManager. Error: {}", code);
        return code;
      }
      // Without a provider the text is empty, so a failure here means that no usable cached
      // document existed either. The absent provider is then reported instead of the JSON code.
      LEGAL_LOG("[Legal] - Failed to initialize JsonManager. Error: {} and INVALID_CONFIG_PROVIDER", code);
      return INVALID_CONFIG_PROVIDER;
    }
  }
  if (!country.empty()) {
    const std::string upper = Upper(country);
    const std::string stored = user_->GetCountry();
    // A registered user's country is part of the registration: the locale does not change it.
    if (user_->GetRegistered() && !stored.empty()) {
      if (stored != upper) LEGAL_LOG("[Legal] - Initialize keeps the registered user's country {}", stored);
    } else if (stored != upper) {
      // The stored list was computed for the other country: the next request computes it anew.
      user_->SetCountry(upper);
      user_->SetRestrictionList({});
    }
  }
  // ParseConfigJson picks its block by the user's country, store type and game type, so all three
  // are set before it runs.
  user_->SetGameType(static_cast<std::int32_t>(gameType));
  user_->SetStoreType(storeType);
  userDataGiven_ = true;
  const std::int32_t code = config_->ParseConfigJson(user_);
  if (code != SUCCESS) {
    LEGAL_LOG("[Legal] - Failed to ParseConfigJson. Error: {}", code);
    return code;
  }
  // Resume returns early while initialised_ is false, so the flag goes first; Resume then picks up
  // play time carried by an earlier pause.
  initialised_ = true;
  Resume();
  if (!updateJobRunning_) StartUpdateThread();
  return SUCCESS;
}

std::int32_t Legal::GetUserDetails(UserDetails& out) {
  LEGAL_LOG("[Legal] - GetUserDetails");
  // Asks the user record and not initialised_: details are already readable when Initialize got
  // past the record but failed later on the configuration.
  if (!user_->IsInitialized()) {
    LEGAL_LOG("[Legal] - GetUserDetails LIB_NOT_INITIALIZED");
    return LIB_NOT_INITIALIZED;
  }
  out.priorConsent = user_->GetPriorConsent();
  out.age = user_->GetAge();
  out.birthDate = user_->GetBirthDate();
  out.gender = user_->GetGender();
  out.country = user_->GetCountry();
  out.name = user_->GetName();
  out.phone = user_->GetPhone();
  out.parentName = user_->GetParentName();
  out.parentPhone = user_->GetParentPhone();
  out.registered = user_->GetRegistered();
  out.hasParentalConsent = user_->GetParentalConsent() == 1;
  return SUCCESS;
}

// Takes no request lock, so the worker job can call it while another thread holds requestLock_. On
// failure out is left unchanged.
std::int32_t Legal::GetLegislationType(std::string& out) {
  LEGAL_LOG("[Legal] GetLegislationType");
  if (!initialised_) {
    LEGAL_LOG("[Legal] - GetLegislationType -> LIB_NOT_INITIALIZED");
    return LIB_NOT_INITIALIZED;
  }
  if (!config_->IsInitialized()) {
    LEGAL_LOG("[Legal] - GetLegislationType -> JSON_NOT_INITIALIZED");
    return JSON_NOT_INITIALIZED;
  }
  out = config_->Config().legislation;
  return SUCCESS;
}

std::int32_t Legal::GetLegislationVersion(std::string& out) {
  LEGAL_LOG("[Legal] GetLegislationVersion");
  if (!initialised_) {
    LEGAL_LOG("[Legal] - GetLegislationVersion -> LIB_NOT_INITIALIZED");
    return LIB_NOT_INITIALIZED;
  }
  if (!config_->IsInitialized()) {
    LEGAL_LOG("[Legal] - GetLegislationVersion -> JSON_NOT_INITIALIZED");
    return JSON_NOT_INITIALIZED;
  }
  out = config_->Config().legislationVersion;
  return SUCCESS;
}

void Legal::Pause() {
  std::lock_guard<std::mutex> hold(pauseLock_);
  LEGAL_LOG("[Legal] - Pause");
  if (!initialised_) {
    LEGAL_LOG("[Legal] - Pause lib not initialized");
    return;
  }
  const double now = Time::Monotonic();
  lastPauseTime_ = now;
  if (!user_->HasDailyTimeLimit()) return;
  // Always written, 0 included: a value of an earlier pause must never be carried again.
  const std::int64_t carried = CarriedSeconds(now, user_->GetLastDailyLimitCheckTimestamp());
  if (carried != user_->GetTimePlayedFromLastCheckToPause()) {
    user_->SetTimePlayedFromLastCheckToPause(carried);
    user_->Save();
  }
}

void Legal::Resume() {
  std::lock_guard<std::mutex> hold(pauseLock_);
  LEGAL_LOG("[Legal] - Resume");
  if (!initialised_) {
    LEGAL_LOG("[Legal] - Resume lib not initialized");
    return;
  }
  const double now = Time::Monotonic();
  lastResumeTime_ = now;
  const std::int64_t carried = user_->GetTimePlayedFromLastCheckToPause();
  if (carried == 0) return;
  if (user_->HasDailyTimeLimit() && !user_->GetExceededDailyTimeLimit() && carried >= 1 && carried <= 299) {
    // Example: last check at 1000, pause at 1120.6 carries 120; a resume at 5000 moves the check
    // to 4880, so the next one sees 120 seconds played and none of the pause.
    user_->SetLastDailyLimitCheckTimestamp(now - static_cast<double>(carried));
  }
  // Used once: the next resume rewinds only by what the next pause carries.
  user_->SetTimePlayedFromLastCheckToPause(0);
  user_->Save();
}

void Legal::StartUpdateThread() {
  LEGAL_LOG("[Legal] - Starting update thread...");
  // Set before the job is queued: a job that starts at once must find it set.
  updateJobRunning_ = true;
  if (pool_->Enqueue([this](bool closing) { RunUpdateJob(closing); }) != 0) {
    updateJobRunning_ = false;
    LEGAL_LOG("[Legal] asyncManager was closed!");
  }
}

void Legal::StopUpdateThread() {
  LEGAL_LOG("[Legal] - Stopping update thread...");
  {
    // Changed under the wait's mutex: otherwise the job could test the flag, miss the notification
    // and sleep out its full 100 ms.
    std::lock_guard<std::mutex> hold(updateWakeLock_);
    updateJobRunning_ = false;
  }
  updateWake_.notify_all();
  pool_->Close();
}

void Legal::RunUpdateJob(bool closing) {
  if (closing) return;
  while (updateJobRunning_) {
    legislation_->SendTimePlayed();
    legislation_->UpdateLoginLogout();
    // Locked after the two calls, so stopping never waits on this mutex for a slow send. The
    // predicate covers spurious wake-ups; without a stop the next round begins after 100 ms.
    std::unique_lock<std::mutex> hold(updateWakeLock_);
    updateWake_.wait_for(hold, std::chrono::milliseconds(100), [this] { return !updateJobRunning_; });
  }
}

void Legal::AddUserDataListener(const std::string& key, UserDataListener listener) {
  std::lock_guard<std::mutex> hold(listenerLock_);
  userDataListeners_[key] = std::move(listener);
}

void Legal::AddTrackingListener(const std::string& key, TrackingListener listener) {
  std::lock_guard<std::mutex> hold(listenerLock_);
  trackingListeners_[key] = std::move(listener);
}

void Legal::AddRestrictedModeListener(const std::string& key, RestrictedModeListener listener) {
  std::lock_guard<std::mutex> hold(listenerLock_);
  restrictedModeListeners_[key] = std::move(listener);
}

void Legal::SetUserDataCallback(UserDataListener callback) {
  std::lock_guard<std::mutex> hold(listenerLock_);
  // An empty callback clears the slot; ProcessRestrictions tests it before the call.
  userDataCallback_ = std::move(callback);
}

void Legal::SetLegislation(std::unique_ptr<LegislationBase> legislation) {
  if (!legislation) return;
  // The update job reads the legislation without a lock from the start on.
  if (initialised_) {
    LEGAL_LOG("[Legal] - SetLegislation -> LIB_ALREADY_INITIALIZED");
    return;
  }
  legislation_ = std::move(legislation);
  // Lets the request job hand registration to the legislation instead of answering NOT_SUPPORTED.
  fullLegislation_ = true;
}

}  // namespace Legal
