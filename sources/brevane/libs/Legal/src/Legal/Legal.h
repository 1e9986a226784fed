#pragma once
// The compliance library's facade, one per process: the game builds it through InitParams,
// initialises it with the compliance configuration, the player's country, a game type and a store
// type, and asks it for the restriction list that applies to the player. Requests are checked on
// the caller's thread, run as jobs on the library's worker pool and answered through a callback on
// the worker thread. Every operation answers a result code (ResultCode.h), never an exception.
//
// The class carries the library's own name inside its namespace (Legal::Legal); everywhere outside
// the namespace it is written in full.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/AsyncManager.h"
#include "Legal/JsonManager.h"
#include "Legal/Legislation.h"
#include "Legal/Log.h"
#include "Legal/ResultCode.h"
#include "Legal/Storage.h"
#include "Legal/UserInfo.h"

namespace Legal {

inline constexpr const char* kLibVersion = "Legal_LibVersion_1.1.1";
// In an integer request parameter: keep the stored value.
inline constexpr std::int32_t kKeepStoredValue = 1000000;
// As the country of a request: use the stored country.
inline constexpr const char* kUseFromCache = "USE_FROM_CACHE";

// The user record as the game reads it.
struct UserDetails {
  std::int32_t priorConsent = 0;
  std::int32_t age = -1;
  std::string birthDate;
  std::int32_t gender = 0;
  std::string country;
  std::string name;
  std::string phone;
  std::string parentName;
  std::string parentPhone;
  bool registered = false;
  bool hasParentalConsent = false;
};

// The parameter block the facade is created from. It owns every object it holds; Create moves them
// out, and what is left dies with the block.
class InitParams {
 public:
  explicit InitParams(std::unique_ptr<ConfigProvider> provider);
  ~InitParams();
  InitParams(const InitParams&) = delete;
  InitParams& operator=(const InitParams&) = delete;

  void SetUserStore(std::unique_ptr<UserStore> userStore);
  // Also creates the user store, over a new storage at the same root, when none is set yet.
  void SetStorage(std::unique_ptr<FileStorage> storage);
  void SetListener(std::unique_ptr<LogListener> listener);

  // The facade; empty when one already lives or when its worker pool cannot start the threads it
  // needs (the update job holds one for the facade's whole life, so at least two; with the full
  // legislation at least kLegislationThreads, asked for and started).
  std::shared_ptr<Legal> Create();

  static constexpr std::uint32_t kLegislationThreads = 3;

  bool enableLegislation = false;
  std::string clientId;
  std::string userIdentifier;
  std::string serverUrl;
  std::uint32_t threadCount = 3;
  // The installation's personal-data key (UserInfo::kPersonalDataKeySize bytes, kept in the
  // keychain by the game): the user record keeps names and phone numbers only sealed under it.
  std::string personalDataKey;

 private:
  std::unique_ptr<FileStorage> storage_;
  std::unique_ptr<UserStore> userStore_;
  std::unique_ptr<ConfigProvider> provider_;
  std::unique_ptr<LogListener> listener_;
};

class Legal {
 public:
  using UserDataListener = std::function<void(std::int32_t age, std::int32_t gender)>;
  using TrackingListener = std::function<void(std::int32_t state)>;
  using RestrictedModeListener = std::function<void(bool restricted)>;

  ~Legal();
  Legal(const Legal&) = delete;
  Legal& operator=(const Legal&) = delete;

  // Reads the configuration through the provider, initialises the user record and the
  // configuration, stores the country (unless the user is registered: a registered user's country
  // is fixed) and parses the configuration for the user; then resumes and starts the update job.
  std::int32_t Initialize(const std::string& country, std::uint32_t gameType, const std::string& storeType);

  // The restriction list for the stored user / for a user of this age and gender. SUCCESS: the
  // callback runs once, on a worker thread; any other code: it never runs.
  std::int32_t RequestRestrictions(ResultCallback callback);
  std::int32_t RequestRestrictionsForUser(std::int32_t age, std::int32_t gender, ResultCallback callback);

  std::int32_t GetUserDetails(UserDetails& out);
  std::int32_t GetLegislationType(std::string& out);
  std::int32_t GetLegislationVersion(std::string& out);

