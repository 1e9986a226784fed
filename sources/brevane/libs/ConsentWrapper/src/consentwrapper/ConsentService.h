#pragma once
// consentwrapper::ConsentService: the library's own small consent service, which stands in on
// Linux for an outside consent platform. It is not a consent platform: its consent string is empty
// and accepted by no outside party.
//
// It keeps the user's choices of its purposes and vendors (ConsentState.h) in a JSON file in the
// preferences folder ("consent/consent_choices.json", written whole at 0600 in a 0700 folder) and
// asks for consent until a choice is stored, and again after a reset. A state file that cannot be
// read, or is larger than its cap, counts as no choice yet and is logged.
//
// Start: Initialize reads the stored choices and posts the ready event (or an error injected with
// FailNextStart) to the main-thread queue; it is reported at the queue's next drain. Once ready,
// and once the UI is set up, the notice is shown when consent must be collected.
//
// The notice and the preferences are shown and hidden through a hook (ConsentUi), so that the game
// can show its own pop-up; the pop-up reports the player's clicks with the Click operations. Every
// event is reported on the thread whose call caused it, with no lock of the service held.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "consentwrapper/ConsentSdk.h"
#include "consentwrapper/ConsentState.h"

namespace consentwrapper {

// The hook that shows the service's screens. Called on the thread that shows or hides them (the
// main thread when the wrapper asks).
class ConsentUi {
 public:
  virtual ~ConsentUi() = default;
  virtual void ShowNotice(NativeUIHandle container) = 0;
  virtual void HideNotice() = 0;
  // view: kPreferencesViewPurposes or kPreferencesViewVendors.
  virtual void ShowPreferences(NativeUIHandle container, std::int32_t view) = 0;
  virtual void HidePreferences() = 0;
};

class ConsentService : public ConsentSdk, public std::enable_shared_from_this<ConsentService> {
 public:
  struct Settings {
    // Folder of the state file; empty: "consent" in the platform configuration's preferences folder.
    std::string folder;
    // The largest state file read; a larger one counts as no choice.
    std::uint64_t maxStateFileBytes = 64 * 1024;
  };

  // The minimum log level at and below which the service writes its information lines (the
  // platform's levels: 0 default, 1 info, 2 debug, 16 error, 17 fault); warnings are always written.
  static constexpr std::uint8_t kLogLevelInfo = 1;
  static constexpr std::uint8_t kLogLevelError = 16;

  // The process's service, the one the wrapper's factory binds to.
  static std::shared_ptr<ConsentService> Shared();
  // Tests only: the next Shared() makes a fresh service.
  static void ResetShared();

  ConsentService();
  explicit ConsentService(Settings settings);
  ~ConsentService() override;
  ConsentService(const ConsentService&) = delete;
  ConsentService& operator=(const ConsentService&) = delete;

  // --- ConsentSdk ---
  // A ready callback given once the service is ready is called at once.
  void OnReady(std::function<void()> callback) override;
  void OnError(std::function<void(const std::string& description)> callback) override;
  void AddEventListener(std::shared_ptr<ServiceEventListener> listener) override;
  // Only the first call starts the service; later ones are logged and change nothing.
  void Initialize(const InitializeParameters& parameters) override;
  void SetupUI(NativeUIHandle containerController) override;
  void SetLogLevel(std::uint8_t minLevel) override;
  // Showing what is shown, or hiding what is hidden, does nothing and reports nothing.
  void ShowNotice() override;
  void HideNotice() override;
  // A null controller shows in the container the UI was set up with.
  void ShowPreferences(NativeUIHandle controller, std::int32_t view) override;
  void HidePreferences() override;
  bool IsReady() override;
  bool IsNoticeVisible() override;
  bool IsPreferencesVisible() override;
  UserStatus GetCurrentUserStatus() override;
  // A language the text table does not have is logged and leaves the selection as it was.
  void UpdateSelectedLanguage(const std::string& languageCode) override;
  // A choice is stored, with some purposes or vendors enabled and some not.
  bool IsUserConsentStatusPartial() override;
  // No choice is stored (consent is always required here).
  bool ShouldUserStatusBeCollected() override;
  bool IsConsentRequired() override;
  // Enables (disables) every purpose and vendor and stores the choice; true, and a consent-changed
  // event, when the status changed (the first stored choice always does).
  bool SetUserAgreeToAll() override;
  bool SetUserDisagreeToAll() override;
  // The text in the selected language, else in English.
  std::optional<std::string> GetTranslatedText(const std::string& key) override;
  std::optional<std::map<std::string, std::string>> GetText(const std::string& key) override;
  std::uint64_t GetTotalVendorCount() override;
  std::uint64_t GetIABVendorCount() override;
  std::uint64_t GetNonIABVendorCount() override;
  // Forgets the stored choice (memory and file); consent is asked for again.
  void Reset() override;

  // --- The hook and the player's clicks on it ---
  // Null: no pop-up (logged once when a screen would be shown).
  void SetUi(std::shared_ptr<ConsentUi> ui);
  // Each reports its click, then what it changes: agree or disagree with all, then the screen is
  // hidden; "more info" hides the notice and shows the preferences.
  void ClickNoticeAgree();
  void ClickNoticeDisagree();
  void ClickNoticeMoreInfo();
  void ClickPreferencesAgreeToAll();
  void ClickPreferencesDisagreeToAll();
  // The choices given for known purposes and vendors (others keep theirs; unknown ids are logged).
  void ClickPreferencesSaveChoices(const std::map<std::string, bool>& purposes,
                                   const std::map<std::string, bool>& vendors);

  // The next start fails with this description, reported as the error event.
  void FailNextStart(std::string description);

  std::string StateFilePath() const;
  std::string SelectedLanguage() const;
  std::uint8_t LogLevel() const;
  NativeUIHandle Container() const;

 private:
  using Event = std::function<void()> ServiceEventListener::*;

  void FinishStart();
  void Report(Event event);
  // Stores the choice (memory and file); true when the status changed.
  bool StoreChoices(const ConsentChoices& choices);
  void LoadLocked();
  void SaveLocked();
  std::string FolderLocked() const;
  bool InfoLogging() const;
  bool ReadyForClicks(const char* click);

  mutable std::mutex mutex_;
  Settings settings_;
  bool started_ = false;
  bool ready_ = false;
  bool uiSetUp_ = false;
  bool noticeVisible_ = false;
  bool preferencesVisible_ = false;
  std::int32_t preferencesView_ = kPreferencesViewPurposes;
  NativeUIHandle container_ = nullptr;
  bool hasChoice_ = false;
  ConsentChoices choices_;
  std::string language_ = "en";
  std::atomic<std::uint8_t> logLevel_{kLogLevelError};
  std::optional<std::string> startError_;
  std::vector<std::function<void()>> readyCallbacks_;
  std::vector<std::function<void(const std::string&)>> errorCallbacks_;
  std::vector<std::shared_ptr<ServiceEventListener>> listeners_;
  std::shared_ptr<ConsentUi> ui_;
  // Stands in while no pop-up is installed: says so once, shows nothing.
  const std::shared_ptr<ConsentUi> absentUi_;
};

}  // namespace consentwrapper
