// The worker's requests against the back end: the events configuration, the account's
// participations, the events read, the dismissal, and the faults that end a request unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SocialEventsStage.h"
#include "testkit/LogCapture.h"

namespace {

using socialtest::ParseJson;

class SocialEventsRequestsTest : public socialtest::SocialEventsStage {
 protected:
  std::vector<std::string> AskedIds() {
    std::vector<std::string> asked;
    for (const testkit::HttpRecord& record : RequestsUnder("/events"))
      asked.push_back(testkit::OnlineBackEnd::FormValue(record.query, "event_ids"));
    return asked;
  }
};

TEST_F(SocialEventsRequestsTest, TheSameConfigurationTwiceReadsTheAccountOnce) {
  SetParticipations({});
  AddEvent("a", "unstarted", 1);
  ASSERT_EQ(Start(), 0);
  const std::string config = R"({"events":{"advertisement":[{"id":"a"}]}})";
  ASSERT_TRUE(ApplyConfig(config));
  ASSERT_TRUE(ApplyConfig(config, 1));
  EXPECT_EQ(SocialHits("/accounts/"), 1u);
  EXPECT_EQ(AskedIds(), (std::vector<std::string>{"a"}));
  // The account read carried the player's credential and the account's own token.
  const std::vector<testkit::HttpRecord> reads = RequestsUnder("/accounts/");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(online_test::SocialBackEnd::Decode(reads[0].path.substr(std::string("/accounts/").size())), me_);
}

TEST_F(SocialEventsRequestsTest, ConfigurationListsFillTheirSetsAndTheFetch) {
  SetParticipations({"p"});
  AddEvent("p", "started", 1);
  ASSERT_EQ(Start(), 0);
  // No "events": the account is read, and the events of its participations.
  ASSERT_TRUE(ApplyConfig(R"({"other":1})"));
  EXPECT_EQ(SocialHits("/accounts/"), 1u);
  EXPECT_EQ(AskedIds(), (std::vector<std::string>{"p"}));
  // An id in both lists is in both sets and fetched once; mistyped ids are skipped.
  ASSERT_TRUE(ApplyConfig(R"({"events":{"advertisement":[{"id":"x"},{"id":3},{"name":"n"},"y"],
                                        "participation":[{"id":"x"},{"id":"y"}]}})"));
  EXPECT_EQ(Impl().AdvertisementIds(), (std::set<std::string>{"x"}));
  EXPECT_EQ(Impl().ParticipationIds(), (std::set<std::string>{"x", "y"}));
  EXPECT_EQ(Impl().FetchIds(), (std::set<std::string>{"p", "x", "y"}));
  EXPECT_EQ(AskedIds().back(), "p,x,y");
  // "events" of another type: the account's participations alone.
  ASSERT_TRUE(ApplyConfig(R"({"events":[1]})"));
  EXPECT_EQ(AskedIds().back(), "p");
}

TEST_F(SocialEventsRequestsTest, EventIdsAreFetchedOnceEachInByteOrder) {
  ASSERT_EQ(Start(), 0);
  const std::uint64_t before = Impl().ServedCount();
  for (const char* ids : {R"(["b","a","b",7])", "[]", "[7]", R"("a")"})
    Impl().PushRequest(SocialEventsRequest::Make(SocialEventsRequest::kRequestFetchEvents, ParseJson(ids), kAnonymous));
  ASSERT_TRUE(WaitServed(before + 4));
  EXPECT_EQ(AskedIds(), (std::vector<std::string>{"a,b"}));
}

TEST_F(SocialEventsRequestsTest, AnAccountWithoutParticipationsStillReadsTheConfiguredEvents) {
  social_->AddAccount(me_, Json::Value(Json::objectValue));
  AddEvent("c", "unstarted", 1);
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(ApplyConfig(R"({"events":{"participation":[{"id":"c"}]}})"));
  EXPECT_EQ(AskedIds(), (std::vector<std::string>{"c"}));
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"added:c"}));
  EXPECT_EQ(Impl().FindEvent("c")->GetEventType(), kTypeParticipation);
}

