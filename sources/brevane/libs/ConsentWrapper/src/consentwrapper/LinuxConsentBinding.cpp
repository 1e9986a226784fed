/*
 * Carries the facade's calls to the consent service and the service's events back to the listener
 * registry. Most operations first pass through Check on the calling thread; screen work is then
 * posted to the main-thread queue, while queries and choices go straight to the service. Two
 * process-wide flags make the service's start and its UI set-up happen once, however many bindings
 * are made. Posted tasks capture shared pointers to the service and to the handle instead of the
 * binding, so they may outlive it.
 */
#include "consentwrapper/LinuxConsentBinding.h"

#include <utility>
#include <vector>

#include "consentwrapper/ConsentService.h"
#include "consentwrapper/ListenerRegistry.h"
#include "ios/UserDefaults.h"
#include "text/Json.h"
// After the project's RapidJSON header: the writer's stack is the one that header guards.
#include <rapidjson/prettywriter.h>
#include "thread/MainThreadQueue.h"

namespace consentwrapper {

namespace {

// Process-wide, never cleared in a run: the service is started and its UI set up once.
std::atomic<bool> sServiceStartRequested{false};
// Raised only by a SetupUI call that finds the start already requested.
std::atomic<bool> sUiSetUp{false};

// The user-defaults keys the IAB consent string is read from when the service has none.
constexpr const char* kTcStringKey = "IABTCF_TCString";
constexpr const char* kConsentStringKey = "IABConsent_ConsentString";

// Turns an empty text into an absent value, so the service can tell "not given" from a text.
std::optional<std::string> Given(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// A key that is present with no bytes gives a present, empty string, not an absent one;
// GetIABConsentString relies on the difference to decide whether to look further.
std::optional<std::string> UserDefaultsText(const char* key) {
  std::vector<std::uint8_t> bytes;
  if (!ios::UserDefaultsGetBytes(key, bytes)) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

// Keeps the low 32 bits and reads them as signed: 4294967301 gives 5, and 4294967295 gives -1.
std::int32_t Low32(std::uint64_t count) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(count)); }

}  // namespace

// The handle starts out null and stays so until Initialize stores one.
LinuxConsentBinding::LinuxConsentBinding(std::shared_ptr<ConsentSdk> sdk)
    : sdk_(std::move(sdk)), handle_(std::make_shared<std::atomic<NativeUIHandle>>(nullptr)) {}

LinuxConsentBinding::~LinuxConsentBinding() = default;

void LinuxConsentBinding::ResetProcessFlags() {
  sServiceStartRequested.store(false);
  sUiSetUp.store(false);
}

// A binding made earlier still holds the service it was given, so tests should make a new binding
// after this.
void LinuxConsentBinding::ResetProcessState() {
  ListenerRegistry::Instance().Clear();
  ResetProcessFlags();
  ConsentService::ResetShared();
}

// Tests initialisation first, so a call that fails both tests reports kNotInitialized. Callers use
// the code as a condition, which works because kSuccess is 0. The readiness answer holds for the
// moment of the call only; a posted task does not test it again.
std::int32_t LinuxConsentBinding::Check(const CallSite& site, bool needReady) {
  if (!IsInitialized()) {
    WriteEntry(site, kEntryFailure, "Consent Wrapper not initialized!");
    return kNotInitialized;
  }
  if (needReady && !sdk_->IsReady()) {
    WriteEntry(site, kEntryFailure, "Consent SDK not ready!");
    return kServiceNotReady;
  }
  return kSuccess;
}

void LinuxConsentBinding::SetLogLevel(std::uint8_t level) {
  // The local copy is what the task captures; capturing sdk_ directly would capture the binding's
  // this pointer, which may be gone when the task runs.
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  kiv::MainThreadQueue::Instance().Post([sdk, level] { sdk->SetLogLevel(level); });
}

Result LinuxConsentBinding::Initialize(NativeUIHandle nativeUIHandle, const ApiKey& apiKey, const NoticeId& noticeId,
                                       const CountryCode& countryCode, const RegionCode& regionCode) {
  // Stored before the null check, so a null handle replaces an earlier one, and tasks still queued
  // will read whatever was stored last.
  handle_->store(nativeUIHandle);
  if (!nativeUIHandle) {
    WriteEntry(CONSENTWRAPPER_HERE, kEntryFailure, "Invalid nativeUIHandle object!");
    return Result{kInvalidNativeUiHandle};
  }
  // The exchange lets exactly one of several concurrent callers start the service. A null handle
  // has returned before this point and leaves the flag down, so a later call can still start it.
  // Once it is up, the key, notice and codes of later calls no longer reach the service from here.
  if (!sServiceStartRequested.exchange(true)) {
    // The API key is always given, also when empty; the other texts only when not empty.
    InitializeParameters parameters;
    parameters.apiKey = apiKey;
    parameters.noticeId = Given(noticeId);
    parameters.countryCode = Given(countryCode);
    parameters.regionCode = Given(regionCode);
    std::shared_ptr<ConsentSdk> sdk = sdk_;
    // The parameters are captured by value, because the caller's strings may be gone when the task
    // runs.
    kiv::MainThreadQueue::Instance().Post([sdk, parameters] {
      // Registered in this order: ready, error, then the event listener with its eleven events.
      ListenerRegistry& registry = ListenerRegistry::Instance();
      // The callbacks refer to the process-wide registry and to nothing in the binding, so they
      // stay usable after the facade and its binding are destroyed.
      sdk->OnReady([&registry] { registry.NotifyReady(); });
      sdk->OnError([&registry](const std::string& description) { registry.NotifyError(description); });
      auto listener = std::make_shared<ServiceEventListener>();
      listener->onConsentChanged = [&registry] { registry.NotifyConsentChanged(); };
      listener->onShowNotice = [&registry] { registry.NotifyShowNotice(); };
      listener->onHideNotice = [&registry] { registry.NotifyHideNotice(); };
      listener->onNoticeClickAgree = [&registry] { registry.NotifyNoticeClickAgree(); };
      listener->onNoticeClickMoreInfo = [&registry] { registry.NotifyNoticeClickMoreInfo(); };
      listener->onNoticeClickDisagree = [&registry] { registry.NotifyNoticeClickDisagree(); };
      listener->onShowPreferences = [&registry] { registry.NotifyShowPreferences(); };
      listener->onHidePreferences = [&registry] { registry.NotifyHidePreferences(); };
      listener->onPreferencesClickSaveChoices = [&registry] { registry.NotifyPreferencesClickSaveChoices(); };
      listener->onPreferencesClickAgreeToAll = [&registry] { registry.NotifyPreferencesClickAgreeToAll(); };
      listener->onPreferencesClickDisagreeToAll = [&registry] { registry.NotifyPreferencesClickDisagreeToAll(); };
      sdk->AddEventListener(std::move(listener));
      // Comes last, so that events reported during the start already find their callbacks in
      // place.
      sdk->Initialize(parameters);
    });
  }
  // Runs on each call with a handle, whether or not this call started the service. Off the main
  // thread it may finish while the start task is still queued.
  return ConsentImpl::Initialize(nativeUIHandle, apiKey, noticeId, countryCode, regionCode);
}

void LinuxConsentBinding::SetupUI() {
  // Tested before the UI flag is raised; the other way round, a call made too early would use up
  // the one set-up and later calls would do nothing.
  if (!sServiceStartRequested.load()) return;
  if (sUiSetUp.exchange(true)) return;
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  std::shared_ptr<std::atomic<NativeUIHandle>> handle = handle_;
  kiv::MainThreadQueue::Instance().Post([sdk, handle] { sdk->SetupUI(handle->load()); });
}

// kSuccess means that the checks passed and the task was handed to the queue, not that the notice
// is on screen. The other show and hide operations follow the same pattern.
Result LinuxConsentBinding::ShowNotice() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  kiv::MainThreadQueue::Instance().Post([sdk] { sdk->ShowNotice(); });
  return Result{kSuccess};
}

