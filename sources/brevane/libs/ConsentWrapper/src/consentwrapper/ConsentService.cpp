/*
 * Runs the consent service from its start to a stored choice: Initialize loads the state file and
 * queues FinishStart, and clicks become choices that StoreChoices keeps in memory and writes back.
 * One mutex guards the mutable state, apart from the atomic log level. Methods that call
 * callbacks, listeners or the screen hook change the state under the lock, copy what they need,
 * release it and then call out, because the mutex is not recursive and the callee may call back
 * in. LoadLocked, SaveLocked and FolderLocked expect the caller to hold it.
 */
#include "consentwrapper/ConsentService.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "stream/AtomicFile.h"
#include "thread/MainThreadQueue.h"

namespace consentwrapper {

namespace {

constexpr const char* kStateFolder = "consent";
constexpr const char* kStateFile = "consent_choices.json";
constexpr std::uint32_t kPrivateFileMode = 0600;

// The mutex and the slot are function-local statics, built on first use, so Shared() also works
// when another file's static initialisation calls it.
std::mutex& SharedMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<ConsentService>& SharedSlot() {
  static std::shared_ptr<ConsentService> service;
  return service;
}

// An exact, case-sensitive match: "fr" passes, "FR" and "fr-FR" do not.
bool HasLanguage(const std::string& code) {
  const std::vector<std::string>& languages = ConsentLanguages();
  return std::find(languages.begin(), languages.end(), code) != languages.end();
}

// Stands in while the game has installed no pop-up: says so once, shows nothing. The game has no
// consent pop-up yet, so this is information, not a fault.
class NoConsentUi final : public ConsentUi {
 public:
  void ShowNotice(NativeUIHandle /*container*/) override { Say(); }
  void HideNotice() override {}
  void ShowPreferences(NativeUIHandle /*container*/, std::int32_t /*view*/) override { Say(); }
  void HidePreferences() override {}

