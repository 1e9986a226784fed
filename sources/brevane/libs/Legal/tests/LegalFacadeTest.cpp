// The compliance facade: one instance per process, its initialisation, the game's sequence of
// calls, the pause carry-over, a registered user's country and destruction while the update job
// waits for the request lock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "LegalFacadeSupport.h"

namespace {

using legaltest::Ids;
using legaltest::Waiter;

class LegalFacade : public legaltest::LegalFacadeFixture {};

TEST_F(LegalFacade, ASecondCreateAnswersEmptyUntilTheFirstIsGone) {
  auto first = Make("");
  ASSERT_NE(first, nullptr);
  {
    testing::internal::CaptureStdout();
    auto second = Make("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(second, nullptr);
  }
  first.reset();
  testing::internal::CaptureStdout();
  auto again = Make("");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Legal_LibVersion_1.1.1 instance created.\n");
  EXPECT_NE(again, nullptr);
}

TEST_F(LegalFacade, APoolThatCannotStartTheThreadsItNeedsMakesCreateAnswerEmpty) {
  for (const std::uint32_t threads : {0u, 1u}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Make("", Legal::SUCCESS, threads), nullptr);
    EXPECT_TRUE(log_.Sink().Contains("[Legal] - Create: the worker pool started"));
  }
  // Nothing was left behind: a proper block creates the instance.
  EXPECT_NE(Make("", Legal::SUCCESS, 2), nullptr);
}

TEST_F(LegalFacade, InitializeAnswers) {
  const std::string standard = testkit::ComplianceConfigWriter::Standard().Text();
  const struct {
    const char* name;
    std::string text;
    std::int32_t providerCode;
    std::uint32_t gameType;
    std::int32_t code;
    int providerCalls;
  } cases[] = {
      {"game type 0 before the provider", standard, Legal::SUCCESS, 0, Legal::INVALID_GAME_TYPE, 0},
      {"the provider's code", standard, Legal::FILE_ERROR, 4, Legal::FILE_ERROR, 1},
      {"an array", "[1,2]", Legal::SUCCESS, 4, Legal::INVALID_JSON, 1},
      {"not JSON", "{\"a\":", Legal::SUCCESS, 4, Legal::INVALID_JSON, 1},
      {"the standard document", standard, Legal::SUCCESS, 4, Legal::SUCCESS, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto facade = Make(c.text, c.providerCode);
    ASSERT_NE(facade, nullptr);
    EXPECT_EQ(facade->Initialize("FR", c.gameType, "apple"), c.code);
    EXPECT_EQ(provider_->calls, c.providerCalls);
    EXPECT_EQ(facade->IsInitialized(), c.code == Legal::SUCCESS);
  }
}

TEST_F(LegalFacade, AnEmptyTextIsAcceptedAndTheCachedDocumentServesAndAgainGives40) {
  // The first start caches the document.
  ASSERT_NE(Started("FR"), nullptr);
  // A later start whose provider has nothing: the text is accepted and the cached copy serves.
  auto facade = Make("");
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->Initialize("fr", 4, "apple"), Legal::SUCCESS);
  std::string type;
  EXPECT_EQ(facade->GetLegislationType(type), Legal::SUCCESS);
  EXPECT_EQ(type, "EU");
  EXPECT_EQ(facade->Initialize("FR", 4, "apple"), Legal::LIB_ALREADY_INITIALIZED);
}

TEST_F(LegalFacade, WithoutAnyDocumentTheConfigurationCannotStart) {
  auto facade = Make("");
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->Initialize("FR", 4, "apple"), Legal::INVALID_JSON);
  EXPECT_FALSE(facade->IsInitialized());
  // Queries before a successful start.
  std::string text;
  EXPECT_EQ(facade->GetLegislationType(text), Legal::LIB_NOT_INITIALIZED);
  EXPECT_EQ(facade->GetLegislationVersion(text), Legal::LIB_NOT_INITIALIZED);
  Waiter waiter;
  EXPECT_EQ(facade->RequestRestrictions(waiter.Callback()), Legal::LIB_NOT_INITIALIZED);
}

