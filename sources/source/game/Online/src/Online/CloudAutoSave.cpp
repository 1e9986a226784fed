/*
 * Drives uploads, listings and restores of cloud saves as one state machine advanced by Update.
 * Library callbacks only queue results; Update first applies those whose worker has ended, then
 * starts due uploads and repeats requests that were turned away while state was busy. A successful
 * listing leads straight to a restore of the newest save, whose record lands in downloaded_ and
 * waits there until CheckConflict or a choice in a pop-up consumes it. Uploads and customer-care
 * restores share savedState to find their way back. OnOnlineReady must succeed before any of this
 * leaves kNotReady.
 */
#include "Online/CloudAutoSave.h"

#include <utility>

#include "Online/Tasks/OnlineClock.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/ProfileManager.h"
#include "stream/MemoryStream.h"

namespace {

CloudAutoSave* g_cloud = nullptr;

// The library's slot of a request kind: the listing, the upload, the restores.
int SlotOf(std::int32_t kind) {
  // A customer-care restore falls through to slot 2 as well, so it and an ordinary restore count
  // as the same worker.
  if (kind == SaveGameManager::kKindList) return 0;
  if (kind == SaveGameManager::kKindUpload) return 1;
  return 2;
}

// Compares down to the second; Update pairs it with IsBefore to get a strict "later than".
bool SameMoment(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

}  // namespace

CloudAutoSave::CloudAutoSave(Environment environment)
    : environment_(std::move(environment)), popups_(std::make_unique<CloudSavePopups>(*this)) {
  // The pop-ups were built with a reference to this object, which is why copying is deleted and
  // the instance must stay in place.
  g_cloud = this;
  ProfileCloudSaver::Register(this);
  // The stopwatch starts now and is paused at once with nothing elapsed.
  stopwatchStart_ = OnlineClock::NowMs();
  // Paused means no upload is owed: the retry branch of Update stays quiet until Upload or
  // RequestUpload sets the stopwatch running.
  paused_ = true;
  pausedElapsed_ = 0;
  nextUploadDate.SetNow();
  // The first daily upload falls due 86400 seconds after construction, unless SetNextUploadDate
  // replaces the date.
  nextUploadDate.SetFromTime(static_cast<std::int64_t>(nextUploadDate.ToEpochSeconds()) + kDaySeconds);
}

CloudAutoSave::~CloudAutoSave() {
  // The resolver and the pop-ups hold a reference to this object and handlers on open pop-ups, so
  // they go first, while the members they reach still exist.
  resolver_.reset();
  popups_.reset();
  cloudSaves_.clear();
  downloaded_.reset();
  // Workers still running finish before the library goes; their results are dropped.
  library_.reset();
  SaveGameManager::ForgetInstance();
  ProfileCloudSaver::Unregister(this);
  // Cleared only if it still points here, so a newer instance that has taken the place stays
  // registered.
  if (g_cloud == this) g_cloud = nullptr;
}

CloudAutoSave* CloudAutoSave::Instance() { return g_cloud; }

// If the library is absent or Initialize does not return 1, state stays kNotReady and the next
// report of readiness tries again. The library itself is fetched once and then kept.
void CloudAutoSave::OnOnlineReady() {
  onlineReady = true;
  if (!library_ && environment_.library) library_ = environment_.library();
  // A later report of the same readiness leaves the work under way alone.
  if (state != kNotReady) return;
  if (!library_ || library_->Initialize() != 1) return;
  listStatus = 1;
  saveStatus = 1;
  state = kReady;
  library_->accountType = kAccountType;
}

// The stopwatch.

std::int64_t CloudAutoSave::StopwatchElapsed() const {
  return paused_ ? pausedElapsed_ : OnlineClock::NowMs() - stopwatchStart_;
}

// Sets the stopwatch running from zero, whereas ResetStopwatch zeroes it but leaves it paused or
// running as it was.
void CloudAutoSave::RestartStopwatch() {
  stopwatchStart_ = OnlineClock::NowMs();
  paused_ = false;
  pausedElapsed_ = 0;
}

void CloudAutoSave::PauseStopwatch() {
  // A second pause must not measure again, or the time spent paused would be counted as elapsed.
  if (paused_) return;
  pausedElapsed_ = OnlineClock::NowMs() - stopwatchStart_;
  paused_ = true;
}

void CloudAutoSave::ResetStopwatch() {
  stopwatchStart_ = OnlineClock::NowMs();
  pausedElapsed_ = 0;
}

// The frame.

void CloudAutoSave::Update(std::int32_t /*elapsedMs*/) {
  // Results come first because they free state: a request held back by a busy state can then start
  // in this same frame.
  ApplyResults();
  LocalDateTime today;
  today.SetNow();
  if (Internet()) {
    // Offline, the stopwatch simply runs on past the limit, so the upload goes out on the first
    // frame with internet.
    if (!paused_ && StopwatchElapsed() > kRetryMs) Upload(kiv::String(uploadReason_.c_str()), true);
    // The daily upload starts strictly after the date: at 10:00:00 for a date of 10:00:00 nothing
    // happens, at 10:00:01 it is due. It needs the stopwatch paused, since a running one already
    // stands for an upload under way or waiting for its retry.
    if (!SameMoment(today, nextUploadDate) && !today.IsBefore(nextUploadDate) && paused_) {
      uploadReason_ = "VTCAutoSave";
      Upload(kiv::String(uploadReason_.c_str()), true);
    }
  }
  if (careRestoreRequested && resolver_) StartCustomerCareRestore();
  // While a resolver exists the ordinary restore stays requested but is not started, so it cannot
  // overwrite the customer-care record in downloaded_.
  if (restoreRequested && !resolver_) RequestRestore(restoreKey);
  if (listingRequested) RefreshCloudSaves();
  if (state != kNotReady && refreshWhenOnline) RefreshIfOnline();
  // The save status may tell of an ordinary download: the resolver waits for its own.
  if (resolver_ && resolver_->step == 0 && saveStatus == 0 && resolver_->saveLoaded) {
    resolver_->step = 1;
    // A mandatory save is applied before its first pop-up, so the pop-ups only inform. Accepting
    // sets saveStatus to 1 and step is 1 by now, so this branch runs once per resolver.
    if (!resolver_->Optional()) AcceptCustomerCareSave();
    resolver_->resolvePending = true;
    // Takes away an ordinary conflict pop-up without an answer, so that it does not compete with
    // the resolver's.
    popups_->Close();
  } else if (resolver_ && resolver_->step == 7) {
    // The resolver is destroyed here and not in its own close handler, which would still be
    // running on it.
    resolver_.reset();
  }
}

// Uploads.

std::string CloudAutoSave::Description(std::uint64_t bytes) const {
  // Without a profile manager the summary keeps its defaults. Example: 1200 rings, 45 stars, 6
  // characters, 9 buddies and 2048 bytes with the reason VTCAutoSave give
  // "rings_1200_stars_45_characters_6_buddies_9_size_2048bytes_VTCAutoSave".
  SaveSummary summary;
  if (ProfileManager* profiles = ProfileManager::Instance()) summary = profiles->GetSaveSummary();
  std::string text =
      kiv::String::Format("rings_%d_stars_%d_characters_%d_buddies_%d_size_%dbytes", static_cast<int>(summary.rings),
                          summary.stars, summary.characters, summary.buddies, static_cast<int>(bytes))
          .CStr();
  if (!uploadReason_.empty()) text += "_" + uploadReason_;
  return text;
}

// Writes the profile through one library save pass: BeginSave, WriteSaveChunk, EndSave. The
// stopwatch restarts before any check, so whichever way the call ends early, Update tries again
// after two minutes. An unforced call keeps the reason of the earlier one.
void CloudAutoSave::Upload(const kiv::String& reason, bool forced) {
  RestartStopwatch();
  if (forced) uploadReason_ = std::string(reason.View());
  // Marked pending before the state check, so that a refused upload is recorded too.
  if (profileAccess_) profileAccess_->SetPendingCloudSave(true, kiv::String(uploadReason_.c_str()));
  if (state == kUploading) uploadAgain_ = true;
  // Refused for the state, or before the profile can be read: the running stopwatch tries again.
  if (state != kReady && state != kIdle && state != kFailed) return;
  if (!library_ || !profileAccess_) return;
  library_->accountType = kAccountType;
  // The result handler puts this state back. It can only be kReady, kIdle or kFailed here, never a
  // busy state.
  savedState = state;
  if (library_->BeginSave(kSaveFile) != 0) {
    state = kFailed;
    return;
  }
  RecordDB profile;
  profileAccess_->SaveToRecord(profile);
  kiv::MemoryStream bytes;
  profile.storageType = RecordDB::kStorageBinary;
  profile.Save(bytes);
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.Content().size);
  // A chunk that fails ends the write pass; EndSave then reports it.
  library_->WriteSaveChunk(bytes.Data(), size);
  state = kUploading;
  uploadAgain_ = false;
  if (Internet()) {
    const std::int32_t started = library_->EndSave(Description(size), true, QueueResult(), this);
    if (started != 0) {
      // An upload that could not start gets no callback here, so its failure is fed through the
      // ordinary handler, which restores state and leaves the stopwatch running.
      Result result;
      result.kind = SaveGameManager::kKindUpload;
      result.code = started;
      OnSaveGameResult(result);
    }
  } else {
    // Offline the pass is still closed, but without description or callback. No result will
    // arrive, so state is put back at once.
    state = savedState;
    library_->EndSave(std::string(), false, {}, nullptr);
  }
}

