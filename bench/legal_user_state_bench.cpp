// 1 000 user-state requests through the commerce client's request cycle (a signed query, a request
// object and a verified TLS transfer of its own, a run job on the worker pool, the requester's wait
// and the answer judged) to the loopback commerce server's stateful "/get-comprehensive.php",
// against the same signed bodies posted through one plain libcurl easy handle verifying the same
// CA (a new connection per request, as the cycle makes).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CurlAnswer.h"
#include "Legal/AsyncManager.h"
#include "Legal/Ecomm.h"
#include "Legal/Time.h"
#include "core/PlatformConfig.h"
#include "testkit/CommerceAccountServer.h"
#include "testkit/CommerceServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace {

constexpr int kRequests = 1000;

struct StateBackend {
  StateBackend() : certificates(folder.Path()), server(certificates), accounts(Legal::Time::Now()) {
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates.CaFile();
    accounts.Install(server);
    accounts.SetTimeLeft([](const std::string&) { return std::int64_t{1800}; });
  }
  testkit::TempDir folder;
  testkit::TestCertificates certificates;
  testkit::CommerceServer server;
  testkit::CommerceAccountServer accounts;
};

StateBackend& Backend() {
  static StateBackend backend;
  return backend;
}

void BM_UserStateRequestsThroughTheCycle(benchmark::State& state) {
  StateBackend& backend = Backend();
  auto pool = std::make_shared<Legal::AsyncManager>(2);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      Legal::Ecomm client("client-7", "minor-1", backend.server.BaseUrl(), pool);
      bool registered = false;
      bool consent = false;
      std::int64_t left = 0;
      std::string response;
      if (client.CheckUsersStateOnServer(registered, consent, left, response) != 0 || left != 1800) {
        state.SkipWithError("a request failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_SameBodiesPostedThroughOnePlainHandle(benchmark::State& state) {
  StateBackend& backend = Backend();
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  const Legal::Ecomm client("client-7", "minor-1", backend.server.BaseUrl(), pool);
  const std::string url = backend.server.BaseUrl() + "/get-comprehensive.php";
  CURL* easy = curl_easy_init();
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, backend.certificates.CaFile().c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      const std::string body = client.BuildSignedQuery("", "", "", false);
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK ||
          (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200) ||
          answer.find("\"remaining_time\":1800") == std::string::npos) {
        state.SkipWithError("a post failed");
        curl_easy_cleanup(easy);
        return;
      }
    }
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_UserStateRequestsThroughTheCycle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SameBodiesPostedThroughOnePlainHandle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
