/*
 * Checks the parts around the platform binding: the common ConsentImpl on its own, the facade
 * handed out by CreateInstance, and the listener registry. ConsentImpl alone shows what an
 * operation answers when no binding provides it, while the facade tests show calls passing through
 * to LinuxConsentBinding. The pure registry tests build a local ListenerRegistry; the factory test
 * looks at the process-wide one, which is tied to the facade's lifetime.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ConsentTestSupport.h"
#include "consentwrapper/ConsentImpl.h"
#include "consentwrapper/ConsentWrapper.h"
#include "consentwrapper/ListenerRegistry.h"

namespace {

using consentwrapper::ConsentImpl;
using consentwrapper::ListenerRegistry;

class ConsentCore : public consenttest::ConsentTest {};

// Every operation of the table that a binding may leave out, called on the common class; each
// answers its code with the value false, 0 or the empty text.
struct Unprovided {
  // Compared with the method part of the log entry, so it must be the exact method name.
  const char* name;
  std::function<std::int32_t(ConsentImpl&)> call;
};

std::vector<Unprovided> UnprovidedOperations() {
  auto r = [](auto result) { return result.code; };
  // Stricter than the helpers in BindingTest: no call in this table is expected to succeed, so a
  // value of true gives -1 whatever the code is. The helpers for numbers and texts follow the same
  // rule.
  auto b = [](consentwrapper::BoolResult result) { return result.value ? -1 : result.code; };
  auto i = [](consentwrapper::IntResult result) { return result.value != 0 ? -1 : result.code; };
  auto s = [](consentwrapper::StringResult result) { return result.value.empty() ? result.code : -1; };
  return {
      {"ShowNotice", [=](ConsentImpl& c) { return r(c.ShowNotice()); }},
      {"HideNotice", [=](ConsentImpl& c) { return r(c.HideNotice()); }},
      {"ShowPreferences", [=](ConsentImpl& c) { return r(c.ShowPreferences()); }},
      {"HidePreferences", [=](ConsentImpl& c) { return r(c.HidePreferences()); }},
      {"ShowVendors", [=](ConsentImpl& c) { return r(c.ShowVendors()); }},
      {"IsReady", [=](ConsentImpl& c) { return b(c.IsReady()); }},
      {"IsNoticeVisible", [=](ConsentImpl& c) { return b(c.IsNoticeVisible()); }},
      {"IsPreferencesVisible", [=](ConsentImpl& c) { return b(c.IsPreferencesVisible()); }},
      {"GetConsentStatus", [=](ConsentImpl& c) { return b(c.GetConsentStatus("101")); }},
      {"GetConsentStatusForPurpose", [=](ConsentImpl& c) { return b(c.GetConsentStatusForPurpose("cookies")); }},
      {"UpdateSelectedLanguage", [=](ConsentImpl& c) { return r(c.UpdateSelectedLanguage("fr")); }},
      {"GetIABConsentString", [=](ConsentImpl& c) { return s(c.GetIABConsentString()); }},
      {"IsUserConsentStatusPartial", [=](ConsentImpl& c) { return b(c.IsUserConsentStatusPartial()); }},
      {"ShouldConsentBeCollected", [=](ConsentImpl& c) { return b(c.ShouldConsentBeCollected()); }},
      {"IsConsentRequired", [=](ConsentImpl& c) { return b(c.IsConsentRequired()); }},
      {"SetUserAgreeToAll", [=](ConsentImpl& c) { return b(c.SetUserAgreeToAll()); }},
      {"SetUserDisagreeToAll", [=](ConsentImpl& c) { return b(c.SetUserDisagreeToAll()); }},
      {"GetTranslatedText", [=](ConsentImpl& c) { return s(c.GetTranslatedText("notice.title")); }},
      {"GetText", [=](ConsentImpl& c) { return s(c.GetText("notice.title")); }},
      {"GetTotalVendorCount", [=](ConsentImpl& c) { return i(c.GetTotalVendorCount()); }},
      {"GetIABVendorCount", [=](ConsentImpl& c) { return i(c.GetIABVendorCount()); }},
      {"GetNonIABVendorCount", [=](ConsentImpl& c) { return i(c.GetNonIABVendorCount()); }},
      {"ResetData", [=](ConsentImpl& c) { return r(c.ResetData()); }},
  };
}

TEST_F(ConsentCore, UnprovidedOperationsAnswerOneBeforeInitializeAndFourAfter) {
  const auto operations = UnprovidedOperations();
  // Pins the size of the table, so a row added or dropped has to be matched here. The 23 are the
  // 21 guarded operations of BindingTest plus IsReady and ResetData.
  ASSERT_EQ(operations.size(), 23u);
  ConsentImpl impl;
  for (const Unprovided& op : operations) {
    log_->Clear();
    EXPECT_EQ(op.call(impl), consentwrapper::kNotInitialized) << op.name;
    const auto entries = log_->Entries();
    ASSERT_EQ(entries.size(), 1u) << op.name;
    EXPECT_EQ(entries[0].message, "Consent Wrapper not initialized!");
    EXPECT_EQ(entries[0].level, consentwrapper::kEntryFailure);
    // The entry names ConsentImpl, the class whose method did the check, not a derived binding.
    EXPECT_EQ(entries[0].method, std::string("consentwrapper::ConsentImpl::") + op.name);
  }
  // The common class accepts a null handle and an empty key; it is the binding that has a use for
  // them.
  ASSERT_EQ(impl.Initialize(nullptr, "", "", "", "").code, consentwrapper::kSuccess);
  log_->Clear();
  for (const Unprovided& op : operations) EXPECT_EQ(op.call(impl), consentwrapper::kNotProvided) << op.name;
  // Unlike the refusal before Initialize, answering 4 writes no log entry.
  EXPECT_TRUE(log_->Entries().empty());
}

TEST_F(ConsentCore, InitializeTwiceGivesZeroThenTwoAndLogsTheVersionEachTime) {
  ConsentImpl impl;
  EXPECT_EQ(impl.Initialize(nullptr, "key", "", "", "").code, consentwrapper::kSuccess);
  EXPECT_EQ(impl.Initialize(nullptr, "key", "", "", "").code, consentwrapper::kAlreadyInitialized);
  EXPECT_TRUE(impl.IsInitialized());
  // The version entry is written even by the refused second call, so it does not depend on the
  // outcome. Count compares whole messages: a change of kVersion needs this text changed, and the
  // one in the factory test too.
  EXPECT_EQ(log_->Count("Consent Wrapper version 1.2.2 Initialize called!"), 2u);
  EXPECT_EQ(log_->Count("Consent Wrapper already initialized!"), 1u);
  // Checks the level of each entry by its text: the version line is information, anything else
  // must be a failure.
  for (const auto& entry : log_->Entries()) {
    EXPECT_EQ(entry.method, "consentwrapper::ConsentImpl::Initialize");
    EXPECT_EQ(entry.level, entry.message.starts_with("Consent Wrapper version") ? consentwrapper::kEntryInfo
                                                                                : consentwrapper::kEntryFailure);
  }
}

// Testing and setting the initialised state has to be one atomic step. If they were separate, two
// threads could both find it unset and both answer 0; with eight threads the split must be 1 and
// 7.
TEST_F(ConsentCore, ConcurrentInitializeHasExactlyOneWinner) {
  ConsentImpl impl;
  std::atomic<int> winners{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // The conditional below selects one of the two atomic counters itself, not a copy, so the
      // increment is safe across threads. Any code other than 0 counts as refused.
      const std::int32_t code = impl.Initialize(nullptr, "", "", "", "").code;
      (code == consentwrapper::kSuccess ? winners : refused)++;
    });
  }
  // The counters are read only after all threads have been joined, so no late increment is missed.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(winners.load(), 1);
  EXPECT_EQ(refused.load(), 7);
}

// CreateInstance gives a null pointer while an earlier facade is alive, and works again once that
// one is released.
TEST_F(ConsentCore, FactoryMakesOneFacadeAtATimeAndAFreshOneAfterRelease) {
  testing::internal::CaptureStderr();
  std::shared_ptr<consentwrapper::ConsentWrapper> first = consentwrapper::CreateInstance();
  std::shared_ptr<consentwrapper::ConsentWrapper> second = consentwrapper::CreateInstance();
  // The version text is written once per call without a newline, even by the call that returns
  // null, hence the doubled string.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ConsentWrapper_LibVersion_1.2.2ConsentWrapper_LibVersion_1.2.2");
  ASSERT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(first->IsSupported());

  int handle = 0;
  ASSERT_EQ(first->Initialize(&handle, "key", "").code, consentwrapper::kSuccess);
  EXPECT_TRUE(first->IsSupported());
  consenttest::RecordingListener listener;
  // Registered by address, not owned: the listener has to stay alive until it is removed or the
  // facade is released.
  first->AddListener(&listener);
  EXPECT_EQ(ListenerRegistry::Instance().Count(), 1u);

  first.reset();  // the registry is emptied with the facade
  EXPECT_EQ(ListenerRegistry::Instance().Count(), 0u);
  // Captured and discarded only to keep the version text out of the test output.
  testing::internal::CaptureStderr();
  std::shared_ptr<consentwrapper::ConsentWrapper> fresh = consentwrapper::CreateInstance();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(fresh);
  // Uninitialised: the binding's checks answer 1.
  EXPECT_EQ(fresh->IsReady().code, consentwrapper::kNotInitialized);
  EXPECT_EQ(fresh->ShouldConsentBeCollected().code, consentwrapper::kNotInitialized);
}

TEST_F(ConsentCore, FacadeForwardsToTheBinding) {
  testing::internal::CaptureStderr();
  std::shared_ptr<consentwrapper::ConsentWrapper> wrapper = consentwrapper::CreateInstance();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(wrapper);
  // Before Initialize every forwarded operation answers the binding's 1.
  EXPECT_EQ(wrapper->GetConsentStatus("101").code, consentwrapper::kNotInitialized);
  EXPECT_EQ(wrapper->GetConsentStatusForPurpose("cookies").code, consentwrapper::kNotInitialized);
  EXPECT_EQ(wrapper->GetIABConsentString().code, consentwrapper::kNotInitialized);
  EXPECT_EQ(wrapper->ShowPreferences().code, consentwrapper::kNotInitialized);
  // Four refused calls give four entries, so just one layer logs each refusal; the next check
  // shows that it is the binding and not the facade.
  EXPECT_EQ(log_->Count("Consent Wrapper not initialized!"), 4u);
  EXPECT_EQ(log_->Entries()[0].method, "consentwrapper::LinuxConsentBinding::GetConsentStatus");

  int handle = 0;
  EXPECT_EQ(wrapper->Initialize(&handle, "key", "").code, consentwrapper::kSuccess);
  EXPECT_EQ(wrapper->Initialize(&handle, "key", "").code, consentwrapper::kAlreadyInitialized);
  EXPECT_EQ(wrapper->IsReady().code, consentwrapper::kSuccess);
  // Initialize ran on the main thread and started the service directly, but the ready event is
  // still queued, so the query succeeds with the value false.
  EXPECT_FALSE(wrapper->IsReady().value);  // ready comes with the next drain
  Drain();
  EXPECT_TRUE(wrapper->IsReady().value);
  EXPECT_TRUE(wrapper->ShouldConsentBeCollected().value);
  EXPECT_EQ(wrapper->GetConsentStatusForPurpose("cookies").code, consentwrapper::kSuccess);
}

// The registry remembers that ready was reported and only the latest error. A listener present
// from the start hears "first", ready, "second" as they happen; one added later is told ready and
// "second" before Add returns, and "first" is gone.
TEST_F(ConsentCore, ALateListenerHearsReadyThenTheLastErrorInsideAdd) {
  ListenerRegistry registry;
  consenttest::RecordingListener early;
  registry.Add(&early);
  registry.NotifyError("first");
  registry.NotifyReady();
  registry.NotifyError("second");
  EXPECT_EQ(early.Events(), (std::vector<std::string>{"Error:first", "Ready", "Error:second"}));

  consenttest::RecordingListener late;
  registry.Add(&late);
  EXPECT_EQ(late.Events(), (std::vector<std::string>{"Ready", "Error:second"}));
  // Adding a registered listener again neither repeats the replay nor makes a second entry, so the
  // count stays at 2.
  registry.Add(&late);  // already there: nothing again
  EXPECT_EQ(late.Events().size(), 2u);
  EXPECT_EQ(registry.Count(), 2u);

  registry.Clear();  // forgets ready and the error too
  consenttest::RecordingListener afterClear;
  registry.Add(&afterClear);
  EXPECT_TRUE(afterClear.Events().empty());
}

TEST_F(ConsentCore, NotificationsReachListenersInRegistrationOrderAndRemoveKeepsTheRest) {
  ListenerRegistry registry;
  std::vector<std::string> order;
  // Overrides a single callback to append its name to a vector shared by all instances, which
  // makes the order between listeners visible; each listener's own record could not show it.
  struct Named : consenttest::RecordingListener {
    Named(std::vector<std::string>& order, std::string name) : order(order), name(std::move(name)) {}
    void OnConsentChanged() override { order.push_back(name); }
    std::vector<std::string>& order;
    std::string name;
  };
  Named a(order, "a"), b(order, "b"), c(order, "c"), stranger(order, "x");
  registry.Add(&a);
  registry.Add(&b);
  registry.Add(&c);
  registry.NotifyConsentChanged();
  registry.Remove(&b);
  registry.Remove(&stranger);  // not registered: nothing changes
  registry.Add(nullptr);       // ignored
  registry.NotifyConsentChanged();
  // The first notification gives a, b, c; after b is removed the second gives a, c, with the order
  // of the rest unchanged.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a", "c"}));
  EXPECT_EQ(registry.Count(), 2u);
}

TEST_F(ConsentCore, AListenerCallingBackIntoTheRegistryIsCaughtInDebugBuilds) {
#ifdef NDEBUG
  // With NDEBUG defined the assertion is compiled out, so the test is reported as skipped and does
  // not pass without having checked anything.
  GTEST_SKIP() << "the re-entry check is an assertion";
#else
  // In this style the child process runs the test binary again from the start instead of
  // continuing from a fork, which suits a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Reentrant : consenttest::RecordingListener {
    explicit Reentrant(ListenerRegistry& registry) : registry(registry) {}
    // Removes itself while the registry is in the middle of notifying, which is the call the
    // assertion must stop.
    void OnConsentChanged() override { registry.Remove(this); }
    ListenerRegistry& registry;
  };
  // The block runs in the child process, so the registry and listener are created inside it and
  // the parent's state is untouched. The text at the end is matched against the child's stderr, so
  // rewording the assertion message breaks this test.
  EXPECT_DEATH(
      {
        ListenerRegistry registry;
        Reentrant listener(registry);
        registry.Add(&listener);
        registry.NotifyConsentChanged();
      },
      "called back into the listener registry");
#endif
}

}  // namespace