// The game's sequence: start with the locale's country, ask for a default user, read the details,
// the legislation's type and version, ask again for the stored user; the same after a restart.
TEST_F(LegalFacade, TheGamesSequenceGivesTheCountrysListAndAgainAfterARestart) {
  const auto expected = Ids({"require_age_gate", "forbid_targeted_ads"});
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    auto facade = Started("fr");
    ASSERT_NE(facade, nullptr);
    if (start == 0) {
      Waiter forUser;
      ASSERT_EQ(facade->RequestRestrictionsForUser(99, 0, forUser.Callback()), Legal::SUCCESS);
      const auto answer = forUser.Wait();
      EXPECT_EQ(answer.code, Legal::SUCCESS);
      EXPECT_EQ(answer.list, expected);
      EXPECT_EQ(answer.raw, "");
      ASSERT_TRUE(legaltest::WaitIdle(*facade));
    }
    Legal::UserDetails details;
    ASSERT_EQ(facade->GetUserDetails(details), Legal::SUCCESS);
    EXPECT_EQ(details.age, 99);
    EXPECT_EQ(details.gender, 0);
    EXPECT_EQ(details.country, "FR");
    EXPECT_FALSE(details.registered);
    EXPECT_FALSE(details.birthDate.empty());
    std::string type;
    std::string version;
    EXPECT_EQ(facade->GetLegislationType(type), Legal::SUCCESS);
    EXPECT_EQ(facade->GetLegislationVersion(version), Legal::SUCCESS);
    EXPECT_EQ(type, "EU");
    EXPECT_EQ(version, "21.0.0");
    Waiter stored;
    ASSERT_EQ(facade->RequestRestrictions(stored.Callback()), Legal::SUCCESS);
    const auto answer = stored.Wait();
    EXPECT_EQ(answer.code, Legal::SUCCESS);
    EXPECT_EQ(answer.list, expected);
    ASSERT_TRUE(legaltest::WaitIdle(*facade));
  }
}

TEST_F(LegalFacade, ACountryBelongingToNoLegislationIsTheRestOfTheWorld) {
  auto facade = Started("BR");
  ASSERT_NE(facade, nullptr);
  std::string type;
  EXPECT_EQ(facade->GetLegislationType(type), Legal::SUCCESS);
  EXPECT_EQ(type, "RotW");
}

// The play time since the last daily-limit check is carried across a pause of 1 to 299 seconds,
// and only once.
TEST_F(LegalFacade, PauseAndResumeCarry299SecondsNot300AndNeverAStaleValue) {
  legaltest::FixedMonotonic clock(1000.0);
  auto facade = Started("FR");
  ASSERT_NE(facade, nullptr);
  auto user = facade->User();
  user->SetRestrictionList(Ids({"has_daily_time_limit"}));
  user->SetLastDailyLimitCheckTimestamp(1000.0);

  clock.Set(1299.5);
  facade->Pause();
  EXPECT_EQ(user->GetTimePlayedFromLastCheckToPause(), 299);
  clock.Set(5000.0);
  facade->Resume();
  EXPECT_DOUBLE_EQ(user->GetLastDailyLimitCheckTimestamp(), 5000.0 - 299);
  EXPECT_EQ(user->GetTimePlayedFromLastCheckToPause(), 0);

  // 300 seconds are not carried, and the 299 of before is not used again.
  clock.Set(4701.0 + 300);
  facade->Pause();
  EXPECT_EQ(user->GetTimePlayedFromLastCheckToPause(), 0);
  clock.Set(9000.0);
  facade->Resume();
  EXPECT_DOUBLE_EQ(user->GetLastDailyLimitCheckTimestamp(), 4701.0);

  // Without the daily limit nothing is carried.
  user->SetRestrictionList({});
  clock.Set(4701.0 + 10);
  facade->Pause();
  EXPECT_EQ(user->GetTimePlayedFromLastCheckToPause(), 0);
}

TEST_F(LegalFacade, ARegisteredUserKeepsTheCountry) {
  {
    auto facade = Started("FR");
    ASSERT_NE(facade, nullptr);
    facade->User()->SetRegistered(true);
    facade->User()->Save();
  }
  auto facade = Make("");
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(facade->Initialize("cn", 4, "apple"), Legal::SUCCESS);
  Legal::UserDetails details;
  ASSERT_EQ(facade->GetUserDetails(details), Legal::SUCCESS);
  EXPECT_TRUE(details.registered);
  EXPECT_EQ(details.country, "FR");
  std::string type;
  EXPECT_EQ(facade->GetLegislationType(type), Legal::SUCCESS);
  EXPECT_EQ(type, "EU");
}

