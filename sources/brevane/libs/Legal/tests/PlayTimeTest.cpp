// The play-time request's judging of answers, and the accounting on the driven clocks: counting
// down between answers, the 300-second refresh, the weekend play hour after a failure, the reboot
// and device-clock regressions, and the stateful loopback server that must never grant more time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "CommerceTestSupport.h"
#include "Legal/Ecomm.h"
#include "Legal/Restrictions.h"
#include "Legal/Utils.h"
#include "testkit/ComplianceConfigWriter.h"

namespace {

using legaltest::CommerceFixture;
using legaltest::FixedMonotonic;
using legaltest::FixedNow;

// The weekend play hour ends at 13:00 UTC, which is 21:00 at UTC+8. This time therefore has 1800
// seconds of it left, while the next constant lies 5 minutes past its end.
constexpr std::int64_t kSaturday1230 = 1797683400;  // 2026-12-19 12:30 UTC
constexpr std::int64_t kSaturday1305 = 1797685500;  // 2026-12-19 13:05 UTC
constexpr std::int64_t kMonday0300 = 1797822000;    // 2026-12-21 03:00 UTC
constexpr std::int64_t kMonday1000 = 1797847200;    // 2026-12-21 10:00 UTC
constexpr std::int64_t kFriday1210 = 1797595800;    // 2026-12-18 12:10 UTC, 20:10 at UTC+8
// The same time of day as the Friday constant, but on a day without a play hour, so only the
// weekday can make the difference.
constexpr std::int64_t kMonday1210 = 1797855000;    // 2026-12-21 12:10 UTC

// A play-time query's answer: the result and the seconds.
std::pair<std::int32_t, std::int64_t> Is(std::int32_t code, std::int64_t seconds) { return {code, seconds}; }

// Checks the judging alone, without a facade or server. The three out values start as 77,
// holidayIn and 99; a row that expects those again says that the answer must leave them untouched.
TEST(LegalPlayTimeAnswers, JudgingTable) {
  struct Row {
    int status;
    std::string body;
    std::int32_t code;
    std::int64_t remaining;
    bool holidayIn;
    bool holidayOut;
    std::int64_t stamp;
  };
  // With status 200 only a whole number that fits 64 bits is taken; 1800.5, "1800" and
  // 9223372036854775808 still give SUCCESS but leave 77. With 400 and error -24, only a boolean
  // true in is_available passes on the holiday flag and server time; a missing or quoted one
  // counts as outside the allowed time.
  const Row rows[] = {
      {200, R"({"remaining_time":1800,"is_holiday":true})", Legal::SUCCESS, 1800, false, true, 99},
      {200, R"({"remaining_time":-2})", Legal::OUTSIDE_ALLOWED_PLAY_TIME, -2, false, false, 99},
      {200, R"({"remaining_time":-1})", Legal::SUCCESS, -1, false, false, 99},
      {200, R"({"remaining_time":1800.5})", Legal::SUCCESS, 77, false, false, 99},
      {200, R"({"remaining_time":"1800"})", Legal::SUCCESS, 77, false, false, 99},
      {200, R"({"remaining_time":9223372036854775808})", Legal::SUCCESS, 77, false, false, 99},
      {200, R"({"is_holiday":false})", Legal::SUCCESS, 77, true, false, 99},
      {200, "", Legal::REQUEST_FAILED, 77, false, false, 99},
      {200, "[1]", Legal::REQUEST_FAILED, 77, false, false, 99},
      {200, R"({"remaining_time":6)", Legal::REQUEST_FAILED, 77, false, false, 99},
      {400, R"({"error":-24,"is_available":true,"is_holiday":true,"server_timestamp":1797683400})",
       Legal::INVALID_TIMESTAMP, 77, false, true, 1797683400},
      {400, R"({"error":-24,"is_available":false,"is_holiday":true,"server_timestamp":5})",
       Legal::OUTSIDE_ALLOWED_PLAY_TIME, 77, false, false, 99},
      {400, R"({"error":-24,"is_holiday":true,"server_timestamp":5})", Legal::OUTSIDE_ALLOWED_PLAY_TIME, 77, false,
       false, 99},
      {400, R"({"error":-24,"is_available":"true"})", Legal::OUTSIDE_ALLOWED_PLAY_TIME, 77, false, false, 99},
      {400, R"({"error":-32,"remaining_time":60})", Legal::USER_NOT_REGISTERED, 77, false, false, 99},
      {400, R"({"error":-99})", Legal::REQUEST_FAILED, 77, false, false, 99},
      {400, R"({"error":-24,"is_avail)", Legal::REQUEST_FAILED, 77, false, false, 99},
      {503, R"({"remaining_time":60})", Legal::REQUEST_FAILED, 77, false, false, 99},
      {0, "", Legal::REQUEST_FAILED, 77, false, false, 99},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.status) + " " + row.body);
    std::int64_t remaining = 77;
    // Not a fixed start value: an answer without is_holiday and one saying false must be told
    // apart, which needs a row that starts with true.
    bool holiday = row.holidayIn;
    std::int64_t stamp = 99;
    EXPECT_EQ(Legal::Ecomm::JudgePlayTime(row.status, row.body, remaining, holiday, stamp), row.code);
    EXPECT_EQ(remaining, row.remaining);
    EXPECT_EQ(holiday, row.holidayOut);
    EXPECT_EQ(stamp, row.stamp);
  }
}

