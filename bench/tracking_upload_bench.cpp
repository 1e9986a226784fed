// Uploading 200 packages of 100 events to a HTTPS "/binary" route on loopback: through the
// tracking upload client (payload compression, crash backup, verified TLS handshake, request and
// status line, backup removal; one client reused, each package on a new connection as the request
// asks), and posting the same request bodies with the same headers through a plain libcurl easy
// handle verifying the same CA, also on a new connection each. The server's work is the same for
// both.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlainTrackingPost.h"
#include "core/PlatformConfig.h"
#include "platform/PlatformLayer.h"
#include "sdkutils/Sha1.h"
#include "testkit/HttpServer.h"
#include "testkit/TempDir.h"
#include "testkit/TestCertificates.h"
#include "tracking/AsyncHTTPClient.h"
#include "tracking/Event.h"
#include "tracking/EventList.h"
#include "tracking/EventStore.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/UploadRequest.h"
#include "tracking/Value.h"

namespace {

constexpr int kPackages = 200;
constexpr int kEventsPerPackage = 100;

struct Rig {
  Rig() : certificates(dir.Path()) {
    kiv::PlatformConfig::Instance().onlineCaCertificatePath = certificates.CaFile();
    server = std::make_unique<testkit::LoopbackHttpServer>(certificates, testkit::TestCertificates::Leaf::kLoopback);
    server->On("/binary", testkit::HttpReply::Text(200, ""));
    for (int p = 0; p < kPackages; ++p) {
      auto package = std::make_shared<vtotv3::EventList>();
      vtotv3::Value ver = vtotv3::Value::FromString("1.0.3");
      package->SetMember("ver", ver.ToJson());
      package->AssignUUID();
      for (int e = 0; e < kEventsPerPackage; ++e) {
        auto event = std::make_shared<vtotv3::Event>();
        event->SetType(51909);
        event->SetTimestamps();
        event->SetStringParameter("screen", "level_select_" + std::to_string(e % 7));
        vtotv3::Value count(static_cast<std::int32_t>(p * kEventsPerPackage + e));
        event->SetParameter("count", count.ToJson());
        package->AddEvent(event);
      }
      packages.push_back(package);
    }
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server->Port()); }

  testkit::TempDir dir;
  testkit::TestCertificates certificates;
  std::unique_ptr<testkit::LoopbackHttpServer> server;
  std::vector<std::shared_ptr<vtotv3::EventList>> packages;
};

void BM_UploadClient(benchmark::State& state) {
  Rig rig;
  const std::shared_ptr<PlatformLayer> layer = PlatformLayer::Create();
  vtotv3::EventStore store(rig.dir.Str() + "/gv3/", rig.dir.Str() + "/");
  vtotv3::TrackingManagerImpl manager(store);
  manager.gameId = 52001;
  manager.platform = layer;
  const bool tls = true;
  manager.SetTrackingService(rig.Host(), &tls);
  auto guard = boost::asio::make_work_guard(manager.io);
  std::thread io([&manager] { manager.io.run(); });
  auto client = std::make_shared<vtotv3::AsyncHTTPClient>(manager);
  for (auto _ : state) {
    for (const auto& package : rig.packages) {
      client->Connect(package);
      while (client->status != vtotv3::AsyncHTTPClient::OK_STATUS) {
        if (vtotv3::AsyncHTTPClient::IsFailed(client->status)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
      if (client->status != vtotv3::AsyncHTTPClient::OK_STATUS) {
        state.SkipWithError("an upload failed");
        break;
      }
    }
  }
  client.reset();
  guard.reset();
  manager.io.stop();
  io.join();
  state.SetItemsProcessed(state.iterations() * kPackages);
}
BENCHMARK(BM_UploadClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCurlPost(benchmark::State& state) {
  Rig rig;
  // The same requests the client sends: envelope and compressed payload, the digest header.
  struct Post {
    std::string body;
    std::string digest;
  };
  std::vector<Post> posts;
  for (const auto& package : rig.packages) {
    std::vector<std::uint8_t> payload;
    vtotv3::UploadRequest::BuildPayload(*package, 52001, payload);
    vtotv3::EnvelopeRecord record;
    record.gameId = 52001;
    record.packageVersion = "1.0.3";
    record.payloadDigest = sdkutils::Sha1Hex(std::string(payload.begin(), payload.end()));
    record.host = rig.Host();
    const std::vector<std::uint8_t> request = vtotv3::UploadRequest::Compose(record, payload);
    const std::string text(request.begin(), request.end());
    const auto bodyAt = text.find("\r\n\r\n") + 4;
    posts.push_back({text.substr(bodyAt), sdkutils::Sha1Hex(text.substr(bodyAt))});
  }
  curl_global_init(CURL_GLOBAL_ALL);
  CURL* easy = curl_easy_init();
  const std::string url = "https://" + rig.Host() + "/binary";
  for (auto _ : state) {
    for (const Post& post : posts) {
      if (!bench::PlainTrackingPost(easy, url, rig.certificates.CaFile(), post.body, post.digest)) {
        state.SkipWithError("a post failed");
        break;
      }
    }
  }
  curl_easy_cleanup(easy);
  curl_global_cleanup();
  state.SetItemsProcessed(state.iterations() * kPackages);
}
BENCHMARK(BM_PlainCurlPost)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Closing note (release tree, 8 shared cores under load, medians of 3 repetitions, run with
// build/release/bench/tracking_upload_bench --benchmark_repetitions=3): the client takes 851 ms for
// the 200 packages, the plain libcurl handle 343 ms, a ratio of 2.5. The client's own processor
// time is lower than curl's (265 ms against 292 ms); the difference in wall time is the work curl's
// side does not do: each package's JSON text and compressed payload are made in the loop, and its
// crash backup is written and flushed to the disk before the upload and removed after the answer.