TEST_F(LegalFacade, ANewCountryAtStartRecomputesTheList) {
  {
    auto facade = Started("FR");
    ASSERT_NE(facade, nullptr);
    Waiter waiter;
    ASSERT_EQ(facade->RequestRestrictionsForUser(30, 1, waiter.Callback()), Legal::SUCCESS);
    EXPECT_EQ(waiter.Wait().list, Ids({"require_age_gate", "forbid_targeted_ads"}));
    ASSERT_TRUE(legaltest::WaitIdle(*facade));
  }
  auto facade = Make("");
  ASSERT_NE(facade, nullptr);
  ASSERT_EQ(facade->Initialize("BR", 4, "apple"), Legal::SUCCESS);
  Waiter waiter;
  ASSERT_EQ(facade->RequestRestrictions(waiter.Callback()), Legal::SUCCESS);
  const auto answer = waiter.Wait();
  EXPECT_EQ(answer.code, Legal::SUCCESS);
  EXPECT_EQ(answer.list, Ids({"require_age_gate"}));
}

// A legislation whose first play-time report waits until the facade is being destroyed (the
// destructor holds the request lock while it pauses) and then takes the facade's request lock.
class LockingLegislation final : public Legal::LegislationBase {
 public:
  LockingLegislation(Legal::Legal& facade, std::shared_future<void> destroying,
                     std::shared_ptr<std::atomic<int>> locked, std::shared_ptr<std::promise<void>> entered)
      : facade_(facade), destroying_(std::move(destroying)), locked_(std::move(locked)), entered_(std::move(entered)) {}
  void SendTimePlayed() override {
    if (locked_->load() != 0) return;
    if (!enteredOnce_.exchange(true)) entered_->set_value();
    if (destroying_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return;
    std::lock_guard<std::mutex> hold(facade_.RequestLock());
    ++*locked_;
  }

 private:
  Legal::Legal& facade_;
  std::shared_future<void> destroying_;
  std::shared_ptr<std::atomic<int>> locked_;
  std::shared_ptr<std::promise<void>> entered_;
  std::atomic<bool> enteredOnce_{false};
};

TEST(LegalFacadeConcurrency, DestructionWhileTheUpdateJobWaitsForTheRequestLockEnds) {
  testkit::TempDir dir;
  // Opens the gate when the destructor logs its pause, which it does holding the request lock.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> destroying = gate->get_future().share();
  class GateListener final : public Legal::LogListener {
   public:
    explicit GateListener(std::shared_ptr<std::promise<void>> gate) : gate_(std::move(gate)) {}
    void OnLog(const std::string& text) override {
      if (text.rfind("[Legal] - Pause", 0) == 0 && !opened_.exchange(true)) gate_->set_value();
    }

   private:
    std::shared_ptr<std::promise<void>> gate_;
    std::atomic<bool> opened_{false};
  };
  Legal::InitParams params(
      std::make_unique<legaltest::TextProvider>(testkit::ComplianceConfigWriter::Standard().Text(), Legal::SUCCESS));
  params.SetStorage(std::make_unique<Legal::FileStorage>(dir.Str() + "/legal"));
  params.SetListener(std::make_unique<GateListener>(gate));
  auto facade = params.Create();
  ASSERT_NE(facade, nullptr);
  auto locked = std::make_shared<std::atomic<int>>(0);
  auto entered = std::make_shared<std::promise<void>>();
  auto jobWaits = entered->get_future();
  facade->SetLegislation(std::make_unique<LockingLegislation>(*facade, destroying, locked, entered));
  ASSERT_EQ(facade->Initialize("FR", 4, "apple"), Legal::SUCCESS);
  // The update job is in its first report, waiting for the destruction.
  ASSERT_EQ(jobWaits.wait_for(std::chrono::seconds(10)), std::future_status::ready);

  std::atomic<bool> ended{false};
  std::thread destroyer([&ended, owned = std::move(facade)]() mutable {
    owned.reset();
    ended = true;
  });
  // Watchdog: a deadlock would hang the suite instead of failing it.
  for (int i = 0; i < 1000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!ended) {
    std::fprintf(stderr, "the facade's destruction did not end within 10 s\n");
    std::abort();
  }
  destroyer.join();
  // The job did wait for the lock during the destruction, and got it.
  EXPECT_EQ(locked->load(), 1);
}

}  // namespace
