// A 1 MiB asset already in the local cache served 50 times through operation 4510 (the asset
// front-end's request handler on the caller's thread: the cache lock, the data file and the e-tag
// file read and deciphered, one conditional GET over HTTPS started by the client's worker loop,
// answered 304, and the file's bytes handed to the request, whose caller takes them over), against
// 50 plain conditional GETs with one reused libcurl easy handle over the same HTTPS connection,
// each followed by a read of the same file.
// The plain handle sends the client's User-Agent and Accept-Encoding, so the server reads and
// answers the same bytes; the client's worker tick starts a request and its waiting thread carries
// out the transfer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "OnlineBenchClient.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Quen.h"
#include "platform/PlatformLayer.h"
#include "testkit/OnlineBackEnd.h"

namespace {

constexpr int kReads = 50;
constexpr std::size_t kAssetSize = 1 << 20;
constexpr char kEtag[] = "\"big-1\"";

// An initialised client with its worker loop's default period, in folders of its own, with the
// asset "big" (1 MiB) downloaded into its cache once.
class CachedAsset {
 public:
  CachedAsset() {
    char pattern[] = "/tmp/asset_cache_bench_XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.keychain = root_ + "/keychain";
    config.preferences = root_ + "/preferences";
    config.caches = root_ + "/caches";
    config.documents = root_ + "/documents";
    config.networkInterface = "brv-none0";
    std::filesystem::create_directories(config.caches);
    std::filesystem::create_directories(config.documents);
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    backend_ = std::make_unique<testkit::OnlineBackEnd>();
    const std::string host = "127.0.0.1:" + std::to_string(backend_->server.Port());
    backend_->SetConfig("/config/bench", R"({"dressin": ")" + backend_->server.BaseUrl() + R"("})");
    backend_->SetAddress("asset", host);
    content_.resize(kAssetSize);
    for (std::size_t i = 0; i < content_.size(); ++i) content_[i] = static_cast<char>('a' + i % 26);
    backend_->OnOpenUnder("/assets/bench/big", [this](const testkit::HttpRecord& record) {
      testkit::HttpReply reply;
      reply.contentType = "application/octet-stream";
      reply.headers.push_back({"ETag", kEtag});
      if (record.Header("If-None-Match") == kEtag) {
        reply.status = 304;
      } else {
        reply.body = content_;
      }
      return reply;
    });
    platform_ = PlatformLayer::Create();
    nyra_ = Nyra::CreateInstance("bench", platform_);
    std::string answer;
    ok_ = nyra_ && nyra_->StartThread(true, {}, nullptr, "") == 0 && nyra_->Initialize(answer) == 0;
    asset_ = ok_ ? nyra_->GetServices().Get<Nyra_Quen>() : nullptr;
    ok_ = asset_ && Read() == kAssetSize;
  }
  ~CachedAsset() {
    bench::ReleaseClient(nyra_);
    platform_.reset();
    backend_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  bool Ok() const { return ok_; }
  // One operation 4510: the size of the bytes it answered (0 on failure).
  std::size_t Read() {
    NyraRequest request;
    request.State().params["asset_name"] = "big";
    if (asset_->HandleDownloadAssetToFile(request) != 0) return 0;
    // The bytes are taken over, as the plain read's caller owns its buffer: no second copy.
    std::string answer;
    request.TakeResponseAsString(answer);
    return answer.size();
  }
  std::string Url() const { return backend_->server.BaseUrl() + "/assets/bench/big"; }
  std::string CaFile() const { return backend_->certificates.CaFile(); }
  std::string DataFile() const { return root_ + "/caches/big/big.data"; }

 private:
  std::string root_;
  std::string content_;
  std::unique_ptr<testkit::OnlineBackEnd> backend_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  Nyra_Quen* asset_ = nullptr;
  bool ok_ = false;
};

void BM_CachedAssetThroughTheClient(benchmark::State& state) {
  CachedAsset cached;
  if (!cached.Ok()) {
    state.SkipWithError("no cached asset");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      const std::size_t read = cached.Read();
      if (read != kAssetSize) {
        state.SkipWithError("not served from the cache");
        break;
      }
      bytes += read;
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_CachedAssetThroughTheClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_PlainConditionalGetAndFileRead(benchmark::State& state) {
  CachedAsset cached;
  if (!cached.Ok()) {
    state.SkipWithError("no cached asset");
    return;
  }
  CURL* easy = curl_easy_init();
  bench::SendClientHeaders(easy);
  const std::string url = cached.Url();
  const std::string ca = cached.CaFile();
  curl_slist* headers = curl_slist_append(nullptr, (std::string("If-None-Match: ") + kEtag).c_str());
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kReads; ++i) {
      long status = 0;
      if (curl_easy_perform(easy) != CURLE_OK || curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
          status != 304) {
        state.SkipWithError("no 304");
        break;
      }
      std::ifstream in(cached.DataFile(), std::ios::binary | std::ios::ate);
      std::string content(static_cast<std::size_t>(in.tellg()), '\0');
      in.seekg(0);
      in.read(content.data(), static_cast<std::streamsize>(content.size()));
      if (content.size() != kAssetSize) {
        state.SkipWithError("no cached file");
        break;
      }
      bytes += content.size();
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_PlainConditionalGetAndFileRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