class LegalPlayTime : public CommerceFixture {
 protected:
  void SetUp() override {
    // The base comes first, because the facade is built with the address of the server it starts.
    CommerceFixture::SetUp();
    facade_ = FullFacade(server_->BaseUrl());
    ASSERT_NE(facade_, nullptr);
    // A plain pointer into the facade. Any test that replaces facade_ has to fetch it again.
    user_ = facade_->User().get();
  }
  void TearDown() override {
    // The facade goes before the base is torn down, so it is not left running against a server
    // that is being taken away.
    facade_.reset();
    CommerceFixture::TearDown();
  }

  // A registered minor under the daily limit with left seconds at the check time.
  void Prime(std::int64_t left, double checkedAt) {
    user_->SetRegistered(true);
    user_->SetRestrictionList({Legal::GetRestrictionId("has_daily_time_limit")});
    user_->SetNightTime(false);
    user_->SetExceededDailyTimeLimit(false);
    // This and the check time below belong together: the time left now is this amount less the
    // whole seconds since checkedAt. Changing one without the other changes the result.
    user_->SetTimeLeftAtLastCall(left);
    user_->SetLastDailyLimitCheckTimestamp(checkedAt);
  }
  Legal::Legislation& Rules() { return Full(*facade_); }
  void Prepare(std::int32_t succeeded, std::int32_t status, const std::string& body) {
    // Fills the slot that the next refresh empties, which lets a test feed in an answer without
    // any request reaching the server.
    Rules().SetPreparedPlayTimeResponse(succeeded, status, body);
  }
  std::pair<std::int32_t, std::int64_t> Left() {
    // A start value no test expects, so a query that returned without writing its out value would
    // fail the comparison.
    std::int64_t seconds = 12345;
    const std::int32_t code = Rules().GetPlayTimeLeft(seconds);
    return {code, seconds};
  }
  std::int32_t Refresh() {
    std::string raw;
    return Rules().UpdatePlayTimeLeft(raw);
  }
  // A refresh whose request fails: the record follows the weekend play hour alone.
  void ExpectAfterFailure(bool night, std::int64_t left) {
    Prepare(0, 500, "");
    // SUCCESS although the request failed: the refresh has still brought the record up to date
    // from the fallback, and callers learn the outcome from the record.
    EXPECT_EQ(Refresh(), Legal::SUCCESS);
    EXPECT_EQ(user_->GetNightTime(), night);
    EXPECT_EQ(user_->GetTimeLeftAtLastCall(), left);
  }

  std::shared_ptr<Legal::Legal> facade_;
  // Belongs to facade_ and is valid only as long as that object is.
  Legal::UserInfo* user_ = nullptr;
};