 private:
  void Say() {
    // exchange returns the old value, so when several threads arrive together exactly one sees
    // false and logs.
    if (said_.exchange(true)) return;
    KIV_LOG(kiv::kLogInfo, "[ConsentService] no consent pop-up is installed: the screens are not shown\n");
  }
  std::atomic<bool> said_{false};
};

}  // namespace

// The test and the creation share one lock, so two first calls get the same service. The caller
// shares ownership, and its pointer stays valid after ResetShared.
std::shared_ptr<ConsentService> ConsentService::Shared() {
  std::lock_guard lock(SharedMutex());
  std::shared_ptr<ConsentService>& slot = SharedSlot();
  if (!slot) slot = std::make_shared<ConsentService>();
  return slot;
}

void ConsentService::ResetShared() {
  std::lock_guard lock(SharedMutex());
  SharedSlot().reset();
}

ConsentService::ConsentService() : ConsentService(Settings()) {}

// choices_ starts as the whole catalogue disabled, so status queries have an entry for each known
// id even before a load. absentUi_ is const and set here, so the screen methods can use it after
// they have released the lock.
ConsentService::ConsentService(Settings settings)
    : settings_(std::move(settings)),
      choices_(ConsentChoices::All(false)),
      absentUi_(std::make_shared<NoConsentUi>()) {}

ConsentService::~ConsentService() = default;

// ---- Start ----

void ConsentService::OnReady(std::function<void()> callback) {
  if (!callback) return;
  {
    std::lock_guard lock(mutex_);
    // FinishStart sets ready_ and takes the list under this same lock. A callback is therefore
    // either queued in time for it or sees ready_ and runs at once, never lost between the two.
    if (!ready_) {
      readyCallbacks_.push_back(std::move(callback));
      return;
    }
  }
  callback();
}

// Unlike OnReady, this does not replay an event that has passed: a callback added after the error
// was reported is not called for it.
void ConsentService::OnError(std::function<void(const std::string&)> callback) {
  if (!callback) return;
  std::lock_guard lock(mutex_);
  errorCallbacks_.push_back(std::move(callback));
}

void ConsentService::AddEventListener(std::shared_ptr<ServiceEventListener> listener) {
  if (!listener) return;
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void ConsentService::Initialize(const InitializeParameters& parameters) {
  {
    std::lock_guard lock(mutex_);
    if (started_) {
      KIV_LOG(kiv::kLogWarning, "[ConsentService] already started: the second start changes nothing\n");
      return;
    }
    // Set under the same lock as the test above, so of two concurrent calls just one goes on to
    // load and post.
    started_ = true;
    const std::string& locale = kiv::PlatformConfig::Instance().localeLanguage;
    // The caller's language wins, then the platform's, and otherwise language_ keeps its value.
    // With "it" asked for and a "de" locale the result is "de"; with "it" for both it stays "en"
    // unless it was changed earlier.
    if (parameters.languageCode && HasLanguage(*parameters.languageCode)) {
      language_ = *parameters.languageCode;
    } else if (HasLanguage(locale)) {
      language_ = locale;
    }
    // Loading ends before FinishStart is posted, so hasChoice_ is settled when FinishStart decides
    // about the notice.
    LoadLocked();
  }
  if (InfoLogging()) KIV_LOG(kiv::kLogInfo, "[ConsentService] starting\n");
  // Ready (or the start error) arrives at the next drain, also when started on the main thread.
  std::weak_ptr<ConsentService> weak = weak_from_this();
  // The weak pointer keeps the queue from prolonging the service's life: if the service is gone by
  // the drain, the task does nothing. It needs a service owned by a shared_ptr, since otherwise
  // weak is empty and the start never finishes.
  auto finish = [weak] {
    if (std::shared_ptr<ConsentService> self = weak.lock()) self->FinishStart();
  };
  kiv::MainThreadQueue::Instance().PostAfter(0, std::move(finish));
}

void ConsentService::FinishStart() {
  std::optional<std::string> error;
  std::vector<std::function<void()>> ready;
  std::vector<std::function<void(const std::string&)>> errorCallbacks;
  bool showNotice = false;
  {
    std::lock_guard lock(mutex_);
    if (startError_) {
      // The error is consumed here, and ready_ stays false on this path, so clicks go on being
      // ignored and the ready callbacks stay queued.
      error = std::move(startError_);
      startError_.reset();
      errorCallbacks = errorCallbacks_;
    } else {
      ready_ = true;
      // Swapping empties the member list, so each ready callback runs once. The error list above
      // is copied instead and keeps its entries.
      ready.swap(readyCallbacks_);
      // Mirrors the test in SetupUI: whichever of the two runs second sees both flags set and
      // shows the notice. With the UI set up first, it is shown from here; with ready first, from
      // SetupUI.
      showNotice = uiSetUp_ && !hasChoice_;
    }
  }
  if (error) {
    KIV_LOG(kiv::kLogWarning, "[ConsentService] the start failed: %s\n", error->c_str());
    for (const auto& callback : errorCallbacks) callback(*error);
    return;
  }
  if (InfoLogging()) KIV_LOG(kiv::kLogInfo, "[ConsentService] ready\n");
  // Ready callbacks run before the notice, so a pop-up that one of them installs with SetUi is the
  // one that shows it. If a callback has already shown the notice, the call below does nothing.
  for (const auto& callback : ready) callback();
  if (showNotice) ShowNotice();
}

// FinishStart reads the error, not Initialize, so it still takes effect when set after Initialize
// but before the queue drains.
void ConsentService::FailNextStart(std::string description) {
  std::lock_guard lock(mutex_);
  startError_ = std::move(description);
}

// May come before or after ready. A second call replaces the container for later screens, while a
// notice already visible is not shown again in it.
void ConsentService::SetupUI(NativeUIHandle containerController) {
  bool showNotice = false;
  {
    std::lock_guard lock(mutex_);
    container_ = containerController;
    uiSetUp_ = true;
    showNotice = ready_ && !hasChoice_;
  }
  if (showNotice) ShowNotice();
}

void ConsentService::SetLogLevel(std::uint8_t minLevel) { logLevel_.store(minLevel); }

std::uint8_t ConsentService::LogLevel() const { return logLevel_.load(); }

// Lower levels let more through: 0 and 1 write the information lines, while 2 and the initial 16
// suppress them.
bool ConsentService::InfoLogging() const { return logLevel_.load() <= kLogLevelInfo; }

// ---- Events and screens ----

void ConsentService::Report(Event event) {
  std::vector<std::shared_ptr<ServiceEventListener>> listeners;
  {
    std::lock_guard lock(mutex_);
    // Iterating over a copy lets a listener add another listener or call the service; one added
    // during an event first hears the next event.
    listeners = listeners_;
  }
  for (const auto& listener : listeners) {
    // event is a pointer to a member, so one loop serves all events. A callback the listener left
    // empty is skipped.
    const std::function<void()>& callback = (*listener).*event;
    if (callback) callback();
  }
}

void ConsentService::SetUi(std::shared_ptr<ConsentUi> ui) {
  std::lock_guard lock(mutex_);
  ui_ = std::move(ui);
}

void ConsentService::ShowNotice() {
  std::shared_ptr<ConsentUi> ui;
  NativeUIHandle container = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (noticeVisible_) return;
    // Set before the hook is called, so a nested or concurrent ShowNotice returns early, and a
    // listener that asks IsNoticeVisible already gets true.
    noticeVisible_ = true;
    // The copied pointer keeps the hook alive through the call, even if SetUi replaces it
    // meanwhile.
    ui = ui_;
    container = container_;
  }
  (ui ? *ui : *absentUi_).ShowNotice(container);
  Report(&ServiceEventListener::onShowNotice);
}

void ConsentService::HideNotice() {
  std::shared_ptr<ConsentUi> ui;
  {
    std::lock_guard lock(mutex_);
    if (!noticeVisible_) return;
    noticeVisible_ = false;
    // This is the hook installed now, which is not necessarily the one that showed the notice:
    // after a swap, the new hook gets the hide.
    ui = ui_;
  }
  (ui ? *ui : *absentUi_).HideNotice();
  Report(&ServiceEventListener::onHideNotice);
}

void ConsentService::ShowPreferences(NativeUIHandle controller, std::int32_t view) {
  std::shared_ptr<ConsentUi> ui;
  NativeUIHandle container = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Only a repeat of the same view is dropped. Going from purposes to vendors while the screen
    // is up calls the hook and reports the event again, with no hide in between.
    if (preferencesVisible_ && preferencesView_ == view) return;
    preferencesVisible_ = true;
    preferencesView_ = view;
    ui = ui_;
    container = controller ? controller : container_;
  }
  (ui ? *ui : *absentUi_).ShowPreferences(container, view);
  Report(&ServiceEventListener::onShowPreferences);
}

