// 1 000 store-and-read round trips of a 16 KiB value over loopback HTTPS: through the cloud-storage
// front-end's public calls (the client's checks and login test, the authorisation answered from
// the token store, the request built and queued on the storage client, started by the client's
// worker loop and carried out over the HTTP layer by the waiting thread, the answer copied out),
// against the same POST and GET through one plain libcurl easy handle with the same token and body
// and the client's User-Agent and Accept-Encoding. The back end keeps the value in a map. The
// client's worker loop and the HTTP layer's update thread run with their default periods of
// 100 ms: a queued request and an ended transfer cut their pauses short. CPU is the process's, the
// loopback back end's included on both sides.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CurlAnswer.h"
#include "OnlineBenchClient.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Keld.h"
#include "online-client/services/Nyra_Tavik.h"
#include "testkit/OnlineBackEnd.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr int kRoundTrips = 1000;
constexpr std::size_t kValueSize = 16 * 1024;

std::string Value() {
  std::string value(kValueSize, ' ');
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
  return value;
}

// An initialised client authorised for "storage" (type 20), in folders of its own, and a back end
// whose storage keeps values by path.
class StorageClient {
 public:
  StorageClient() : client_("tavik_round_trip_bench", {"auth", "storage"}, -1) {
    client_.Backend().OnServiceUnder("/data/", "storage",
                                     [this](const testkit::HttpRecord& r, const testkit::OnlineBackEnd::Grant&) {
                                       std::lock_guard<std::mutex> lock(mutex_);
                                       if (r.method == "POST") {
                                         values_[r.path] = testkit::OnlineBackEnd::FormValue(r.body, "data");
                                         return testkit::HttpReply::Text(200, "{}", "application/json");
                                       }
                                       const auto found = values_.find(r.path);
                                       if (found == values_.end()) return testkit::HttpReply::Text(404, "missing");
                                       return testkit::HttpReply::Text(200, found->second, "application/octet-stream");
                                     });
    ok_ = client_.Start() && client_.Authorize("storage", &token_);
    storage_ = ok_ ? client_.Get<Nyra_Tavik>() : nullptr;
    ok_ = ok_ && storage_;
  }
  bool Ok() const { return ok_; }
  Nyra_Tavik& Storage() { return *storage_; }
  const std::string& Token() const { return token_; }
  testkit::OnlineBackEnd& BackEnd() { return client_.Backend(); }

 private:
  // The back end's route reads the values: they outlive the client and its back end.
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
  bench::OnlineBenchClient client_;
  Nyra_Tavik* storage_ = nullptr;
  std::string token_;
  bool ok_ = false;
};

void BM_TavikRoundTrips(benchmark::State& state) {
  StorageClient client;
  if (!client.Ok()) {
    state.SkipWithError("no client");
    return;
  }
  const std::string value = Value();
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      std::uint8_t* data = nullptr;
      std::int32_t size = 0;
      const std::int32_t stored = client.Storage().SetData("key", value, 20, 0, "", 0, false, {}, nullptr);
      const std::int32_t read = client.Storage().GetData("key", &data, &size, 20, 0, "", false, {}, nullptr);
      if (stored != 0 || read != 0 || static_cast<std::size_t>(size) != value.size()) {
        delete[] data;
        state.SkipWithError("round trip failed");
        return;
      }
      delete[] data;
    }
  }
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  state.SetBytesProcessed(state.iterations() * kRoundTrips * 2 * static_cast<std::int64_t>(kValueSize));
}
BENCHMARK(BM_TavikRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PlainCurlRoundTrips(benchmark::State& state) {
  StorageClient client;
  if (!client.Ok()) {
    state.SkipWithError("no client");
    return;
  }
  const std::string value = Value();
  const std::string url = client.BackEnd().server.BaseUrl() + "/data/me/key";
  std::string body = "access_token=";
  vtwebtools::Codec::EncodeUrlRFC3986(client.Token(), body);
  body += "&data=";
  vtwebtools::Codec::EncodeUrlRFC3986(value, body);
  body += "&visibility=private";
  std::string query = url + "?access_token=";
  vtwebtools::Codec::EncodeUrlRFC3986(client.Token(), query);
  const std::string ca = client.BackEnd().certificates.CaFile();

  CURL* easy = curl_easy_init();

  bench::SendClientHeaders(easy);
  std::string answer;
  curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::AppendToAnswer);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      bool ok = curl_easy_perform(easy) == CURLE_OK;
      answer.clear();
      curl_easy_setopt(easy, CURLOPT_URL, query.c_str());
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      ok = ok && curl_easy_perform(easy) == CURLE_OK && answer.size() == value.size();
      if (!ok) {
        state.SkipWithError("round trip failed");
        break;
      }
    }
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kRoundTrips);
  state.SetBytesProcessed(state.iterations() * kRoundTrips * 2 * static_cast<std::int64_t>(kValueSize));
}
BENCHMARK(BM_PlainCurlRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
