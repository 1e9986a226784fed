#pragma once
// consentwrapper::ConsentImpl: the wrapper's common class and the base of every platform binding:
// the one table of consent operations, the initialised flag, and what each operation does where a
// binding does not provide it. Before Initialize such an operation logs "Consent Wrapper not
// initialized!" and answers code 1; after it, code 4 without a log entry.
#include <atomic>
#include <cstdint>
#include <string>

#include "consentwrapper/Results.h"

namespace consentwrapper {

class ConsentImpl {
 public:
  ConsentImpl() = default;
  ConsentImpl(const ConsentImpl&) = delete;
  ConsentImpl& operator=(const ConsentImpl&) = delete;
  virtual ~ConsentImpl() = default;

  virtual void SetLogLevel(std::uint8_t level);
  // Writes the version entry and sets the initialised flag once: 0 for the call that set it, 2
  // (and a failure entry) for every later one. The arguments are for the bindings.
  virtual Result Initialize(NativeUIHandle nativeUIHandle, const ApiKey& apiKey, const NoticeId& noticeId,
                            const CountryCode& countryCode, const RegionCode& regionCode);
  virtual void SetupUI();
  virtual Result ShowNotice();
  virtual Result HideNotice();
  virtual Result ShowPreferences();
  virtual Result HidePreferences();
  virtual Result ShowVendors();
  virtual BoolResult IsReady();
  virtual BoolResult IsNoticeVisible();
  virtual BoolResult IsPreferencesVisible();
  virtual BoolResult GetConsentStatus(const std::string& vendorId);
  virtual BoolResult GetConsentStatusForPurpose(const std::string& purposeId);
  virtual Result UpdateSelectedLanguage(const std::string& languageCode);
  virtual StringResult GetIABConsentString();
  virtual BoolResult IsUserConsentStatusPartial();
  virtual BoolResult ShouldConsentBeCollected();
  virtual BoolResult IsConsentRequired();
  virtual BoolResult SetUserAgreeToAll();
  virtual BoolResult SetUserDisagreeToAll();
  virtual StringResult GetTranslatedText(const std::string& key);
  virtual StringResult GetText(const std::string& key);
  virtual IntResult GetTotalVendorCount();
  virtual IntResult GetIABVendorCount();
  virtual IntResult GetNonIABVendorCount();
  virtual Result ResetData();

  bool IsInitialized() const { return initialized_.load(); }

 private:
  // Set once by Initialize, never cleared for the life of the object.
  std::atomic<bool> initialized_{false};
};

}  // namespace consentwrapper