  // Recomputes the list from the configuration, notifies and stores it.
  std::int32_t UpdateRestrictions();
  // The tracking state, the restricted-mode decision and the user-data notification of a list.
  void ProcessRestrictions(const std::vector<std::int32_t>& list);
  // Answers a request and clears the request-in-progress flag once the callback has returned.
  void SendResultToGame(const ResultCallback& callback, std::int32_t code, const std::vector<std::int32_t>& list,
                        const std::string& rawResponse);

  // The application's pause and resume: they carry the play time since the last daily-limit check
  // across a pause (1 to 299 seconds, used once).
  void Pause();
  void Resume();

  // Listeners of the notifications; a key registered again replaces its listener.
  void AddUserDataListener(const std::string& key, UserDataListener listener);
  void AddTrackingListener(const std::string& key, TrackingListener listener);
  void AddRestrictedModeListener(const std::string& key, RestrictedModeListener listener);
  void SetUserDataCallback(UserDataListener callback);

  // Replaces the legislation; refused (logged) once initialised. The parameter block gives the full
  // one this way.
  void SetLegislation(std::unique_ptr<LegislationBase> legislation);
  LegislationBase& GetLegislation() { return *legislation_; }

  // What the legislation reaches.
  std::mutex& RequestLock() { return requestLock_; }
  const std::shared_ptr<UserInfo>& User() const { return user_; }
  const std::shared_ptr<AsyncManager>& Pool() const { return pool_; }
  bool IsInitialized() const { return initialised_.load(); }
  bool IsRequestInProgress() const { return requestInProgress_.load(); }
  bool TakeUserDataGiven() { return userDataGiven_.exchange(false); }
  bool IsUserDataGiven() const { return userDataGiven_.load(); }
  // The legislation's own asynchronous operations mark the one operation under way: set when a job
  // is queued, cleared when it answered (SendResultToGame does it for the ResultCallback ones).
  void SetRequestInProgress(bool value) { requestInProgress_.store(value); }

 private:
  friend class InitParams;

  Legal(std::uint32_t threadCount, std::unique_ptr<FileStorage> storage, std::unique_ptr<UserStore> userStore);

  std::int32_t Request(const std::string& country, std::int32_t priorConsent, std::int32_t age, std::int32_t gender,
                       std::int32_t acceptedTargetedAds, std::int32_t acceptedCrossBorderTransfer,
                       ResultCallback callback);
  void RequestRestrictionsJob(bool closing, const std::string& country, std::int32_t priorConsent, std::int32_t age,
                              std::int32_t gender, std::int32_t acceptedTargetedAds,
                              std::int32_t acceptedCrossBorderTransfer, const ResultCallback& callback);
  void StartUpdateThread();
  void StopUpdateThread();
  void RunUpdateJob(bool closing);

  std::map<std::string, UserDataListener> userDataListeners_;
  std::map<std::string, TrackingListener> trackingListeners_;
  std::map<std::string, RestrictedModeListener> restrictedModeListeners_;
  std::mutex requestLock_;
  std::atomic<bool> initialised_{false};
  std::atomic<bool> requestInProgress_{false};
  std::shared_ptr<UserInfo> user_;
  std::shared_ptr<AsyncManager> pool_;
  UserDataListener userDataCallback_;
  std::shared_ptr<JsonManager> config_;
  std::unique_ptr<FileStorage> storage_;
  std::unique_ptr<UserStore> userStore_;
  std::unique_ptr<ConfigProvider> provider_;
  std::mutex restrictionLock_;
  std::uint32_t gameType_ = 0;
  std::string storeType_;
  std::atomic<bool> userDataGiven_{false};
  std::mutex pauseLock_;
  std::unique_ptr<LegislationBase> legislation_;
  std::atomic<bool> updateJobRunning_{false};
  // Set when a legislation other than the default one was given.
  bool fullLegislation_ = false;
  // Wakes the update job's wait between rounds when it is stopped.
  std::mutex updateWakeLock_;
  std::condition_variable updateWake_;
  // Set once the facade became the process's instance; only then does it own the log listener.
  bool live_ = false;
  double lastResumeTime_ = 0;
  double lastPauseTime_ = 0;
  // Guards the listener registries and the user-data callback.
  std::mutex listenerLock_;
};

}  // namespace Legal
