// The promotion server's query step on 10 000 portal queries (about 300 bytes each, as the page
// link's query is): EncryptPromotionQuery (the ASCII check, PKCS7 padding, the key taken to 8
// bytes, the SDK helper's DES in ECB mode, base64) against the same work done directly with
// OpenSSL's DES_ecb_encrypt over a prepared key schedule and EVP_EncodeBlock. The ratio of the two
// is the cost of the step's copies, its per-query key schedule and its checks.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/PlatformConfig.h"
#include "promotion/PromotionQuery.h"

namespace {

constexpr int kQueries = 10000;

const std::vector<std::string>& Queries() {
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> made;
    made.reserve(kQueries);
    for (int i = 0; i < kQueries; ++i) {
      made.push_back("from=ZRQN&country=FR&lg=SP&udid=02:00:00:00:00:00&ver=1.0." + std::to_string(i) +
                     "&d=x86_64&f=6.1.0&width=720&height=1280&idfa=00000000-0000-0000-0000-000000000000&idfv="
                     "3F2504E0-4F89-11D3-9A0C-0305E82C3301&xpl_rev=1.0.0&idfa_optout=1&gender=&age=" +
                     std::to_string(i % 90));
    }
    return made;
  }();
  return queries;
}

void BM_EncryptPromotionQuery(benchmark::State& state) {
  const std::vector<std::string>& queries = Queries();
  for (auto _ : state) {
    for (const std::string& query : queries) {
      std::string encoded = EncryptPromotionQuery(query);
      benchmark::DoNotOptimize(encoded);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
}

void BM_OpenSslDesThenEvpEncodeBlock(benchmark::State& state) {
  const std::vector<std::string>& queries = Queries();
  const std::string& key = kiv::PlatformConfig::Instance().promotionQueryKey;
  DES_cblock keyBlock;
  std::memcpy(keyBlock, key.data(), sizeof keyBlock);
  DES_set_odd_parity(&keyBlock);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&keyBlock, &schedule);
  std::string padded;
  std::string cipher;
  std::string text;
  for (auto _ : state) {
    for (const std::string& query : queries) {
      const std::size_t pad = 8 - query.size() % 8;
      padded.assign(query);
      padded.append(pad, static_cast<char>(pad));
      cipher.resize(padded.size());
      for (std::size_t at = 0; at < padded.size(); at += 8) {
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(padded.data() + at),
                        reinterpret_cast<DES_cblock*>(cipher.data() + at), &schedule, DES_ENCRYPT);
      }
      text.resize((cipher.size() + 2) / 3 * 4 + 1);
      const int length =
          EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
      text.resize(static_cast<std::size_t>(length));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQueries);
}

BENCHMARK(BM_EncryptPromotionQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslDesThenEvpEncodeBlock)->Unit(benchmark::kMillisecond);

}  // namespace
