#pragma once
// The game's interpreter of sequence function items, met in level-sequence trees and in the level
// data's chunk lists:
//   StartLoop{}                 the chunk streamer's current track starts a loop here
//   Loop{}                      the current track's remaining loops become the level's loop count
//   CheckpoleSpawnTime{t}       the gimmicks' checkpoint-post timer becomes t seconds
//   BonusItemSpawnTime{a,b}     the collectibles schedule a bonus item (a, b)
//   WakeBoss{}                  the running boss mini-game wakes its boss
// The level's managers install what each function does on them (the managers sit above this
// library); a function whose receiver is not installed is recognised and does nothing.
#include <functional>
#include <string>
#include <vector>

#include "utils/LevelSequenceFunctions.h"

class LevelSequenceFunctionsGame : public LevelSequenceFunctions {
  DECLARE_TYPE_IDENTITY(LevelSequenceFunctionsGame, "LevelSequenceFunctionsGame", LevelSequenceFunctions)

 public:
  static const std::string kStartLoop;
  static const std::string kLoop;
  static const std::string kCheckpoleSpawnTime;
  static const std::string kBonusItemSpawnTime;
  static const std::string kWakeBoss;

  // The receivers of the functions, installed by the level's managers.
  struct Receivers {
    std::function<void()> startLoop;
    std::function<void()> loop;
    std::function<void(float seconds)> checkpoleSpawnTime;
    std::function<void(float first, float second)> bonusItemSpawnTime;
    std::function<void()> wakeBoss;
  };

  // True when the name (the first text, compared exactly) is one of the functions above; missing
  // or non-numeric arguments count as 0.
  bool Execute(const std::vector<std::string>& texts) override;

  void SetReceivers(Receivers receivers) { receivers_ = std::move(receivers); }
  Receivers& GetReceivers() { return receivers_; }

 private:
  Receivers receivers_;
};
