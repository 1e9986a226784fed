// 1 000 leaderboard requests over HTTPS on loopback, a score post and a page read in turn: through
// the leaderboard front-end's public calls (the client's checks, the authorisation answered from
// the token store, the request built and queued on the service client, started by the client's
// worker loop and carried out over the HTTP layer by the waiting thread, the page's answer parsed
// into records), against the same requests and bodies through one reused plain libcurl easy handle
// with the client's User-Agent and Accept-Encoding. The back end is the tests' loopback back end
// with a small board of its own. The client's worker loop and the HTTP layer's update thread run
// with their default periods of 100 ms: a queued request and an ended transfer cut their pauses
// short. CPU is the process's, the loopback back end's included on both sides.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CurlAnswer.h"
#include "OnlineBenchClient.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Sorvel.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/VtWebTools.h"

namespace {

constexpr int kRequests = 1000;

// A board that keeps the best score per player and answers its first ten entries.
class Board {
 public:
  testkit::HttpReply Serve(const testkit::HttpRecord& record, const testkit::OnlineBackEnd::Grant& grant) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (record.method == "POST") {
      const std::string score = testkit::OnlineBackEnd::FormValue(record.body, "score");
      scores_[grant.credential] = std::max(scores_[grant.credential], std::stoll(score.empty() ? "0" : score));
      return testkit::HttpReply::Text(200, "{}", "application/json");
    }
    std::string body = R"({"data": [)";
    int rank = 0;
    for (const auto& [credential, score] : scores_) {
      if (rank == 10) break;
      if (rank) body += ", ";
      body += R"({"credential": ")" + credential + R"(", "display_name": "Bench", "index": )" + std::to_string(rank) +
              R"(, "rank": )" + std::to_string(rank + 1) + R"(, "score": )" + std::to_string(score) + "}";
      ++rank;
    }
    return testkit::HttpReply::Text(200, body + "]}", "application/json");
  }

 private:
  std::mutex mutex_;
  std::map<std::string, long long> scores_;
};

// An initialised client, in folders of its own, whose anonymous type 20 holds a token for both
// leaderboard scopes.
class LeaderboardClient {
 public:
  LeaderboardClient() {
    char pattern[] = "/tmp/leaderboard_bench_XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = root_ + "/keychain";
    config.preferences = root_ + "/preferences";
    config.caches = root_ + "/caches";
    config.documents = root_ + "/documents";
    config.networkInterface = "brv-none0";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    backend_ = std::make_unique<testkit::OnlineBackEnd>();
    const std::string address = "127.0.0.1:" + std::to_string(backend_->server.Port());
    backend_->SetConfig("/config/bench", R"({"dressin": ")" + backend_->server.BaseUrl() + R"("})");
    backend_->SetAddress("auth", address);
    backend_->SetAddress("leaderboard", address);
    backend_->OnServiceUnder("/leaderboards/", "",
                             [this](const testkit::HttpRecord& record, const testkit::OnlineBackEnd::Grant& grant) {
                               return board_.Serve(record, grant);
                             });
    nyra_ = Nyra::CreateInstance("bench", {});
    std::string answer;
    ok_ = nyra_ && nyra_->StartThread(true, {}, nullptr, "") == 0 && nyra_->Initialize(answer) == 0;
    Nyra_Keld* auth = ok_ ? nyra_->GetServices().Get<Nyra_Keld>() : nullptr;
    boards_ = ok_ ? nyra_->GetServices().Get<Nyra_Sorvel>() : nullptr;
    // The second grant renews the first scope with it, so one token holds both.
    ok_ = auth && boards_ && auth->Authorize("leaderboard_ro", 20, false, {}, nullptr) == 0 &&
          auth->Authorize("leaderboard", 20, false, {}, nullptr) == 0 && auth->GetAccessToken(20, token_) == 0;
  }
  ~LeaderboardClient() {
    bench::ReleaseClient(nyra_);
    backend_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  bool Ok() const { return ok_; }
  Nyra_Sorvel& Boards() { return *boards_; }
  const std::string& Token() const { return token_; }
  std::string BaseUrl() const { return backend_->server.BaseUrl(); }

 private:
  std::string root_;
  Board board_;
  std::unique_ptr<testkit::OnlineBackEnd> backend_;
  std::shared_ptr<Nyra> nyra_;
  Nyra_Sorvel* boards_ = nullptr;
  std::string token_;
  bool ok_ = false;
};

void BM_LeaderboardFrontEnd(benchmark::State& state) {
  LeaderboardClient client;
  if (!client.Ok()) {
    state.SkipWithError("no client");
    return;
  }
  std::vector<NyraResponse> page;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; i += 2) {
      page.clear();
      if (client.Boards().PostScore(20, "bench", "Bench", i, false, "", "", "", nullptr, false, {}, nullptr) != 0 ||
          client.Boards().GetLeaderboardPage(20, "bench", &page, false, 0, 10, "", false, {}, nullptr) != 0 ||
          page.size() != 1) {
        state.SkipWithError("request failed");
        break;
      }
    }
    benchmark::DoNotOptimize(page);
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_LeaderboardFrontEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainCurl(benchmark::State& state) {
  LeaderboardClient client;
  if (!client.Ok()) {
    state.SkipWithError("no client");
    return;
  }
  std::string tokenItem = "access_token=";
  vtwebtools::Codec::EncodeUrlRFC3986(client.Token(), tokenItem);
  const std::string postUrl = client.BaseUrl() + "/leaderboards/desc/bench/me";
  const std::string pageUrl = client.BaseUrl() + "/leaderboards/desc/bench?" + tokenItem + "&limit=10";
  CURL* easy = curl_easy_init();
  bench::SendClientHeaders(easy);
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_CAINFO, kiv::PlatformConfig::Instance().onlineCaCertificatePath.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  std::string body;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; i += 2) {
      body = tokenItem + "&score=" + std::to_string(i) + "&display_name=Bench";
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_URL, postUrl.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK ||
          (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
        state.SkipWithError("post failed");
        break;
      }
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(easy, CURLOPT_URL, pageUrl.c_str());
      Json::Value page;
      if (curl_easy_perform(easy) != CURLE_OK ||
          (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200) ||
          !bench::ReadAnswer(answer, page)) {
        state.SkipWithError("read failed");
        break;
      }
    }
    benchmark::DoNotOptimize(answer);
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