TEST_F(LegalPlayTime, TimeLeftCountsDownInWholeSeconds) {
  FixedMonotonic clock(1000);
  Prime(120, 1000);
  struct Row {
    double now;
    std::int32_t code;
    std::int64_t left;
  };
  // Elapsed time is cut to whole seconds. At 1119.9 that is 119 of 120, leaving 1; at 1120.5 it is
  // 120, leaving 0, which still counts as SUCCESS; only at 1121 does the result fall below zero
  // and become exceeded.
  for (const Row& row : {Row{1119.9, Legal::SUCCESS, 1}, Row{1120.5, Legal::SUCCESS, 0},
                         Row{1121, Legal::DAILY_TIME_LIMIT_EXCEEDED, 0}}) {
    clock.Set(row.now);
    EXPECT_EQ(Left(), std::make_pair(row.code, row.left)) << row.now;
  }
  clock.Set(1000);
  // A stored 0 is exceeded at once, even with no time elapsed. It differs from the 0 reached by
  // counting down above.
  user_->SetTimeLeftAtLastCall(0);
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));

  user_->SetRestrictionList({});
  // -1 stands for no limit, so callers must not treat a negative amount as time used up.
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, -1));
  // Night time is checked ahead of the missing limit: the same record that just gave -1 is now
  // blocked.
  user_->SetNightTime(true);
  EXPECT_EQ(Left(), Is(Legal::NIGHT_TIME_BLOCKED, 0));
  user_->SetNightTime(false);
  // Night time was cleared first, so the result comes from the registration alone.
  user_->SetRegistered(false);
  EXPECT_EQ(Left(), Is(Legal::USER_NOT_REGISTERED, 0));
}

// Shows the precedence: night time hides the holiday, the holiday hides the regular day, and
// without the daily limit in the restriction list the type is unknown even on a holiday.
TEST_F(LegalPlayTime, TypeAndLimitFollowTheRecord) {
  Prime(120, 0);
  user_->SetIsHoliday(true);
  EXPECT_EQ(Rules().GetPlayTimeType(), Legal::PlayTimeType::kHoliday);
  user_->SetNightTime(true);
  EXPECT_EQ(Rules().GetPlayTimeType(), Legal::PlayTimeType::kNightTime);
  user_->SetNightTime(false);
  user_->SetIsHoliday(false);
  EXPECT_EQ(Rules().GetPlayTimeType(), Legal::PlayTimeType::kRegularDay);
  user_->SetRestrictionList({});
  user_->SetIsHoliday(true);
  EXPECT_EQ(Rules().GetPlayTimeType(), Legal::PlayTimeType::kUnknown);

  struct Row {
    bool registered;
    std::int32_t consent;
    bool limited;
  };
  // Limited only when registered with a consent value of exactly 0; both 1 and -1 lift the limit.
  for (const Row& row : {Row{false, 0, false}, Row{true, 1, false}, Row{true, -1, false}, Row{true, 0, true}}) {
    user_->SetRegistered(row.registered);
    user_->SetParentalConsent(row.consent);
    EXPECT_EQ(Rules().IsPlayTimeLimited(), row.limited) << row.registered << " " << row.consent;
  }
}

TEST_F(LegalPlayTime, AnswersSetTheRecord) {
  FixedMonotonic clock(1000);
  struct Row {
    const char* body;
    int status;
    bool night;
    bool exceeded;
    std::int64_t left;
    bool holiday;
  };
  // An amount of 0 sets the exceeded flag, -1 is stored as it is, and -2 sets night time with 3600
  // stored as the time left. In the -2 case the flag for the daily limit stays clear, so the two
  // reasons for blocking are not mixed.
  const Row rows[] = {
      {R"({"remaining_time":0})", 200, false, true, 0, false},
      {R"({"remaining_time":-1,"is_holiday":true})", 200, false, false, -1, true},
      {R"({"remaining_time":600})", 200, false, false, 600, false},
      {R"({"remaining_time":-2,"is_holiday":true})", 200, true, false, 3600, true},
      // No amount in a usable answer: no time.
      {R"({"is_holiday":false})", 200, false, true, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.body);
    // Primed afresh for each row, with a check time of 900, so that finding 1000 afterwards proves
    // the refresh moved it.
    Prime(120, 900);
    Prepare(1, row.status, row.body);
    EXPECT_EQ(Refresh(), Legal::SUCCESS);
    EXPECT_EQ(user_->GetNightTime(), row.night);
    EXPECT_EQ(user_->GetExceededDailyTimeLimit(), row.exceeded);
    EXPECT_EQ(user_->GetTimeLeftAtLastCall(), row.left);
    EXPECT_EQ(user_->GetIsHoliday(), row.holiday);
    EXPECT_EQ(user_->GetLastDailyLimitCheckTimestamp(), 1000);
  }
  Prime(120, 900);
  Prepare(0, 400, R"({"error":-32})");
  // Unlike a failed request, this refusal goes back to the caller and the stored 120 seconds stay
  // as they were.
  EXPECT_EQ(Refresh(), Legal::USER_NOT_REGISTERED);
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 120);
  // All the refreshes above used prepared responses; a single real request would show here.
  EXPECT_EQ(server_->CallCount(), 0u);
}

