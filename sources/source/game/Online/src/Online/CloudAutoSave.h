#pragma once
// CloudAutoSave: the game's side of cloud saving. It keeps the cloud copy of the player profile
// current, brings a newer cloud copy back after a reinstall or on another device, and applies the
// saves that customer care sends:
// - it uploads the profile through the save-game library whenever the profile manager saves
//   progress with the cloud flag, once a day, and again every two minutes until an upload succeeds;
// - once the online client is ready it lists the cloud saves, downloads the newest and loads it
//   into a record database beside the running profile;
// - when that copy holds more characters, buddies or stars than the running profile, the level
//   select shows the conflict pop-ups and the player keeps the local profile or takes the cloud one;
// - a save-restore order of the inbox starts a customer-care restore, led by a resolver
//   (CloudConflict) through its pop-ups, or applied at once when the order is mandatory.
//
// Threads: everything runs on the main thread. The library's completion callback runs on its
// workers and only queues the result; Update applies it once the worker has ended, so the
// auto-save's fields are never touched elsewhere and the library's passes never overlap.
#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Online/SaveGame/SaveGameManager.h"
#include "Online/TimeMgr/LocalDateTime.h"
#include "Profile/ProfileAccess.h"
#include "Profile/SaveSummary.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "mirel/RecordDB.h"

// A cloud-save pop-up on screen as the auto-save sees it.
class CloudSavePopUp {
 public:
  virtual ~CloudSavePopUp() = default;
  // Connects a handler to the pop-up's close signal, raised once its answer slot is written.
  virtual kiv::ScopedConnection ConnectClosed(std::function<void()> handler) = 0;
  // Takes the pop-up away without an answer (its closing is signalled to the screen stack).
  virtual void Close() = 0;
};

// What a cloud-save pop-up is opened with. The pop-up writes 1 (its confirming button: yes, OK,
// accept, or the local save in the conflict pop-up) or 2 (the other one) into the answer slot when
// it closes.
struct CloudPopUpRequest {
  enum Kind : std::int32_t {
    kConflict = 0,      // the cloud-save conflict pop-up, both summaries
    kConfirmation = 1,  // a yes/no confirmation
    kMessage = 2,       // a message pop-up with one button
    kCustomerCare = 3,  // the customer-care save pop-up, the downloaded summary
  };
  static constexpr std::int32_t kPriority = 38;
  static constexpr std::int32_t kLayer = 2;

  Kind kind = kConfirmation;
  std::string title;
  std::string text;
  std::string firstLabel;
  std::string secondLabel;
  std::shared_ptr<std::int32_t> answer;
  bool optional = true;  // the customer-care pop-up of an optional order has two buttons
  SaveSummary local;
  SaveSummary cloud;
};

class CloudAutoSave;

// The pop-ups of the ordinary conflict: the choice, then a confirmation of the choice.
class CloudSavePopups {
 public:
  explicit CloudSavePopups(CloudAutoSave& owner) : owner_(owner) {}
  ~CloudSavePopups();
  CloudSavePopups(const CloudSavePopups&) = delete;
  CloudSavePopups& operator=(const CloudSavePopups&) = delete;

  void ShowChoice();
  void ShowKeepLocal();
  void ShowKeepCloud();
  // Disconnects the close handler and takes the pop-up on screen away.
  void Close();

 private:
  void Show(CloudPopUpRequest request, std::function<void()> first, std::function<void()> second);
  void OnClosed();

  CloudAutoSave& owner_;
  std::shared_ptr<CloudSavePopUp> popUp_;
  std::shared_ptr<std::int32_t> answer_ = std::make_shared<std::int32_t>(-1);
  std::function<void()> firstAction_;
  std::function<void()> secondAction_;
  kiv::ScopedConnection closeConnection_;
};

// The resolver of one customer-care restore.
class CloudConflict {
 public:
  // Steps: 0 waiting for the download to be loaded; 1 ready for the first pop-up; 2 first pop-up
  // shown; 3 customer-care save pop-up shown; 4 keep-customer-care confirmation shown; 5 and 6
  // keep-local confirmation shown (from 2 and 3); 7 finished.
  CloudConflict(CloudAutoSave& owner, Json::Value message, bool optional);
  ~CloudConflict();
  CloudConflict(const CloudConflict&) = delete;
  CloudConflict& operator=(const CloudConflict&) = delete;

  // Shows the next pop-up of the step (the level select calls it while resolve is pending).
  void Resolve();
  void OnPopUpClosed();

  const Json::Value& Message() const { return message_; }
  bool Optional() const { return optional_; }
  std::int32_t step = 0;
  bool resolvePending = false;
  // Its customer-care save has been downloaded and loaded (only then does step 0 end).
  bool saveLoaded = false;

 private:
  void Show(CloudPopUpRequest request);
  void ShowFirst();
  void ShowCustomerCareSave();
  void ShowKeepCustomerCare();
  void ShowKeepLocal();

  CloudAutoSave& owner_;
  Json::Value message_;
  bool optional_ = true;
  std::shared_ptr<CloudSavePopUp> popUp_;
  std::shared_ptr<std::int32_t> answer_ = std::make_shared<std::int32_t>(-1);
  kiv::ScopedConnection closeConnection_;
};

class CloudAutoSave : public ProfileCloudSaver {
 public:
  // What the auto-save asks of the game around it; the Game fills it. Unset readers answer false,
  // empty or nothing.
  struct Environment {
    std::function<bool()> internet;  // the Game's internet flag, read under its connectivity mutex
    std::function<std::shared_ptr<SaveGameManager>()> library;  // the game services' instance
    // Opens the pop-up and queues it (priority 38, layer 2); null when none could be opened.
    std::function<std::shared_ptr<CloudSavePopUp>(const CloudPopUpRequest&)> openPopUp;
    std::function<void()> saveRestored;        // the online configuration's save-restored flag
    std::function<void()> refreshLevelSelect;  // when on top: world map rebuilt, stars rewritten
    std::function<void()> resetPurchaseFlags;  // the store's restoration flags to their start
    std::function<void()> writeLocalSettings;
  };

