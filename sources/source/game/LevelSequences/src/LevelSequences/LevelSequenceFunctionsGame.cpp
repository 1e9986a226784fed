/*
 * Turns a level sequence's text command into a call on the matching receiver. The first text
 * selects the receiver by exact, case-sensitive match, and the texts after it are parsed as
 * numbers where that receiver takes any.
 */
#include "LevelSequences/LevelSequenceFunctionsGame.h"

#include <charconv>

const std::string LevelSequenceFunctionsGame::kStartLoop = "StartLoop";
const std::string LevelSequenceFunctionsGame::kLoop = "Loop";
const std::string LevelSequenceFunctionsGame::kCheckpoleSpawnTime = "CheckpoleSpawnTime";
const std::string LevelSequenceFunctionsGame::kBonusItemSpawnTime = "BonusItemSpawnTime";
const std::string LevelSequenceFunctionsGame::kWakeBoss = "WakeBoss";

namespace {

// Argument i (after the name) as a number; 0 when it is missing or not a decimal text.
float Argument(const std::vector<std::string>& texts, std::size_t i) {
  // With {"BonusItemSpawnTime", "2.5"}, index 0 gives 2.5 and index 1 gives 0, since 2 <= 2.
  if (texts.size() <= i + 1) return 0.0f;
  const std::string& text = texts[i + 1];
  float value = 0.0f;
  // Parsing ignores the locale and stops at the first unusable character: "1.5s" gives 1.5, while
  // a leading space or plus sign gives 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0.0f;
}

}  // namespace

// True means the name is known, even if no receiver is set for it.
bool LevelSequenceFunctionsGame::Execute(const std::vector<std::string>& texts) {
  if (texts.empty()) return false;
  const std::string& name = texts[0];
  if (name == kStartLoop) {
    if (receivers_.startLoop) receivers_.startLoop();
  } else if (name == kLoop) {
    if (receivers_.loop) receivers_.loop();
  } else if (name == kCheckpoleSpawnTime) {
    if (receivers_.checkpoleSpawnTime) receivers_.checkpoleSpawnTime(Argument(texts, 0));
  } else if (name == kBonusItemSpawnTime) {
    if (receivers_.bonusItemSpawnTime) receivers_.bonusItemSpawnTime(Argument(texts, 0), Argument(texts, 1));
  } else if (name == kWakeBoss) {
    if (receivers_.wakeBoss) receivers_.wakeBoss();
  } else {
    return false;
  }
  return true;
}
