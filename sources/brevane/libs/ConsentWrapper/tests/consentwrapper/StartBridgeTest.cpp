/*
 * Drives LinuxConsentBinding against a recording SDK and checks what reaches the service, how
 * often and in which order, along with the result codes and log lines. The tests share one
 * recorder and one binding from the fixture. Work done through OffMainThread stands for calls from
 * other threads, whose effects on the service wait in a queue until Drain runs them. Because the
 * service starts once per process, a test that needs another real start calls ResetProcessFlags
 * first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConsentTestSupport.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "consentwrapper/ListenerRegistry.h"

namespace {

using consenttest::RecordingSdk;
using consentwrapper::LinuxConsentBinding;
using consentwrapper::ServiceEventListener;

class ConsentStart : public consenttest::ConsentTest {
 protected:
  // Must stay declared before binding_, whose initializer copies this pointer; members are built
  // in declaration order.
  std::shared_ptr<RecordingSdk> sdk_ = std::make_shared<RecordingSdk>();
  LinuxConsentBinding binding_{sdk_};
  // Only the address serves as the native handle; the number stored here plays no part.
  int handle_ = 0;
};

TEST_F(ConsentStart, ANullHandleGivesFiveAndLeavesTheWrapperUninitialised) {
  binding_.Initialize(&handle_, "key", "", "", "");  // a handle first, so storing null shows
  // Without this reset the process would count as started and the later start of fresh would never
  // reach the SDK, as TwoStartsStartTheServiceOnceInRegistrationOrder shows for a second wrapper.
  LinuxConsentBinding::ResetProcessFlags();
  LinuxConsentBinding fresh(sdk_);
  // Drops the calls and log lines of the first start, so the empty list and the single log entry
  // below speak for the refused start alone.
  sdk_->ClearSent();
  log_->Clear();
  EXPECT_EQ(fresh.Initialize(nullptr, "key", "", "", "").code, consentwrapper::kInvalidNativeUiHandle);
  EXPECT_EQ(fresh.StoredNativeUIHandle(), nullptr);
  EXPECT_FALSE(fresh.IsInitialized());
  EXPECT_TRUE(sdk_->Sent().empty());  // no start
  ASSERT_EQ(log_->Entries().size(), 1u);
  EXPECT_EQ(log_->Entries()[0].message, "Invalid nativeUIHandle object!");
  EXPECT_EQ(log_->Entries()[0].method, "consentwrapper::LinuxConsentBinding::Initialize");

  // The refused attempt has not used up the one start of the process: the same wrapper succeeds
  // with a handle, and the service sees its first start since the reset.
  EXPECT_EQ(fresh.Initialize(&handle_, "key", "", "", "").code, consentwrapper::kSuccess);
  EXPECT_EQ(sdk_->Count("Initialize"), 1u);
  // This wrapper was already started, yet the answer is the handle error and not
  // kAlreadyInitialized, so the null check has to come before the repeat check.
  EXPECT_EQ(binding_.Initialize(nullptr, "key", "", "", "").code, consentwrapper::kInvalidNativeUiHandle);
  EXPECT_EQ(binding_.StoredNativeUIHandle(), nullptr);  // stored, also when null
  EXPECT_TRUE(binding_.IsInitialized());                // the flag keeps its value
}

TEST_F(ConsentStart, TwoStartsStartTheServiceOnceInRegistrationOrder) {
  EXPECT_EQ(binding_.Initialize(&handle_, "key", "", "", "").code, consentwrapper::kSuccess);
  EXPECT_EQ(binding_.Initialize(&handle_, "key", "", "", "").code, consentwrapper::kAlreadyInitialized);
  LinuxConsentBinding later(sdk_);  // a later wrapper in the same process starts nothing either
  // Two guards are told apart here. A repeat on the same wrapper is answered with
  // kAlreadyInitialized, while a new wrapper gets kSuccess although the process-wide guard keeps
  // it from starting the service again.
  EXPECT_EQ(later.Initialize(&handle_, "key", "", "", "").code, consentwrapper::kSuccess);
  // The whole list is compared, so callbacks and event listener must be registered before
  // Initialize; an event raised by the start itself then finds them in place.
  EXPECT_EQ(sdk_->Sent(), (std::vector<std::string>{"OnReady", "OnError", "AddEventListener", "Initialize"}));
  // Three calls were made and each logs the version line, including the repeat, which adds its own
  // line after passing this point.
  EXPECT_EQ(log_->Count("Consent Wrapper version 1.2.2 Initialize called!"), 3u);
  EXPECT_EQ(log_->Count("Consent Wrapper already initialized!"), 1u);
}

TEST_F(ConsentStart, ConcurrentStartsStartTheServiceOnce) {
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<LinuxConsentBinding>> bindings;
  // A wrapper per thread means no start is refused by its own flag, which leaves the process-wide
  // guard as the thing tested. The vector is filled before the threads begin, since each thread
  // holds a reference to its element and growth would move the elements.
  for (int t = 0; t < 6; ++t) bindings.push_back(std::make_unique<LinuxConsentBinding>(sdk_));
  for (auto& binding : bindings) {
    threads.emplace_back([&binding, this] { binding->Initialize(&handle_, "key", "", "", ""); });
  }
  // Joined before draining, so that each start has queued whatever it is going to queue.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(Drain(), 1u);
  EXPECT_EQ(sdk_->Count("Initialize"), 1u);
}

TEST_F(ConsentStart, OnlyGivenTextsArePassedAndTheKeyAlways) {
  struct Case {
    const char* key;
    const char* notice;
    const char* country;
    const char* region;
  } cases[] = {{"", "", "", ""}, {"0123", "notice", "FR", "IDF"}};
  for (const Case& c : cases) {
    // Without a reset per case the second start would stay inside the wrapper and starts would be
    // empty.
    LinuxConsentBinding::ResetProcessFlags();
    sdk_->starts.clear();
    LinuxConsentBinding binding(sdk_);
    binding.Initialize(&handle_, c.key, c.notice, c.country, c.region);
    ASSERT_EQ(sdk_->starts.size(), 1u);
    const consentwrapper::InitializeParameters& p = sdk_->starts[0];
    EXPECT_EQ(p.apiKey, c.key);
    // Turns an empty text into no value: "" is expected as nullopt, "FR" as an optional holding
    // "FR". The key is compared directly above because it is passed even when empty.
    auto given = [](const char* text) { return *text ? std::optional<std::string>(text) : std::nullopt; };
    EXPECT_EQ(p.noticeId, given(c.notice));
    EXPECT_EQ(p.countryCode, given(c.country));
    EXPECT_EQ(p.regionCode, given(c.region));
    // Initialize has no argument for these settings, so they must reach the service unset.
    EXPECT_FALSE(p.languageCode || p.localConfigurationPath || p.remoteConfigurationUrl || p.providerId);
    EXPECT_FALSE(p.disableRemoteConfig || p.isUnderage);
  }
}

TEST_F(ConsentStart, SetupUiWaitsForAStartAndHappensOnceWithTheHandleOfItsRun) {
  binding_.SetupUI();  // before any start: nothing, and nothing remembered
  EXPECT_TRUE(sdk_->Sent().empty());
  // Run on another thread so that the set-up is queued and not performed at once; that leaves room
  // to change the handle before Drain.
  OffMainThread([&] {
    binding_.Initialize(&handle_, "key", "", "", "");
    binding_.SetupUI();
    binding_.SetupUI();  // once only
  });
  int other = 0;
  // Answered as a repeat start, this call still replaces the stored handle. The set-up reads the
  // handle when it runs, hence &other and not &handle_ below.
  binding_.Initialize(&other, "key", "", "", "");  // stored before the queued set-up runs
  Drain();
  EXPECT_EQ(sdk_->Count("SetupUI"), 1u);
  EXPECT_EQ(sdk_->containers, std::vector<consentwrapper::NativeUIHandle>{&other});
  // The set-up stays done for later calls too, here one from the main thread.
  binding_.SetupUI();
  EXPECT_EQ(sdk_->Count("SetupUI"), 1u);
}

TEST_F(ConsentStart, SetLogLevelReachesTheServiceWithoutAnyCheck) {
  // No start has happened, and the level still goes through. From the main thread it arrives at
  // once, while the 17 sent from another thread appears only after Drain.
  binding_.SetLogLevel(2);
  OffMainThread([&] { binding_.SetLogLevel(17); });
  EXPECT_EQ(sdk_->Sent(), std::vector<std::string>{"SetLogLevel:2"});
  Drain();
  EXPECT_EQ(sdk_->Sent(), (std::vector<std::string>{"SetLogLevel:2", "SetLogLevel:17"}));
}

// Each of the service's thirteen callbacks, reported from a thread of its own, reaches the
// listeners as its own event, on that thread.
TEST_F(ConsentStart, EachServiceEventReachesTheListenersOnTheReportingThread) {
  consenttest::RecordingListener listener;
  consentwrapper::ListenerRegistry::Instance().Add(&listener);
  binding_.Initialize(&handle_, "key", "", "", "");
  // Stops the test before an absent event listener is dereferenced or an empty callback is called.
  ASSERT_TRUE(sdk_->readyCallback && sdk_->errorCallback && sdk_->eventListener);
  const ServiceEventListener& events = *sdk_->eventListener;
  struct Row {
    std::function<void()> report;
    const char* heard;
  } rows[] = {
      {sdk_->readyCallback, "Ready"},
      {[this] { sdk_->errorCallback("no network"); }, "Error:no network"},
      {events.onConsentChanged, "ConsentChanged"},
      {events.onShowNotice, "ShowNotice"},
      {events.onHideNotice, "HideNotice"},
      {events.onShowPreferences, "ShowPreferences"},
      {events.onHidePreferences, "HidePreferences"},
      {events.onPreferencesClickSaveChoices, "PreferencesClickSaveChoices"},
      {events.onPreferencesClickAgreeToAll, "PreferencesClickAgreeToAll"},
      {events.onPreferencesClickDisagreeToAll, "PreferencesClickDisagreeToAll"},
      {events.onNoticeClickAgree, "NoticeClickAgree"},
      {events.onNoticeClickMoreInfo, "NoticeClickMoreInfo"},
      {events.onNoticeClickDisagree, "NoticeClickDisagree"},
  };
  for (const Row& row : rows) {
    // Calling an empty std::function throws, so a callback left unset is reported here under its
    // event name.
    ASSERT_TRUE(row.report) << row.heard;
    listener.Clear();
    std::thread::id reporter;
    OffMainThread([&] {
      reporter = std::this_thread::get_id();
      row.report();
    });
    // There is no Drain before this read: the events are delivered directly inside the callback,
    // which the thread comparison below confirms.
    const auto heard = listener.All();
    ASSERT_EQ(heard.size(), 1u) << row.heard;
    EXPECT_EQ(heard[0].event, row.heard);
    EXPECT_EQ(heard[0].thread, reporter) << row.heard;
  }
}

TEST_F(ConsentStart, AnErrorReportedBeforeAnyListenerReachesALaterOne) {
  binding_.Initialize(&handle_, "key", "", "", "");
  sdk_->errorCallback("start failed");
  consenttest::RecordingListener late;
  consentwrapper::ListenerRegistry::Instance().Add(&late);
  // The error is kept while nobody listens and is handed over during Add itself, since nothing is
  // drained in between.
  EXPECT_EQ(late.Events(), std::vector<std::string>{"Error:start failed"});
}

}  // namespace
