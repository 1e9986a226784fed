// The online start-up and the CRM start-up: their queues, their completions and their retries.
#include "Online/OnlineInitializer.h"

#include "OfflineItemsV2/OfflineStore.h"
#include "Online/MarketingLinks.h"
#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/Impl/ConfigTasks.h"
#include "Online/Tasks/Impl/TaskAuthorize.h"
#include "Online/Tasks/Impl/TaskGetAsset.h"
#include "Online/Tasks/Impl/TaskInitialize.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/VersionUpdateMgr.h"
#include "Profile/AppTrackingManager.h"
#include "core/Log.h"
#include "online-client/core/NyraContext.h"

namespace {

constexpr std::int32_t kAnonymous = 20;
constexpr std::int32_t kForbidden = 403;
constexpr std::int32_t kOnlineFlag = 0;
constexpr std::int32_t kCrmFlag = 1;

// Strictly more than the retry delay has passed since the timer's start.
bool RetryWaitOver(const Timer& failedAt) {
  // With a start at 100000, the time 130000 is still too early and 130001 is enough.
  return OnlineClock::NowMs() - failedAt.start > static_cast<std::int64_t>(OnlineInitializer::kRetryDelayMs);
}

// An unset question counts as "no"; calling an empty std::function would throw.
bool Ask(const std::function<bool()>& question) { return question && question(); }

}  // namespace

// Queues initialisation, authorisation and the asset download in that order. Without a job manager
// nothing is queued and no attempt is counted.
void OnlineInitializer::Start() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  ++attempts;
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskInitialize>(&initializeResult));
  queue->Enqueue(std::make_shared<TaskAuthorize>(kAnonymous, &authorizeResult));
  // Kept as a member because OnInitialize asks this task for its own state; the queue's result
  // alone would not tell whether the download succeeded.
  nvsTask_ = std::make_shared<TaskGetOptionalAsset>(kNvsAssetName, &nvsTexts);
  queue->Enqueue(nvsTask_);
  // The callback shares the self_ cell and does not capture this, so it can check whether the cell
  // still points to an initializer before calling it.
  queue->completion = [self = self_](bool success, std::int32_t code) {
    if (*self) (*self)->OnInitialize(success, code);
  };
  jobs->AddTask(queue);
  if (EventFlags* flags = EventFlags::Instance()) flags->Arm(kOnlineFlag);
}

void OnlineInitializer::Update() {
  // retryAllowed starts out false, so this never makes the first attempt; that takes a direct call
  // of Start. The cheap tests come first, and the internet question is asked only when a retry is
  // really due.
  if (initialised || !retryAllowed || !RetryWaitOver(failedAt)) return;
  // Without internet the next frame asks again.
  if (!Ask(internet)) return;
  // Cleared before the start so that the following frames do not queue a second attempt while this
  // one runs; a failure that may be retried sets it again.
  retryAllowed = false;
  Start();
}

