// 1 000 sequential GETs over loopback: through a service client whose ticks a thread drives as the
// client's worker loop does (a pass, then the loop's pause of 100 ms, which a queued request cuts
// short), on the HTTP layer with its own update thread and its 100 ms pause (queue, start by the
// next pass on a pooled connection, transfer carried out and its answer collected by the waiting
// thread itself), against one reused plain libcurl easy handle that sends the same User-Agent and
// Accept-Encoding. CPU is the process's, the loopback server's included on both sides.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CurlAnswer.h"
#include "OnlineBenchClient.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/BaseServiceManager.h"
#include "testkit/HttpServer.h"

namespace {

constexpr int kRequests = 1000;

void BM_ServiceClient(benchmark::State& state) {
  testkit::LoopbackHttpServer server;
  server.On("/ping", testkit::HttpReply::Text(200, "pong"));
  auto client = std::make_unique<BaseServiceManager>(*Nyra::InitializeHttp(), "bench", "client", 3);
  client->SetBaseUrl("127.0.0.1:" + std::to_string(server.Port()));
  std::atomic<bool> stop{false};
  std::thread ticker([&] {
    while (!stop.load()) {
      client->Update();
      Nyra::PauseWorker(100);
    }
  });
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      auto request = std::make_shared<ServiceRequest>();
      request->urlPrefix = "http://";
      request->path = "/ping";
      std::string answer;
      if (client->SendCompleteRequestString(request, answer) != 0) state.SkipWithError("request failed");
      bytes += answer.size();
    }
  }
  stop.store(true);
  Nyra::WakeWorker();
  ticker.join();
  client.reset();
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_ServiceClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainCurl(benchmark::State& state) {
  testkit::LoopbackHttpServer server;
  server.On("/ping", testkit::HttpReply::Text(200, "pong"));
  CURL* easy = curl_easy_init();
  bench::SendClientHeaders(easy);
  const std::string url = server.BaseUrl() + "/ping";
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      answer.clear();
      if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
      bytes += answer.size();
    }
  }
  curl_easy_cleanup(easy);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
