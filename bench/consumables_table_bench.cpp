// The consumables table of a design database with 500 booster rows (three level values each, the
// seven types in turn, so every type after the first seven rows is a dropped duplicate), read with
// ConsumablesDB::Parse from the parsed document, against parsing the same document with pugixml
// alone (the floor the table's reader stands on). The roster is there, so each kept row also gets
// its nine characters' values.
#include <string>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "Boosters/ConsumablesDB.h"
#include "Characters/CharactersManager.h"

namespace {

constexpr int kRows = 500;

std::string Document() {
  static const char* const kTypes[] = {"Magnet",
                                       "Spring",
                                       "Invincible",
                                       "TimeFreeze",
                                       "ConvertCollectiblesRings",
                                       "ConvertEnemies",
                                       "InvincibilityMagnet"};
  std::string text = "<vexildb>\n  <Boosters>\n";
  for (int i = 0; i < kRows; ++i) {
    text += std::string("    <Booster Name=\"") + kTypes[i % 7] +
            "\" Activation=\"Manual\" RemoveAfterDie=\"Yes\" Spawn=\"" + (i % 2 ? "Yes" : "No") +
            "\" Skill=\"false\" RingsToActivate=\"" + std::to_string(i) + "\" IconButton=\"Sprites/ui/booster_" +
            std::to_string(i) + "\" IconChunk=\"Sprites/chunk/booster_" + std::to_string(i) +
            "\" NameLocalization=\"STR_BOOSTER_" + std::to_string(i) + "\" DescriptionLocalization=\"STR_BOOSTER_" +
            std::to_string(i) + "_DESC\" LevelParameterType=\"Duration\">";
    for (int level = 0; level < 3; ++level) text += "<Level Multiplier=\"" + std::to_string(5 + level) + ".5\"/>";
    text += "</Booster>\n";
  }
  text += "  </Boosters>\n</vexildb>\n";
  return text;
}

const std::string& TheDocument() {
  static const std::string document = Document();
  return document;
}

void BM_ConsumablesParse(benchmark::State& state) {
  const std::string& text = TheDocument();
  CharactersManager roster;
  ConsumablesDB table;
  for (auto _ : state) {
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
    table.Parse(document);
    if (table.Rows().size() != 7 || table.GetSpawnable().size() != kRows / 2)
      state.SkipWithError("the table did not read whole");
    benchmark::DoNotOptimize(table.Rows());
  }
}
BENCHMARK(BM_ConsumablesParse)->Unit(benchmark::kMicrosecond);

void BM_PugixmlParseOnly(benchmark::State& state) {
  const std::string& text = TheDocument();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size())) state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(document.first_child());
  }
}
BENCHMARK(BM_PugixmlParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