void CloudAutoSave::RequestUpload(const kiv::String& reason) {
  uploadReason_ = std::string(reason.View());
  // Backdates the start so that 120001 ms appear elapsed, one more than kRetryMs: the next Update
  // with internet uploads. Several requests before that frame merge into one upload with the last
  // reason.
  stopwatchStart_ = OnlineClock::NowMs() - kRetryMs - 1;
  paused_ = false;
  pausedElapsed_ = 0;
}

void CloudAutoSave::DeleteCloudSaves() {
  if (state == kNotReady || !library_) return;
  library_->DeleteCloudSaves();
  // An open choice is withdrawn without an answer, so neither save is accepted by the deletion.
  popups_->Close();
}

// Listing and restoring.

void CloudAutoSave::RefreshIfOnline() {
  if (!Internet()) return;
  // A fresh count allows two tries: a failure at attempts 1 is repeated, one at attempts 2 is
  // final.
  attempts = 0;
  refreshWhenOnline = false;
  RefreshCloudSaves();
}

void CloudAutoSave::RefreshCloudSaves() {
  if (state == kNotReady) {
    listStatus = 4;
    return;
  }
  // While another pass is under way the wish is only noted; Update calls again each frame until
  // state allows it.
  if (state != kReady && state != kListingRetry && state != kIdle && state != kFailed) {
    listingRequested = true;
    return;
  }
  listStatus = 1;
  saveStatus = 1;
  ++attempts;
  cloudSaves_.clear();
  std::int32_t count = 0;
  // Neither this list nor the count is read; the saves arrive through the callback and are moved
  // into cloudSaves_ by the result handler.
  SaveGameManager::Results unused;
  if (library_ && library_->GetCloudSaves(count, unused, true, QueueResult(), this) == 0) {
    state = kListing;
  } else {
    state = kFailed;
    listStatus = 5;
  }
  listingRequested = false;
}

