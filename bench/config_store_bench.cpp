// The configuration in force, 1 MiB of JSON, read through the config store (file read, deciphered,
// length and digest checked) and parsed, against the same JSON read from a plain file and parsed.
//   BM_ReadCachedConfig        the store's read, parsed with JsonCpp as the client parses it
//   BM_StoredBlobRapidJson     the anchor: the same stored file read plainly, deciphered with the
//                              same cipher, its length and OpenSSL's MD5 checked, and the text
//                              parsed by rapidjson::Document, so that it does the store's work too
//   BM_PlainRapidJson          the former anchor, which deciphers and checks nothing (a figure)
//   BM_PlainJsonCpp            the plain file read and parsed by JsonCpp alone (a figure)
// The configuration's document is JsonCpp's by the client's design (its consumers take
// Json::Value): JsonCpp's tree of map nodes and strings costs several times RapidJSON's pooled
// document, and that parse is most of the store's time.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "online-client/core/Nyra.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/storage/ConfigStore.h"
#include "vtwebtools/Codec.h"

namespace {

constexpr std::int64_t kKey = ConfigStore::kNoExpiry;

// About 1 MiB of store catalogue: items with names, prices and flags.
std::string MakeConfiguration() {
  std::string text = "{\"offline_store\":{\"items\":[";
  for (int i = 0; text.size() < (1u << 20) - 128; ++i) {
    if (i) text += ",";
    text += "{\"id\":\"item" + std::to_string(i) + "\",\"price\":" + std::to_string(i % 997) +
            ",\"currency\":\"coins\",\"enabled\":true,\"tags\":[\"a\",\"b\"]}";
  }
  return text + "]}}";
}

// A documents folder with the configuration stored, and a client to reach it through.
class StoredConfiguration {
 public:
  StoredConfiguration() : text_(MakeConfiguration()) {
    char pattern[] = "/tmp/config_store_bench_XXXXXX";
    root_ = ::mkdtemp(pattern) ? pattern : "";
    kiv::PlatformConfig::Instance().documents = root_;
    ios::ResetPlatformQueryCache();
    platform_ = PlatformLayer::Create();
    nyra_ = Nyra::CreateInstance("config-store-bench", platform_);
    store_ = std::make_unique<ConfigStore>(nyra_);
    std::vector<std::uint8_t> blob;
    ConfigStore::EncryptBlob(text_, blob);
    const std::string name = "config" + std::to_string(kKey);
    blobPath_ = root_ + "/" + name;
    store_->WriteFile(blob, name);
    store_->PutStoredFile(kKey, StoredConfigFile{name, "e", 0, 0.0});
    std::ofstream(root_ + "/plain.json", std::ios::binary) << text_;
  }
  ~StoredConfiguration() {
    store_.reset();
    nyra_.reset();
    Nyra::DispatchPendingCallbacks();
    platform_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  ConfigStore& Store() { return *store_; }
  std::string PlainPath() const { return root_ + "/plain.json"; }
  // The stored (enciphered) configuration file.
  const std::string& BlobPath() const { return blobPath_; }

 private:
  std::string text_;
  std::string root_;
  std::string blobPath_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::unique_ptr<ConfigStore> store_;
};

bool Parse(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

void BM_ReadCachedConfig(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::string text;
    if (stored.Store().ReadCachedConfig(text) != 0) state.SkipWithError("not read");
    Json::Value root;
    if (!Parse(text, root)) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_ReadCachedConfig)->Unit(benchmark::kMillisecond);

// The stored blob's text: deciphered, its length checked against the blob and its MD5 (hex, after
// the text, upper-case) against the header and text; false when any check fails.
bool Decipher(const std::string& blob, std::string& text) {
  constexpr std::size_t kHeader = 4;
  constexpr std::size_t kDigest = 32;
  std::string plain(blob.size(), '\0');
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  if (!vtwebtools::Codec::DecryptXXTEA(blob.data(), blob.size(), plain.data(), plain.size(), key)) return false;
  std::uint32_t n = 0;
  for (std::size_t b = 0; b < kHeader; ++b)
    n |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(plain[b])) << (8 * b);
  if (std::uint64_t{kHeader} + n + kDigest > plain.size()) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(plain.data(), kHeader + n, digest, &length, EVP_md5(), nullptr) != 1) return false;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned int i = 0; i < length; ++i) {
    if (plain[kHeader + n + 2 * i] != kHex[digest[i] >> 4] || plain[kHeader + n + 2 * i + 1] != kHex[digest[i] & 15])
      return false;
  }
  text.assign(plain, kHeader, n);
  return true;
}

void BM_StoredBlobRapidJson(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::ifstream in(stored.BlobPath(), std::ios::binary);
    const std::string blob{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    if (!Decipher(blob, text)) state.SkipWithError("not deciphered");
    rapidjson::Document root;
    root.Parse(text.data(), text.size());
    if (root.HasParseError() || !root.IsObject()) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_StoredBlobRapidJson)->Unit(benchmark::kMillisecond);

void BM_PlainRapidJson(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::ifstream in(stored.PlainPath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    rapidjson::Document root;
    root.Parse(text.data(), text.size());
    if (root.HasParseError() || !root.IsObject()) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_PlainRapidJson)->Unit(benchmark::kMillisecond);

void BM_PlainJsonCpp(benchmark::State& state) {
  StoredConfiguration stored;
  for (auto _ : state) {
    std::ifstream in(stored.PlainPath(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json::Value root;
    if (!Parse(text, root)) state.SkipWithError("not parsed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_PlainJsonCpp)->Unit(benchmark::kMillisecond);

}  // namespace
