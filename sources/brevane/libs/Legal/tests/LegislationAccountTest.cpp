// The full legislation's registration, parental consent, user state and resets through the facade:
// the refusal order, what the record keeps after each answer, what the game receives, and the
// request-in-progress rule.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CommerceTestSupport.h"
#include "Legal/Restrictions.h"
#include "Legal/Utils.h"
#include "testkit/CommerceAccountServer.h"

namespace {

using legaltest::Answer;
using legaltest::CommerceFixture;
using legaltest::Waiter;

// Exercises registration, parental consent, user state checks and resets on a facade with the full
// legislation enabled, against an account server run by the fixture. An operation either reaches
// that server or consumes an answer prepared beforehand, which keeps the server's call count
// unchanged. Its outcome then shows in the callback's code, text and list and in the user record,
// which the tests read once the facade is idle. The library's clocks are fixed and the server is
// given the same calendar second.
constexpr std::int64_t kNow = 1797683400;  // 2026-12-19 12:30 UTC

// The standard configuration serves most tests. The other one applies check_parental_consent to
// any registered user, so the restriction can be in the list before a consent code has been
// requested.
std::string Config(bool consentCheckWhenRegistered) {
  if (!consentCheckWhenRegistered) return testkit::ComplianceConfigWriter::Standard().Text();
  testkit::ComplianceConfigWriter w;
  w.Version("21.0.0").Ids("7", "pid", "client").Legislation("China", {"CN"}).StoreTypes({"apple"});
  w.Restriction("Mixt_Plus", "China", "has_daily_time_limit", R"([{"registered":1,"max_age":18}])")
      .Restriction("Mixt_Plus", "China", "check_parental_consent", R"([{"registered":1}])");
  return w.Text();
}

class LegalLegislationAccount : public CommerceFixture {
 protected:
  // The base goes first because it provides the server that the account answers are installed on.
  void SetUp() override {
    CommerceFixture::SetUp();
    accounts_.Install(*server_);
  }
  // The facade is released before the base fixture is torn down, so it does not outlive what it
  // was given: the server's address and a storage directory.
  void TearDown() override {
    facade_.reset();
    CommerceFixture::TearDown();
  }

  // A facade with the full legislation, initialised for China unless asked otherwise.
  void Start(bool initialise = true, bool consentCheckWhenRegistered = false) {
    Legal::InitParams params(
        std::make_unique<legaltest::TextProvider>(Config(consentCheckWhenRegistered), Legal::SUCCESS));
    params.SetStorage(std::make_unique<Legal::FileStorage>(dir_.Str() + "/legal"));
    params.enableLegislation = true;
    params.clientId = "client-7";
    params.userIdentifier = "minor-1";
    params.serverUrl = server_->BaseUrl();
    facade_ = params.Create();
    ASSERT_NE(facade_, nullptr);
    // Done before Initialize so that login and logout updates do not add calls to the server; the
    // tests that count calls expect only those of the operation they make.
    Rules().SetLoginLogoutUpdateDisabled(true);
    if (initialise) {
      ASSERT_EQ(facade_->Initialize("CN", 4, "apple"), Legal::SUCCESS);
    }
  }
  Legal::Legislation& Rules() { return Full(*facade_); }
  Legal::UserInfo& User() { return *facade_->User(); }
  // Returns only when the facade is idle, so the caller can start another request at once.
  // Register itself must return SUCCESS even when the registration will fail, because that verdict
  // comes in the returned Answer.
  Answer Registered(const std::string& id = "110101201001011237") {
    Waiter waiter;
    EXPECT_EQ(Rules().Register("Li Lei", "13800138000", id, waiter.Callback()), Legal::SUCCESS);
    Answer answer = waiter.Wait();
    EXPECT_TRUE(legaltest::WaitIdle(*facade_));
    return answer;
  }

