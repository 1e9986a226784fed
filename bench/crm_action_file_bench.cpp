// The CRM manager's action file with 1 000 campaign states (three impressions each) and a fatigue
// group: the manager's save (merge, JSON, DES, base64, atomic private write) and load (read,
// base64, DES, JSON, restore) against the same steps as direct library calls (JsonCpp's styled
// writer and reader, OpenSSL's DES and base64, a plain file write and read). The ratio of the two
// times is the figure of interest.
// OpenSSL's low-level DES and JsonCpp's styled writer and reader are marked deprecated; they are
// the direct calls measured here.
#define OPENSSL_SUPPRESS_DEPRECATED
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/PlatformConfig.h"
#include "crm/CrmManager.h"
#include "crm/CrmTracking.h"

namespace {

constexpr int kStates = 1000;

std::string Folder() {
  static const std::string folder = [] {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("crm_action_file_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path.string() + "/";
  }();
  return folder;
}

// The document the manager writes for kStates saved states.
Json::Value Document() {
  Json::Value document(Json::objectValue);
  Json::Value data(Json::arrayValue);
  for (int i = 0; i < kStates; ++i) {
    Json::Value record(Json::objectValue);
    record["id"] = "campaign_" + std::to_string(i);
    record["expiry"] = Json::UInt(1'700'086'400u + i);
    Json::Value impressions(Json::arrayValue);
    for (int k = 0; k < 3; ++k) impressions.append(Json::UInt(1'700'000'000u + i + k));
    record["impressions"] = impressions;
    record["gameTriggerTimestamp"] = Json::UInt(1'700'000'000u + i);
    record["localTriggerTimestamp"] = Json::UInt(0);
    record["toBeSerialize"] = false;
    data.append(record);
  }
  document["data"] = data;
  document["tags"] = "";
  Json::Value groups(Json::arrayValue);
  Json::Value group(Json::objectValue);
  group["GroupName"] = "g";
  group["ImpressionArray"] = Json::Value(Json::arrayValue);
  groups.append(group);
  document["fatigue_groups"] = groups;
  return document;
}

void BM_CrmActionFileManager(benchmark::State& state) {
  SetCrmEventSink([](const std::shared_ptr<vtotv3::Event>&) { return 1; });
  std::shared_ptr<CrmManager> manager = CrmManager::CreateInstance();
  manager->documentsFolder = [] { return Folder(); };
  manager->requestServerTime = [](CrmManager::ServerTimeAnswer answer) { answer(false, 0); };
  // The states come from a plain file, as older versions left it.
  {
    Json::StreamWriterBuilder builder;
    std::ofstream(Folder() + CrmManager::kActionFileName) << Json::writeString(builder, Document());
  }
  if (manager->DeserializeActions() != 0) state.SkipWithError("the states were not read");
  for (auto _ : state) {
    if (manager->SerializeActions() != 0 || manager->DeserializeActions() != 0) state.SkipWithError("failed");
  }
  manager.reset();
  SetCrmEventSink(nullptr);
}

std::string Base64(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

std::string Unbase64(const std::string& text) {
  std::string bytes(3 * text.size() / 4 + 1, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  std::size_t padding = 0;
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++padding;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

std::string Des(const std::string& input, int direction) {
  DES_cblock key;
  std::memcpy(key, kiv::PlatformConfig::Instance().crmActionDataKey.data(), sizeof(key));
  DES_set_odd_parity(&key);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key, &schedule);
  std::string output(input.size(), '\0');
  for (std::size_t at = 0; at + 8 <= input.size(); at += 8) {
    DES_cblock in;
    DES_cblock out;
    std::memcpy(in, input.data() + at, sizeof(in));
    DES_ecb_encrypt(&in, &out, &schedule, direction);
    std::memcpy(&output[at], out, sizeof(out));
  }
  return output;
}

void BM_CrmActionFileDirect(benchmark::State& state) {
  const Json::Value source = Document();
  const std::string path = Folder() + "direct.dat";
  for (auto _ : state) {
    Json::StyledWriter writer;
    std::string plain = writer.write(source);
    plain.resize((plain.size() + 7) / 8 * 8, '\0');
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << Base64(Des(plain, DES_ENCRYPT)); }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string back = Des(Unbase64(text), DES_DECRYPT);
    back.resize(std::strlen(back.c_str()));
    Json::Value document;
    Json::Reader reader;
    if (!reader.parse(back, document) || document["data"].size() != kStates) state.SkipWithError("failed");
    benchmark::DoNotOptimize(document);
  }
}

BENCHMARK(BM_CrmActionFileManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrmActionFileDirect)->Unit(benchmark::kMillisecond);

}  // namespace
