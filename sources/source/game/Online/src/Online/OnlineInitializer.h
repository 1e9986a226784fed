#pragma once
// OnlineInitializer: the online client's start-up: its initialisation, the authorisation of the
// anonymous account and the download of the "NVS.JSON" asset (the texts of the update pop-up), as
// one queue. A start-up that fails is tried again after more than 30 000 ms while the device has
// internet, except after a 403, which demands an update and is never retried. The server-time
// manager waits until a start-up attempt has finished, whatever its outcome.
//
// CrmInitializer: the CRM's start-up ("InitializeCRM"). It counts as done only when the store
// catalogue had been loaded at its end; otherwise it asks for a retry, which the coordinator starts
// after more than 30 000 ms with internet, like the online start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Online/Tasks/Timers.h"
#include "crm/CrmListenerRegistry.h"
#include "online-client/storage/ConfigStore.h"

class TaskGetOptionalAsset;

class OnlineInitializer {
 public:
  // The wait after a failed start-up before the next one (strictly more must pass).
  static constexpr std::uint32_t kRetryDelayMs = 30000;
  static constexpr const char* kNvsAssetName = "NVS.JSON";

  OnlineInitializer();
  ~OnlineInitializer();
  OnlineInitializer(const OnlineInitializer&) = delete;
  OnlineInitializer& operator=(const OnlineInitializer&) = delete;
  // The initializer while it lives; null otherwise.
  static OnlineInitializer* Instance();
  // True when an instance exists and its start-up finished, whatever the outcome.
  static bool IsFinished() {
    const OnlineInitializer* self = Instance();
    return self && self->finished;
  }

  // Queues the start-up and arms position 0 of the start-up progress flags.
  void Start();
  // Per frame: starts a failed start-up again once it may be retried, the wait is over and the
  // device has internet.
  void Update();
  // The start-up queue's completion.
  void OnInitialize(bool success, std::int32_t code);

  bool initialised = false;
  bool retryAllowed = false;
  std::int32_t lastResult = 0;
  Timer failedAt{kRetryDelayMs};
  std::function<void()> onSuccess;
  std::string nvsTexts;
  std::string authorizeResult;
  std::string initializeResult;
  bool finished = false;
  // The game's internet flag; unset: no internet.
  std::function<bool()> internet;
  // The start-up attempts made so far.
  std::int32_t attempts = 0;

 private:
  std::shared_ptr<TaskGetOptionalAsset> nvsTask_;
  std::shared_ptr<OnlineInitializer*> self_ = std::make_shared<OnlineInitializer*>(this);
};

class CrmInitializer {
 public:
  CrmInitializer();
  ~CrmInitializer();
  CrmInitializer(const CrmInitializer&) = delete;
  CrmInitializer& operator=(const CrmInitializer&) = delete;

  // Queues "InitializeCRM" with the default configuration file and the CRM callback, and arms
  // position 1 of the start-up progress flags.
  void Start();
  // Per frame: starts the CRM start-up again when it asked for a retry, more than 30 000 ms have
  // passed since and the device has internet.
  void Update();
  // The queue's completion: done when the store catalogue is ready, else a retry is asked for.
  void OnInitialize(bool success, std::int32_t code);

  bool initialised = false;
  bool retryAllowed = false;
  Timer failedAt{OnlineInitializer::kRetryDelayMs};
  std::function<void()> onReady;
  std::string result;
  // Whether the store catalogue is loaded and free; unset: the live catalogue's answer.
  std::function<bool()> storeReady;
  std::function<bool()> internet;
  // What the start-up task hands the config store: the default configuration file and the CRM
  // callback (the pointcut manager's).
  std::string defaultConfigFile;
  CrmListenerRegistry::CrmListener crmListener{nullptr, nullptr, false};
  std::int32_t attempts = 0;

 private:
  InitStatus status_;
  std::shared_ptr<CrmInitializer*> self_ = std::make_shared<CrmInitializer*>(this);
};
