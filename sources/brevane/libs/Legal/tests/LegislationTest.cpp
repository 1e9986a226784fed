// The legislation: the default object refuses every operation and changes nothing; the full one
// keeps its settings and hands each prepared response to exactly one request.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Legal/Legislation.h"
#include "LegalFacadeSupport.h"

namespace {

using Legal::NOT_SUPPORTED;

// What a default operation gave: its code (kNone for an operation without one) and whether it
// touched its callback or out value.
constexpr std::int32_t kNone = -1;

// One row per operation. A setter or other call without a result uses the comma operator, as in
// "(l.SetServerURL(...), kNone)", so that it fits the same std::function signature and compares
// equal to its own expected code.
TEST(LegalLegislationDefaults, EveryOperationRefusesAndChangesNothing) {
  bool called = false;
  // Both callbacks capture by reference and set the one flag, so a call from any row is seen
  // whichever callback it used.
  const Legal::ResultCallback result = [&](std::int32_t, const std::vector<std::int32_t>&, const std::string&) {
    called = true;
  };
  const Legal::UserStateCallback userState = [&](std::int32_t, bool, bool, std::int64_t, const std::string&) {
    called = true;
  };
  // Start values that an operation would have to overwrite to be noticed. They are shared by the
  // rows and never reset, so after a write the failures begin at the guilty row and go on through
  // the later ones; read the first trace.
  std::string raw = "untouched";
  std::int64_t seconds = 1234;
  // The lambdas take "auto&", which becomes LegislationBase& through the type of run; they capture
  // the locals above by reference and must not outlive this test.
  const struct {
    const char* name;
    std::function<std::int32_t(Legal::LegislationBase&)> run;
    std::int32_t code;
  } cases[] = {
      {"Register", [&](auto& l) { return l.Register("n", "p", "id", result); }, NOT_SUPPORTED},
      {"RequestParentalConsent", [&](auto& l) { return l.RequestParentalConsent("n", "p", result); }, NOT_SUPPORTED},
      {"CheckUsersStateOnServer", [&](auto& l) { return l.CheckUsersStateOnServer(userState); }, NOT_SUPPORTED},
      {"CheckParentalConsent", [&](auto& l) { return l.CheckParentalConsent(result); }, NOT_SUPPORTED},
      {"GetPlayTimeLeft", [&](auto& l) { return l.GetPlayTimeLeft(seconds); }, NOT_SUPPORTED},
      {"GetPlayTimeType", [&](auto& l) { return static_cast<std::int32_t>(l.GetPlayTimeType()); }, 0},
      {"ResetRegistration", [&](auto& l) { return l.ResetRegistration(); }, NOT_SUPPORTED},
      {"ResetParentalApprovalFromCache", [&](auto& l) { return l.ResetParentalApprovalFromCache(); }, NOT_SUPPORTED},
      {"SetUserIdentifier", [&](auto& l) { return l.SetUserIdentifier("u"), kNone; }, kNone},
      {"SetServerURL", [&](auto& l) { return l.SetServerURL("https://x"), kNone; }, kNone},
      {"ResetTimeSpentFromCache", [&](auto& l) { return l.ResetTimeSpentFromCache(); }, NOT_SUPPORTED},
      {"IsPlayTimeLimited", [&](auto& l) { return static_cast<std::int32_t>(l.IsPlayTimeLimited()); }, 0},
      {"SendTimePlayed", [&](auto& l) { return l.SendTimePlayed(), kNone; }, kNone},
      {"UpdateLoginLogout", [&](auto& l) { return l.UpdateLoginLogout(), kNone; }, kNone},
      {"RequestResetRegistration", [&](auto& l) { return l.RequestResetRegistration(raw); }, NOT_SUPPORTED},
      {"RequestWithdrawApproval", [&](auto& l) { return l.RequestWithdrawApproval(raw); }, NOT_SUPPORTED},
      {"RequestResetTimeSpent", [&](auto& l) { return l.RequestResetTimeSpent("id", raw); }, NOT_SUPPORTED},
      {"RequestClearReattempt", [&](auto& l) { return l.RequestClearReattempt(raw); }, NOT_SUPPORTED},
      {"RegisterRequest", [&](auto& l) { return l.RegisterRequest("n", "p", "id", result), kNone; }, kNone},
      {"UpdatePlayTimeLeft", [&](auto& l) { return l.UpdatePlayTimeLeft(raw); }, NOT_SUPPORTED},
      {"RequestTimeLimit", [&](auto& l) { return l.RequestTimeLimit(raw); }, NOT_SUPPORTED},
      {"SetPreparedRegisterResponse", [&](auto& l) { return l.SetPreparedRegisterResponse(1, 200, "{}"), kNone; },
       kNone},
      {"SetPreparedParentalConsentResponse",
       [&](auto& l) { return l.SetPreparedParentalConsentResponse(1, 200, "{}"), kNone; }, kNone},
      {"SetPreparedConsentCheckResponse",
       [&](auto& l) { return l.SetPreparedConsentCheckResponse(1, 200, "{}"), kNone; }, kNone},
      {"SetPreparedPlayTimeResponse", [&](auto& l) { return l.SetPreparedPlayTimeResponse(1, 200, "{}"), kNone; },
       kNone},
      {"SetLoginLogoutUpdateDisabled", [&](auto& l) { return l.SetLoginLogoutUpdateDisabled(true), kNone; }, kNone},
  };
  // Guards the table against a row dropped by accident. Adding or removing an operation means
  // changing this number too.
  ASSERT_EQ(std::size(cases), 26u);
  // One object serves all the rows, so whatever a setter row might have stored would still be
  // there for the rows after it and for the two checks behind the loop.
  Legal::LegislationBase legislation;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(legislation), c.code);
    // Looked at right after the call returns, so this covers callbacks made during the call
    // itself.
    EXPECT_FALSE(called);
    EXPECT_EQ(raw, "untouched");
    EXPECT_EQ(seconds, 1234);
  }
  // The settings went nowhere: the defaults answer as before.
  EXPECT_FALSE(legislation.IsPlayTimeLimited());
  EXPECT_EQ(legislation.GetPlayTimeType(), Legal::PlayTimeType::kUnknown);
}