  // Declared ahead of the facade so that both clocks are fixed before it is created and restored
  // only after it is gone.
  legaltest::FixedNow now_{kNow};
  legaltest::FixedMonotonic clock_{1000};
  testkit::CommerceAccountServer accounts_{kNow};
  std::shared_ptr<Legal::Legal> facade_;
};

TEST_F(LegalLegislationAccount, RefusalsComeInTheirOrderAndQueueNothing) {
  Start(false);
  const Legal::ResultCallback none;
  const Legal::ResultCallback some = [](std::int32_t, const std::vector<std::int32_t>&, const std::string&) {
    ADD_FAILURE() << "a refused operation called back";
  };
  // The arguments and the callback are usable here, so the missing initialisation is the only
  // reason to refuse.
  EXPECT_EQ(Rules().Register("a", "b", "c", some), Legal::LIB_NOT_INITIALIZED);
  EXPECT_EQ(Rules().CheckUsersStateOnServer([](std::int32_t, bool, bool, std::int64_t, const std::string&) {}),
            Legal::LIB_NOT_INITIALIZED);
  ASSERT_EQ(facade_->Initialize("CN", 4, "apple"), Legal::SUCCESS);
  User().SetCountry("");
  // A row may lack two things at once, and its code then tells which check comes first: with
  // neither callback nor country, Register answers NO_CALLBACK while RequestParentalConsent
  // answers NO_COUNTRYCODE.
  struct Row {
    const char* label;
    std::function<std::int32_t()> call;
    std::int32_t code;
  };
  const Row rows[] = {
      // The callback before the country for Register, the country first for the others.
      {"register, no callback, no country", [&] { return Rules().Register("a", "b", "c", none); }, Legal::NO_CALLBACK},
      {"register, no country", [&] { return Rules().Register("a", "b", "c", some); }, Legal::NO_COUNTRYCODE},
      {"consent, no callback, no country", [&] { return Rules().RequestParentalConsent("p", "1", none); },
       Legal::NO_COUNTRYCODE},
      {"check, no callback, no country", [&] { return Rules().CheckParentalConsent(none); }, Legal::NO_COUNTRYCODE},
      {"set country",
       [&] {
         // A step rather than a check: the rows above run without a country, those below with CN,
         // so their order must be kept.
         User().SetCountry("CN");
         return Legal::SUCCESS;
       },
       Legal::SUCCESS},
      // Both parent fields empty (given and stored): the name is refused before the phone.
      {"consent, nothing", [&] { return Rules().RequestParentalConsent("", "", some); }, Legal::INVALID_USER_NAME},
      {"consent, no phone", [&] { return Rules().RequestParentalConsent("p", "", some); }, Legal::INVALID_PARENT_PHONE},
      {"consent, no callback", [&] { return Rules().RequestParentalConsent("p", "1", none); }, Legal::NO_CALLBACK},
      {"check, no callback", [&] { return Rules().CheckParentalConsent(none); }, Legal::NO_CALLBACK},
      {"state, no callback", [&] { return Rules().CheckUsersStateOnServer(nullptr); }, Legal::NO_CALLBACK},
  };
  for (const Row& row : rows) EXPECT_EQ(row.call(), row.code) << row.label;
  EXPECT_FALSE(facade_->IsRequestInProgress());
  // Together with the idle facade above, this shows that no refusal was queued or sent.
  EXPECT_EQ(server_->CallCount(), 0u);
}

TEST_F(LegalLegislationAccount, RegistrationStatusDecidesWhatTheGameReceives) {
  Start();
  const std::string playTime = R"({"remaining_time":1800})";
  struct Row {
    const char* label;
    std::string answer;
    std::int32_t code;
    bool playTimeAsked;
    bool registeredAfter;
  };
  // Play time is asked for only when the answer says registered and the status is 0 or 1. In the
  // first row the game therefore gets the play-time text but still the code
  // REGISTRATION_NOT_COMPLETED; with status -1 it gets SUCCESS and the registration's own text.
  // Status 2 leaves the user unregistered although the answer says true, and it stays last because
  // the checks after the loop read what it left.
  const Row rows[] = {
      {"status 1, registered", R"({"registered":true,"register_status":1,"age":15})", Legal::REGISTRATION_NOT_COMPLETED,
       true, true},
      {"status 0, registered", R"({"registered":true,"register_status":0,"age":15})", Legal::SUCCESS, true, true},
      {"status -1, registered", R"({"registered":true,"register_status":-1,"age":15})", Legal::SUCCESS, false, true},
      {"status 1, not registered", R"({"registered":false,"register_status":1})", Legal::REGISTRATION_NOT_COMPLETED,
       false, false},
      {"status 2", R"({"registered":true,"register_status":2,"age":15})", Legal::GOV_CHECKS_FAILED, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Rows that end registered would otherwise hand that state to the next one, and
    // registeredAfter would prove nothing.
    User().SetRegistered(false);
    Rules().SetPreparedRegisterResponse(1, 200, row.answer);
    Rules().SetPreparedPlayTimeResponse(1, 200, playTime);
    const Answer answer = Registered();
    EXPECT_EQ(answer.code, row.code);
    // With the play-time request, its answer replaces the registration's.
    EXPECT_EQ(answer.raw, row.playTimeAsked ? playTime : row.answer);
    // Null means the request consumed the prepared answer. When play time was not asked for, this
    // call also takes the unused answer away, so it cannot reach the next row.
    EXPECT_EQ(Rules().TakePreparedPlayTimeResponse() == nullptr, row.playTimeAsked);
    EXPECT_EQ(User().GetRegistered(), row.registeredAfter);
    if (row.playTimeAsked) {
      EXPECT_EQ(User().GetTimeLeftAtLastCall(), 1800);
    }
    EXPECT_EQ(answer.list, User().GetRestrictionList());
  }
  // The status-2 reset keeps the national id and the status.
  EXPECT_EQ(User().GetNationalId(), "110101201001011237");
  EXPECT_EQ(User().GetRegisterStatus(), 2);
  // The answer carried age 15, but the reset puts the age back to unknown.
  EXPECT_EQ(User().GetAge(), -1);
  EXPECT_EQ(server_->CallCount(), 0u);
}

TEST_F(LegalLegislationAccount, RegisterFromItsOwnCallbackIsRefused) {
  Start();
  // The server's error -21 is what the outer callback receives as INVALID_NATIONAL_ID.
  Rules().SetPreparedRegisterResponse(1, 400, R"({"error":-21})");
  std::promise<std::int32_t> inner;
  std::promise<std::int32_t> outer;
  ASSERT_EQ(Rules().Register("a", "b", "c",
                             [&](std::int32_t code, const std::vector<std::int32_t>&, const std::string&) {
                               // The request lasts until its callback has returned, so this call
                               // is refused at once instead of waiting for itself.
                               inner.set_value(Rules().Register("a", "b", "c", [](auto...) {}));
                               outer.set_value(code);
                             }),
            Legal::SUCCESS);
  auto innerCode = inner.get_future();
  ASSERT_EQ(innerCode.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(innerCode.get(), Legal::OPERATION_ALREADY_IN_PROGRESS);
  EXPECT_EQ(outer.get_future().get(), Legal::INVALID_NATIONAL_ID);
  // The callback holds both promises by reference, so it must have returned before they go out of
  // scope.
  EXPECT_TRUE(legaltest::WaitIdle(*facade_));
}

TEST_F(LegalLegislationAccount, ConsentCodeAndCheck) {
  Start();
  User().SetRegistered(true);
  User().SetParentName("Han Mei");
  User().SetParentPhone("13912345678");
  // The stored parent texts fill the empty ones; the record keeps the answer, but not its PIN.
  Waiter code;
  // No answer is prepared here, so the request really reaches the server, and the call recorded
  // there shows which phone was sent.
  ASSERT_EQ(Rules().RequestParentalConsent("", "", code.Callback()), Legal::SUCCESS);
  EXPECT_EQ(code.Wait().code, Legal::SUCCESS);
  ASSERT_TRUE(legaltest::WaitIdle(*facade_));
  ASSERT_EQ(server_->CallCount(), 1u);
  EXPECT_EQ(server_->Calls()[0].Value("parent_mobile"), "13912345678");
  // The value follows the consent through this test: 0 once a code is requested, still 0 while
  // unconfirmed, 1 after the confirmation, and -1 when the code has expired.
  EXPECT_EQ(User().GetParentalConsentExt(), 0);
  EXPECT_NE(User().GetParentConsentServerResponse().find("\"result\":\"success\""), std::string::npos)
      << User().GetParentConsentServerResponse();
  EXPECT_EQ(User().GetParentConsentServerResponse().find(accounts_.Pin("minor-1")), std::string::npos);
  EXPECT_TRUE(Legal::Utils::Contains(Legal::GetRestrictionId("check_parental_consent"), User().GetRestrictionList()));

  // The callback's code is SUCCESS whether or not the parent has confirmed, so callers have to
  // read the record to learn the outcome.
  const auto check = [&] {
    Waiter waiter;
    EXPECT_EQ(Rules().CheckParentalConsent(waiter.Callback()), Legal::SUCCESS);
    const Answer answer = waiter.Wait();
    EXPECT_TRUE(legaltest::WaitIdle(*facade_));
    return answer.code;
  };
  EXPECT_EQ(check(), Legal::SUCCESS);  // 204: not yet
  EXPECT_EQ(User().GetParentalConsentExt(), 0);
  accounts_.Confirm("minor-1");
  EXPECT_EQ(check(), Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 1);
  EXPECT_EQ(User().GetParentalConsentExt(), 1);
  EXPECT_EQ(User().GetBirthDate(), "");  // the server registered no one: no birthday to give
  EXPECT_FALSE(Legal::Utils::Contains(Legal::GetRestrictionId("check_parental_consent"), User().GetRestrictionList()));

  // An expired code starts the consent over.
  Rules().SetPreparedConsentCheckResponse(0, 403, R"({"error":-34})");
  EXPECT_EQ(check(), Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 0);
  EXPECT_EQ(User().GetParentalConsentExt(), -1);
  Rules().SetPreparedConsentCheckResponse(0, 403, R"({"error":-35})");
  // The expired code left -1, so the pending value is restored first; -35 then leaves it at 0
  // where -34 would have reset it.
  User().SetParentalConsentExt(0);
  EXPECT_EQ(check(), Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsentExt(), 0);
}

TEST_F(LegalLegislationAccount, ConsentCheckRightAfterTheUserDataStartsOver) {
  Start(true, true);
  User().SetRegistered(true);
  // Recomputes the list for the user just marked as registered, which brings in the consent
  // restriction that this configuration demands.
  ASSERT_EQ(facade_->UpdateRestrictions(), Legal::SUCCESS);
  ASSERT_TRUE(Legal::Utils::Contains(Legal::GetRestrictionId("check_parental_consent"), User().GetRestrictionList()));
  const auto check = [&] {
    // Prepared anew for each check, with the same confirmation both times, so the different
    // outcomes come from the state of the record and not from the answer.
    Rules().SetPreparedConsentCheckResponse(1, 200, R"({"result":"success","gender":"female"})");
    Waiter waiter;
    EXPECT_EQ(Rules().CheckParentalConsent(waiter.Callback()), Legal::SUCCESS);
    const Answer answer = waiter.Wait();
    EXPECT_TRUE(legaltest::WaitIdle(*facade_));
    return answer.code;
  };
  // The game just gave the user's data: even a confirmation is reset.
  EXPECT_EQ(check(), Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 0);
  EXPECT_EQ(User().GetParentalConsentExt(), -1);
  // The reset covers the consent but not the rest of the answer: "female" is still stored, as 3.
  EXPECT_EQ(User().GetGender(), 3);
  // After a code request in the same run the flag is clear, and the confirmation holds.
  Rules().SetPreparedParentalConsentResponse(1, 200, R"({"result":"success","shortcode":"x","pin_code":"y"})");
  Waiter code;
  ASSERT_EQ(Rules().RequestParentalConsent("Han Mei", "13912345678", code.Callback()), Legal::SUCCESS);
  EXPECT_EQ(code.Wait().code, Legal::SUCCESS);
  ASSERT_TRUE(legaltest::WaitIdle(*facade_));
  // The same confirmation now gives 1 and 1; the only thing that happened in between is the code
  // request.
  EXPECT_EQ(check(), Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 1);
  EXPECT_EQ(User().GetParentalConsentExt(), 1);
}

TEST_F(LegalLegislationAccount, UserStateAndResets) {
  Start();
  // Works without a country; a second check while one runs is refused, one from the callback is
  // accepted.
  User().SetCountry("");
  std::promise<std::int32_t> fromCallback;
  std::promise<std::int32_t> second;
  std::promise<std::int32_t> result;
  bool once = false;
  ASSERT_EQ(Rules().CheckUsersStateOnServer([&](std::int32_t, bool, bool, std::int64_t, const std::string&) {
    if (once) return;
    once = true;
    // Unlike Register, this check has already stopped counting as running when its callback is
    // called, so a new one can start from inside it. The flag set above keeps the callback from
    // starting more than one.
    fromCallback.set_value(Rules().CheckUsersStateOnServer([&](std::int32_t c, auto...) { result.set_value(c); }));
  }),
            Legal::SUCCESS);
  second.set_value(Rules().CheckUsersStateOnServer([](auto...) {}));
  EXPECT_EQ(second.get_future().get(), Legal::OPERATION_ALREADY_IN_PROGRESS);
  EXPECT_EQ(fromCallback.get_future().get(), Legal::SUCCESS);
  EXPECT_EQ(result.get_future().get(), Legal::SUCCESS);
  ASSERT_TRUE(legaltest::WaitIdle(*facade_));

  // Local resets.
  User().SetCountry("CN");
  User().SetName("Li Lei");
  // The user was never registered in this test, so the reset is refused and must erase nothing, as
  // the name shows.
  EXPECT_EQ(Rules().ResetRegistration(), Legal::USER_NOT_REGISTERED);
  EXPECT_EQ(User().GetName(), "Li Lei");
  // Both -1 and 0 count as no approval; only 1 can be reset.
  for (const std::int32_t consent : {-1, 0}) {
    User().SetParentalConsent(consent);
    EXPECT_EQ(Rules().ResetParentalApprovalFromCache(), Legal::NO_PARENTAL_APPROVAL);
  }
  User().SetParentalConsent(1);
  User().SetAge(15);
  EXPECT_EQ(Rules().ResetParentalApprovalFromCache(), Legal::SUCCESS);
  // This reset leaves age 0, whereas the one after failed government checks leaves -1.
  EXPECT_EQ(User().GetAge(), 0);
  EXPECT_EQ(User().GetBirthDate(), "");
  EXPECT_EQ(User().GetParentalConsentExt(), -1);

  // An empty server address: the next reset answers 6 and sends nothing.
  const std::size_t before = server_->CallCount();
  Rules().SetServerURL("");
  // A marker value: it must survive both refusals, which shows that the output text is written
  // only when there is an answer.
  std::string raw = "kept";
  EXPECT_EQ(Rules().RequestResetRegistration(raw), Legal::NO_SERVER_URL);
  EXPECT_EQ(Rules().RequestResetTimeSpent("", raw), Legal::NO_SERVER_URL);
  EXPECT_EQ(raw, "kept");
  EXPECT_EQ(server_->CallCount(), before);
  Rules().SetServerURL(server_->BaseUrl());
  // With the address back the server is asked and its refusal becomes REQUEST_FAILED. Unlike the
  // missing address, this failure does fill raw, with the server's own text, and the result is
  // returned directly, with no callback to wait for.
  EXPECT_EQ(Rules().RequestClearReattempt(raw), Legal::REQUEST_FAILED);  // nothing to clear
  EXPECT_EQ(raw, R"({"result":false})");
  EXPECT_EQ(Rules().RequestWithdrawApproval(raw), Legal::REQUEST_FAILED);
}

}  // namespace