TEST_F(LegalPlayTime, FailureLeavesOnlyTheWeekendPlayHour) {
  FixedMonotonic clock(1000);
  FixedNow now(kSaturday1230);
  Prime(120, 900);
  // From 12:30 to the end of the hour at 13:00 UTC makes 1800 seconds. The 120 seconds stored
  // before play no part in it.
  ExpectAfterFailure(false, 1800);
  now.Set(kSaturday1305);
  Prime(120, 900);
  // Past the hour the record is marked as night time with 3600 stored; that amount gives no play,
  // as the query below shows.
  ExpectAfterFailure(true, 3600);
  EXPECT_EQ(Left().first, Legal::NIGHT_TIME_BLOCKED);
}

TEST_F(LegalPlayTime, RefreshComesAfterMoreThan300Seconds) {
  // 300.9 seconds since the check count as 300, which is not more than 300. The prepared response
  // therefore stays in its slot and is used by the second call, at 301.
  FixedMonotonic clock(1300.9);
  Prime(120, 1000);
  Prepare(1, 200, R"({"remaining_time":100})");
  Rules().SendTimePlayed();
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 120);
  EXPECT_EQ(user_->GetLastDailyLimitCheckTimestamp(), 1000);
  clock.Set(1301);
  Rules().SendTimePlayed();
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 100);
  EXPECT_EQ(user_->GetLastDailyLimitCheckTimestamp(), 1301);
}

// The check time stored before a reboot lies ahead of the new clock: it grants nothing and the
// refresh comes at once.
TEST_F(LegalPlayTime, RebootGrantsNoTime) {
  FixedMonotonic clock(10);
  Prime(120, 5000);
  // Subtracting plainly would give 120 - (10 - 5000) = 5110 seconds. A check time in the future
  // must count as no time left instead.
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));
  Prepare(1, 200, R"({"remaining_time":100})");
  Rules().SendTimePlayed();
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 100);
  // The refresh stores the new clock's reading, after which counting down works normally again.
  EXPECT_EQ(user_->GetLastDailyLimitCheckTimestamp(), 10);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 100));
}

// Once the server named its time (answer 51), the weekend hour is judged by it, not by the
// device's clock; the time left is what was left, less the time played since.
TEST_F(LegalPlayTime, ServerTimeOutranksTheDeviceClock) {
  FixedMonotonic clock(1200);
  FixedNow now(kSaturday1230);
  Prime(1000, 1000);
  Prepare(0, 400, R"({"error":-24,"is_available":true,"server_timestamp":)" + std::to_string(kMonday0300) + "}");
  EXPECT_EQ(Refresh(), Legal::SUCCESS);
  // 1000 seconds less the 200 between 1000 and 1200. The answer carries no amount, so the count
  // comes from the record.
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 800);
  EXPECT_EQ(user_->GetLastDailyLimitCheckTimestamp(), 1200);
  EXPECT_FALSE(user_->GetNightTime());
  clock.Set(1260);
  // The kept server time moves on with the monotonic clock: 60 seconds later it is Monday 03:01,
  // outside the hour, although the device still claims Saturday 12:30.
  ExpectAfterFailure(true, 3600);

  // And the other way round: the server's Saturday hour holds on a device set to Monday.
  now.Set(kMonday0300);
  // Also clears the night flag left by the failure above. With the check time equal to the clock
  // nothing has elapsed, hence the full 1000 below.
  Prime(1000, 1260);
  Prepare(0, 400, R"({"error":-24,"is_available":true,"server_timestamp":)" + std::to_string(kSaturday1230) + "}");
  EXPECT_EQ(Refresh(), Legal::SUCCESS);
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 1000);
  clock.Set(1320);
  // 60 seconds after the named 12:30 it is 12:31 by the server's time, leaving 1740 seconds until
  // 13:00.
  ExpectAfterFailure(false, 1740);
}

