// The compliance library's cache cipher on 1 MiB: Legal::Crypto::Encrypt (XXTEA, then base64)
// against the same two steps done directly, the SDK helper's XXTEA and OpenSSL's EVP_EncodeBlock.
// The ratio of the two times is the cost of the library's wrapper (key framing, copies, its own
// base64 call).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "sdkutils/Xxtea.h"

namespace {

const std::string& Data() {
  static const std::string data = [] {
    std::string s(1u << 20, '\0');
    std::mt19937 rng(1);
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  }();
  return data;
}

const std::string kKey = "0123456789abcdef";

void BM_LegalEncrypt(benchmark::State& state) {
  const std::string& data = Data();
  std::string text;
  for (auto _ : state) {
    const std::int32_t status =
        Legal::Crypto::Encrypt(data, text, Legal::Encoding::kBase64, Legal::Crypto::kXxtea, kKey);
    if (status != Legal::Crypto::kDone) state.SkipWithError("encrypt failed");
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

void BM_SdkXxteaThenEvpEncodeBlock(benchmark::State& state) {
  const std::string& data = Data();
  std::uint32_t words[4];
  for (int i = 0; i < 4; ++i) {
    words[i] = static_cast<std::uint32_t>(static_cast<unsigned char>(kKey[4 * i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(kKey[4 * i + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(kKey[4 * i + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(kKey[4 * i + 3])) << 24;
  }
  std::string cipher;
  std::string text;
  for (auto _ : state) {
    if (sdkutils::XxteaEncrypt(data, cipher, words) != sdkutils::kXxteaDone) state.SkipWithError("xxtea failed");
    text.resize((cipher.size() + 2) / 3 * 4 + 1);
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
    text.resize(static_cast<std::size_t>(length));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

BENCHMARK(BM_LegalEncrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdkXxteaThenEvpEncodeBlock)->Unit(benchmark::kMillisecond);

}  // namespace