TEST_F(SocialEventsRequestsTest, ADismissalNeedsFinishedIds) {
  SetParticipations({"a"});
  AddEvent("a", "started", 1);
  AddEvent("b", "unstarted", 1);
  ASSERT_EQ(Start(), 0);
  // Nothing finished yet: no save, no call.
  Impl().QueueDismissal("a");
  ASSERT_TRUE(WaitServed(1));
  EXPECT_TRUE(listener_->Calls().empty());
  EXPECT_FALSE(std::filesystem::exists(Documents() / "EventConfig"));

  ASSERT_TRUE(ApplyConfig(R"({"events":{"advertisement":[{"id":"b"}]}})"));
  ASSERT_EQ(Impl().FinishedIds(), (std::set<std::string>{"a"}));
  listener_->Clear();
  // An id no stored event has: saved and told, with an empty list.
  Impl().QueueDismissal("zz");
  ASSERT_TRUE(WaitServed(5));
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"removed:"}));
  Impl().QueueDismissal("a");
  ASSERT_TRUE(WaitServed(6));
  EXPECT_EQ(listener_->Calls(), (std::vector<std::string>{"removed:", "removed:a"}));
  EXPECT_TRUE(Impl().FinishedIds().empty());
  EXPECT_EQ(Impl().EventIds(), (std::vector<std::string>{"b"}));
}

// Each fault ends the request where it strikes, with its code, and changes nothing.
struct FaultRow {
  const char* name;
  const char* route;  // "/accounts/" or "/events"
  testkit::OnlineBackEnd::Fault fault;
  const char* logged;  // the line the request ends with
};

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.name; }

class SocialEventsFaultTest : public SocialEventsRequestsTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(SocialEventsFaultTest, EndsTheRequestAndChangesNothing) {
  const FaultRow& row = GetParam();
  SetParticipations({"a"});
  AddEvent("a", "started", 1);
  AddEvent("b", "unstarted", 1);
  ASSERT_EQ(Start(), 0);
  ASSERT_TRUE(ApplyConfig(R"({"round":1})"));
  const std::filesystem::path store = Documents() / StoreName();
  const auto read = [&] {
    std::ifstream in(store, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string bytes = read();
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::string> calls = listener_->Calls();
  const std::size_t accountReads = SocialHits("/accounts/");
  const std::size_t eventReads = SocialHits("/events");

  testkit::LogCapture log;
  backend_.FailUnder(row.route, row.fault);
  const bool atAccount = std::string(row.route) == "/accounts/";
  const std::uint64_t expected = Impl().ServedCount() + (atAccount ? 2 : 3);
  Impl().QueueConfig(ParseJson(R"({"events":{"advertisement":[{"id":"b"}]}})"));
  // A held answer ends once the online clock passes the HTTP layer's stall limit: the clock moves
  // only once the request waits at the server, a stall limit and more at a time.
  const std::size_t arrivedBefore = SocialHits(row.route);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Impl().ServedCount() < expected && std::chrono::steady_clock::now() < limit) {
    const bool held = row.fault.kind == testkit::OnlineBackEnd::Fault::Kind::kHold;
    if (held && SocialHits(row.route) > arrivedBefore) onlineClock_.Advance(700'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(held ? 100 : 5));
  }
  ASSERT_GE(Impl().ServedCount(), expected);
  backend_.ClearFault(row.route);
  backend_.ReleaseHeld();
  EXPECT_TRUE(log.Contains(row.logged)) << row.logged;
  EXPECT_EQ(SocialHits("/accounts/"), accountReads + 1);
  EXPECT_EQ(SocialHits("/events"), eventReads + (atAccount ? 0 : 1));
  EXPECT_EQ(listener_->Calls(), calls);
  EXPECT_EQ(Impl().EventIds(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(read(), bytes);
  EXPECT_EQ(Tracked(), std::vector<std::string>());
}

using Fault = testkit::OnlineBackEnd::Fault;
INSTANTIATE_TEST_SUITE_P(
    Faults, SocialEventsFaultTest,
    ::testing::Values(FaultRow{"AccountNotFound", "/accounts/", Fault(404), "account read failed: 404"},
                      FaultRow{"AccountServerError", "/accounts/", Fault(500), "account read failed: 500"},
                      FaultRow{"AccountStall", "/accounts/", Fault::Hold(), "account read failed: "},
                      FaultRow{"AccountMalformed", "/accounts/", Fault::MalformedJson(), "account read failed: "},
                      FaultRow{"AccountExpiredToken", "/accounts/", Fault::ExpiredToken(), "account read failed: 401"},
                      FaultRow{"EventsNotFound", "/events", Fault(404), "events read failed: 404"},
                      FaultRow{"EventsServerError", "/events", Fault(500), "events read failed: 500"},
                      FaultRow{"EventsStall", "/events", Fault::Hold(), "events read failed: "},
                      FaultRow{"EventsMalformed", "/events", Fault::MalformedJson(), "events read failed: "},
                      FaultRow{"EventsExpiredToken", "/events", Fault::ExpiredToken(), "events read failed: 401"}),
    [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