class LegalLegislation : public legaltest::LegalFacadeFixture {
 protected:
  // A failed ASSERT in SetUp makes gtest skip the test body, so the tests may dereference facade_
  // without checking it again.
  void SetUp() override {
    facade_ = Make("");
    ASSERT_NE(facade_, nullptr);
  }
  // Must outlive each Legislation built on it. The tests keep theirs as locals, which go before
  // the fixture's members do, and Facade() hands back this very object.
  std::shared_ptr<Legal::Legal> facade_;
};

// A take empties the slot: the sequence is null, set, value, null. A response that stayed behind
// would answer a second request that should have gone to the server.
TEST_F(LegalLegislation, APreparedResponseServesExactlyOneRequest) {
  Legal::Legislation legislation(*facade_, "client", "user", "https://commerce.test");
  // An empty slot gives a null pointer rather than a response with zero fields, so callers tell
  // "nothing prepared" from "prepared as failed" by the pointer alone.
  EXPECT_EQ(legislation.TakePreparedRegisterResponse(), nullptr);
  legislation.SetPreparedRegisterResponse(1, 201, "{\"registered\":true}");
  auto first = legislation.TakePreparedRegisterResponse();
  // ASSERT rather than EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->succeeded, 1);
  EXPECT_EQ(first->status, 201);
  EXPECT_EQ(first->body, "{\"registered\":true}");
  // The next registration goes to the server.
  EXPECT_EQ(legislation.TakePreparedRegisterResponse(), nullptr);
  // The kinds are apart: the others still hold nothing.
  EXPECT_EQ(legislation.TakePreparedParentalConsentResponse(), nullptr);
  // Only the register slot was ever filled here; a slot shared between the kinds would already
  // have been emptied, so this checks mainly that taking from an unset kind yields null.
  EXPECT_EQ(legislation.TakePreparedConsentCheckResponse(), nullptr);
  EXPECT_EQ(legislation.TakePreparedPlayTimeResponse(), nullptr);
}