  enum State : std::int32_t {
    kNotReady = 0,
    kReady = 1,
    kListing = 2,
    kListingRetry = 3,
    kIdle = 4,
    kRestoring = 5,
    kRestoreRetry = 6,
    kCareRetry = 7,
    kUploading = 8,
    kCareDownloading = 9,
    kFailed = 10,
  };
  static constexpr std::int64_t kRetryMs = 120000;
  static constexpr std::int64_t kDaySeconds = 86400;
  static constexpr std::int32_t kAccountType = 20;
  static constexpr const char* kSaveFile = "savefile.dat";

  explicit CloudAutoSave(Environment environment = {});
  ~CloudAutoSave() override;
  CloudAutoSave(const CloudAutoSave&) = delete;
  CloudAutoSave& operator=(const CloudAutoSave&) = delete;
  // The auto-save while it lives; null otherwise.
  static CloudAutoSave* Instance();

  // The online client finished initialising: takes the library and readies the auto-save.
  void OnOnlineReady();
  // Per frame once the game services have started (main thread).
  void Update(std::int32_t elapsedMs);

  // ProfileCloudSaver.
  void Upload(const kiv::String& reason, bool forced) override;
  void RequestUpload(const kiv::String& reason) override;
  void SetProfileAccess(ProfileAccess* access) override { profileAccess_ = access; }
  void SetNextUploadDate(std::int64_t seconds) override { nextUploadDate.SetFromTime(seconds); }
  void DeleteCloudSaves() override;

  // The level select, while checkConflict is set: compares the downloaded save with the profile.
  void CheckConflict();
  // A save-restore order of the inbox: the customer-care object and whether the order is optional
  // ("OptionalRestoreSave"). Ignored while a resolver exists.
  void StartConflictResolution(const Json::Value& message, bool optional);
  CloudConflict* GetResolver() { return resolver_.get(); }

  // The choices of the pop-ups.
  void AcceptLocalSave();
  void AcceptRemoteSave();
  void AcceptCustomerCareSave();
  // The keep-local of a customer-care restore.
  void KeepLocalAgainstCustomerCare();
  // Opens a pop-up through the environment; null when none opened.
  std::shared_ptr<CloudSavePopUp> OpenPopUp(const CloudPopUpRequest& request);

  const RecordDB& DownloadedRecord() const { return *downloaded_; }
  const std::vector<std::unique_ptr<CloudSave>>& CloudSaves() const { return cloudSaves_; }
  // Whether the stopwatch runs, and its elapsed milliseconds.
  bool StopwatchRunning() const { return !paused_; }
  std::int64_t StopwatchElapsed() const;

  std::int32_t listStatus = 4;  // 0 listed, 1 busy or settled, 2 no cloud save, 4 not ready, 5 failed
  // 0 a downloaded save is loaded, 1 busy or settled, 2 unreadable, 3 first save, 4 not ready,
  // 5 failed.
  std::int32_t saveStatus = 4;
  std::string restoreKey;
  std::int32_t state = kNotReady;
  std::int32_t savedState = kNotReady;
  LocalDateTime nextUploadDate;
  std::int32_t attempts = 0;
  bool restoreRequested = false;
  bool careRestoreRequested = false;
  bool listingRequested = false;
  bool refreshWhenOnline = false;
  bool checkConflict = false;
  bool onlineReady = false;  // the online client has reported ready
  std::string careFileName = SaveGameManager::kCustomerCareFile;

 private:
  // A library result waiting for the main thread.
  struct Result {
    std::int32_t kind = 0;
    std::int32_t code = 0;
    SaveGameManager::Results saves;
  };

  bool Internet() const { return environment_.internet && environment_.internet(); }
  void RestartStopwatch();
  void PauseStopwatch();
  void ResetStopwatch();
  void RefreshIfOnline();
  void RefreshCloudSaves();
  void RequestRestore(const std::string& key);
  void StartCustomerCareRestore();
  // Applies the queued results whose worker has ended.
  void ApplyResults();
  void OnSaveGameResult(Result& result);
  // The library's completion callback: queues the result on the worker's thread. It holds the queue
  // itself, so a worker that ends after the auto-save is gone finds it still there.
  SaveGameManager::Callback QueueResult() const;
  bool LoadDownloadedSave(const std::string& name);
  bool ApplyRestoredSave();
  std::string Description(std::uint64_t bytes) const;

  Environment environment_;
  std::shared_ptr<SaveGameManager> library_;
  std::vector<std::unique_ptr<CloudSave>> cloudSaves_;
  std::int64_t stopwatchStart_ = 0;
  bool paused_ = true;
  std::int64_t pausedElapsed_ = 0;
  std::string uploadReason_ = "VTCAutoSave";
  // An upload was asked for while another was on its way: the finished one does not end the
  // retries, the next frame uploads again.
  bool uploadAgain_ = false;
  ProfileAccess* profileAccess_ = nullptr;
  std::unique_ptr<CloudConflict> resolver_;
  std::unique_ptr<CloudSavePopups> popups_;
  std::shared_ptr<RecordDB> downloaded_ = std::make_shared<RecordDB>();

  struct ResultQueue {
    std::mutex lock;
    std::vector<Result> results;  // guarded by lock
  };
  std::shared_ptr<ResultQueue> queue_ = std::make_shared<ResultQueue>();
};