TEST_F(LegalPlayTime, LoginLogoutRequestAtMostEvery300Seconds) {
  FixedMonotonic clock(1000);
  server_->AnswerJson("/time-limit.php", 200, R"({"remaining_time":60})");
  user_->SetRegistered(true);
  user_->SetTimeLeftAtLastCall(120);
  // 300 and 300.5 seconds ago both count as 300, so neither sends a request; 699 below makes it
  // 301 and does.
  for (const double last : {700.0, 699.5}) {
    user_->SetLastTimeLimitRequestTime(last);
    Rules().UpdateLoginLogout();
  }
  EXPECT_EQ(server_->CallCount(), 0u);
  user_->SetLastTimeLimitRequestTime(699);
  Rules().UpdateLoginLogout();
  EXPECT_EQ(server_->CallCount(), 1u);
  EXPECT_EQ(user_->GetLastTimeLimitRequestTime(), 1000);
  // The server answered 60, yet the stored amount is unchanged: this request reports a login or
  // logout and does not refresh the time left.
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), 120);

  // Not when switched off, under the daily limit, or unregistered.
  clock.Set(2000);
  // The clock has moved 1000 seconds past the last request, so the interval would allow one. Each
  // call below is held back by its own condition only.
  Rules().SetLoginLogoutUpdateDisabled(true);
  Rules().UpdateLoginLogout();
  Rules().SetLoginLogoutUpdateDisabled(false);
  user_->SetRestrictionList({Legal::GetRestrictionId("has_daily_time_limit")});
  Rules().UpdateLoginLogout();
  // The limit is removed again first, so that the missing registration is the only thing left to
  // stop the call.
  user_->SetRestrictionList({});
  user_->SetRegistered(false);
  Rules().UpdateLoginLogout();
  EXPECT_EQ(server_->CallCount(), 1u);
}

TEST_F(LegalPlayTime, FullLegislationNeedsThreeThreads) {
  // Dropped so that the facade created below does not exist beside the fixture's own. From here on
  // user_ must not be used.
  facade_.reset();
  Legal::InitParams params(std::make_unique<legaltest::TextProvider>("", Legal::SUCCESS));
  params.SetStorage(std::make_unique<Legal::FileStorage>(dir_.Str() + "/legal"));
  params.enableLegislation = true;
  params.threadCount = 2;
  // A refused Create must leave the parameters usable, since the same object, with its provider
  // and storage, succeeds below once the thread count is raised.
  EXPECT_EQ(params.Create(), nullptr);
  params.threadCount = 3;
  EXPECT_NE(params.Create(), nullptr);
}

class LegalPlayTimeServer : public LegalPlayTime {
 protected:
  static constexpr const char* kNationalId = "110101200001011234";
};

