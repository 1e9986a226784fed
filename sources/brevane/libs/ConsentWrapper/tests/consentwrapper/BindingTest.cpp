/*
 * Runs LinuxConsentBinding's operations, mostly over a RecordingSdk whose answers the test sets
 * and whose received messages it then compares. One table of guarded operations goes through three
 * states (before Initialize, service not ready, service ready), so result code, log entry and sent
 * messages are checked by the same loops for each row. The remaining tests cover lookups,
 * fallbacks, conversions and threading. Calls made on the test's own thread reach the service at
 * once; screen calls made on a worker reach it only when the main-thread queue is drained.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConsentTestSupport.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "ios/UserDefaults.h"

namespace {

using consenttest::RecordingSdk;
using consentwrapper::LinuxConsentBinding;

class ConsentBinding : public consenttest::ConsentTest {
 protected:
  // An initialised binding over a ready recording service; the start messages are cleared.
  void InitializeOnMain() {
    // On failure ASSERT_EQ leaves only this helper, not the test that called it; the two clears
    // below are then skipped.
    ASSERT_EQ(binding_.Initialize(&handle_, "key", "", "", "").code, consentwrapper::kSuccess);
    sdk_->ClearSent();
    // Initialize writes an information entry of its own; left in place it would break the checks
    // that expect an empty log or exactly one entry.
    log_->Clear();
  }

  // Must stay declared before binding_: members are initialised in declaration order, and binding_
  // takes this pointer.
  std::shared_ptr<RecordingSdk> sdk_ = std::make_shared<RecordingSdk>();
  LinuxConsentBinding binding_{sdk_};
  // Only the address matters, as a recognisable non-null UI handle; the value is not read.
  int handle_ = 0;
};

// The guarded operations, each with the message it sends once the checks pass.
struct Guarded {
  // Also the bare method name expected in log entries ("consentwrapper::LinuxConsentBinding::" +
  // name), so it has to match the method's spelling exactly.
  const char* name;
  // Gives the operation's result code, or -1 when a failed result still carries a value.
  std::function<std::int32_t(LinuxConsentBinding&)> call;
  // Spelled as RecordingSdk records it, with any argument after a colon. It can differ from the
  // name: ShowVendors arrives as "ShowPreferences:2".
  const char* message;
};

// A row added here is covered by all three state tests. IsReady and ResetData are left out because
// they do not follow the common checks: IsReady succeeds while the service is not ready, and
// ResetData needs no Initialize.
std::vector<Guarded> GuardedOperations() {
  auto r = [](auto result) { return result.code; };
  // Folds the rule that a failure carries no value into the code: {true, 3} becomes -1, which
  // matches no expected code and fails the test, while {true, 0} stays 0. The two lambdas below do
  // the same for numbers and texts.
  auto b = [](consentwrapper::BoolResult result) { return result.code != 0 && result.value ? -1 : result.code; };
  auto i = [](consentwrapper::IntResult result) { return result.code != 0 && result.value ? -1 : result.code; };
  auto s = [](consentwrapper::StringResult result) {
    return result.code != 0 && !result.value.empty() ? -1 : result.code;
  };
  // The rows capture by value because they outlive this function; references to r, b, i and s
  // would dangle once it returns.
  return {
      {"ShowNotice", [=](LinuxConsentBinding& c) { return r(c.ShowNotice()); }, "ShowNotice"},
      {"HideNotice", [=](LinuxConsentBinding& c) { return r(c.HideNotice()); }, "HideNotice"},
      {"ShowPreferences", [=](LinuxConsentBinding& c) { return r(c.ShowPreferences()); }, "ShowPreferences:0"},
      {"HidePreferences", [=](LinuxConsentBinding& c) { return r(c.HidePreferences()); }, "HidePreferences"},
      {"ShowVendors", [=](LinuxConsentBinding& c) { return r(c.ShowVendors()); }, "ShowPreferences:2"},
      {"IsNoticeVisible", [=](LinuxConsentBinding& c) { return b(c.IsNoticeVisible()); }, "IsNoticeVisible"},
      {"IsPreferencesVisible", [=](LinuxConsentBinding& c) { return b(c.IsPreferencesVisible()); },
       "IsPreferencesVisible"},
      {"GetConsentStatus", [=](LinuxConsentBinding& c) { return b(c.GetConsentStatus("101")); },
       "GetCurrentUserStatus"},
      {"GetConsentStatusForPurpose", [=](LinuxConsentBinding& c) { return b(c.GetConsentStatusForPurpose("cookies")); },
       "GetCurrentUserStatus"},
      {"UpdateSelectedLanguage", [=](LinuxConsentBinding& c) { return r(c.UpdateSelectedLanguage("fr")); },
       "UpdateSelectedLanguage:fr"},
      {"GetIABConsentString", [=](LinuxConsentBinding& c) { return s(c.GetIABConsentString()); },
       "GetCurrentUserStatus"},
      {"IsUserConsentStatusPartial", [=](LinuxConsentBinding& c) { return b(c.IsUserConsentStatusPartial()); },
       "IsUserConsentStatusPartial"},
      {"ShouldConsentBeCollected", [=](LinuxConsentBinding& c) { return b(c.ShouldConsentBeCollected()); },
       "ShouldUserStatusBeCollected"},
      {"IsConsentRequired", [=](LinuxConsentBinding& c) { return b(c.IsConsentRequired()); }, "IsConsentRequired"},
      {"SetUserAgreeToAll", [=](LinuxConsentBinding& c) { return b(c.SetUserAgreeToAll()); }, "SetUserAgreeToAll"},
      {"SetUserDisagreeToAll", [=](LinuxConsentBinding& c) { return b(c.SetUserDisagreeToAll()); },
       "SetUserDisagreeToAll"},
      {"GetTranslatedText", [=](LinuxConsentBinding& c) { return s(c.GetTranslatedText("k")); }, "GetTranslatedText:k"},
      {"GetText", [=](LinuxConsentBinding& c) { return s(c.GetText("k")); }, "GetText:k"},
      {"GetTotalVendorCount", [=](LinuxConsentBinding& c) { return i(c.GetTotalVendorCount()); },
       "GetTotalVendorCount"},
      {"GetIABVendorCount", [=](LinuxConsentBinding& c) { return i(c.GetIABVendorCount()); }, "GetIABVendorCount"},
      {"GetNonIABVendorCount", [=](LinuxConsentBinding& c) { return i(c.GetNonIABVendorCount()); },
       "GetNonIABVendorCount"},
  };
}

TEST_F(ConsentBinding, BeforeInitializeEveryCheckedOperationAnswersOneWithoutAskingTheService) {
  for (const Guarded& op : GuardedOperations()) {
    log_->Clear();
    EXPECT_EQ(op.call(binding_), consentwrapper::kNotInitialized) << op.name;
    const auto entries = log_->Entries();
    // ASSERT rather than EXPECT, since entries[0] is read next.
    ASSERT_EQ(entries.size(), 1u) << op.name;
    EXPECT_EQ(entries[0].message, "Consent Wrapper not initialized!");
    EXPECT_EQ(entries[0].method, std::string("consentwrapper::LinuxConsentBinding::") + op.name);
  }
  EXPECT_EQ(binding_.IsReady().code, consentwrapper::kNotInitialized);
  EXPECT_TRUE(sdk_->Sent().empty());
  // Shows that the screen operations are refused before anything is posted, not when the posted
  // task runs.
  EXPECT_EQ(kiv::MainThreadQueue::Instance().Pending(), 0u);
}

TEST_F(ConsentBinding, WhileTheServiceIsNotReadyEveryCheckedOperationAnswersThreeAfterAskingOnlyIsReady) {
  InitializeOnMain();
  // Switched off only after Initialize, so the wrapper's own check passes and the service's answer
  // alone decides the result.
  sdk_->ready = false;
  for (const Guarded& op : GuardedOperations()) {
    sdk_->ClearSent();
    log_->Clear();
    EXPECT_EQ(op.call(binding_), consentwrapper::kServiceNotReady) << op.name;
    // Comparing the whole list, not just looking for "IsReady", proves that the operation's own
    // message was held back.
    EXPECT_EQ(sdk_->Sent(), std::vector<std::string>{"IsReady"}) << op.name;
    ASSERT_EQ(log_->Entries().size(), 1u);
    EXPECT_EQ(log_->Entries()[0].message, "Consent SDK not ready!");
    EXPECT_EQ(log_->Entries()[0].method, std::string("consentwrapper::LinuxConsentBinding::") + op.name);
  }
  // IsReady itself only needs the wrapper initialised.
  EXPECT_EQ(binding_.IsReady().code, consentwrapper::kSuccess);
  EXPECT_FALSE(binding_.IsReady().value);
}

TEST_F(ConsentBinding, OnceReadyEachOperationSendsItsMessageAndAnswersZero) {
  InitializeOnMain();
  for (const Guarded& op : GuardedOperations()) {
    sdk_->ClearSent();
    EXPECT_EQ(op.call(binding_), consentwrapper::kSuccess) << op.name;
    // The readiness question comes first, then exactly one message. Screen operations need no
    // drain here because the calls are made on the main thread.
    EXPECT_EQ(sdk_->Sent(), (std::vector<std::string>{"IsReady", op.message})) << op.name;
  }
  EXPECT_TRUE(log_->Entries().empty());
  // The preferences and vendors views are shown in the stored handle.
  EXPECT_EQ(sdk_->preferenceControllers, (std::vector<consentwrapper::NativeUIHandle>{&handle_, &handle_}));
}

// Uses the real ConsentService instead of the recorder, because the subject is the delay between
// Initialize on a worker and the service becoming ready.
TEST_F(ConsentBinding, InitializedOffTheMainThreadAQueryBeforeTheQueueRanFindsTheServiceNotReady) {
  consentwrapper::ConsentService::Settings settings;
  // Lies below the test's temporary folder, so no earlier choice is found and the last check can
  // expect that consent should still be collected.
  settings.folder = dir_.Str() + "/state";
  auto service = std::make_shared<consentwrapper::ConsentService>(settings);
  LinuxConsentBinding binding(service);
  consentwrapper::Result initialized;
  consentwrapper::BoolResult query;
  OffMainThread([&] {
    initialized = binding.Initialize(&handle_, "key", "", "", "");
    // Initialize has only queued the start at this point, so it reports success while the very
    // next query on the same thread answers 3.
    query = binding.ShouldConsentBeCollected();
  });
  EXPECT_EQ(initialized.code, consentwrapper::kSuccess);
  EXPECT_EQ(query.code, consentwrapper::kServiceNotReady);
  EXPECT_FALSE(query.value);
  EXPECT_EQ(log_->Count("Consent SDK not ready!"), 1u);
  // Two drains are used because the start task itself posts the ready event. When Initialize runs
  // on the main thread, as in CoreTest's facade test, a single drain is enough.
  Drain();  // the start task
  Drain();  // the ready event it posted
  const consentwrapper::BoolResult later = binding.ShouldConsentBeCollected();
  EXPECT_EQ(later.code, consentwrapper::kSuccess);
  EXPECT_TRUE(later.value);
}

// The id is looked up as given first; only when that finds nothing is every "c:" taken out and the
// lookup repeated. "c:42" has no entry, becomes "42" and is true. "ccc::" becomes "cc:" in a
// single pass; repeating the removal would leave "c", which has no entry, so this row fails if the
// removal is ever made to loop.
TEST_F(ConsentBinding, VendorLookupFallsBackToTheIdWithoutCPrefixAndUnknownIdsAreFalseWithZero) {
  InitializeOnMain();
  sdk_->status.vendors = {{"42", true}, {"c:only-prefixed", true}, {"off", false}, {"cc:", true}};
  sdk_->status.purposes = {{"cookies", true}, {"market_research", false}};
  struct Case {
    const char* id;
    bool expected;
  } vendors[] = {
      {"42", true},
      {"c:42", true},             // not found as given: found without "c:"
      {"c:c:42", true},           // every occurrence goes
      {"only-prefixed", false},   // the bare id does not find the prefixed entry
      {"c:only-prefixed", true},  // found as given
      {"c:off", false},           // found, disabled
      {"unknown", false},
      {"ccc::", true},  // "c:" taken out once where it stands: "cc:"
  };
  for (const Case& c : vendors) {
    const consentwrapper::BoolResult result = binding_.GetConsentStatus(c.id);
    EXPECT_EQ(result.value, c.expected) << c.id;
    // An unknown or disabled vendor is an answer, not a failure, so the code is 0 for each row.
    EXPECT_EQ(result.code, consentwrapper::kSuccess) << c.id;
  }
  EXPECT_TRUE(binding_.GetConsentStatusForPurpose("cookies").value);
  EXPECT_FALSE(binding_.GetConsentStatusForPurpose("market_research").value);
  const consentwrapper::BoolResult unknown = binding_.GetConsentStatusForPurpose("c:cookies");  // no fallback here
  EXPECT_FALSE(unknown.value);
  EXPECT_EQ(unknown.code, consentwrapper::kSuccess);
}

// The steps build on each other, so their order matters: stored texts stay in place while later
// ones are added. The search goes from the service's string to IABTCF_TCString and then to
// IABConsent_ConsentString, and stops at the first that is present, even if it is empty.
TEST_F(ConsentBinding, IabConsentStringFallsBackToTheUserDefaultsWithoutWritingThem) {
  InitializeOnMain();
  auto text = [&] {
    const consentwrapper::StringResult result = binding_.GetIABConsentString();
    EXPECT_EQ(result.code, consentwrapper::kSuccess);
    return result.value;
  };
  sdk_->status.consentString.reset();
  EXPECT_EQ(text(), "");  // nothing anywhere
  ASSERT_TRUE(ios::UserDefaultsSetBytes("IABConsent_ConsentString", "legacy", 6));
  EXPECT_EQ(text(), "legacy");
  // The length 4 covers "tcf" and the control byte after it, which must come back unchanged. The
  // older key is still set, so this also shows that the newer one wins.
  ASSERT_TRUE(ios::UserDefaultsSetBytes("IABTCF_TCString", "tcf\x01", 4));  // taken as it is
  EXPECT_EQ(text(), std::string("tcf\x01"));
  sdk_->status.consentString = "service";
  EXPECT_EQ(text(), "service");
  sdk_->status.consentString = "";  // present and empty: the search ends
  EXPECT_EQ(text(), "");
  ASSERT_TRUE(ios::UserDefaultsSetBytes("IABTCF_TCString", "", 0));
  sdk_->status.consentString.reset();
  EXPECT_EQ(text(), "");  // an empty stored text ends it too
  std::vector<std::uint8_t> kept;
  // The older key still holds its text, so the empty answer above came from stopping at the empty
  // IABTCF_TCString, not from a lost value.
  ASSERT_TRUE(ios::UserDefaultsGetBytes("IABConsent_ConsentString", kept));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "legacy");
}

TEST_F(ConsentBinding, ScreenWorkRunsBeforeReturningOnTheMainThreadAndAfterElsewhere) {
  InitializeOnMain();
  EXPECT_EQ(binding_.ShowNotice().code, consentwrapper::kSuccess);
  EXPECT_EQ(sdk_->Count("ShowNotice"), 1u);  // on the main thread: shown before the call returned

  consentwrapper::Result offMain;
  OffMainThread([&] {
    offMain = binding_.ShowNotice();
    binding_.HideNotice();
    binding_.ShowVendors();
    binding_.HidePreferences();
  });
  // For a call off the main thread, success means that the checks passed and the work was queued,
  // not that the screen was shown.
  EXPECT_EQ(offMain.code, consentwrapper::kSuccess);
  EXPECT_EQ(sdk_->Count("ShowNotice"), 1u);  // queued, not sent
  // Drops the "IsReady" messages sent while the worker was calling, so that the list below holds
  // only what the drain sends.
  sdk_->ClearSent();
  EXPECT_EQ(Drain(), 4u);
  // One task for each call, run in call order. No "IsReady" appears, so readiness is decided at
  // the call and not asked again when the task runs.
  EXPECT_EQ(sdk_->Sent(),
            (std::vector<std::string>{"ShowNotice", "HideNotice", "ShowPreferences:2", "HidePreferences"}));
}

TEST_F(ConsentBinding, QueuedPreferencesReadTheHandleWhenTheyRun) {
  InitializeOnMain();
  OffMainThread([&] { binding_.ShowPreferences(); });
  int other = 0;
  // Although the call is refused, it still replaces the stored handle, and the task queued before
  // it uses the new one.
  binding_.Initialize(&other, "key", "", "", "");  // the handle changes; already initialised: 2
  Drain();
  EXPECT_EQ(sdk_->preferenceControllers, std::vector<consentwrapper::NativeUIHandle>{&other});
}

// A queued task must own what it needs, here the service and the handle, and must not reach back
// into the binding that posted it. The binding is created on the heap so that it can be destroyed
// while its task is still waiting.
TEST_F(ConsentBinding, QueuedWorkOutlivesTheBinding) {
  auto binding = std::make_unique<LinuxConsentBinding>(sdk_);
  ASSERT_EQ(binding->Initialize(&handle_, "key", "", "", "").code, consentwrapper::kSuccess);
  OffMainThread([&] { binding->ShowVendors(); });
  binding.reset();
  sdk_->ClearSent();
  EXPECT_EQ(Drain(), 1u);
  EXPECT_EQ(sdk_->Sent(), std::vector<std::string>{"ShowPreferences:2"});
  EXPECT_EQ(sdk_->preferenceControllers, std::vector<consentwrapper::NativeUIHandle>{&handle_});
}

// The service counts in 64 bits unsigned, the result in 32 bits signed, and nothing is clamped:
// 0x80000000 becomes -2147483648, 0xffffffff becomes -1, and 0x100000007 loses bit 32 and becomes
// 7.
TEST_F(ConsentBinding, VendorCountsKeepTheirLow32BitsReadAsSigned) {
  InitializeOnMain();
  struct Case {
    std::uint64_t count;
    std::int32_t expected;
  } cases[] = {
      {5, 5}, {0x7fffffffu, 0x7fffffff}, {0x80000000u, -2147483647 - 1}, {0xffffffffu, -1}, {0x100000007u, 7},
  };
  for (const Case& c : cases) {
    sdk_->totalVendors = c.count;
    sdk_->iabVendors = c.count;
    sdk_->nonIabVendors = c.count;
    EXPECT_EQ(binding_.GetTotalVendorCount().value, c.expected) << c.count;
    EXPECT_EQ(binding_.GetIABVendorCount().value, c.expected) << c.count;
    EXPECT_EQ(binding_.GetNonIABVendorCount().value, c.expected) << c.count;
    EXPECT_EQ(binding_.GetTotalVendorCount().code, consentwrapper::kSuccess);
  }
}

// The exact list also shows that the service is not asked whether it is ready. This differs from
// the common ConsentImpl, whose ResetData answers 1 before Initialize.
TEST_F(ConsentBinding, ResetDataNeedsNoInitializeAndAlwaysAnswersZero) {
  EXPECT_EQ(binding_.ResetData().code, consentwrapper::kSuccess);
  EXPECT_EQ(sdk_->Sent(), std::vector<std::string>{"Reset"});
  EXPECT_TRUE(log_->Entries().empty());
}

TEST_F(ConsentBinding, TextsComeBackAsTheyAreOrAsPrettyJson) {
  InitializeOnMain();
  EXPECT_EQ(binding_.GetTranslatedText("k").value, "");  // none returned
  sdk_->translated = "Bonjour \"à\" vous";
  EXPECT_EQ(binding_.GetTranslatedText("k").value, "Bonjour \"à\" vous");
  EXPECT_EQ(binding_.GetText("k").value, "");  // no object, no JSON
  sdk_->texts = std::map<std::string, std::string>{{"en", "Agree"}, {"fr", "Accepter \"tout\""}};
  // Fixes the layout byte for byte: two spaces of indent, keys in map order, quotes escaped, no
  // newline at the end.
  EXPECT_EQ(binding_.GetText("k").value, "{\n  \"en\": \"Agree\",\n  \"fr\": \"Accepter \\\"tout\\\"\"\n}");
  sdk_->texts = std::map<std::string, std::string>{};
  // An empty map is still an object and gives "{}", unlike the absent map above, which gives the
  // empty text.
  EXPECT_EQ(binding_.GetText("k").value, "{}");
}

TEST_F(ConsentBinding, AgreeAndDisagreeAnswerWhatTheServiceSays) {
  InitializeOnMain();
  // RecordingSdk answers both operations from this one field, so it is flipped between the calls
  // to show that false and true are both passed on.
  sdk_->agreeAnswer = false;
  EXPECT_FALSE(binding_.SetUserAgreeToAll().value);
  sdk_->agreeAnswer = true;
  EXPECT_TRUE(binding_.SetUserDisagreeToAll().value);
}

}  // namespace
