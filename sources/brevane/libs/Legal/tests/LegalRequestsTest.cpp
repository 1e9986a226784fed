// The restriction requests: the checks on the caller's thread, one request at a time, the job's
// answers, the recomputation of the list and its notifications.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "LegalFacadeSupport.h"

namespace {

using legaltest::Ids;
using legaltest::Waiter;

// Runs restriction requests on a started facade from the call to the stored result: a test sets up
// the user record, makes a request, checks the code returned at once, then waits for the
// callback's answer and reads the record back. A refusal shows only in the returned code, while an
// accepted request returns SUCCESS and delivers its real outcome, list and text through the
// callback. The request still counts as in progress while that callback runs, so Wait is followed
// by WaitIdle before another request is made. ProcessRestrictions is instead called directly and
// its notifications are compared as soon as it returns.
class LegalRequests : public legaltest::LegalFacadeFixture {};

TEST_F(LegalRequests, TheChecksOfTheAge) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  // The rows run in order on one user record, so storedAfter carries over: 200 is the highest age
  // accepted, 201 and -5 are refused and leave 200, kKeepStoredValue succeeds with 200 still
  // stored, and 0 then replaces it. Moving a row changes what the later ones must expect.
  const struct {
    std::int32_t age;
    std::int32_t code;
    std::int32_t storedAfter;
  } cases[] = {
      {30, Legal::SUCCESS, 30},
      {200, Legal::SUCCESS, 200},
      {201, Legal::INVALID_AGE, 200},
      {-5, Legal::INVALID_AGE, 200},
      {Legal::kKeepStoredValue, Legal::SUCCESS, 200},
      {0, Legal::SUCCESS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    Waiter waiter;
    ASSERT_EQ(facade->RequestRestrictionsForUser(c.age, 1, waiter.Callback()), c.code);
    if (c.code == Legal::SUCCESS) {
      EXPECT_EQ(waiter.Wait().code, Legal::SUCCESS);
      // Without this the next row could be answered OPERATION_ALREADY_IN_PROGRESS, since the
      // callback answers before the request has ended.
      ASSERT_TRUE(legaltest::WaitIdle(*facade));
    } else {
      EXPECT_TRUE(log_.Sink().Contains("[Legal] - RequestRestrictions -> INVALID_AGE"));
    }
    EXPECT_EQ(facade->User()->GetAge(), c.storedAfter);
  }
}

TEST_F(LegalRequests, RefusalsNeverCallTheCallback) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  bool called = false;
  const Legal::ResultCallback callback = [&](std::int32_t, const std::vector<std::int32_t>&, const std::string&) {
    called = true;
  };
  EXPECT_EQ(facade->RequestRestrictions(nullptr), Legal::NO_CALLBACK);
  // A registered user's age, gender and prior consent are fixed; asking for the stored user is fine.
  facade->User()->SetRegistered(true);
  EXPECT_EQ(facade->RequestRestrictionsForUser(30, 1, callback), Legal::REGISTERED_USER_CANNOT_CHANGE_PRIOR_CONSENT);
  // Lifted so that the country is the only obstacle left; otherwise the request with a given age
  // below could be refused for the registration.
  facade->User()->SetRegistered(false);
  // No stored country.
  facade->User()->SetCountry("");
  EXPECT_EQ(facade->RequestRestrictions(callback), Legal::NO_COUNTRYCODE);
  EXPECT_EQ(facade->RequestRestrictionsForUser(30, 1, callback), Legal::NO_COUNTRYCODE);
  // A refusal must not leave the facade marked as busy, which would block later valid requests.
  EXPECT_FALSE(facade->IsRequestInProgress());
  EXPECT_FALSE(called);
}