TEST_F(LegalPlayTimeServer, MinorIsStoppedAtTheLimitAndBarredOutsideTheHour) {
  FixedMonotonic clock(1000);
  FixedNow now(kFriday1210);
  // Has its own clock, separate from the monotonic and the device clock. The test moves all three
  // by hand and has to keep them in step.
  testkit::TimeLimitServer state(kFriday1210);
  state.SetBudget("minor-1", 120);
  server_->Handle("/time-limit.php", state.Handler());
  // Checked 301 seconds ago, so the first SendTimePlayed refreshes at once and the server's 120
  // replaces the primed 3600.
  Prime(3600, 1000 - 301);

  Rules().SendTimePlayed();
  ASSERT_EQ(server_->CallCount(), 1u);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 120));
  clock.Set(1060);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 60));
  clock.Set(1121);
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));
  // Only 121 seconds after the answer, so no request goes out even though the time is used up; the
  // block rests on the local count.
  Rules().SendTimePlayed();
  EXPECT_EQ(server_->CallCount(), 1u);

  // The refresh: the server counted the same time and has none left.
  clock.Set(1302);
  now.Set(kFriday1210 + 302);
  // The server uses up its budget by its own clock: 302 seconds are more than the 120 it had.
  state.Advance(302);
  Rules().SendTimePlayed();
  EXPECT_EQ(server_->CallCount(), 2u);
  EXPECT_TRUE(user_->GetExceededDailyTimeLimit());
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));

  // A fresh budget on a Monday: outside the allowed hour.
  now.Set(kMonday1210);
  state.SetNow(kMonday1210);
  state.SetBudget("minor-1", 3600);
  // Calling the refresh directly skips the 300-second wait, so the monotonic clock need not move.
  EXPECT_EQ(Refresh(), Legal::SUCCESS);
  // The full budget of 3600 does not help: the server bars the hour, and night time outranks the
  // amount.
  EXPECT_EQ(Left(), Is(Legal::NIGHT_TIME_BLOCKED, 0));

  // An adult has no limit at any hour.
  state.SetAdult("adult-1");
  // Takes effect with the next request, which asks about this user instead of minor-1.
  Rules().SetUserIdentifier("adult-1");
  EXPECT_EQ(Refresh(), Legal::SUCCESS);
  EXPECT_FALSE(user_->GetNightTime());
  EXPECT_FALSE(user_->GetExceededDailyTimeLimit());
  EXPECT_EQ(user_->GetTimeLeftAtLastCall(), -1);
  for (const testkit::CommerceCall& call : server_->Calls()) EXPECT_TRUE(call.signatureValid);
}

// The facade's own update job refreshes from the server, and the restriction list follows.
TEST_F(LegalPlayTimeServer, UpdateJobRefreshesAndTheListFollows) {
  FixedMonotonic clock(1000);
  FixedNow now(kFriday1210);
  testkit::TimeLimitServer state(kFriday1210);
  state.SetBudget("minor-1", 120);
  server_->Handle("/time-limit.php", state.Handler());
  // The old facade is released before the new one is created, and user_ has to be fetched again
  // below because it pointed into the old one.
  facade_.reset();
  facade_ = FullFacade(server_->BaseUrl(), "minor-1", testkit::ComplianceConfigWriter::Standard().Text());
  ASSERT_NE(facade_, nullptr);
  user_ = facade_->User().get();
  user_->SetCountry("CN");
  user_->SetAge(15);
  // The record must be ready before Initialize, as the update job works from it; a check 301
  // seconds old makes the job refresh straight away.
  Prime(3600, 1000 - 301);
  ASSERT_EQ(facade_->Initialize("CN", 4, "apple"), Legal::SUCCESS);

  // The job runs on another thread, so the test polls, for about 10 seconds at most. The last
  // evaluation decides, so a condition met during the final sleep still counts.
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  const Legal::UserInfo* user = user_;
  ASSERT_TRUE(waitFor([user] { return user->GetTimeLeftAtLastCall() == 120; }));
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 120));

  clock.Set(1302);
  now.Set(kFriday1210 + 302);
  state.Advance(302);
  const std::int32_t forbidden = Legal::GetRestrictionId("forbid_access_daily_time_limit");
  // The job must do two things here: take the server's answer and then rebuild the restriction
  // list from the changed record.
  ASSERT_TRUE(waitFor([user, forbidden] { return Legal::Utils::Contains(forbidden, user->GetRestrictionList()); }));
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));
  // Exactly one request per refresh: the job runs many times while the test waits, but the
  // 300-second rule holds it back.
  EXPECT_EQ(server_->CallCount(), 2u);
}