void ConsentService::HidePreferences() {
  std::shared_ptr<ConsentUi> ui;
  {
    std::lock_guard lock(mutex_);
    if (!preferencesVisible_) return;
    preferencesVisible_ = false;
    ui = ui_;
  }
  (ui ? *ui : *absentUi_).HidePreferences();
  Report(&ServiceEventListener::onHidePreferences);
}

// click is the start of the logged sentence, so callers pass a phrase that reads on into "before
// the service is ready is ignored".
bool ConsentService::ReadyForClicks(const char* click) {
  std::lock_guard lock(mutex_);
  if (ready_) return true;
  KIV_LOG(kiv::kLogWarning, "[ConsentService] %s before the service is ready is ignored\n", click);
  return false;
}

// Listeners get the click, then consent-changed if the status changed, then the hide. The choice
// is already stored when the notice goes, so a listener to the hide sees the new status.
void ConsentService::ClickNoticeAgree() {
  if (!ReadyForClicks("a click on the notice's agree")) return;
  Report(&ServiceEventListener::onNoticeClickAgree);
  SetUserAgreeToAll();
  HideNotice();
}

void ConsentService::ClickNoticeDisagree() {
  if (!ReadyForClicks("a click on the notice's disagree")) return;
  Report(&ServiceEventListener::onNoticeClickDisagree);
  SetUserDisagreeToAll();
  HideNotice();
}

void ConsentService::ClickNoticeMoreInfo() {
  if (!ReadyForClicks("a click on the notice's more info")) return;
  Report(&ServiceEventListener::onNoticeClickMoreInfo);
  // The notice goes first so that the two screens are not up together. The null below falls back
  // to the container given to SetupUI.
  HideNotice();
  ShowPreferences(nullptr, kPreferencesViewPurposes);
}

void ConsentService::ClickPreferencesAgreeToAll() {
  if (!ReadyForClicks("a click on the preferences' agree to all")) return;
  Report(&ServiceEventListener::onPreferencesClickAgreeToAll);
  SetUserAgreeToAll();
  HidePreferences();
}

void ConsentService::ClickPreferencesDisagreeToAll() {
  if (!ReadyForClicks("a click on the preferences' disagree to all")) return;
  Report(&ServiceEventListener::onPreferencesClickDisagreeToAll);
  SetUserDisagreeToAll();
  HidePreferences();
}

