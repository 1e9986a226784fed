#pragma once
// A Game with a screen stack: screens with given ids go onto layer 0 at the next step; pop-ups the
// game opens through its pop-up gate reach the screen group's pop-up layer (2).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Game/Game.h"
#include "GameStates/GameState.h"
#include "Screens/ScreenManager.h"
#include "testkit/GameStage.h"

// The process-wide screen group for the life of a test; Take hands out what reached its pop-up
// layer, in arrival order, and starts a fresh group.
class PopUpLayerProbe {
 public:
  struct Entry {
    ScreenPtr screen;
    std::int32_t priority = 0;
  };
  static constexpr std::int32_t kLayer = 2;

  PopUpLayerProbe() { ScreenGroup::SetOwner(std::make_shared<ScreenGroup>()); }
  ~PopUpLayerProbe() { ScreenGroup::SetOwner(nullptr); }
  PopUpLayerProbe(const PopUpLayerProbe&) = delete;
  PopUpLayerProbe& operator=(const PopUpLayerProbe&) = delete;

  std::vector<Entry> Take() {
    std::vector<Entry> entries;
    if (const ScreenList* list = ScreenGroup::Instance()->List(kLayer))
      for (const auto& [screen, priority] : list->Entries()) entries.push_back({screen, priority});
    ScreenGroup::SetOwner(std::make_shared<ScreenGroup>());
    return entries;
  }
};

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
  // Takes every pop-up that reached the pop-up layer.
  std::vector<PopUpLayerProbe::Entry> TakePopUps() { return popUps_.Take(); }

  Game game_;
  ScreenManager screens_;
  PopUpLayerProbe popUps_;
};
