// The settings store at the game's start: each start counts the session.
#include <gtest/gtest.h>

#include "Game/Game.h"
#include "Online/SettingsStore.h"
#include "testkit/GameStage.h"

namespace {

class GameSettingsTest : public testkit::GameStage {};

TEST_F(GameSettingsTest, EachStartCountsTheSessionAndAStrangeRecordRestartsAtOne) {
  {
    Game game;
    EXPECT_TRUE(game.firstStart);
    game.Start();
    game.Shutdown();
  }
  {
    Game game;
    EXPECT_FALSE(game.firstStart);
    EXPECT_EQ(SettingsStore::Instance()->Settings().Find("GameSession").AsInt32(), 1);
    game.Start();
    EXPECT_EQ(SettingsStore::Instance()->Settings().Find("GameSession").AsInt32(), 2);
    // A float under the key: the next start counts from 1 again.
    SettingsStore::Instance()->Settings().Remove("GameSession");
    SettingsStore::Instance()->Settings().Set("GameSession", RecordDB::Record::Float(7.0f));
    SettingsStore::Instance()->SaveSettings();
    game.Shutdown();
  }
  Game game;
  game.Start();
  const RecordDB::Record& session = SettingsStore::Instance()->Settings().Find("GameSession");
  EXPECT_EQ(session.type, RecordDB::kInt32);
  EXPECT_EQ(session.AsInt32(), 1);
  game.Shutdown();
}

}  // namespace
