// 1 000 signed play-time requests through the commerce client's request cycle (each a query signed,
// a request object and a transfer of its own on a new verified TLS connection, a run job on the
// worker pool, the requester's wait and the answer judged) to the loopback commerce server, against
// the same signed GETs through one plain libcurl easy handle verifying the same CA: once keeping
// its connection, once opening a new one per request as the cycle does.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "CurlAnswer.h"
#include "Legal/AsyncManager.h"
#include "Legal/Ecomm.h"
#include "core/PlatformConfig.h"
#include "testkit/CommerceServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"

namespace {

constexpr int kRequests = 1000;
constexpr const char* kAnswer = R"({"remaining_time":1800,"is_holiday":false})";

struct Backend {
  Backend() : certificates(folder.Path()), server(certificates) {
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates.CaFile();
    server.AnswerJson("/time-limit.php", 200, kAnswer);
  }
  testkit::TempDir folder;
  testkit::TestCertificates certificates;
  testkit::CommerceServer server;
};

Backend& Shared() {
  static Backend backend;
  return backend;
}

void BM_PlayTimeRequestsThroughTheCycle(benchmark::State& state) {
  Backend& backend = Shared();
  auto pool = std::make_shared<Legal::AsyncManager>(2);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      Legal::Ecomm client("client-7", "minor-1", backend.server.BaseUrl(), pool);
      std::int64_t remaining = 0;
      bool holiday = false;
      std::int64_t stamp = 0;
      std::string response;
      if (client.RequestPlayTimeLeft(remaining, holiday, stamp, response) != 0 || remaining != 1800) {
        state.SkipWithError("a request failed");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void PlainGets(benchmark::State& state, bool newConnection) {
  Backend& backend = Shared();
  auto pool = std::make_shared<Legal::AsyncManager>(1);
  const Legal::Ecomm client("client-7", "minor-1", backend.server.BaseUrl(), pool);
  CURL* easy = curl_easy_init();
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_CAINFO, backend.certificates.CaFile().c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, newConnection ? 1L : 0L);
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      const std::string url = backend.server.BaseUrl() + "/time-limit.php?" + client.BuildTimeQuery("");
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK ||
          (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status), status != 200) || answer != kAnswer) {
        state.SkipWithError("a GET failed");
        curl_easy_cleanup(easy);
        return;
      }
    }
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kRequests);
}

void BM_SameGetsThroughOnePlainHandle(benchmark::State& state) { PlainGets(state, false); }
void BM_SameGetsThroughOnePlainHandleNewConnections(benchmark::State& state) { PlainGets(state, true); }

BENCHMARK(BM_PlayTimeRequestsThroughTheCycle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SameGetsThroughOnePlainHandle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SameGetsThroughOnePlainHandleNewConnections)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