// Can be called again every frame while restoreRequested is set. From kReady it first starts a
// listing; from kIdle or kRestoreRetry it looks up the key and starts the download; in busy states
// the request just stays set.
void CloudAutoSave::RequestRestore(const std::string& key) {
  restoreKey = key;
  restoreRequested = true;
  switch (state) {
    case kReady:
      RefreshIfOnline();
      return;
    case kIdle:
    case kRestoreRetry: {
      // Status 1 in these states means the matter is settled, for instance after AcceptLocalSave,
      // so the request is dropped without an error.
      if (listStatus == 1) {
        restoreRequested = false;
        return;
      }
      if (listStatus != 0) {
        state = kFailed;
        saveStatus = 5;
        restoreRequested = false;
        return;
      }
      const CloudSave* found = nullptr;
      for (const auto& save : cloudSaves_) {
        // There is no early exit, so with duplicate keys the last match is used.
        if (save->GetKey() == key) found = save.get();
      }
      restoreRequested = false;
      if (!found) {
        saveStatus = 3;
        // No save has this key, so the local profile is uploaded instead.
        Upload(kiv::String("FirsSave"), true);
        return;
      }
      if (!library_ || library_->RestoreCloudSave(kSaveFile, found, true, QueueResult(), this) != 0) {
        state = kFailed;
      } else {
        state = kRestoring;
        ++attempts;
      }
      return;
    }
    case kFailed:
      restoreRequested = false;
      saveStatus = 5;
      return;
    default:
      return;
  }
}

