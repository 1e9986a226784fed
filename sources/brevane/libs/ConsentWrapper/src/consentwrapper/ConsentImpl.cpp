/*
 * Answers every consent operation for which a binding has no override. Initialize flips one atomic
 * flag, and the operations that return a result load that flag and hand it, with their own call
 * site, to a single helper that picks the code. No operation here shows a screen, looks anything
 * up or records a choice, so the flag is the only state.
 */
#include "consentwrapper/ConsentImpl.h"

#include "consentwrapper/Log.h"

namespace consentwrapper {

namespace {

// The code of an operation a binding does not provide; the caller's site names the operation in the
// entry written before Initialize.
std::int32_t UnprovidedCode(bool initialized, const CallSite& site) {
  // The flag was loaded by the caller, so a call racing with the first Initialize may still log
  // and answer kNotInitialized just after the flag is set.
  if (initialized) return kNotProvided;
  WriteEntry(site, kEntryFailure, "Consent Wrapper not initialized!");
  return kNotInitialized;
}

}  // namespace

void ConsentImpl::SetLogLevel(std::uint8_t /*level*/) {}

Result ConsentImpl::Initialize(NativeUIHandle /*nativeUIHandle*/, const ApiKey& /*apiKey*/,
                               const NoticeId& /*noticeId*/, const CountryCode& /*countryCode*/,
                               const RegionCode& /*regionCode*/) {
  // Written before the flag is tested, so a repeated call leaves this entry as well as the failure
  // entry.
  WriteEntry(CONSENTWRAPPER_HERE, kEntryInfo, "Consent Wrapper version {} Initialize called!", kVersion);
  bool expected = false;
  // Test and set are one step, so of several simultaneous calls exactly one gets kSuccess. The
  // strong form matters: the weak one may fail spuriously and report a first call as a repeat.
  if (initialized_.compare_exchange_strong(expected, true)) return Result{kSuccess};
  WriteEntry(CONSENTWRAPPER_HERE, kEntryFailure, "Consent Wrapper already initialized!");
  return Result{kAlreadyInitialized};
}

void ConsentImpl::SetupUI() {}

// The call site is taken here, not in the helper, so that the log entry points at this operation.
Result ConsentImpl::ShowNotice() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

Result ConsentImpl::HideNotice() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

Result ConsentImpl::ShowPreferences() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

Result ConsentImpl::HidePreferences() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

Result ConsentImpl::ShowVendors() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

BoolResult ConsentImpl::IsReady() { return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

BoolResult ConsentImpl::IsNoticeVisible() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::IsPreferencesVisible() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::GetConsentStatus(const std::string& /*vendorId*/) {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::GetConsentStatusForPurpose(const std::string& /*purposeId*/) {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

Result ConsentImpl::UpdateSelectedLanguage(const std::string& /*languageCode*/) {
  return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

StringResult ConsentImpl::GetIABConsentString() {
  return StringResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::IsUserConsentStatusPartial() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::ShouldConsentBeCollected() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

// A caller must check the code before the value: kNotInitialized or kNotProvided means there is no
// answer, not that consent is unnecessary.
BoolResult ConsentImpl::IsConsentRequired() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::SetUserAgreeToAll() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

BoolResult ConsentImpl::SetUserDisagreeToAll() {
  return BoolResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

StringResult ConsentImpl::GetTranslatedText(const std::string& /*key*/) {
  return StringResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

StringResult ConsentImpl::GetText(const std::string& /*key*/) {
  return StringResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

// Not derived from the two counts below, so a binding that overrides only those still answers
// kNotProvided here.
IntResult ConsentImpl::GetTotalVendorCount() {
  return IntResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

IntResult ConsentImpl::GetIABVendorCount() {
  return IntResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

IntResult ConsentImpl::GetNonIABVendorCount() {
  return IntResult{{}, UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)};
}

// Leaves the initialised flag set, so an Initialize after it still answers kAlreadyInitialized.
Result ConsentImpl::ResetData() { return Result{UnprovidedCode(initialized_.load(), CONSENTWRAPPER_HERE)}; }

}  // namespace consentwrapper
