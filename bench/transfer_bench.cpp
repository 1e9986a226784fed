// Downloading 64 MiB over loopback: through a connection of the HTTP layer (a transfer job on a
// task-group worker, the body collected in the response's byte buffer), and through a plain libcurl
// easy handle that appends into a std::string. Both reuse their easy handle, so the loopback
// connection stays open between iterations; the server's work is the same for both.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "testkit/HttpServer.h"
#include "vtwebtools/UrlConnection.h"
#include "vtwebtools/UrlRequest.h"
#include "vtwebtools/UrlResponse.h"
#include "vtwebtools/VtWebTools.h"

namespace {

constexpr std::size_t kBodySize = 64u << 20;

// A back end that answers "/big" with the body.
std::unique_ptr<testkit::LoopbackHttpServer> BigServer() {
  auto server = std::make_unique<testkit::LoopbackHttpServer>();
  server->On("/big", testkit::HttpReply::Text(200, std::string(kBodySize, 'b'), "application/octet-stream"));
  return server;
}

void BM_ConnectionDownload(benchmark::State& state) {
  const auto server = BigServer();
  vtwebtools::VtWebToolsSettings settings;
  settings.updateIntervalMs = 1;
  vtwebtools::VtWebTools layer;
  if (layer.Initialize(settings) != 0) {
    state.SkipWithError("the layer did not start");
    return;
  }
  vtwebtools::UrlConnection connection = layer.CreateUrlConnection();
  vtwebtools::UrlRequest request = layer.CreateUrlRequest();
  request.SetUrl((server->BaseUrl() + "/big").c_str(), 0);
  for (auto _ : state) {
    if (connection.StartRequest(request) != 0) {
      state.SkipWithError("the transfer did not start");
      break;
    }
    while (connection.IsRunning()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const char* data = nullptr;
    std::uint64_t size = 0;
    if (connection.GetUrlResponse().GetData(&data, &size) != 0 || size != kBodySize) {
      state.SkipWithError("the body did not arrive whole");
      break;
    }
    benchmark::DoNotOptimize(data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_ConnectionDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t AppendToString(char* bytes, std::size_t size, std::size_t count, void* text) {
  static_cast<std::string*>(text)->append(bytes, size * count);
  return size * count;
}

void BM_PlainCurlDownload(benchmark::State& state) {
  const auto server = BigServer();
  curl_global_init(CURL_GLOBAL_ALL);
  CURL* easy = curl_easy_init();
  const std::string url = server->BaseUrl() + "/big";
  for (auto _ : state) {
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToString);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(easy) != CURLE_OK || body.size() != kBodySize) {
      state.SkipWithError("the body did not arrive whole");
      break;
    }
    benchmark::DoNotOptimize(body.data());
  }
  curl_easy_cleanup(easy);
  curl_global_cleanup();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_PlainCurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
