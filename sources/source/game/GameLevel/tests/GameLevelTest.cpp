// The current level and its managers' text refresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameLevel/GameLevel.h"

namespace {

struct Recorder : LevelManagerBase {
  Recorder(std::vector<std::string>& log, std::string name, std::uint8_t flags)
      : LevelManagerBase(flags), log_(log), name_(std::move(name)) {}
  ~Recorder() override { log_.push_back("~" + name_); }
  void RefreshTexts() override { log_.push_back(name_); }
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(GameLevelTest, EveryManagerRefreshesItsTextsInOrderAndGoesInReverse) {
  std::vector<std::string> log;
  {
    GameLevel level;
    EXPECT_EQ(GameLevel::Current(), &level);
    level.AddManager(std::make_unique<Recorder>(log, "a", 0));
    level.AddManager(nullptr);
    level.AddManager(std::make_unique<Recorder>(log, "b", LevelManagerBase::kOptional));
    level.RefreshTexts();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(level.Managers().size(), 2u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "~b", "~a"}));
  EXPECT_EQ(GameLevel::Current(), nullptr);
}

}  // namespace
