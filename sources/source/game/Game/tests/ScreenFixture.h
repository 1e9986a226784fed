#pragma once
// A Game with a screen stack: screens with given ids go onto layer 0 at the next step.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Characters/GameEventHub.h"
#include "Game/Game.h"
#include "testkit/GameStage.h"
#include "GameStates/GameState.h"
#include "Screens/ScreenManager.h"

class GameScreensStage : public testkit::GameStage {
 protected:
  // Queues screens with these ids on layer 0 and lets the stack take them.
  void Push(std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids) screens_.QueueScreen(std::make_shared<GameState>(id), 0);
    screens_.Update(16);
  }
  std::vector<std::int32_t> StackIds() {
    std::vector<std::int32_t> ids;
    for (const ScreenPtr& s : screens_.Layer(0).Stack()) ids.push_back(s->id);
    return ids;
  }
  // Ids of the stacked screens asked to close.
  std::vector<std::int32_t> Closing() {
    std::vector<std::int32_t> ids;
    for (const ScreenPtr& s : screens_.Layer(0).Stack())
      if (s->lifeFlags & ScreenBase::kCloseRequested) ids.push_back(s->id);
    return ids;
  }
  // Takes every queued hub entry.
  std::vector<GameEventHub::Entry> TakeHub() {
    std::vector<GameEventHub::Entry> entries;
    GameEventHub::Entry e;
    while (GameEventHub::Instance()->TakeNext(e)) entries.push_back(e);
    return entries;
  }

  Game game_;
  ScreenManager screens_;
};