// Records the outcome first, then hands texts to the version manager, and only afterwards lets it
// check and tells the others. Everything from the download test on runs after a failure too.
void OnlineInitializer::OnInitialize(bool success, std::int32_t code) {
  lastResult = code;
  if (success) {
    KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] OnInitialize success");
    initialised = true;
    if (onSuccess) onSuccess();
  } else {
    KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] OnInitialize failure");
    if (code == kForbidden) {
      KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] OnInitialize error = nyra::REQUEST_FORBIDDEN");
      // A 403 forces the upgrade only while Nyra is not initialised, with the text TaskInitialize
      // left in initializeResult. A 403 after that point still ends the retries but forces
      // nothing.
      if (!NyraContext::IsInitialized()) {
        KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] OnInitialize nyra not initialized");
        KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] VersionUpdateMgr::SetUpgradeVersion true");
        if (VersionUpdateMgr* versions = VersionUpdateMgr::Instance()) {
          versions->forcedUpgrade = true;
          versions->forcedText = initializeResult;
        }
      }
    }
    // A code of 500, say, allows a retry once the wait is over, and 403 does not. The wait counts
    // from this failure, not from the start of the attempt.
    retryAllowed = code != kForbidden;
    failedAt.Start(false);
  }

  // The update pop-up's texts change only with a download of this attempt that succeeded: a
  // missing asset (404), a server error or a transport failure leaves the texts it has.
  const bool downloaded = nvsTask_ && nvsTask_->GetState() == OnlineTask::kDone && nvsTask_->ResultCode() == 0;
  // Released only after its state has been read; each attempt creates its own task, so an earlier
  // download cannot count for a later attempt.
  nvsTask_.reset();
  // The text itself is tested as well, so that a "404" left by a task that ended without an error
  // code is not taken for pop-up texts.
  if (downloaded && nvsTexts != "404") {
    KIV_LOG(kiv::kLogInfo72, "[OnlineInitializer] m_nvsTexts %s", nvsTexts.c_str());
    if (VersionUpdateMgr* versions = VersionUpdateMgr::Instance()) versions->nvsTexts = kiv::String(nvsTexts);
  }
  // Has to follow the steps above, so that the check sees the forced upgrade and the texts of this
  // attempt.
  if (VersionUpdateMgr* versions = VersionUpdateMgr::Instance()) versions->CheckForNewVersion();
  if (EventFlags* flags = EventFlags::Instance()) flags->Notify(kOnlineFlag, success);
  if (AppTrackingManager* tracking = AppTrackingManager::Instance())
    tracking->Hub().sigOnlineInitialized.Emit(success ? 1 : 0, code);
  if (MarketingLinks* links = MarketingLinks::Instance()) links->GetUrl();
  // Set last and not cleared by a retry, so once one attempt has ended IsFinished stays true
  // during later ones.
  finished = true;
}

CrmInitializer::CrmInitializer() = default;

// Empties the shared cell, so a completion that arrives after destruction finds null and does
// nothing.
CrmInitializer::~CrmInitializer() { *self_ = nullptr; }

void CrmInitializer::Start() {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  ++attempts;
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskInitializeCRM>(defaultConfigFile, crmListener, &status_));
  queue->completion = [self = self_](bool success, std::int32_t code) {
    if (*self) (*self)->OnInitialize(success, code);
  };
  jobs->AddTask(queue);
  if (EventFlags* flags = EventFlags::Instance()) flags->Arm(kCrmFlag);
}

void CrmInitializer::Update() {
  if (initialised || !retryAllowed || !RetryWaitOver(failedAt)) return;
  if (!Ask(internet)) return;
  // Cleared before Start for the same reason as in the online start-up: one retry at a time.
  retryAllowed = false;
  Start();
}

// The queue's success goes only to the progress flag. If the queue succeeds while the store is not
// ready, the flag is told true and a retry is still scheduled.
void CrmInitializer::OnInitialize(bool success, std::int32_t /*code*/) {
  result = status_.message;
  KIV_LOG(kiv::kLogInfo72, "CrmInitializer::OnInitialize with result (%s)", result.c_str());
  bool ready = false;
  // A set storeReady replaces the live store's answer entirely. With neither the question nor a
  // store, ready stays false and the start-up is tried again.
  if (storeReady) {
    ready = storeReady();
  } else if (const std::shared_ptr<OfflineStore> store = OfflineStore::GetInstance()) {
    ready = store->IsReady();
  }
  // Only the store catalogue decides: the configuration needs its items.
  if (ready) {
    initialised = true;
    if (onReady) onReady();
  } else {
    // Restarts the wait at the end of the failed attempt, so Update lets more than 30000 ms pass
    // before the next one.
    failedAt.Start(false);
    retryAllowed = true;
  }
  if (EventFlags* flags = EventFlags::Instance()) flags->Notify(kCrmFlag, success);
}