// Each fault starts with 110 seconds really left, and no row may end with more, even though
// several of the replies offer 3600.
TEST_F(LegalPlayTimeServer, FaultsNeverYieldMoreTime) {
  FixedMonotonic clock(1000);
  FixedNow now(kMonday1000);
  user_->SetNationalId(kNationalId);
  user_->SetPhone("13800000000");
  testkit::TimeLimitServer stale(kFriday1210);  // the allowed hour at the server, days off the device
  stale.SetBudget("minor-1", 3600);
  // Monday 11:00 UTC: an hour off the device's clock as well, but outside the play hour by its own
  // time.
  testkit::TimeLimitServer staleBarred(kMonday1000 + 3600);
  staleBarred.SetBudget("minor-1", 3600);
  testkit::CommerceServer wrongName(*certificates_, testkit::TestCertificates::Leaf::kWrongName);
  wrongName.AnswerJson("/time-limit.php", 200, R"({"remaining_time":3600})");
  // The port is taken by a short-lived server and released again, which gives an address where
  // nothing should be listening.
  int closedPort = 0;
  {
    testkit::LoopbackHttpServer gone;
    closedPort = gone.Port();
  }
  testkit::HttpReply cut = testkit::HttpReply::Text(400, R"({"error":-24,"is_available":true,"server_timestamp":1})");
  // Cuts the reply inside the JSON, so its is_available must not be believed although the full
  // text would grant time.
  cut.cutAt = 20;
  testkit::HttpReply stall = testkit::HttpReply::Text(200, R"({"remaining_time":3600})");
  stall.hold = "never";

  struct Row {
    const char* label;
    // Runs just before its row and captures the servers and replies above by reference, so they
    // have to stay alive until the loop ends.
    std::function<void()> arrange;
    std::string url;
    std::int32_t code;
  };
  const std::string url = server_->BaseUrl();
  // The device says Monday 10:00, outside the play hour, so each failed request ends in night
  // time. Only the last row gets a usable server time, and it keeps the local count of 120 - 10 =
  // 110.
  const Row rows[] = {
      {"500", [&] { server_->AnswerJson("/time-limit.php", 500, R"({"remaining_time":3600})"); }, url,
       Legal::NIGHT_TIME_BLOCKED},
      {"closed port", [] {}, "https://127.0.0.1:" + std::to_string(closedPort), Legal::NIGHT_TIME_BLOCKED},
      {"stall", [&] { server_->Answer("/time-limit.php", stall); }, url, Legal::NIGHT_TIME_BLOCKED},
      {"malformed", [&] { server_->AnswerJson("/time-limit.php", 200, R"({"remaining_time":36)"); }, url,
       Legal::NIGHT_TIME_BLOCKED},
      {"stale, barred", [&] { server_->Handle("/time-limit.php", staleBarred.Handler()); }, url,
       Legal::NIGHT_TIME_BLOCKED},
      {"wrong certificate name", [] {}, wrongName.BaseUrl(), Legal::NIGHT_TIME_BLOCKED},
      {"cut 400 body", [&] { server_->Answer("/time-limit.php", cut); }, url, Legal::NIGHT_TIME_BLOCKED},
      // Last: the server's time it names is kept for the rows after.
      {"stale, available", [&] { server_->Handle("/time-limit.php", stale.Handler()); }, url, Legal::SUCCESS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::unique_ptr<legaltest::FastSteadyClock> fast;
    // Made only for the stalled reply, so that its wait passes sooner. The pointer lives for one
    // iteration, which puts the normal clock back before the next row.
    if (std::string(row.label) == "stall") fast = std::make_unique<legaltest::FastSteadyClock>(5);
    row.arrange();
    Rules().SetServerURL(row.url);
    // Clears the night flag set by the row before and leaves 110 seconds: 120 less the 10 between
    // 990 and 1000.
    Prime(120, 990);
    EXPECT_EQ(Refresh(), Legal::SUCCESS);
    const auto [code, left] = Left();
    EXPECT_EQ(code, row.code);
    EXPECT_LE(left, 110);
  }
  // The connection is dropped when the certificate's name does not match, before any request is
  // sent, so nothing about the user reaches that server.
  EXPECT_EQ(wrongName.CallCount(), 0u);
  // The national id and phone number set at the start must not appear in full in any log line,
  // including those written on the failure paths.
  for (const std::string& line : log_.Sink().Lines()) {
    EXPECT_EQ(line.find(kNationalId), std::string::npos) << line;
    EXPECT_EQ(line.find("13800000000"), std::string::npos) << line;
  }
}

}  // namespace
