// The level data of 500 story missions over the four locations (a predecessor chain in each
// location, three star goals each, every tenth a boss mission with its boss and a sequence), read
// with MissionManager::LoadLevelData from the parsed document, against parsing the same document
// with pugixml alone (the floor the reader stands on).
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Profile/MissionManager.h"
#include "testkit/LevelDataWriter.h"

namespace {

constexpr int kMissions = 500;

std::string Document() {
  static const char* const kLocations[] = {"mvl", "dnw", "pyx", "vqt"};
  testkit::LevelDataWriter writer;
  for (int l = 0; l < 4; ++l)
    writer.Location({{"id", kLocations[l]}, {"starsToUnlock", std::to_string(l * 30)}, {"name", kLocations[l]}});
  writer.AttackPattern("volley", {{{"name", "bomb"}, {"height", "2"}, {"timeWait", "1"}}});
  for (int i = 1; i <= kMissions; ++i) {
    const std::string name = "L" + std::to_string(i);
    const bool boss = i % 10 == 0;
    writer.Sequence(name, {"chunkStart", "chunkRings", "chunkEnemy", "chunkGap"});
    if (boss) {
      writer.Boss({{"levelId", std::to_string(i)}, {"health", "5"}}, {{{"name", "volley"}, {"weight", "1"}}});
      writer.Sequence(name + "_BR", {"chunkBoss"});
    }
    // Four locations of 125 missions each, each mission after the one before it in its location.
    const int location = (i - 1) / (kMissions / 4);
    const int after = (i - 1) % (kMissions / 4) == 0 ? 0 : i - 1;
    writer.Level({{"index", std::to_string(i)},
                  {"name", name},
                  {"location", kLocations[location]},
                  {"type", boss ? "Boss" : "Finite"},
                  {"unlock_after_level", std::to_string(after)},
                  {"reward_pack", "pack_" + name}},
                 {{{"type", "Collect"}, {"n", "50"}},
                  {{"type", "FinishLine"}, {"time", "45"}},
                  {{"type", "PerfectRun"}, {"hero_team", "Speed"}}});
  }
  return writer.Text();
}

const std::string& TheDocument() {
  static const std::string document = Document();
  return document;
}

void BM_LevelDataParseOnly(benchmark::State& state) {
  const std::string& text = TheDocument();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(document.first_child());
  }
}
BENCHMARK(BM_LevelDataParseOnly)->Unit(benchmark::kMicrosecond);

void BM_LevelDataParseAndLoad(benchmark::State& state) {
  const std::string& text = TheDocument();
  MissionManager missions;
  for (auto _ : state) {
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    missions.LoadLevelData(document);
    if (missions.Missions().size() != kMissions || missions.Bosses().size() != kMissions / 10)
      state.SkipWithError("the level data did not read whole");
    benchmark::DoNotOptimize(missions.Missions());
  }
}
BENCHMARK(BM_LevelDataParseAndLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