TEST_F(LegalRequests, ASecondRequestIsRefusedUntilTheFirstCallbackHasReturned) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  std::promise<void> entered;
  std::promise<void> release;
  // The callback captures its own copy of this future; a plain std::future can only be moved, so
  // it is shared.
  auto released = release.get_future().share();
  ASSERT_EQ(facade->RequestRestrictionsForUser(
                30, 1,
                [&, released](std::int32_t, const std::vector<std::int32_t>&, const std::string&) {
                  entered.set_value();
                  // Holds the callback open until release is set, ten seconds at most, so the
                  // first request is still in progress for both refusals.
                  released.wait_for(std::chrono::seconds(10));
                }),
            Legal::SUCCESS);
  Waiter second;
  EXPECT_EQ(facade->RequestRestrictions(second.Callback()), Legal::OPERATION_ALREADY_IN_PROGRESS);
  // Still refused while the first callback runs.
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(facade->RequestRestrictions(second.Callback()), Legal::OPERATION_ALREADY_IN_PROGRESS);
  release.set_value();
  // Setting the promise only lets the callback return; the next request is accepted once the
  // facade is idle.
  ASSERT_TRUE(legaltest::WaitIdle(*facade));
  // The same waiter served the two refused calls, which never touch it, so Wait below can only see
  // this request's answer.
  ASSERT_EQ(facade->RequestRestrictions(second.Callback()), Legal::SUCCESS);
  EXPECT_EQ(second.Wait().code, Legal::SUCCESS);
}

TEST_F(LegalRequests, ATrackingRestrictedMinorIsStoredWithoutAgeAndGender) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  Waiter waiter;
  ASSERT_EQ(facade->RequestRestrictionsForUser(10, 1, waiter.Callback()), Legal::SUCCESS);
  const auto answer = waiter.Wait();
  EXPECT_EQ(answer.code, Legal::SUCCESS);
  EXPECT_EQ(answer.list, Ids({"require_age_gate", "forbid_personal_data_tracking", "forbid_targeted_ads"}));
  // The given age 10 and gender 1 decided the list, yet both read back as 0: the list is kept, the
  // personal values are not.
  EXPECT_EQ(facade->User()->GetAge(), 0);
  EXPECT_EQ(facade->User()->GetGender(), 0);
  EXPECT_EQ(facade->User()->GetRestrictionList(), answer.list);
}

