// A China user's whole way through the full legislation, on the stateful loopback commerce server
// with driven clocks: registration, parental consent, the daily limit played down by the library's
// own refreshes, the offline rule and the night ban, a reboot and a restart of the library, a
// reset and the state read back. Nothing personal reaches the log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>
#include <memory>
#include <string>

#include "CommerceTestSupport.h"
#include "testkit/CommerceAccountServer.h"

namespace {

using legaltest::Answer;
using legaltest::FixedMonotonic;
using legaltest::FixedNow;
using legaltest::Waiter;

constexpr std::int64_t kFriday1210 = 1797595800;    // 2026-12-18 12:10 UTC, 20:10 at UTC+8
constexpr std::int64_t kSunday1220 = 1797769200;    // 2026-12-20 12:20 UTC, 20:20 at UTC+8
constexpr std::int64_t kSaturday1230 = 1797683400;  // 2026-12-19 12:30 UTC
constexpr std::int64_t kSaturday1305 = 1797685500;  // 2026-12-19 13:05 UTC
constexpr const char* kUser = "minor-1";
constexpr const char* kNationalId = "110101201005061235";
constexpr const char* kPhone = "13800138000";
constexpr const char* kParentPhone = "13912345678";

// A play-time query's answer: the result and the seconds.
std::pair<std::int32_t, std::int64_t> Is(std::int32_t code, std::int64_t seconds) { return {code, seconds}; }

class LegalComplianceJourney : public legaltest::CommerceFixture {
 protected:
  void SetUp() override {
    CommerceFixture::SetUp();
    accounts_.Install(*server_);
    server_->Handle("/time-limit.php", limits_.Handler());
    accounts_.SetTimeLeft([this](const std::string&) { return stateTimeLeft_.load(); });
    accounts_.SetTimeSpentReset([this](const std::string& user) {
      limits_.SetBudget(user, 100000);
      stateTimeLeft_ = 3600;
    });
  }
  void TearDown() override {
    facade_.reset();
    CommerceFixture::TearDown();
  }

  void Start() {
    Legal::InitParams params(
        std::make_unique<legaltest::TextProvider>(testkit::ComplianceConfigWriter::Standard().Text(), Legal::SUCCESS));
    params.SetStorage(std::make_unique<Legal::FileStorage>(dir_.Str() + "/legal"));
    params.enableLegislation = true;
    params.clientId = "client-7";
    params.userIdentifier = kUser;
    params.serverUrl = server_->BaseUrl();
    facade_ = params.Create();
    ASSERT_NE(facade_, nullptr);
    Rules().SetLoginLogoutUpdateDisabled(true);
    ASSERT_EQ(facade_->Initialize("CN", 4, "apple"), Legal::SUCCESS);
  }
  Legal::Legislation& Rules() { return Full(*facade_); }
  Legal::UserInfo& User() { return *facade_->User(); }
  // Every clock at the same calendar second, the library clock moved on as much.
  void At(std::int64_t seconds) {
    monotonic_ += static_cast<double>(seconds - calendar_);
    calendar_ = seconds;
    now_.Set(seconds);
    clock_.Set(monotonic_);
    limits_.SetNow(seconds);
    accounts_.SetNow(seconds);
  }
  // Waits (bounded) until the server has seen count requests in all, and the library is idle.
  void Calls(std::size_t count) {
    ASSERT_TRUE(server_->WaitForCalls(count, std::chrono::seconds(10))) << count;
    // The refresh stores its answer under the request lock; taking it waits for that.
    std::lock_guard<std::mutex> hold(facade_->RequestLock());
  }
  std::pair<std::int32_t, std::int64_t> Left() {
    std::int64_t seconds = 0;
    const std::int32_t code = Rules().GetPlayTimeLeft(seconds);
    return {code, seconds};
  }
  Answer Run(const std::function<std::int32_t(Legal::ResultCallback)>& operation) {
    Waiter waiter;
    EXPECT_EQ(operation(waiter.Callback()), Legal::SUCCESS);
    Answer answer = waiter.Wait();
    EXPECT_TRUE(legaltest::WaitIdle(*facade_));
    return answer;
  }

