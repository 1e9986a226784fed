#pragma once
// consentwrapper::ConsentSdk: the messages the Linux binding sends to a consent service and the
// callbacks it registers with it. The library's own ConsentService answers them; tests put a
// recording stand-in in its place to see exactly what the binding sends.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "consentwrapper/Results.h"

namespace consentwrapper {

// The user's current status: each purpose and vendor, enabled or not, and the consent string
// (absent when the service has none).
struct UserStatus {
  std::map<std::string, bool> purposes;
  std::map<std::string, bool> vendors;
  std::optional<std::string> consentString;
};

// What the service is started with. Absent values are not given.
struct InitializeParameters {
  std::string apiKey;
  std::optional<std::string> localConfigurationPath;
  std::optional<std::string> remoteConfigurationUrl;
  std::optional<std::string> providerId;
  bool disableRemoteConfig = false;
  std::optional<std::string> languageCode;
  std::optional<std::string> noticeId;
  std::optional<std::string> countryCode;
  std::optional<std::string> regionCode;
  bool isUnderage = false;
};

// The service's event listener: the eleven screen and choice events (an unset one is not called).
struct ServiceEventListener {
  std::function<void()> onConsentChanged;
  std::function<void()> onShowNotice;
  std::function<void()> onHideNotice;
  std::function<void()> onNoticeClickAgree;
  std::function<void()> onNoticeClickMoreInfo;
  std::function<void()> onNoticeClickDisagree;
  std::function<void()> onShowPreferences;
  std::function<void()> onHidePreferences;
  std::function<void()> onPreferencesClickSaveChoices;
  std::function<void()> onPreferencesClickAgreeToAll;
  std::function<void()> onPreferencesClickDisagreeToAll;
};

// The preferences screen's views.
inline constexpr std::int32_t kPreferencesViewPurposes = 0;
inline constexpr std::int32_t kPreferencesViewVendors = 2;

class ConsentSdk {
 public:
  virtual ~ConsentSdk() = default;

  // Start and callbacks. The service reports its events on the thread that causes them; ready and
  // a start error come from the main thread.
  virtual void OnReady(std::function<void()> callback) = 0;
  virtual void OnError(std::function<void(const std::string& description)> callback) = 0;
  virtual void AddEventListener(std::shared_ptr<ServiceEventListener> listener) = 0;
  virtual void Initialize(const InitializeParameters& parameters) = 0;
  virtual void SetupUI(NativeUIHandle containerController) = 0;
  virtual void SetLogLevel(std::uint8_t minLevel) = 0;

  // Screens (sent on the main thread).
  virtual void ShowNotice() = 0;
  virtual void HideNotice() = 0;
  virtual void ShowPreferences(NativeUIHandle controller, std::int32_t view) = 0;
  virtual void HidePreferences() = 0;

  // Queries and choices.
  virtual bool IsReady() = 0;
  virtual bool IsNoticeVisible() = 0;
  virtual bool IsPreferencesVisible() = 0;
  virtual UserStatus GetCurrentUserStatus() = 0;
  virtual void UpdateSelectedLanguage(const std::string& languageCode) = 0;
  virtual bool IsUserConsentStatusPartial() = 0;
  virtual bool ShouldUserStatusBeCollected() = 0;
  virtual bool IsConsentRequired() = 0;
  // True when the user's status changed.
  virtual bool SetUserAgreeToAll() = 0;
  virtual bool SetUserDisagreeToAll() = 0;
  // The text in the selected language; absent for an unknown key.
  virtual std::optional<std::string> GetTranslatedText(const std::string& key) = 0;
  // The text in every language, by language code; absent for an unknown key.
  virtual std::optional<std::map<std::string, std::string>> GetText(const std::string& key) = 0;
  virtual std::uint64_t GetTotalVendorCount() = 0;
  virtual std::uint64_t GetIABVendorCount() = 0;
  virtual std::uint64_t GetNonIABVendorCount() = 0;
  // Forgets the user's choices.
  virtual void Reset() = 0;
};

}  // namespace consentwrapper
