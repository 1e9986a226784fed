// Member-list reads of a group (operation 4025) over loopback HTTPS through the social front-end's
// request handler - the request's checks, the authorisation answered from the token store, the
// service client's queue and worker tick, the HTTP layer, then the answer read into records -
// against the same GETs through one reused plain libcurl easy handle that verifies the same
// certificate. One read per iteration, so the smoke run of the test command stays short; a release
// run of 1 000 reads each is "--benchmark_min_time=110". The client's worker loop and the HTTP
// layer's update thread run with their default periods of 100 ms: a queued request and an ended
// transfer cut their pauses short. CPU is the process's, the loopback back end's included on both
// sides.
// The plain handle sends the client's User-Agent and Accept-Encoding, so the server reads and
// answers the same bytes; the client's worker tick starts a request and its waiting thread carries
// out the transfer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "CurlAnswer.h"
#include "OnlineBenchClient.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Movran.h"
#include "testkit/OnlineBackEnd.h"

namespace {

constexpr const char* kMembers =
    R"([{"credential":"anonymous:a","owner":true},{"credential":"anonymous:b","owner":false},)"
    R"({"credential":"anonymous:c","owner":false}])";

// An initialised client whose anonymous type holds a grant of "social", in folders of its own, and
// a back end whose "/groups/g1/members" answers three members.
class Bench {
 public:
  Bench() : client_("social_members_bench", {"auth", "social"}, -1) {
    client_.Backend().OnService("/groups/g1/members", "",
                                [](const testkit::HttpRecord&, const testkit::OnlineBackEnd::Grant&) {
                                  return testkit::HttpReply::Text(200, kMembers, "application/json");
                                });
    ok_ = client_.Start() && client_.Authorize("social", &token_);
    social_ = ok_ ? client_.Get<Nyra_Movran>() : nullptr;
    ok_ = ok_ && social_;
  }
  bool Ok() const { return ok_; }
  Nyra_Movran& Social() { return *social_; }
  const std::string& Token() const { return token_; }
  testkit::OnlineBackEnd& Backend() { return client_.Backend(); }

 private:
  bench::OnlineBenchClient client_;
  Nyra_Movran* social_ = nullptr;
  std::string token_;
  bool ok_ = false;
};

void BM_MembersThroughTheHandler(benchmark::State& state) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("no grant");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    NyraRequest request;
    Json::Value& params = request.State().params;
    params["accountType"] = 20;
    params["group_id"] = "g1";
    params["limit"] = 50u;
    if (bench.Social().HandleGetGroupMembers(request) != 0 || request.State().responses.size() != 3) {
      state.SkipWithError("read failed");
      break;
    }
    records += request.State().responses.size();
  }
  benchmark::DoNotOptimize(records);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MembersThroughTheHandler)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_MembersThroughPlainCurl(benchmark::State& state) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("no grant");
    return;
  }
  CURL* easy = curl_easy_init();
  bench::SendClientHeaders(easy);
  const std::string url =
      bench.Backend().server.BaseUrl() + "/groups/g1/members?access_token=" + bench.Token() + "&limit=50&owners=False";
  const std::string ca = bench.Backend().certificates.CaFile();
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  std::size_t bytes = 0;
  for (auto _ : state) {
    answer.clear();
    long status = 0;
    if (curl_easy_perform(easy) != CURLE_OK || curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
        status != 200) {
      state.SkipWithError("request failed");
      break;
    }
    // The client reads the answer into records; the anchor reads it too.
    Json::Value root;
    if (!bench::ReadAnswer(answer, root)) {
      state.SkipWithError("answer not read");
      break;
    }
    bytes += answer.size();
  }
  curl_easy_cleanup(easy);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MembersThroughPlainCurl)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
