// The service locator's client and front-end and the data-centre service, over HTTPS on the
// loopback back end, with a worker loop of the test's own ticking the service clients and the
// thread manager.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/services/Arvo.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Arvo.h"
#include "online-client/services/Nyra_Dressin.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/RunTool.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"
#include "vtwebtools/Json.h"

namespace {

// The zone is moved away from UTC while a date is read. New York is five hours behind in November,
// so a reader that used local time would give 784129777 instead of 784111777.
TEST(DressinDates, HttpDatesAreReadInUtc) {
  const char* saved = ::getenv("TZ");
  // Copied at once, because setenv may change the text that getenv pointed to. Later the pointer
  // is only compared with null.
  const std::string savedZone = saved ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  std::int64_t seconds = 0;
  EXPECT_TRUE(Dressin::ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT", seconds));
  EXPECT_EQ(seconds, 784111777);
  // An unset TZ and an empty one mean different things to the C library, so a variable that was
  // not there is removed again. The zone belongs to the whole process and would affect later
  // tests.
  if (saved) {
    ::setenv("TZ", savedZone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  // One fixed form is accepted. HTTP's two older date forms are refused, and so are a one-digit
  // day, an unknown month name, the hour 25, a zone other than GMT and anything after "GMT".
  for (const char* bad : {"", "Sun, 06 Nov 1994 08:49:37 EST", "Sunday, 06-Nov-94 08:49:37 GMT",
                          "Sun Nov  6 08:49:37 1994", "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 6 Nov 1994 08:49:37 GMT",
                          "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMTX"}) {
    EXPECT_FALSE(Dressin::ParseHttpDate(bad, seconds)) << bad;
  }
}

TEST(DressinDates, DatesWrittenByTheDateToolRoundTrip) {
  // The values include the epoch, 29 February 2000, both sides of the signed 32-bit limit and the
  // last second of the year 9999.
  for (const std::int64_t value :
       {0LL, 784111777LL, 951782400LL, 2147483647LL, 2147483648LL, 4102444800LL, 253402300799LL}) {
    // LC_ALL=C gives the English day and month names that HTTP dates use, whatever the machine's
    // language, and -u makes the tool write UTC.
    const testkit::ToolResult tool = testkit::RunTool(
        {"env", "LC_ALL=C", "date", "-u", "-d", "@" + std::to_string(value), "+%a, %d %b %Y %H:%M:%S GMT"});
    ASSERT_EQ(tool.exitCode, 0) << tool.errors;
    // The tool ends its line with a newline, and the reader refuses text after "GMT".
    const std::string text = tool.output.substr(0, tool.output.find('\n'));
    // The first value is 0, so a start at 0 would hide a reader that wrote nothing.
    std::int64_t seconds = -7;
    EXPECT_TRUE(Dressin::ParseHttpDate(text, seconds)) << text;
    EXPECT_EQ(seconds, value) << text;
  }
}

// Names match exactly, case included, and 0 stands for no code. "lobby" and "matchmaker" share one
// code, and the locator's own name has none.
TEST(DressinTables, LocateCodes) {
  const std::pair<const char*, std::int32_t> cases[] = {{"auth", NyraOpCodes::kLocateAuth},
                                                        {"storage", NyraOpCodes::kLocateStorage},
                                                        {"message", NyraOpCodes::kLocateMessage},
                                                        {"feeds", NyraOpCodes::kLocateFeeds},
                                                        {"leaderboard", NyraOpCodes::kLocateLeaderboard},
                                                        {"social", NyraOpCodes::kLocateSocial},
                                                        {"asset", NyraOpCodes::kLocateAsset},
                                                        {"matchmaker", NyraOpCodes::kLocateMatchmaker},
                                                        {"lobby", NyraOpCodes::kLocateMatchmaker},
                                                        {"lottery", NyraOpCodes::kLocateLottery},
                                                        {"voice", NyraOpCodes::kLocateVoice},
                                                        {"config", NyraOpCodes::kLocateConfig},
                                                        {"alert", NyraOpCodes::kLocateAlert},
                                                        {"schedule", NyraOpCodes::kLocateSchedule},
                                                        {"transaction", NyraOpCodes::kLocateTransaction},
                                                        {"Lobby", 0},
                                                        {"AUTH", 0},
                                                        {"", 0},
                                                        {"dressin", 0}};
  for (const auto& [name, code] : cases) EXPECT_EQ(Dressin::GetLocateOpCode(name), code) << name;
}

// The client is marked initialised by hand instead of being started, and ticker_ does the work of
// its loop. The Dressin under test sits in the directory's locator slot, so the front-end's calls
// reach the same object as locator_.
class LocatorTest : public online_test::ClientTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(services_.Ok());
    ClientTest::SetUp();
    // Queued calls are refused with kNotInitialized while this is false.
    Nyra::SetInitializedForTesting(true);
    // The blank in the identifier shows in the requests as "game%20id", so each route checks the
    // encoding as well.
    locator_ = std::make_shared<Dressin>(*Nyra::InitializeHttp(), "game id", nyra_);
    nyra_->GetServices().SetServiceClient(NyraServiceDirectory::kLocatorIndex, locator_);
    backend_.SetConfig("/config/game%20id", ConfigText());
    // Started last, because the loop reads the service slots and the thread manager from its first
    // turn.
    ticker_ = std::thread([this] {
      while (!stop_.load()) {
        for (std::int32_t index : {NyraServiceDirectory::kLocatorIndex, NyraServiceDirectory::kDataCenterIndex}) {
          // A slot may be empty. The local pointer also keeps the service alive during Update()
          // when a test replaces the slot in the meantime.
          if (const auto service = nyra_->GetServices().GetServiceClient(index)) service->Update();
        }
        ThreadManager::GetInstance()->Update();
        std::this_thread::yield();
      }
    });
  }
  void TearDown() override {
    // The loop must have ended before the locator and the base fixture's client go, since it uses
    // both. The joinable() check covers a SetUp that failed before the thread was made.
    stop_.store(true);
    if (ticker_.joinable()) ticker_.join();
    locator_.reset();
    ClientTest::TearDown();
  }
  // The fields serve different cases: "dressin" is the locator's own address, "auth" and "crm_iap"
  // are addresses held by the answer, and "ndid" is a number where a text is expected. One test
  // compares the whole text, line break included.
  std::string ConfigText() const {
    return R"({"dressin": ")" + server_.BaseUrl() + R"(", "status": "current", "auth": "auth.example:1",
               "crm_iap": "https://shop.example/iap", "ndid": 7})";
  }
  std::size_t Hits(const std::string& path) const {
    std::size_t count = 0;
    for (const auto& record : server_.Requests()) count += record.path == path ? 1 : 0;
    return count;
  }
  // Delivers completions on this (the game) thread until the condition holds.
  template <typename Condition>
  void DeliverUntil(Condition done) {
    // The condition is looked at before the first dispatch, so one that already holds delivers
    // nothing. It must be one that a delivered callback makes true, as nothing else ends the loop.
    while (!done()) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
  }