Result LinuxConsentBinding::HideNotice() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  kiv::MainThreadQueue::Instance().Post([sdk] { sdk->HideNotice(); });
  return Result{kSuccess};
}

// Differs from ShowVendors only in the view it asks for; both read the handle inside the task, so
// a handle stored after this call but before the task runs is the one used.
Result LinuxConsentBinding::ShowPreferences() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  std::shared_ptr<std::atomic<NativeUIHandle>> handle = handle_;
  kiv::MainThreadQueue::Instance().Post(
      [sdk, handle] { sdk->ShowPreferences(handle->load(), kPreferencesViewPurposes); });
  return Result{kSuccess};
}

Result LinuxConsentBinding::HidePreferences() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  kiv::MainThreadQueue::Instance().Post([sdk] { sdk->HidePreferences(); });
  return Result{kSuccess};
}

Result LinuxConsentBinding::ShowVendors() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  std::shared_ptr<ConsentSdk> sdk = sdk_;
  std::shared_ptr<std::atomic<NativeUIHandle>> handle = handle_;
  kiv::MainThreadQueue::Instance().Post(
      [sdk, handle] { sdk->ShowPreferences(handle->load(), kPreferencesViewVendors); });
  return Result{kSuccess};
}

// A service that is not ready is an answer here, not a failure: the result is false with kSuccess,
// where the other queries give kServiceNotReady.
BoolResult LinuxConsentBinding::IsReady() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, false)) return BoolResult{false, code};
  return BoolResult{sdk_->IsReady(), kSuccess};
}

BoolResult LinuxConsentBinding::IsNoticeVisible() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->IsNoticeVisible(), kSuccess};
}

BoolResult LinuxConsentBinding::IsPreferencesVisible() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->IsPreferencesVisible(), kSuccess};
}

