// SHA-1 of 64 MiB: the SDK helper (on the SHA extensions where present, and portable) against
// OpenSSL's SHA-1; the ratio of the times is the figure of interest. All hash the same buffer.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "sdkutils/Sha1.h"

namespace {

const std::string& Data() {
  static const std::string data = [] {
    std::string s(64u << 20, '\0');
    std::mt19937 rng(64);
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  }();
  return data;
}

void BM_Sha1Sdk(benchmark::State& state) {
  const std::string& data = Data();
  for (auto _ : state) {
    std::string digest = sdkutils::Sha1Hex(data);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

// The portable rounds, as on a processor without SHA extensions.
void BM_Sha1SdkPortable(benchmark::State& state) {
  sdkutils::Sha1::AllowHardware(false);
  BM_Sha1Sdk(state);
  sdkutils::Sha1::AllowHardware(true);
}

void BM_Sha1OpenSsl(benchmark::State& state) {
  const std::string& data = Data();
  for (auto _ : state) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(md);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

BENCHMARK(BM_Sha1Sdk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1SdkPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1OpenSsl)->Unit(benchmark::kMillisecond);

}  // namespace