TEST_F(LegalRequests, ProcessRestrictionsNotifiesAndDecidesTheUserMode) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  std::vector<std::int32_t> tracking;
  std::vector<bool> restricted;
  std::vector<std::pair<std::int32_t, std::int32_t>> userData;
  std::vector<std::pair<std::int32_t, std::int32_t>> userDataCallback;
  facade->AddTrackingListener("t", [&](std::int32_t state) { tracking.push_back(state); });
  facade->AddRestrictedModeListener("r", [&](bool on) { restricted.push_back(on); });
  facade->AddUserDataListener("u", [&](std::int32_t age, std::int32_t gender) { userData.emplace_back(age, gender); });
  facade->SetUserDataCallback(
      [&](std::int32_t age, std::int32_t gender) { userDataCallback.emplace_back(age, gender); });
  using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
  // Tracking is reported as 1 when it is forbidden, 2 when only targeted ads are, and 0 otherwise.
  // In the first row event state 0 becomes 1 and restricted mode is announced; the gate in the
  // third row moves state 1 to 2 with no announcement, and a state already at 2 stays there even
  // though tracking is forbidden.
  const struct {
    const char* name;
    std::vector<std::string> list;
    std::int32_t age;
    std::int32_t priorConsent;
    std::int32_t eventStateBefore;
    std::int32_t tracking;
    bool restricted;
    std::int32_t eventStateAfter;
    Pairs userData;
  } cases[] = {
      {"tracking forbidden", {"forbid_personal_data_tracking"}, 10, 0, 0, 1, true, 1, {{0, 0}}},
      {"targeted ads forbidden", {"forbid_targeted_ads"}, 30, 0, 0, 2, false, 2, {{30, 1}}},
      {"a gate overrides", {"require_disclaimer", "forbid_personal_data_tracking"}, 10, 0, 1, 1, false, 2, {{0, 0}}},
      {"unknown age, no prior consent", {}, -1, 0, 0, 0, false, 2, {}},
      {"unknown age, prior consent", {}, -1, 1, 0, 0, false, 0, {}},
      {"mode already decided", {"forbid_personal_data_tracking"}, 30, 0, 2, 1, false, 2, {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tracking.clear();
    restricted.clear();
    userData.clear();
    userDataCallback.clear();
    // Each input is set again because a row leaves its results behind: the first ends with event
    // state 1, while the second has to start from 0.
    auto user = facade->User();
    user->SetAge(c.age);
    user->SetGender(1);
    user->SetPriorConsent(c.priorConsent);
    user->SetEventState(c.eventStateBefore);
    facade->ProcessRestrictions(Ids(c.list));
    // Read with no wait, so the listeners must have been called before ProcessRestrictions
    // returns.
    EXPECT_EQ(tracking, std::vector<std::int32_t>{c.tracking});
    // An empty vector means the listener was not called at all, which differs from a call with
    // false.
    EXPECT_EQ(restricted, c.restricted ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(user->GetEventState(), c.eventStateAfter);
    EXPECT_EQ(userData, c.userData);
    EXPECT_EQ(userDataCallback, c.userData);
  }
}

// Under the default legislation the branches that need the commerce server answer NOT_SUPPORTED,
// or GOV_CHECKS_FAILED for a failed real-name check, always through the callback.
TEST_F(LegalRequests, ChinaUnderTheDefaultLegislation) {
  const struct {
    const char* name;
    std::int32_t registerStatus;
    bool registered;
    bool nightTime;
    std::int32_t code;
    const char* raw;
  } cases[] = {
      {"unregistered at night", -1, false, true, Legal::NOT_SUPPORTED, ""},
      {"failed checks", 2, false, false, Legal::GOV_CHECKS_FAILED,
       "Gov checks failed. Registration should be displayed again."},
      {"registration pending", 1, false, false, Legal::NOT_SUPPORTED, ""},
  };
  auto facade = Started("CN");
  ASSERT_NE(facade, nullptr);
  std::string type;
  ASSERT_EQ(facade->GetLegislationType(type), Legal::SUCCESS);
  ASSERT_EQ(type, "China");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto user = facade->User();
    // The record outlives the row, so the night flag of the first row would still be on in the
    // second if it were not written again.
    user->SetRegisterStatus(c.registerStatus);
    user->SetRegistered(c.registered);
    user->SetNightTime(c.nightTime);
    Waiter waiter;
    ASSERT_EQ(facade->RequestRestrictions(waiter.Callback()), Legal::SUCCESS);
    const auto answer = waiter.Wait();
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.raw, c.raw);
    ASSERT_TRUE(legaltest::WaitIdle(*facade));
  }
}

TEST_F(LegalRequests, RepeatingTheStoredValuesAnswersTheStoredList) {
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  Waiter first;
  ASSERT_EQ(facade->RequestRestrictionsForUser(30, 1, first.Callback()), Legal::SUCCESS);
  const auto computed = first.Wait().list;
  ASSERT_TRUE(legaltest::WaitIdle(*facade));
  // A list the configuration would not give shows the stored one is answered as it stands.
  const auto planted = Ids({"require_age_gate"});
  facade->User()->SetRestrictionList(planted);
  Waiter again;
  ASSERT_EQ(facade->RequestRestrictions(again.Callback()), Legal::SUCCESS);
  EXPECT_EQ(again.Wait().list, planted);
  ASSERT_TRUE(legaltest::WaitIdle(*facade));
  // A changed age recomputes.
  Waiter changed;
  // Age 31 yields the same list as 30, so getting the computed list back proves that the planted
  // one was replaced.
  ASSERT_EQ(facade->RequestRestrictionsForUser(31, 1, changed.Callback()), Legal::SUCCESS);
  EXPECT_EQ(changed.Wait().list, computed);
}

}  // namespace