  // Made before the back end and gone after it: the server stops before the folders go.
  online_test::IdentityFolders folders_;
  testkit::OnlineBackEnd services_;
  // This reference and the next are bound to parts of services_ and must stay declared after it,
  // since members are initialised in order of declaration.
  testkit::LoopbackHttpServer& server_ = services_.server;
  testkit::OnlineBackEnd& backend_ = services_;
  std::shared_ptr<Dressin> locator_;
  // Atomic because the test's thread sets it while the ticker reads it.
  std::atomic<bool> stop_{false};
  // Must be joined before the fixture is destroyed: destroying a std::thread that is still
  // joinable ends the process.
  std::thread ticker_;
};

TEST_F(LocatorTest, ServerTimeFromTheDateOfLocatorAnswers) {
  std::int64_t seconds = 77;
  // The locator does not know its own address yet, so the call fails before sending anything and
  // leaves the caller's value alone.
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), -4);
  EXPECT_EQ(seconds, 77);
  std::string url;
  // This call also stores the address it returns as the locator's own; the locate requests that
  // follow depend on it.
  ASSERT_EQ(locator_->GetServiceUrls(url, nullptr), 0);
  EXPECT_EQ(url, server_.BaseUrl());
  EXPECT_EQ(locator_->GetVersionStatus(), "current");
  backend_.SetAddress("auth", "auth.example:1");
  backend_.SetDate("Sun, 06 Nov 1994 08:49:37 GMT");
  // The time is not in a body: the call locates "auth" and reads the Date header of the answer.
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), 0);
  EXPECT_EQ(seconds, 784111777);
  // An answer without a Date keeps the earlier one.
  backend_.SetDate("");
  // Cleared so that the value checked below must have been written again by this call.
  seconds = 0;
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), 0);
  EXPECT_EQ(seconds, 784111777);
  // After 2038 the time keeps every bit.
  backend_.SetDate("Fri, 01 Jan 2100 00:00:00 GMT");
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), 0);
  // 4102444800 is above 2147483647, so a 32-bit value anywhere on the way would have damaged it.
  EXPECT_EQ(seconds, 4102444800LL);
  backend_.FailUnder("/locate", 503);
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), 503);
  // A failed request sets the value to -1, unlike the call without an address, which left it at
  // 77.
  EXPECT_EQ(seconds, -1);
  const auto requests = server_.Requests();
  EXPECT_EQ(requests.back().query, "service=auth");
}

