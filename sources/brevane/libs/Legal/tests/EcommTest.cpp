// The commerce client: the signed queries as exact texts that the loopback server verifies, the
// request object's one handler call, and the request cycle's checks, refusals and bounded wait.
#include "Legal/Ecomm.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

#include "CommerceTestSupport.h"
#include "Legal/AsyncManager.h"
#include "Legal/Encoding.h"

namespace {

using legaltest::CommerceFixture;

// The clock is held at this second, so the timestamp and the signature over it can be compared as
// exact texts.
constexpr std::int64_t kStamp = 1700000000;

// Works out the expected signature apart from the client: the secret is appended to the joined
// values and the result is written in hexadecimal. A change in how the client signs has to be
// matched here.
std::string Sign(const std::string& input) {
  return Legal::Encoding::Sign(input + kiv::PlatformConfig::Instance().legalSigningSecret, Legal::Encoding::kHex);
}

// One builder call with the two texts expected from it. The query holds the encoded name=value
// pairs, while the signature input holds only the raw values, joined in the same order without
// names or separators.
struct BuilderRow {
  const char* label;
  std::function<std::string(const Legal::Ecomm&)> build;
  std::string query;  // before "&sign="
  std::string signatureInput;
};

class LegalEcomm : public CommerceFixture {};

// Each query is checked twice: as text against the row, and by posting it to the loopback server,
// which verifies the signature on its own side. An error shared by the row and the client would
// still have to get past the server.
TEST_F(LegalEcomm, BuildersGiveExactSignedQueriesTheServerVerifies) {
  legaltest::FixedNow now(kStamp);
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  const Legal::Ecomm client("client-7", "user-9", server_->BaseUrl(), pool);
  const std::string ts = std::to_string(kStamp);
  const std::string nid = "110101200001011234";
  const std::string head = "hbr_client=client-7&hbr_credential=user-9";
  // With a national id, name and mobile are written even when empty, and the parent flag changes
  // nothing. Without one, empty values are left out and the flag puts "parent_" before the names.
  // The signature input does not show the difference: "139" as mobile or as parent_mobile is
  // signed as client-7, user-9, 139 and the timestamp run together.
  const BuilderRow rows[] = {
      {"full", [&](const Legal::Ecomm& c) { return c.BuildSignedQuery(nid, "Li", "13800000000", false); },
       head + "&national_id=" + nid + "&name=Li&mobile=13800000000&timestamp=" + ts,
       "client-7user-9" + nid + "Li13800000000" + ts},
      {"full, parent", [&](const Legal::Ecomm& c) { return c.BuildSignedQuery(nid, "Li", "13800000000", true); },
       head + "&national_id=" + nid + "&name=Li&mobile=13800000000&timestamp=" + ts,
       "client-7user-9" + nid + "Li13800000000" + ts},
      {"empty pairs", [&](const Legal::Ecomm& c) { return c.BuildSignedQuery(nid, "", "", false); },
       head + "&national_id=" + nid + "&name=&mobile=&timestamp=" + ts, "client-7user-9" + nid + ts},
      {"parent mobile", [](const Legal::Ecomm& c) { return c.BuildSignedQuery("", "", "139", true); },
       head + "&parent_mobile=139&timestamp=" + ts, "client-7user-9139" + ts},
      {"mobile", [](const Legal::Ecomm& c) { return c.BuildSignedQuery("", "", "139", false); },
       head + "&mobile=139&timestamp=" + ts, "client-7user-9139" + ts},
      {"parent name", [](const Legal::Ecomm& c) { return c.BuildSignedQuery("", "Mum", "", true); },
       head + "&parent_name=Mum&timestamp=" + ts, "client-7user-9Mum" + ts},
      {"bare", [](const Legal::Ecomm& c) { return c.BuildSignedQuery("", "", "", false); }, head + "&timestamp=" + ts,
       "client-7user-9" + ts},
      {"time", [](const Legal::Ecomm& c) { return c.BuildTimeQuery(""); }, head + "&timestamp=" + ts,
       "client-7user-9" + ts},
      {"time by", [](const Legal::Ecomm& c) { return c.BuildTimeQuery("user"); }, head + "&by=user&timestamp=" + ts,
       "client-7user-9user" + ts},
      {"national id", [&](const Legal::Ecomm& c) { return c.BuildNationalIdQuery(nid); },
       "national_id=" + nid + "&timestamp=" + ts, nid + ts},
      // A typed "&" adds no pair: the value is encoded and signed raw.
      {"ampersand", [](const Legal::Ecomm& c) { return c.BuildSignedQuery("", "Li & x&national_id=1", "", false); },
       head + "&name=Li%20%26%20x%26national_id%3D1&timestamp=" + ts, "client-7user-9Li & x&national_id=1" + ts},
  };
  server_->AnswerJson("/v", 200, "{}");
  for (const BuilderRow& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string query = row.build(client);
    const std::string signature = Sign(row.signatureInput);
    EXPECT_EQ(query, row.query + "&sign=" + signature);
    EXPECT_EQ(signature.size(), 32u);
    EXPECT_EQ(signature.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The server's count runs on across the rows, so each row compares with the count taken just
    // before its own request.
    const std::size_t before = server_->CallCount();
    Legal::HttpRequest request(server_->BaseUrl() + "/v", query, 0, 0);
    legaltest::RunToEnd(request);
    EXPECT_EQ(request.GetState(), Legal::HttpRequest::DONE);
    ASSERT_EQ(server_->CallCount(), before + 1);
    EXPECT_TRUE(server_->Calls().back().signatureValid);
  }
  // This reads the last request sent, so the ampersand row has to stay last in the table.
  const testkit::CommerceCall ampersand = server_->Calls().back();
  // The server decodes the value back to what was typed, and the "national_id=1" inside it stays
  // part of the name.
  EXPECT_EQ(ampersand.Value("name"), "Li & x&national_id=1");
  EXPECT_FALSE(ampersand.Has("national_id"));

  // A changed value no longer matches its signature.
  std::string tampered = client.BuildTimeQuery("");
  // The replacement is as long as the original and the old signature stays at the end, so the user
  // identifier is the only thing that differs.
  tampered.replace(tampered.find("user-9"), 6, "user-8");
  Legal::HttpRequest refused(server_->BaseUrl() + "/v", tampered, 0, 0);
  legaltest::RunToEnd(refused);
  EXPECT_EQ(refused.GetState(), Legal::HttpRequest::HTTP_ERROR);
  EXPECT_FALSE(server_->Calls().back().signatureValid);
}

TEST_F(LegalEcomm, SignatureInputsAndTimestamps) {
  // Above 4294967295, the largest unsigned 32-bit value, so a timestamp cut to 32 bits would come
  // out as a different number.
  legaltest::FixedNow now(5000000000);
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  // "client-7u" with "ser-9" and "client-7" with "user-9" both join to "client-7user-9". The
  // signatures are therefore equal although the queries differ. The empty server address does not
  // matter, as the builders do not use it.
  const Legal::Ecomm a("client-7u", "ser-9", "", pool);
  const Legal::Ecomm b("client-7", "user-9", "", pool);
  // Takes everything from "&sign=" to the end, which works because the signature is the last pair.
  const auto sign = [](const std::string& query) { return query.substr(query.find("&sign=")); };
  // No separators in the signature input.
  EXPECT_EQ(sign(a.BuildTimeQuery("")), sign(b.BuildTimeQuery("")));
  EXPECT_NE(a.BuildTimeQuery(""), b.BuildTimeQuery(""));
  // The national-id query carries and signs neither the client id nor the user identifier.
  EXPECT_EQ(a.BuildNationalIdQuery("42"), b.BuildNationalIdQuery("42"));
  EXPECT_EQ(a.BuildNationalIdQuery("42").find("hbr_"), std::string::npos);
  // 64-bit timestamps.
  EXPECT_NE(b.BuildTimeQuery("").find("&timestamp=5000000000&"), std::string::npos);
}

class LegalCommerceRequest : public CommerceFixture {};

// Covers how a finished request picks its handler. For a prepared response the flag decides and
// the status is just passed on: flag 0 with status 200 fails, flag 3 with status 500 succeeds. For
// a real answer the status decides, and 304 counts as a success.
TEST_F(LegalCommerceRequest, OneHandlerCallPerRequest) {
  // Plain routes of the transfer, past the signature check.
  testkit::HttpReply notModified;
  notModified.status = 304;
  server_->Http().On("/304", notModified);
  server_->Http().On("/404", testkit::HttpReply::Text(404, R"({"error":-1})"));
  struct Row {
    const char* label;
    std::string path;
    std::unique_ptr<Legal::PreparedResponse> prepared;
    bool success;
    std::int32_t status;
    std::string body;
  };
  Row rows[] = {
      {"prepared failure", "/none", std::make_unique<Legal::PreparedResponse>(Legal::PreparedResponse{0, 200, "{}"}),
       false, 200, "{}"},
      {"prepared success", "/none", std::make_unique<Legal::PreparedResponse>(Legal::PreparedResponse{3, 500, "x"}),
       true, 500, "x"},
      {"404", "/404", nullptr, false, 404, R"({"error":-1})"},
      {"304", "/304", nullptr, true, 304, ""},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::size_t before = server_->Http().Requests().size();
    // Noted before the move below, which leaves row.prepared empty; testing the pointer afterwards
    // would make every row look like a real request.
    const bool prepared = row.prepared != nullptr;
    Legal::CommerceRequest request;
    request.SetUrl(server_->BaseUrl() + row.path);
    if (prepared) request.SetPreparedResponse(std::move(row.prepared));
    int successes = 0;
    int failures = 0;
    std::int32_t status = -1;
    std::string body = "unset";
    request.SetSuccessHandler([&](std::int32_t s, const std::string& b) {
      ++successes;
      status = s;
      body = b;
    });
    request.SetFailureHandler([&](std::int32_t s, const std::string& b) {
      ++failures;
      status = s;
      body = b;
    });
    ASSERT_TRUE(legaltest::RunToEnd(request));
    // A further poll after the end still reports the request as finished and must not run a
    // handler again, which the counts below would show as 2.
    EXPECT_TRUE(request.Poll());
    EXPECT_EQ(successes, row.success ? 1 : 0);
    EXPECT_EQ(failures, row.success ? 0 : 1);
    EXPECT_EQ(status, row.status);
    EXPECT_EQ(body, row.body);
    // A canned answer sends nothing.
    EXPECT_EQ(server_->Http().Requests().size() - before, prepared ? 0u : 1u);
  }
}

// Drives RequestPlayTimeLeft from the outside. The call blocks until the request has ended or its
// wait gives up, so the result and outputs can be read as soon as it returns.
class LegalCommerceCycle : public CommerceFixture {
 protected:
  // RequestPlayTimeLeft's result, its outputs left at their markers unless written.
  struct Result {
    // The markers are values the test answers do not contain. An output that still holds its
    // marker was not written, which tells an untouched response ("keep") from one set to empty.
    std::int32_t code = -1;
    std::int64_t remaining = 77;
    bool holiday = true;
    std::int64_t stamp = 99;
    std::string response = "keep";
  };
  static Result Ask(Legal::Ecomm& client) {
    Result r;
    r.code = client.RequestPlayTimeLeft(r.remaining, r.holiday, r.stamp, r.response);
    return r;
  }
};

// The server address is checked before the user identifier: with both missing the answer is
// NO_SERVER_URL. NO_CREDENTIAL appears only once an address is present.
TEST_F(LegalCommerceCycle, ChecksComeFirstInOrder) {
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  struct Row {
    std::string user;
    std::string url;
    std::int32_t code;
  };
  const Row rows[] = {{"", "", Legal::NO_SERVER_URL}, {"u", "", Legal::NO_SERVER_URL}, {"", "x", Legal::NO_CREDENTIAL}};
  for (const Row& row : rows) {
    // The "x" in a row only means that an address is given; the real one is put in here.
    Legal::Ecomm client("c", row.user, row.url.empty() ? "" : server_->BaseUrl(), pool);
    const Result r = Ask(client);
    EXPECT_EQ(r.code, row.code);
    EXPECT_EQ(r.response, "keep");
    EXPECT_EQ(r.remaining, 77);
  }
  EXPECT_EQ(server_->CallCount(), 0u);
  // The opening log line is written even for calls that are then refused.
  EXPECT_TRUE(log_.Sink().Contains("[Legal] RequestPlayTimeLeft request!"));
}

// A closed pool and a missing one have separate codes. In both cases neither handler's log line
// appears and the response keeps its marker, so the refusal does not pass through the handlers.
TEST_F(LegalCommerceCycle, MissingOrClosedPoolSendsNothing) {
  server_->AnswerJson("/time-limit.php", 200, R"({"remaining_time":60})");
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  Legal::Ecomm closed("c", "u", server_->BaseUrl(), pool);
  pool->Close();
  const Result refused = Ask(closed);
  EXPECT_EQ(refused.code, Legal::ASYNC_MANAGER_CLOSED);
  Legal::Ecomm gone("c", "u", server_->BaseUrl(), std::shared_ptr<Legal::AsyncManager>());
  EXPECT_EQ(Ask(gone).code, Legal::ASYNC_MANAGER_NULL);
  EXPECT_TRUE(log_.Sink().Contains("[Legal] RequestPlayTimeLeft asyncManager is null!"));
  EXPECT_FALSE(log_.Sink().Contains("RequestPlayTimeLeft request successfull"));
  EXPECT_FALSE(log_.Sink().Contains("RequestPlayTimeLeft request failed"));
  EXPECT_EQ(server_->CallCount(), 0u);
  EXPECT_EQ(refused.response, "keep");
}

TEST_F(LegalCommerceCycle, AnswerAndPreparedResponseReachOneHandler) {
  server_->AnswerJson("/time-limit.php", 200, R"({"remaining_time":60,"is_holiday":false})");
  auto pool = std::make_shared<Legal::AsyncManager>(2);
  Legal::Ecomm client("c", "u", server_->BaseUrl(), pool);
  const Result answered = Ask(client);
  EXPECT_EQ(answered.code, Legal::SUCCESS);
  EXPECT_EQ(answered.remaining, 60);
  // The marker was true, so false here proves that the field was read from the answer.
  EXPECT_FALSE(answered.holiday);
  // The answer carries no time stamp, so this output keeps its marker.
  EXPECT_EQ(answered.stamp, 99);
  EXPECT_EQ(answered.response, R"({"remaining_time":60,"is_holiday":false})");
  ASSERT_EQ(server_->CallCount(), 1u);
  EXPECT_TRUE(server_->Calls()[0].signatureValid);
  EXPECT_EQ(server_->Calls()[0].record.method, "POST");

  // Flag 0: the failure handler, with the prepared status and body; judged by the status.
  client.SetPreparedResponse(std::make_unique<Legal::PreparedResponse>(Legal::PreparedResponse{0, 200, "{}"}));
  const Result prepared = Ask(client);
  // The failure handler ran, yet the code is SUCCESS, because the result follows the prepared
  // status 200 and not the handler that was called.
  EXPECT_EQ(prepared.code, Legal::SUCCESS);
  EXPECT_EQ(prepared.response, "{}");
  // A prepared response serves one request; the next call would go to the server again.
  EXPECT_FALSE(client.HasPreparedResponse());
  EXPECT_EQ(server_->CallCount(), 1u);
  const auto lines = log_.Sink().Lines();
  // Counts the lines that begin with the text. The two calls must leave one success line and one
  // failure line, so a second handler call for either request would show.
  const auto count = [&](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(start) == 0; });
  };
  EXPECT_EQ(count("[Legal] RequestPlayTimeLeft request successfull. Response : {\"remaining_time\":60"), 1);
  EXPECT_EQ(count("[Legal] RequestPlayTimeLeft request failed: {}"), 1);
}