void ConsentService::ClickPreferencesSaveChoices(const std::map<std::string, bool>& purposes,
                                                 const std::map<std::string, bool>& vendors) {
  if (!ReadyForClicks("a click on the preferences' save")) return;
  Report(&ServiceEventListener::onPreferencesClickSaveChoices);
  ConsentChoices choices;
  {
    std::lock_guard lock(mutex_);
    // Starting from the current choices is what lets ids absent from both maps keep their values.
    choices = choices_;
  }
  std::size_t unknown = 0;
  // Works on the copy and only overwrites entries that exist, so an unknown id cannot enter the
  // stored tables. Given {"cookies": true, "x": true}, cookies is enabled and unknown becomes 1.
  auto apply = [&unknown](const std::map<std::string, bool>& given, std::map<std::string, bool>& known) {
    for (const auto& [id, enabled] : given) {
      const auto found = known.find(id);
      if (found == known.end()) {
        ++unknown;
      } else {
        found->second = enabled;
      }
    }
  };
  apply(purposes, choices.purposes);
  apply(vendors, choices.vendors);
  if (unknown) KIV_LOG(kiv::kLogWarning, "[ConsentService] %zu unknown purpose or vendor ids skipped\n", unknown);
  if (StoreChoices(choices)) Report(&ServiceEventListener::onConsentChanged);
  HidePreferences();
}

// ---- Queries and choices ----

bool ConsentService::IsReady() {
  std::lock_guard lock(mutex_);
  return ready_;
}

bool ConsentService::IsNoticeVisible() {
  std::lock_guard lock(mutex_);
  return noticeVisible_;
}

bool ConsentService::IsPreferencesVisible() {
  std::lock_guard lock(mutex_);
  return preferencesVisible_;
}

// Returns copies taken under one lock, so purposes and vendors belong to the same choice. Before a
// choice is stored, every entry is false.
UserStatus ConsentService::GetCurrentUserStatus() {
  std::lock_guard lock(mutex_);
  UserStatus status;
  status.purposes = choices_.purposes;
  status.vendors = choices_.vendors;
  status.consentString = std::string();  // no outside party reads this service's choices
  return status;
}

void ConsentService::UpdateSelectedLanguage(const std::string& languageCode) {
  if (!HasLanguage(languageCode)) {
    KIV_LOG(kiv::kLogWarning, "[ConsentService] no texts in language \"%s\": the selection stays\n",
            languageCode.c_str());
    return;
  }
  std::lock_guard lock(mutex_);
  language_ = languageCode;
}

std::string ConsentService::SelectedLanguage() const {
  std::lock_guard lock(mutex_);
  return language_;
}

NativeUIHandle ConsentService::Container() const {
  std::lock_guard lock(mutex_);
  return container_;
}

bool ConsentService::IsUserConsentStatusPartial() {
  std::lock_guard lock(mutex_);
  return hasChoice_ && choices_.IsPartial();
}

bool ConsentService::ShouldUserStatusBeCollected() {
  std::lock_guard lock(mutex_);
  return !hasChoice_;
}

bool ConsentService::IsConsentRequired() { return true; }

bool ConsentService::SetUserAgreeToAll() {
  const bool changed = StoreChoices(ConsentChoices::All(true));
  if (changed) Report(&ServiceEventListener::onConsentChanged);
  return changed;
}

bool ConsentService::SetUserDisagreeToAll() {
  const bool changed = StoreChoices(ConsentChoices::All(false));
  if (changed) Report(&ServiceEventListener::onConsentChanged);
  return changed;
}

bool ConsentService::StoreChoices(const ConsentChoices& choices) {
  std::lock_guard lock(mutex_);
  // Refusing all on a first run changes no value, as choices_ is already all false, yet returns
  // true because hasChoice_ was false. A second refusal returns false.
  const bool changed = !hasChoice_ || !(choices_ == choices);
  choices_ = choices;
  hasChoice_ = true;
  // Saved even when nothing changed, so repeating a choice also retries a write that failed
  // earlier.
  SaveLocked();
  return changed;
}

std::optional<std::string> ConsentService::GetTranslatedText(const std::string& key) {
  const std::map<std::string, std::string>* texts = ConsentTexts(key);
  if (!texts) return std::nullopt;
  // SelectedLanguage locks the mutex itself, so this method must not be called with it held. The
  // text tables are constant and need no lock.
  const std::string language = SelectedLanguage();
  auto found = texts->find(language);
  if (found == texts->end()) found = texts->find("en");
  if (found == texts->end()) return std::nullopt;
  return found->second;
}

std::optional<std::map<std::string, std::string>> ConsentService::GetText(const std::string& key) {
  const std::map<std::string, std::string>* texts = ConsentTexts(key);
  if (!texts) return std::nullopt;
  return *texts;
}

std::uint64_t ConsentService::GetTotalVendorCount() { return ConsentVendors().size(); }

