// Synchronous reads of the user record (operation 2507) over loopback HTTPS through the auth
// front-end - the client's checks, the token from the store, the service client's queue and worker
// tick, the HTTP layer, then the answer parsed into records - against the same GETs through one
// reused plain libcurl easy handle that verifies the same certificate. The client's worker loop and
// the HTTP layer's update thread run with their default periods of 100 ms: a queued request and an
// ended transfer cut their pauses short. CPU is the process's, the loopback back end's included on
// both sides.
// The plain handle sends the client's User-Agent and Accept-Encoding, so the server reads and
// answers the same bytes; the client's worker tick starts a request and its waiting thread carries
// out the transfer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

#include "CurlAnswer.h"
#include "OnlineBenchClient.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"
#include "testkit/OnlineBackEnd.h"

namespace {

constexpr const char* kRecord = R"({"credentials":["anonymous:bench",{"type":"google","username":"g"}]})";

// An initialised client whose anonymous type holds a grant of "auth", in folders of its own, and a
// back end whose "/users/me" answers a small user record.
class Bench {
 public:
  Bench() : client_("user_record_bench", {"auth"}, -1) {
    client_.Backend().OnService("/users/me", "auth",
                                [](const testkit::HttpRecord&, const testkit::OnlineBackEnd::Grant&) {
                                  return testkit::HttpReply::Text(200, kRecord, "application/json");
                                });
    ok_ = client_.Start() && client_.Authorize("auth", &token_) &&
          client_.Client().GetCredentialInfo(20, NyraContext::kCredentialUsername, username_) == 0;
    auth_ = ok_ ? client_.Get<Nyra_Keld>() : nullptr;
  }
  bool Ok() const { return ok_; }
  Nyra_Keld& Auth() { return *auth_; }
  const std::string& Username() const { return username_; }
  const std::string& Token() const { return token_; }
  testkit::OnlineBackEnd& Backend() { return client_.Backend(); }

 private:
  bench::OnlineBenchClient client_;
  Nyra_Keld* auth_ = nullptr;
  std::string token_;
  std::string username_;
  bool ok_ = false;
};

void BM_UserRecordThroughTheFrontEnd(benchmark::State& state) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("no grant");
    return;
  }
  std::size_t records = 0;
  for (auto _ : state) {
    std::vector<NyraResponse> list;
    if (bench.Auth().GetUserInfo(20, bench.Username(), "", &list, false, {}, nullptr) != 0 || list.size() != 1) {
      state.SkipWithError("read failed");
      break;
    }
    records += list.size();
  }
  benchmark::DoNotOptimize(records);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserRecordThroughTheFrontEnd)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_UserRecordThroughPlainCurl(benchmark::State& state) {
  Bench bench;
  if (!bench.Ok()) {
    state.SkipWithError("no grant");
    return;
  }
  CURL* easy = curl_easy_init();
  bench::SendClientHeaders(easy);
  const std::string url = bench.Backend().server.BaseUrl() + "/users/me?access_token=" + bench.Token();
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
BENCHMARK(BM_UserRecordThroughPlainCurl)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