// Here the request itself times out and reports through its failure handler, before the caller's
// longer wait runs out. The missing "no answer within" line tells the two endings apart.
TEST_F(LegalCommerceCycle, TimeOutEndsThroughTheFailureHandler) {
  legaltest::FastSteadyClock fast(5);
  testkit::HttpReply silent = testkit::HttpReply::Text(200, R"({"remaining_time":60})");
  silent.hold = "never";
  server_->Answer("/time-limit.php", silent);
  auto pool = std::make_shared<Legal::AsyncManager>(2);
  Legal::Ecomm client("c", "u", server_->BaseUrl(), pool);
  const Result r = Ask(client);
  EXPECT_EQ(r.code, Legal::REQUEST_FAILED);
  // Empty and not "keep": the failure handler ran and handed over an empty body.
  EXPECT_EQ(r.response, "");
  EXPECT_EQ(r.remaining, 77);
  EXPECT_TRUE(log_.Sink().Contains("[Legal] RequestPlayTimeLeft request failed: "));
  EXPECT_FALSE(log_.Sink().Contains("no answer within"));
}

// Two ways for a queued job never to get its turn in time. Both must end the caller's wait with
// REQUEST_FAILED, and neither may send anything.
TEST_F(LegalCommerceCycle, CancelledAndStarvedRequestsEndWithinTheBound) {
  server_->AnswerJson("/time-limit.php", 200, R"({"remaining_time":60})");
  {
    // No worker: the job runs only when the pool closes, cancelled.
    legaltest::CountedSteadyClock counted;
    auto pool = std::make_shared<Legal::AsyncManager>(0);
    Legal::Ecomm client("c", "u", server_->BaseUrl(), pool);
    // The call blocks until the pool closes, so it runs on a second thread while this one does the
    // closing.
    auto asked = std::async(std::launch::async, [&] { return Ask(client); });
    // The requester reads the clock once the job is queued.
    for (int i = 0; i < 10000 && legaltest::CountedSteadyClock::Reads().load() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closing must follow the queueing, which the loop above waits for. Closing earlier would
    // refuse the job with ASYNC_MANAGER_CLOSED, a different path from the cancellation meant here.
    pool->Close();
    ASSERT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(asked.get().code, Legal::REQUEST_FAILED);
  }
  {
    // The only worker is busy: the wait gives up at its bound; the job, when it runs at last,
    // sends nothing.
    legaltest::FastSteadyClock fast;
    auto pool = std::make_shared<Legal::AsyncManager>(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Occupies the only worker until released. The 20 s limit lets the worker go even if the test
    // stops early, and the shared future is copied into the job so that it does not depend on this
    // scope.
    pool->Enqueue([released](bool) { released.wait_for(std::chrono::seconds(20)); });
    Legal::Ecomm client("c", "u", server_->BaseUrl(), pool);
    const std::uint64_t start = legaltest::RealMs();
    EXPECT_EQ(Ask(client).code, Legal::REQUEST_FAILED);
    // The bound of 15000 ms is measured on the replaced clock, so it has to pass in under 5 s of
    // real time.
    EXPECT_LT(legaltest::RealMs() - start, 5000u);
    EXPECT_TRUE(log_.Sink().Contains("no answer within 15000 ms"));
    // Released only after the caller has given up, so the request job gets the worker too late and
    // has to notice that nobody is waiting.
    release.set_value();
    pool->Close();
  }
  // Checked after both blocks, so it covers the cancelled job as well as the late one.
  EXPECT_EQ(server_->CallCount(), 0u);
}

}  // namespace