// Counted from the catalogue on each call: with its five vendors, three of them flagged iab, the
// counts are 5, 3 and 2 non-IAB.
std::uint64_t ConsentService::GetIABVendorCount() {
  const std::vector<ConsentVendor>& vendors = ConsentVendors();
  return static_cast<std::uint64_t>(
      std::count_if(vendors.begin(), vendors.end(), [](const ConsentVendor& vendor) { return vendor.iab; }));
}

std::uint64_t ConsentService::GetNonIABVendorCount() { return GetTotalVendorCount() - GetIABVendorCount(); }

// Reports no event and shows no notice itself. ready_, the language and the visible screens stay
// as they are; a later ShowNotice or SetupUI brings the notice back.
void ConsentService::Reset() {
  std::lock_guard lock(mutex_);
  hasChoice_ = false;
  choices_ = ConsentChoices::All(false);
  std::error_code error;
  const std::string path = FolderLocked() + "/" + kStateFile;
  // remove also returns false when there was no file, but then error is clear, so resetting
  // without a stored choice logs nothing.
  if (!std::filesystem::remove(path, error) && error) {
    KIV_LOG(kiv::kLogWarning, "[ConsentService] cannot remove the stored choice \"%s\": %s\n", path.c_str(),
            error.message().c_str());
  }
  if (InfoLogging()) KIV_LOG(kiv::kLogInfo, "[ConsentService] the stored choice is forgotten\n");
}

// ---- The state file ----

std::string ConsentService::FolderLocked() const {
  if (!settings_.folder.empty()) return settings_.folder;
  // No separator is added here, so the preferences text has to end with its own.
  return kiv::FolderText(kiv::PlatformConfig::Instance().preferences) + kStateFolder;
}

// Locks the mutex, so code that already holds it builds the path from FolderLocked instead.
std::string ConsentService::StateFilePath() const {
  std::lock_guard lock(mutex_);
  return FolderLocked() + "/" + kStateFile;
}

void ConsentService::LoadLocked() {
  // The no-choice state is set first, so each early return below leaves it in place.
  hasChoice_ = false;
  choices_ = ConsentChoices::All(false);
  const std::string path = FolderLocked() + "/" + kStateFile;
  std::error_code error;
  // A missing file is the normal first run and is not logged.
  if (!std::filesystem::exists(path, error)) return;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    KIV_LOG(kiv::kLogWarning, "[ConsentService] cannot read the stored choice \"%s\": consent is asked for again\n",
            path.c_str());
    return;
  }
  // Checked before reading, so an oversized file is never brought into memory. With the default
  // cap, 65536 bytes are accepted and 65537 are not.
  if (size > settings_.maxStateFileBytes) {
    KIV_LOG(kiv::kLogWarning,
            "[ConsentService] the stored choice \"%s\" is larger than %llu bytes: consent is "
            "asked for again\n",
            path.c_str(), static_cast<unsigned long long>(settings_.maxStateFileBytes));
    return;
  }
  std::vector<std::uint8_t> bytes;
  if (!kiv::stream::ReadWholeFile(path, bytes)) {
    KIV_LOG(kiv::kLogWarning, "[ConsentService] cannot read the stored choice \"%s\": consent is asked for again\n",
            path.c_str());
    return;
  }
  std::size_t skipped = 0;
  const std::optional<ConsentChoices> read =
      ReadConsentState(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &skipped);
  if (!read) {
    KIV_LOG(kiv::kLogWarning,
            "[ConsentService] the stored choice \"%s\" is not a consent state file: consent is "
            "asked for again\n",
            path.c_str());
    return;
  }
  if (skipped) KIV_LOG(kiv::kLogWarning, "[ConsentService] %zu unknown ids in the stored choice skipped\n", skipped);
  choices_ = *read;
  hasChoice_ = true;
}

void ConsentService::SaveLocked() {
  const std::string folder = FolderLocked();
  const std::string text = WriteConsentState(choices_);
  // The folder has to exist before the file can be written, and if it cannot be made the write is
  // not tried. On failure the choice in memory stands and callers are not told; only the log shows
  // it.
  if (!kiv::stream::MakePrivateFolder(folder) ||
      !kiv::stream::WriteFileAtomically(folder + "/" + kStateFile, text.data(), text.size(), kPrivateFileMode)) {
    KIV_LOG(kiv::kLogError, "[ConsentService] cannot store the choice in \"%s\": it holds until the game ends\n",
            folder.c_str());
  }
}

}  // namespace consentwrapper