TEST_F(LocatorTest, AddressesFromTheConfigurationAnswerOrLocated) {
  std::string url;
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->LookupServiceUrl("crm_iap", url), -3);  // nothing fetched yet
  EXPECT_TRUE(server_.Requests().empty());
  // "dressin" without a configuration answer fetches it: the whole text.
  ASSERT_EQ(locator_->GetServiceUrl("dressin", url, nullptr), 0);
  // For "dressin" the result is the raw answer and not the address inside it.
  EXPECT_EQ(url, ConfigText());
  // The number of requests so far; it must not grow during the lookups that the answer can serve.
  const std::size_t afterConfig = server_.Requests().size();
  // Names the answer holds are served from it.
  EXPECT_EQ(locator_->GetServiceUrl("auth", url, nullptr), 0);
  EXPECT_EQ(url, "auth.example:1");
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->LookupServiceUrl("crm_iap", url), 0);
  EXPECT_EQ(url, "https://shop.example/iap");
  // A field that is there but is no text gives -34, while a name that is not there gives -3.
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->LookupServiceUrl("ndid", url), -34);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->LookupServiceUrl("nothing", url), -3);
  // The failed lookups did not ask the back end either.
  EXPECT_EQ(server_.Requests().size(), afterConfig);
  // Others are located.
  backend_.SetAddress("storage", "storage.example:2");
  EXPECT_EQ(locator_->GetServiceUrl("storage", url, nullptr), 0);
  EXPECT_EQ(url, "storage.example:2");
  // "storage" is not in the configuration answer, so the locator asks for it by name.
  EXPECT_EQ(server_.Requests().back().query, "service=storage");
  EXPECT_EQ(locator_->GetServiceUrl("", url, nullptr), -3);
  // The back end's own status is passed on for a name it does not know, whereas the empty name is
  // refused with -3.
  EXPECT_EQ(locator_->GetServiceUrl("missing", url, nullptr), 404);
}

TEST_F(LocatorTest, CredentialLocatesAndTheLocatorsOwnAddress) {
  std::string url;
  ASSERT_EQ(locator_->GetServiceUrls(url, nullptr), 0);
  backend_.SetAddress("social", "social.example:3");
  // Account type 20 gets a login here. Type 14 gets none, which is why its request fails below.
  nyra_->SetAnonymousLoginForTesting(NyraLoginInfo{20, "anon user", "pw"});
  ASSERT_EQ(locator_->GetServiceUrlForCredential(20, "social", url, nullptr), 0);
  EXPECT_EQ(url, "social.example:3");
  // The credential is "anonymous:anon user" in percent-encoded form; the password is not part of
  // the query.
  EXPECT_EQ(server_.Requests().back().query, "service=social&client_id=game%20id&credential=anonymous%3Aanon%20user");
  EXPECT_EQ(locator_->GetServiceUrlForCredential(14, "social", url, nullptr), -4);  // no login
  // Without a client identifier the query has no "client_id".
  auto anonymous = std::make_shared<Dressin>(*Nyra::InitializeHttp(), "", nyra_);
  nyra_->GetServices().SetServiceClient(NyraServiceDirectory::kLocatorIndex, anonymous);
  // With an empty identifier the path ends after the slash, so that is where the configuration has
  // to be.
  backend_.SetConfig("/config/", ConfigText());
  ASSERT_EQ(anonymous->GetServiceUrls(url, nullptr), 0);
  ASSERT_EQ(anonymous->GetServiceUrlForCredential(20, "social", url, nullptr), 0);
  EXPECT_EQ(server_.Requests().back().query, "service=social&credential=anonymous%3Aanon%20user");
  nyra_->GetServices().SetServiceClient(NyraServiceDirectory::kLocatorIndex, locator_);
  // A "dressin" that is no text empties the address; an answer without one keeps it.
  backend_.SetConfig("/config/game%20id", R"({"status": "old"})");
  // The call fails for want of an address, yet the answer's status is taken over: a failed fetch
  // can still change the locator.
  EXPECT_EQ(locator_->GetServiceUrls(url, nullptr), -34);
  EXPECT_EQ(locator_->GetBaseUrl(), server_.BaseUrl());
  EXPECT_EQ(locator_->GetVersionStatus(), "old");
  backend_.SetConfig("/config/game%20id", R"({"dressin": 5})");
  EXPECT_EQ(locator_->GetServiceUrls(url, nullptr), -34);
  // A "dressin" of the wrong type empties the known address, while a missing one left it in place.
  EXPECT_EQ(locator_->GetBaseUrl(), "");
  std::int64_t seconds = 0;
  // With the address emptied the locator is back where it began, and the call is refused with -4.
  EXPECT_EQ(locator_->GetServerTime(seconds, nullptr), -4);
  // A data centre's name stays one path segment.
  backend_.SetConfig("/config/game%20id/datacenters/eu%20west%2F1/urls", ConfigText());
  backend_.SetConfig("/config/game%20id/datacenters/plain/urls", ConfigText());
  // "eu west/1" is sent as "eu%20west%2F1". An unencoded slash would make two segments and miss
  // the route.
  EXPECT_EQ(locator_->GetDataCenterServiceUrls("eu west/1", url, nullptr), 0);
  EXPECT_EQ(locator_->GetDataCenterServiceUrls("plain", url, nullptr), 0);
  // The data centre's answer also gives the locator its address back after it was emptied.
  EXPECT_EQ(url, server_.BaseUrl());
  // A configuration answer that is no JSON changes nothing.
  backend_.SetConfig("/config/game%20id", "not json");
  EXPECT_EQ(locator_->GetServiceUrls(url, nullptr), -34);
  // The address set by the data-centre answers is still there, so the unreadable text left it
  // alone.
  EXPECT_EQ(locator_->GetBaseUrl(), server_.BaseUrl());
}