BoolResult LinuxConsentBinding::GetConsentStatus(const std::string& vendorId) {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  // The status is kept in a local because the iterators below point into it; both lookups
  // therefore also see the same state.
  const UserStatus status = sdk_->GetCurrentUserStatus();
  auto found = status.vendors.find(vendorId);
  if (found == status.vendors.end()) {
    std::string bare = vendorId;
    // Erasing at the found position and searching on from there turns "c:abc" into "abc" and
    // "c:x-c:y" into "x-y". An id without "c:" stays as it is, and the second lookup misses again.
    for (std::size_t at = bare.find("c:"); at != std::string::npos; at = bare.find("c:", at)) bare.erase(at, 2);
    found = status.vendors.find(bare);
  }
  // An unknown vendor and a refused one look the same to the caller: false with kSuccess. The end
  // test must come first, as the end iterator may not be dereferenced.
  return BoolResult{found != status.vendors.end() && found->second, kSuccess};
}

// Looks the id up exactly as given, without the second attempt that vendors get.
BoolResult LinuxConsentBinding::GetConsentStatusForPurpose(const std::string& purposeId) {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  const UserStatus status = sdk_->GetCurrentUserStatus();
  const auto found = status.purposes.find(purposeId);
  return BoolResult{found != status.purposes.end() && found->second, kSuccess};
}

Result LinuxConsentBinding::UpdateSelectedLanguage(const std::string& languageCode) {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return Result{code};
  sdk_->UpdateSelectedLanguage(languageCode);
  return Result{kSuccess};
}

StringResult LinuxConsentBinding::GetIABConsentString() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return StringResult{{}, code};
  std::optional<std::string> text = sdk_->GetCurrentUserStatus().consentString;
  // Each fallback runs only while the text is absent, so user defaults are not touched when the
  // service supplies a string, even an empty one.
  if (!text) text = UserDefaultsText(kTcStringKey);
  if (!text) text = UserDefaultsText(kConsentStringKey);
  return StringResult{text.value_or(std::string()), kSuccess};
}

BoolResult LinuxConsentBinding::IsUserConsentStatusPartial() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->IsUserConsentStatusPartial(), kSuccess};
}

BoolResult LinuxConsentBinding::ShouldConsentBeCollected() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->ShouldUserStatusBeCollected(), kSuccess};
}

BoolResult LinuxConsentBinding::IsConsentRequired() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->IsConsentRequired(), kSuccess};
}

// The value is the service's own answer, while the code only says whether the checks let the call
// through; callers need to look at both.
BoolResult LinuxConsentBinding::SetUserAgreeToAll() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->SetUserAgreeToAll(), kSuccess};
}

BoolResult LinuxConsentBinding::SetUserDisagreeToAll() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return BoolResult{false, code};
  return BoolResult{sdk_->SetUserDisagreeToAll(), kSuccess};
}

StringResult LinuxConsentBinding::GetTranslatedText(const std::string& key) {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return StringResult{{}, code};
  // A key without a translation gives the empty text with kSuccess, just like a translation that
  // is empty.
  return StringResult{sdk_->GetTranslatedText(key).value_or(std::string()), kSuccess};
}

StringResult LinuxConsentBinding::GetText(const std::string& key) {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return StringResult{{}, code};
  const std::optional<std::map<std::string, std::string>> texts = sdk_->GetText(key);
  // An unknown key gives the empty text, while a known key with no languages goes on to give "{}".
  if (!texts) return StringResult{{}, kSuccess};
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  writer.StartObject();
  for (const auto& [language, text] : *texts) {
    // Passing the lengths keeps texts with embedded null characters whole. The map yields the
    // languages in sorted order, so equal contents give equal JSON.
    writer.Key(language.data(), static_cast<rapidjson::SizeType>(language.size()));
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  }
  writer.EndObject();
  return StringResult{std::string(buffer.GetString(), buffer.GetSize()), kSuccess};
}

IntResult LinuxConsentBinding::GetTotalVendorCount() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return IntResult{0, code};
  // The code must be looked at before the number, since a failed check also gives 0.
  return IntResult{Low32(sdk_->GetTotalVendorCount()), kSuccess};
}

IntResult LinuxConsentBinding::GetIABVendorCount() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return IntResult{0, code};
  return IntResult{Low32(sdk_->GetIABVendorCount()), kSuccess};
}

IntResult LinuxConsentBinding::GetNonIABVendorCount() {
  if (std::int32_t code = Check(CONSENTWRAPPER_HERE, true)) return IntResult{0, code};
  return IntResult{Low32(sdk_->GetNonIABVendorCount()), kSuccess};
}

// Skips Check and calls the service on the calling thread. The start and UI flags and the stored
// handle are left as they are, so a reset does not make a later Initialize start the service
// again.
Result LinuxConsentBinding::ResetData() {
  sdk_->Reset();
  return Result{kSuccess};
}

}  // namespace consentwrapper