// Results.

SaveGameManager::Callback CloudAutoSave::QueueResult() const {
  return [queue = queue_](std::int32_t kind, SaveGameManager::Results& results, std::int32_t code, void*) {
    Result result;
    result.kind = kind;
    // The callback captures only the queue and ignores its context pointer, so it touches no field
    // of the auto-save from the worker's thread.
    result.code = code;
    // A listing's saves become ours; an upload's one save is the request's and is not kept.
    if (kind == SaveGameManager::kKindList) result.saves = std::move(results);
    std::lock_guard<std::mutex> lock(queue->lock);
    queue->results.push_back(std::move(result));
  };
}

void CloudAutoSave::ApplyResults() {
  std::vector<Result> ready;
  {
    std::lock_guard<std::mutex> lock(queue_->lock);
    if (queue_->results.empty()) return;
    // A result is applied once its worker has ended, so that the next request of its slot starts.
    for (auto it = queue_->results.begin(); it != queue_->results.end();) {
      // A result whose worker still runs stays queued for a later frame; the others keep their
      // order.
      if (library_ && library_->IsWorkerRunning(SlotOf(it->kind))) {
        ++it;
        continue;
      }
      ready.push_back(std::move(*it));
      it = queue_->results.erase(it);
    }
  }
  // Handled outside the lock, because a handler may start a new request whose callback takes the
  // same mutex.
  for (Result& result : ready) OnSaveGameResult(result);
}

void CloudAutoSave::OnSaveGameResult(Result& result) {
  const std::int32_t code = result.code;
  switch (result.kind) {
    case SaveGameManager::kKindList:
      // A missing table of contents is a final answer and is not retried, unlike the other
      // failures.
      if (code == SaveGameManager::kNoToc) {
        listStatus = 2;
        state = kFailed;
        attempts = 0;
        checkConflict = true;
      } else if (code != 0) {
        // The first failure arrives with attempts at 1 and is repeated; the second arrives with 2
        // and gives up.
        if (attempts > 1) {
          listStatus = 5;
          state = kFailed;
          attempts = 0;
          checkConflict = true;
        } else {
          listingRequested = true;
          state = kListingRetry;
        }
      } else {
        cloudSaves_ = std::move(result.saves);
        listStatus = 0;
        attempts = 0;
        state = kIdle;
        const CloudSave* newest = nullptr;
        for (const auto& save : cloudSaves_) {
          if (!newest || save->date > newest->date) newest = save.get();
        }
        // State is kIdle and listStatus 0 by now, which RequestRestore needs to start the download
        // at once. An empty listing starts nothing here.
        if (newest) RequestRestore(newest->GetKey());
      }
      return;
    case SaveGameManager::kKindUpload: {
      // On failure the stopwatch keeps running from zero, so the next try comes two minutes after
      // the result, not after the request.
      ResetStopwatch();
      if (code == 0 && !uploadAgain_) {
        PauseStopwatch();
        pausedElapsed_ = 0;
        LocalDateTime now;
        now.SetNow();
        nextUploadDate.SetFromTime(static_cast<std::int64_t>(now.ToEpochSeconds()) + kDaySeconds);
        if (profileAccess_) {
          profileAccess_->SetCloudSaveDate(static_cast<std::int64_t>(nextUploadDate.ToEpochSeconds()));
          profileAccess_->SetPendingCloudSave(false, kiv::String());
        }
      } else if (code == 0) {
        // A newer save waits: it goes out on the next frame.
        stopwatchStart_ = OnlineClock::NowMs() - kRetryMs - 1;
        uploadAgain_ = false;
      }
      state = savedState;
      return;
    }
    case SaveGameManager::kKindCustomerCare:
      if (code == 0) {
        const bool loaded = LoadDownloadedSave(careFileName);
        attempts = 0;
        if (loaded) {
          // Loading has set kIdle; the state from before the customer-care download replaces it.
          // After a failed load kFailed stands.
          state = savedState;
          saveStatus = 0;
          if (resolver_) resolver_->saveLoaded = true;
        }
      } else if (attempts > 1) {
        saveStatus = 5;
        attempts = 0;
        state = kFailed;
      } else {
        careRestoreRequested = true;
        state = kCareRetry;
      }
      return;
    default:
      if (code == 0) {
        const bool loaded = LoadDownloadedSave(kSaveFile);
        attempts = 0;
        if (loaded) {
          state = kIdle;
          saveStatus = 0;
        }
        // Set after a failed load too; CheckConflict then returns early because saveStatus is not
        // 0.
        checkConflict = true;
      } else if (attempts <= 1) {
        restoreRequested = true;
        state = kRestoreRetry;
      } else {
        saveStatus = 5;
        attempts = 0;
        state = kFailed;
        checkConflict = true;
      }
      return;
  }
}