TEST_F(LocatorTest, TheFrontEndsCallsInBothForms) {
  // Queued calls: the server time reaches a game-thread callback; an address task completes with
  // the service's locate code.
  std::string url;
  ASSERT_EQ(locator_->GetServiceUrls(url, nullptr), 0);
  backend_.SetAddress("auth", "auth.example:1");
  backend_.SetDate("Sun, 06 Nov 1994 08:49:37 GMT");
  std::int64_t seconds = 0;
  std::int32_t deliveredOp = 0;
  // Starts at 1 so that a delivered 0 can be told from no delivery.
  std::int32_t deliveredError = 1;
  int calls = 0;
  // The address of calls doubles as the user pointer, which checks that the pointer comes back
  // unchanged. The captured locals need no lock, as DeliverUntil() runs the callback on this
  // thread.
  const NyraCallback callback = [&](std::int32_t op, const std::string&, std::int32_t error, void* user) {
    deliveredOp = op;
    deliveredError = error;
    EXPECT_EQ(user, &calls);
    ++calls;
  };
  // The 0 means queued. seconds is written later, so it must live until the callback has run.
  ASSERT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->GetServerTime(&seconds, true, callback, &calls), 0);
  DeliverUntil([&] { return calls == 1; });
  EXPECT_EQ(deliveredOp, NyraOpCodes::kGetServerTime);
  EXPECT_EQ(deliveredError, 0);
  EXPECT_EQ(seconds, 784111777);
  std::string located;
  ASSERT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->GetServiceUrl("storage", &located, true, callback, &calls), 0);
  backend_.SetAddress("storage", "storage.example:2");
  DeliverUntil([&] { return calls == 2; });
  EXPECT_EQ(deliveredOp, NyraOpCodes::kLocateStorage);
  EXPECT_EQ(located, "storage.example:2");
  ASSERT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->GetServiceUrl("auth", &located, true, callback, &calls), 0);
  DeliverUntil([&] { return calls == 3; });
  // "auth" is held by the configuration answer, and the call still completes with that service's
  // own locate code.
  EXPECT_EQ(deliveredOp, NyraOpCodes::kLocateAuth);
  EXPECT_EQ(located, "auth.example:1");
  // Before initialisation nothing is queued.
  Nyra::SetInitializedForTesting(false);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->GetServerTime(&seconds, true, callback, &calls),
            NyraResult::kNotInitialized);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->GetServiceUrl("auth", &located, true, callback, &calls),
            NyraResult::kNotInitialized);
  // One more dispatch, so that a callback queued in spite of the refusal would run and raise the
  // count.
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(calls, 3);
  Nyra::SetInitializedForTesting(true);

  // Request handlers.
  NyraRequest typed;
  typed.State().params["serviceName"] = "auth";
  // The account type is given as text where a number is expected. The service name is valid, so
  // this field alone causes the refusal.
  typed.State().params["accountType"] = "20";
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->HandleGetServiceUrl(typed), NyraResult::kBadParameter);
  EXPECT_FALSE(typed.IsParamsValid());
  NyraRequest refresh;
  // An empty data centre means the client's general configuration; the path checked below has no
  // "datacenters" part.
  refresh.State().params["dataCenter"] = "";
  std::string out;
  refresh.SetOutText(&out);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->HandleRefreshServiceUrls(refresh), 0);
  EXPECT_EQ(out, server_.BaseUrl());
  EXPECT_EQ(server_.Requests().back().path, "/config/game%20id");
  NyraRequest timeRequest;
  std::int64_t number = 0;
  timeRequest.SetOutNumber(&number);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->HandleGetServerTime(timeRequest), 0);
  EXPECT_EQ(number, 784111777);
  EXPECT_EQ(timeRequest.GetResultKind(), NyraRequest::kResultNumber);
  Nyra::SetInitializedForTesting(false);
  NyraRequest early;
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->HandleRefreshServiceUrls(early), NyraResult::kNotInitialized);
  // A client that is still initialising may refresh its addresses although it does not count as
  // initialised. The same request, refused a moment ago, now succeeds.
  nyra_->SetInitializingForTesting(true);
  EXPECT_EQ(nyra_->GetServices().Get<Nyra_Dressin>()->HandleRefreshServiceUrls(early), 0);
  nyra_->SetInitializingForTesting(false);
}

