// SHA-256 of 64 MiB as hexadecimal text: the HTTP layer's codec (on the SHA extensions where
// present, and portable) against OpenSSL's EVP digest; the ratio of the times is the figure of
// interest. All hash the same buffer.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "vtwebtools/Codec.h"

namespace {

const std::string& Data() {
  static const std::string data = [] {
    std::string s(64u << 20, '\0');
    std::mt19937 rng(256);
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
  }();
  return data;
}

void BM_Sha256HexCodec(benchmark::State& state) {
  const std::string& data = Data();
  for (auto _ : state) {
    char hex[64];
    vtwebtools::Codec::GenerateSHA256Hex(data.data(), data.size(), hex);
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

// The portable rounds, as on a processor without SHA extensions.
void BM_Sha256HexCodecPortable(benchmark::State& state) {
  vtwebtools::Codec::AllowHardwareSha(false);
  BM_Sha256HexCodec(state);
  vtwebtools::Codec::AllowHardwareSha(true);
}

void BM_Sha256HexOpenSsl(benchmark::State& state) {
  const std::string& data = Data();
  static const char kHex[] = "0123456789ABCDEF";
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    char hex[64];
    for (unsigned int i = 0; i < length; ++i) {
      hex[2 * i] = kHex[digest[i] >> 4];
      hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    benchmark::DoNotOptimize(hex);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

BENCHMARK(BM_Sha256HexCodec)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256HexCodecPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256HexOpenSsl)->Unit(benchmark::kMillisecond);

}  // namespace