// Reads a downloaded file into downloaded_ and sets state to kIdle or kFailed. The failure paths
// also set saveStatus, but on success the caller must set it to 0.
bool CloudAutoSave::LoadDownloadedSave(const std::string& name) {
  if (state == kNotReady || !library_) {
    saveStatus = 4;
    state = kFailed;
    return false;
  }
  if (library_->OpenSaveForReading(name) != 0) {
    saveStatus = 2;
    state = kFailed;
    return false;
  }
  std::vector<std::uint8_t> bytes;
  const std::int32_t read = library_->ReadSaveChunk(bytes);
  bool loaded = false;
  if (read != 0) {
    // Drops whatever an earlier download left, so that old data is not compared with the profile.
    downloaded_->Clear();
    saveStatus = read == SaveGameManager::kNoPass ? 2 : 5;
    state = kFailed;
  } else {
    kiv::MemoryViewStream stream(static_cast<const void*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    downloaded_->storageType = RecordDB::kStorageBinary;
    if (downloaded_->Load(stream)) {
      state = kIdle;
      loaded = true;
    } else {
      // Bytes that are no record database are an unreadable download.
      downloaded_->Clear();
      saveStatus = 2;
      state = kFailed;
    }
  }
  // Closes the pass after a failed read or parse as well; only a failed open returns without it.
  library_->CloseSave();
  return loaded;
}

// The conflict check and the ordinary choice.

void CloudAutoSave::CheckConflict() {
  checkConflict = false;
  if (resolver_) {
    // The ordinary restore is asked for again and runs once the resolver is gone, since its record
    // shares downloaded_ with the customer-care save.
    restoreRequested = true;
    popups_->Close();
    return;
  }
  if (saveStatus != 0 || state != kIdle) return;
  ProfileManager* profiles = ProfileManager::Instance();
  if (!profiles) return;
  const SaveSummary local = profiles->GetSaveSummary();
  const SaveSummary cloud = SaveSummary::FromRecord(*downloaded_);
  // One larger count is enough. A cloud save with 4 buddies and 10 stars against a local one with
  // 3 and 40 opens the choice; equal counts do not. Rings play no part.
  if (cloud.characters > local.characters || cloud.buddies > local.buddies || cloud.stars > local.stars) {
    popups_->ShowChoice();
    return;
  }
  if (library_) library_->DiscardCustomerCareSave();
  listStatus = 1;
}

void CloudAutoSave::AcceptLocalSave() {
  if (library_) library_->DiscardCustomerCareSave();
  listStatus = 1;
  // With the record cleared and saveStatus at 1, a later CheckConflict finds nothing to compare.
  downloaded_->Clear();
  saveStatus = 1;
  if (ProfileManager* profiles = ProfileManager::Instance())
    profiles->SaveProgress(true, kiv::String("AcceptLocalSave"));
}

void CloudAutoSave::AcceptRemoteSave() {
  // The restore placed the cloud save in "savefile.dat" already; no customer-care save waits, so
  // the library is not asked to accept one.
  ApplyRestoredSave();
  // Must follow ApplyRestoredSave, which loads the profile from this record.
  downloaded_->Clear();
  saveStatus = 1;
  if (ProfileManager* profiles = ProfileManager::Instance())
    profiles->SaveProgress(true, kiv::String("AcceptRemoteSave"));
  if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->Hub().sigRemoteSaveAccepted.Emit();
}

void CloudAutoSave::KeepLocalAgainstCustomerCare() { AcceptLocalSave(); }

void CloudAutoSave::AcceptCustomerCareSave() {
  // The customer-care save becomes the save file; the old one stays as the backup.
  if (library_ && library_->IsCustomerCareSaveWaiting()) library_->AcceptCustomerCareSave(kSaveFile);
  ApplyRestoredSave();
  downloaded_->Clear();
  saveStatus = 1;
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(true, kiv::String("AcceptCCSave"));
  if (AppTrackingManager* tracking = AppTrackingManager::Instance()) tracking->Hub().sigCustomerCareSaveAccepted.Emit();
}

// Loads downloaded_ into the running profile and tells the game around it. The settings,
// notification and level-select steps run even if loading fails; only the purchase flags depend on
// it.
bool CloudAutoSave::ApplyRestoredSave() {
  if (environment_.saveRestored) environment_.saveRestored();
  const bool loaded = profileAccess_ && profileAccess_->LoadFromRecord(*downloaded_);
  ProfileManager* profiles = ProfileManager::Instance();
  if (profiles) {
    profiles->GetLocalSettings()->isSnsNotConnectWarnShown = true;
    profiles->GetLocalSettings()->Commit();
  }
  if (environment_.writeLocalSettings) environment_.writeLocalSettings();
  if (profiles && profiles->GetProfile()->changed) {
    // Cleared before notifying, so a change that a listener makes stays marked.
    profiles->GetProfile()->changed = false;
    profiles->NotifyProfileChanged();
  }
  if (environment_.refreshLevelSelect) environment_.refreshLevelSelect();
  if (loaded && environment_.resetPurchaseFlags) environment_.resetPurchaseFlags();
  return loaded;
}

// Customer care.

void CloudAutoSave::StartConflictResolution(const Json::Value& message, bool optional) {
  if (resolver_) return;
  resolver_ = std::make_unique<CloudConflict>(*this, message, optional);
  if (library_) library_->accountType = kAccountType;
  // The download is only requested here; Update starts it when state allows.
  careRestoreRequested = true;
}

// Needs a resolver, which Update checks before calling, because the order's message is read from
// it.
void CloudAutoSave::StartCustomerCareRestore() {
  careRestoreRequested = false;
  if (state != kReady && state != kIdle && state != kCareRetry && state != kFailed) {
    careRestoreRequested = true;
    return;
  }
  std::string outName;
  if (!library_ || library_->RestoreCustomerCareSave(resolver_->Message(), outName, true, QueueResult(), this) != 0) {
    state = kFailed;
    saveStatus = 5;
    return;
  }
  if (!outName.empty()) careFileName = outName;
  // Only the first try records the state. A retry comes from kCareRetry, and restoring that
  // afterwards would leave the auto-save in a retry state.
  if (attempts == 0) savedState = state;
  state = kCareDownloading;
  saveStatus = 1;
  ++attempts;
}

std::shared_ptr<CloudSavePopUp> CloudAutoSave::OpenPopUp(const CloudPopUpRequest& request) {
  return environment_.openPopUp ? environment_.openPopUp(request) : nullptr;
}