TEST_F(LocatorTest, DataCentresOfAClientIdentifier) {
  Nyra_Arvo& frontEnd = *nyra_->GetServices().Get<Nyra_Arvo>();
  // Parameter errors: nothing is sent or queued.
  for (const char* params : {R"({})", R"({"client_id": 5})", R"({"client_id": "game id", "country": 33})"}) {
    NyraRequest request;
    ASSERT_EQ(vtwebtools::JsonReader::Parse(request.State().params, params), 0);
    // Marked as queued so that a check made too late would leave the request's code in the
    // worker's queue, which is inspected after the loop.
    request.State().async = true;
    EXPECT_EQ(frontEnd.HandleGetDataCenters(request), NyraResult::kBadParameter) << params;
    EXPECT_FALSE(request.IsParamsValid());
  }
  EXPECT_TRUE(
      Manager().GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kGetDataCenters)).QueuedOpCodes().empty());
  EXPECT_TRUE(server_.Requests().empty());

  // The lists are stored by country, with "" for a request that names none. The "DE" list is
  // broken on purpose and leads to -12.
  backend_.SetDataCenters("FR", "[]");
  backend_.SetDataCenters("", R"([{"name": "eu"}, {"name": "us"}])");
  backend_.SetDataCenters("DE", "not json");
  struct Case {
    const char* country;  // null: no "country" parameter
    std::int32_t result;
    std::size_t records;
    const char* query;
  };
  // A missing country and an empty one behave alike: no query is sent and the general list with
  // its two records comes back. "FR" succeeds with an empty list, which is not an error.
  const Case cases[] = {{"FR", 0, 0, "country=FR"}, {nullptr, 0, 2, ""}, {"", 0, 2, ""}, {"DE", -12, 0, "country=DE"}};
  for (const Case& c : cases) {
    NyraRequest request;
    request.State().params["client_id"] = "game id";
    if (c.country) request.State().params["country"] = c.country;
    EXPECT_EQ(frontEnd.HandleGetDataCenters(request), c.result) << c.query;
    std::vector<NyraResponse> records;
    // Called for the failed row as well, where it must give no records.
    request.GetResponses(records);
    EXPECT_EQ(records.size(), c.records) << c.query;
    for (const NyraResponse& record : records) EXPECT_EQ(record.tag, Nyra_Arvo::kDataCenterTag);
    EXPECT_EQ(server_.Requests().back().path, "/config/game%20id/datacenters");
    EXPECT_EQ(server_.Requests().back().query, c.query);
  }
  // Queued: run by the request runner on a job thread, completed with 9001.
  NyraRequest queued;
  queued.State().params["client_id"] = "game id";
  int done = 0;
  std::int32_t op = 0;
  queued.SetCallback(
      [&](NyraRequest& r) {
        op = r.State().opCode;
        ++done;
      },
      nullptr, false);
  // Setting a callback is enough to have the request queued. The return value covers the queueing,
  // and the outcome is read from the request's state after delivery.
  EXPECT_EQ(frontEnd.HandleGetDataCenters(queued), 0);
  DeliverUntil([&] { return done == 1; });
  EXPECT_EQ(op, NyraOpCodes::kGetDataCenters);
  EXPECT_EQ(queued.State().error, 0);
}

}  // namespace
