#pragma once
// consentwrapper::LinuxConsentBinding: the Linux implementation of the consent wrapper. It
// overrides every operation of the common table and carries each out on a consent service (the
// process's ConsentService unless a test hands another).
//
// Checks: every operation but IsReady, ResetData, SetupUI and SetLogLevel answers code 1 (logged)
// before Initialize and code 3 (logged) while the service is not ready, without sending anything
// else to it. IsReady checks only the first; ResetData nothing.
//
// Threads: screen work (showing and hiding the notice and the preferences), the service's start,
// its UI set-up and its log level run on the main thread through kiv::MainThreadQueue: called on
// the main thread they run before the call returns, called elsewhere they are queued in call order
// and the call returns first. Queries and choices are sent on the calling thread.
//
// Start: the first Initialize with a handle in the process starts the service and registers the
// bridge that turns the service's ready, error and eleven screen and choice events into the
// listener registry's notifications, on the thread the service reports them on. The first SetupUI
// after that hands the service its container once. Neither happens again in the process.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "consentwrapper/ConsentImpl.h"
#include "consentwrapper/ConsentSdk.h"
#include "consentwrapper/Log.h"

namespace consentwrapper {

class LinuxConsentBinding : public ConsentImpl {
 public:
  explicit LinuxConsentBinding(std::shared_ptr<ConsentSdk> sdk);
  ~LinuxConsentBinding() override;

  void SetLogLevel(std::uint8_t level) override;
  // 5 (logged) for a null handle, which is stored all the same; otherwise the common Initialize's
  // 0 or 2. Only the first call with a handle in the process starts the service.
  Result Initialize(NativeUIHandle nativeUIHandle, const ApiKey& apiKey, const NoticeId& noticeId,
                    const CountryCode& countryCode, const RegionCode& regionCode) override;
  // Nothing before the service's start was requested; otherwise the first call in the process hands
  // the service the native UI handle stored when the task runs.
  void SetupUI() override;
  Result ShowNotice() override;
  Result HideNotice() override;
  // The preferences (view 0) and their vendors' view (view 2), in the stored native UI handle.
  Result ShowPreferences() override;
  Result HidePreferences() override;
  Result ShowVendors() override;
  BoolResult IsReady() override;
  BoolResult IsNoticeVisible() override;
  BoolResult IsPreferencesVisible() override;
  // The vendor's entry, looked up once more without every "c:" when the id is not found; an id
  // found nowhere gives false with code 0.
  BoolResult GetConsentStatus(const std::string& vendorId) override;
  BoolResult GetConsentStatusForPurpose(const std::string& purposeId) override;
  Result UpdateSelectedLanguage(const std::string& languageCode) override;
  // The service's consent string, else the user defaults' "IABTCF_TCString", else their
  // "IABConsent_ConsentString", else the empty text; a present empty text ends the search. The
  // user defaults are only read.
  StringResult GetIABConsentString() override;
  BoolResult IsUserConsentStatusPartial() override;
  BoolResult ShouldConsentBeCollected() override;
  BoolResult IsConsentRequired() override;
  BoolResult SetUserAgreeToAll() override;
  BoolResult SetUserDisagreeToAll() override;
  StringResult GetTranslatedText(const std::string& key) override;
  // The key's texts by language as pretty-printed JSON; the empty text for an unknown key.
  StringResult GetText(const std::string& key) override;
  // The counts' low 32 bits, read as a signed number.
  IntResult GetTotalVendorCount() override;
  IntResult GetIABVendorCount() override;
  IntResult GetNonIABVendorCount() override;
  // Always 0, before Initialize too.
  Result ResetData() override;

  NativeUIHandle StoredNativeUIHandle() const { return handle_->load(); }

  // Tests only: the process's start and UI set-up flags as a fresh process has them.
  static void ResetProcessFlags();
  // Tests only: the process's consent state as a fresh process has it: no listeners, the start
  // and UI set-up flags clear, and a new shared consent service at its next use.
  static void ResetProcessState();

 private:
  // The code of the checks I (initialised) and, when asked, R (service ready), with the failure
  // entry written under the caller's name.
  std::int32_t Check(const CallSite& site, bool needReady);
  void StartService(const InitializeParameters& parameters);

  std::shared_ptr<ConsentSdk> sdk_;
  // Shared with the queued tasks, which read the handle when they run: a task still queued when
  // the binding is destroyed reads this, never the destroyed binding.
  std::shared_ptr<std::atomic<NativeUIHandle>> handle_;
};

}  // namespace consentwrapper