// Each kind has a slot for one response, not a queue: setting again replaces what was waiting.
TEST_F(LegalLegislation, ASecondSettingWins) {
  Legal::Legislation legislation(*facade_, "client", "user", "https://commerce.test");
  const struct {
    const char* name;
    // Setter and taker are wrapped so that the same steps run over the four kinds. The lambdas
    // hold references to the local legislation above, which therefore has to be declared before
    // the table.
    std::function<void(std::int32_t, std::int32_t, const std::string&)> set;
    std::function<std::unique_ptr<Legal::PreparedResponse>()> take;
  } kinds[] = {
      {"register", [&](auto s, auto st, auto& b) { legislation.SetPreparedRegisterResponse(s, st, b); },
       [&] { return legislation.TakePreparedRegisterResponse(); }},
      {"consent", [&](auto s, auto st, auto& b) { legislation.SetPreparedParentalConsentResponse(s, st, b); },
       [&] { return legislation.TakePreparedParentalConsentResponse(); }},
      {"consent check", [&](auto s, auto st, auto& b) { legislation.SetPreparedConsentCheckResponse(s, st, b); },
       [&] { return legislation.TakePreparedConsentCheckResponse(); }},
      {"play time", [&](auto s, auto st, auto& b) { legislation.SetPreparedPlayTimeResponse(s, st, b); },
       [&] { return legislation.TakePreparedPlayTimeResponse(); }},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    kind.set(1, 200, "first");
    // Differs from the first in all three fields, so a replacement that kept one of the old values
    // would show in the checks below.
    kind.set(0, 500, "second");
    auto held = kind.take();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->succeeded, 0);
    EXPECT_EQ(held->status, 500);
    EXPECT_EQ(held->body, "second");
    // Null here proves the first response was dropped. Had both been kept, with the newer one
    // handed out first, this take would return "first".
    EXPECT_EQ(kind.take(), nullptr);
  }
}

TEST_F(LegalLegislation, KeepsItsTextsAndTheLoginLogoutSwitch) {
  Legal::Legislation legislation(*facade_, "client", "user", "https://commerce.test");
  // Compares addresses: the legislation refers to the facade it was given and does not work on
  // another one.
  EXPECT_EQ(&legislation.Facade(), facade_.get());
  EXPECT_EQ(legislation.ClientId(), "client");
  // The identifier and the URL can be changed after construction and replace the constructor's
  // values; the client id is only checked as constructed.
  legislation.SetUserIdentifier("other");
  legislation.SetServerURL("https://other.test");
  EXPECT_EQ(legislation.UserIdentifier(), "other");
  EXPECT_EQ(legislation.ServerUrl(), "https://other.test");
  // The switch starts off, so login and logout updates are enabled unless someone disables them.
  EXPECT_FALSE(legislation.IsLoginLogoutUpdateDisabled());
  legislation.SetLoginLogoutUpdateDisabled(true);
  EXPECT_TRUE(legislation.IsLoginLogoutUpdateDisabled());
  // Turned back off as well, to show that it is a plain switch and not a latch.
  legislation.SetLoginLogoutUpdateDisabled(false);
  EXPECT_FALSE(legislation.IsLoginLogoutUpdateDisabled());
}

// Setters and the request taking the slot may run on different threads.
TEST_F(LegalLegislation, ConcurrencyOfSettingAndTakingLosesNoResponse) {
  Legal::Legislation legislation(*facade_, "client", "user", "https://commerce.test");
  constexpr int kRounds = 2000;
  int taken = 0;
  // Overwrites the slot without waiting for a take, so many of the 2000 responses may be replaced
  // before the loop below sees them.
  std::thread setter([&] {
    for (int i = 0; i < kRounds; ++i) legislation.SetPreparedPlayTimeResponse(1, 200, std::to_string(i));
  });
  // Makes four times as many attempts as there are rounds to keep the two threads overlapping;
  // attempts that find the slot empty return null and are not counted.
  for (int i = 0; i < kRounds * 4; ++i) {
    if (auto held = legislation.TakePreparedPlayTimeResponse()) ++taken;
  }
  // The join must come before the last take. Only then is the setter's final write certain to have
  // happened, and a joinable std::thread that is destroyed ends the process.
  setter.join();
  if (legislation.TakePreparedPlayTimeResponse()) ++taken;
  // The last response is either taken in the loop or still waiting for the take after the join, so
  // at least one is counted. If the setter finishes before the loop starts, the count is exactly
  // 1.
  EXPECT_GE(taken, 1);
  // No response may be handed out twice: 2000 settings allow at most 2000 takes, and replaced ones
  // only lower the count.
  EXPECT_LE(taken, kRounds);
}

}  // namespace
