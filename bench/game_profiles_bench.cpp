// The remote game options' start over a profile file of 200 profiles (four types of 50, each with
// two alternatives of conditions, a ranking and ten overrides; the device matches only each type's
// last candidate, so every condition is tried), 1 000 starts against the same text parsed by
// JsonCpp's strict reader alone. A start includes filling the device specs (from a fixed device,
// so that runs compare) and the user-defaults reads of the version check.
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "testkit/FakeDeviceQueries.h"
#include "GO/GameOptions/ColorCorrection.h"
#include "GO/GameOptions/GameOptions.h"
#include "core/PlatformConfig.h"

namespace {

constexpr int kTypes = 4;
constexpr int kProfilesPerType = 50;

const std::string& ProfileFile() {
  static const std::string text = [] {
    std::string out = R"({"header": {"library_version": 1, "file_version": 12}, "profiles": {)";
    static const char* const kTypeNames[kTypes] = {"ColorCorrection", "CPU", "GPU", "MEM"};
    for (int t = 0; t < kTypes; ++t) {
      if (t) out += ",";
      const std::string type = kTypeNames[t];
      std::string selection, priority, overrides;
      for (int p = 0; p < kProfilesPerType; ++p) {
        const std::string name = type + "_" + std::to_string(p);
        const bool last = p == kProfilesPerType - 1;
        if (p) {
          selection += ",";
          priority += ",";
          overrides += ",";
        }
        selection += R"({")" + name + R"(": )" +
                     (last ? std::string("[]")
                           : R"([[["MODEL$$iPad)" + std::to_string(p) + R"(", "W>=)" + std::to_string(100000 + p) +
                                 R"("], ["CORES>=1"]], [["GPU=Apple A)" + std::to_string(p) + R"( GPU"]]])") +
                     "}";
        priority += R"(")" + name + R"(": [")" + (p ? type + "_" + std::to_string(p - 1) : std::string()) + R"(", ")" +
                    (p + 1 < kProfilesPerType ? type + "_" + std::to_string(p + 1) : std::string()) + R"("])";
        overrides += R"(")" + name + R"(": {)";
        for (int e = 0; e < 10; ++e) {
          if (e) overrides += ",";
          overrides += R"("effect)" + std::to_string(e) + R"(": )" +
                       (e % 3 == 0 ? std::to_string(p * 10 + e) : std::to_string(p * 0.5 + e));
        }
        overrides += "}";
      }
      out += R"(")" + type + R"(": {"selection": [)" + selection + R"(], "priority": {)" + priority +
             R"(}, "defaults": [{"Default": [["effect0", 0], ["CC_Tags", "Main"], ["Main_Saturation", 0.6]]}],)" +
             R"( "overrides": {)" + overrides + "}}";
    }
    return out + "}}";
  }();
  return text;
}

// The user defaults in a scratch folder for the whole run.
class Preferences {
 public:
  Preferences() {
    char folder[] = "/tmp/game_profiles_bench.XXXXXX";
    if (::mkdtemp(folder)) folder_ = folder;
    kiv::PlatformConfig::Instance().preferences = folder_;
  }
  ~Preferences() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string folder_;
};

void BM_Initialize(benchmark::State& state) {
  static Preferences preferences;
  const std::string& text = ProfileFile();
  GameOptionsInitParams params;
  params.profileText = text;
  params.clientId = "1:bench:1.0";
  const auto device = std::make_shared<FakeDevice>();
  for (auto _ : state) {
    device->asked.clear();
    ColorCorrection::Reset();  // each start builds its matrices
    GameOptions options;
    options.SetDeviceSpecs(FakeSpecs(device));
    if (!options.Initialize(params) || options.SelectedProfiles().size() != kTypes) {
      state.SkipWithError("the start chose no profile of each type");
    }
    benchmark::DoNotOptimize(options.GetOptionValues());
  }
  ColorCorrection::Reset();
}
BENCHMARK(BM_Initialize)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_StrictParseOnly(benchmark::State& state) {
  const std::string& text = ProfileFile();
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  for (auto _ : state) {
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_StrictParseOnly)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