  std::int64_t calendar_ = kFriday1210;
  double monotonic_ = 5000;
  FixedNow now_{kFriday1210};
  FixedMonotonic clock_{5000};
  testkit::TimeLimitServer limits_{kFriday1210};
  testkit::CommerceAccountServer accounts_{kFriday1210};
  std::atomic<std::int64_t> stateTimeLeft_{0};
  std::shared_ptr<Legal::Legal> facade_;
};

TEST_F(LegalComplianceJourney, AChinaUserFromRegistrationToReset) {
  limits_.SetBudget(kUser, 900);
  Start();

  // Registers: status 1, then 49 with the play-time answer.
  const Answer registered =
      Run([&](auto callback) { return Rules().Register("Li Lei", kPhone, kNationalId, callback); });
  EXPECT_EQ(registered.code, Legal::REGISTRATION_NOT_COMPLETED);
  EXPECT_EQ(registered.raw, R"({"remaining_time":900,"is_holiday":false})");
  EXPECT_TRUE(User().GetRegistered());
  EXPECT_EQ(User().GetAge(), 16);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 900));

  // Asks for and confirms parental consent.
  EXPECT_EQ(Run([&](auto callback) { return Rules().RequestParentalConsent("Han Mei", kParentPhone, callback); }).code,
            Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsentExt(), 0);
  EXPECT_EQ(Run([&](auto callback) { return Rules().CheckParentalConsent(callback); }).code, Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 0);  // not confirmed yet
  accounts_.Confirm(kUser);
  EXPECT_EQ(Run([&](auto callback) { return Rules().CheckParentalConsent(callback); }).code, Legal::SUCCESS);
  EXPECT_EQ(User().GetParentalConsent(), 1);
  std::size_t calls = server_->CallCount();

  // Plays down the daily limit; the library refreshes by itself every 300 s.
  At(kFriday1210 + 150);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 750));
  std::int64_t played = 0;
  for (const std::int64_t left : {599, 298, 0}) {
    played += 301;
    At(kFriday1210 + played);
    Calls(++calls);
    EXPECT_EQ(User().GetTimeLeftAtLastCall(), left);
  }
  EXPECT_EQ(Left(), Is(Legal::DAILY_TIME_LIMIT_EXCEEDED, 0));
  EXPECT_TRUE(User().GetExceededDailyTimeLimit());

  // Offline on Saturday: the weekend hour at 12:30 UTC leaves the half hour, 13:05 is night.
  Rules().SetServerURL("https://127.0.0.1:1");
  At(kSaturday1230);
  for (int i = 0; i < 1000 && User().GetTimeLeftAtLastCall() != 1800; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 1800));
  At(kSaturday1305);
  for (int i = 0; i < 1000 && !User().GetNightTime(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Left(), Is(Legal::NIGHT_TIME_BLOCKED, 0));
  EXPECT_EQ(User().GetTimeLeftAtLastCall(), 3600);

  // Back online at 13:05 + 301 s: the server's night ban.
  Rules().SetServerURL(server_->BaseUrl());
  limits_.SetBudget(kUser, 100000);
  At(kSaturday1305 + 301);
  Calls(++calls);
  EXPECT_EQ(Left(), Is(Legal::NIGHT_TIME_BLOCKED, 0));

  // A reboot and a restart of the library gain no time: on Sunday's allowed hour 500 s are given,
  // 100 s are played, and after the restart 400 s are left, as the server counts them too.
  limits_.SetBudget(kUser, 500);  // counted from its next request
  At(kSunday1220);
  Calls(++calls);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 500));
  At(kSunday1220 + 100);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 400));
  facade_.reset();
  monotonic_ = 20;  // the device's tick counter started over
  clock_.Set(monotonic_);
  Start();
  // The 100 s played before the library ended are carried over, not granted again.
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 400));
  At(kSunday1220 + 401);
  Calls(++calls);
  EXPECT_EQ(Left(), Is(Legal::SUCCESS, 99));
  EXPECT_TRUE(User().GetRegistered());

  // Is reset, and reads the state back.
  std::string raw;
  EXPECT_EQ(Rules().RequestResetTimeSpent("", raw), Legal::SUCCESS);
  std::promise<std::tuple<std::int32_t, bool, bool, std::int64_t>> state;
  ASSERT_EQ(Rules().CheckUsersStateOnServer(
                [&](std::int32_t result, bool isRegistered, bool consent, std::int64_t timeLeft, const std::string&) {
                  state.set_value({result, isRegistered, consent, timeLeft});
                }),
            Legal::SUCCESS);
  EXPECT_EQ(state.get_future().get(), std::make_tuple(std::int32_t{Legal::SUCCESS}, true, true, std::int64_t{3600}));

  for (const testkit::CommerceCall& call : server_->Calls()) EXPECT_TRUE(call.signatureValid);
  const std::string pin = accounts_.Pin(kUser);
  const std::string shortCode = accounts_.ShortCode(kUser);
  ASSERT_FALSE(pin.empty());
  for (const std::string& line : log_.Sink().Lines()) {
    for (const std::string& secret : {std::string(kNationalId), std::string(kPhone), std::string(kParentPhone), pin,
                                      shortCode, std::string("Li Lei"), std::string("Han Mei")}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
    }
  }
}

}  // namespace
