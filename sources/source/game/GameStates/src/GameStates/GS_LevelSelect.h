#pragma once
// GS_LevelSelect: the hub of the meta game, over the world map of the menu level. While one exists
// the player has reached the main menu (the version check waits for it before its pop-up). The
// world map writes into it: its GUI-visible flag (cleared while a location unlock plays), the
// star-lock markers of the levels that need stars and the queue of star locks to play.
//
// LevelSelectMapScreen: the level select as the world map reaches it (MenuMapScreen): the level
// select while it is the top screen of the base layer, and the menu world's next location.
#include <cstdint>
#include <vector>

#include "GameStates/GameState.h"
#include "MenuLevel/MenuMapScreen.h"

class MenuWorld;

class GS_LevelSelect : public GameState {
 public:
  static constexpr std::int32_t kStateId = 30;

  // Becomes the process-wide level select.
  GS_LevelSelect();
  // Clears the process-wide pointer when it is this one.
  ~GS_LevelSelect() override;
  GS_LevelSelect(const GS_LevelSelect&) = delete;
  GS_LevelSelect& operator=(const GS_LevelSelect&) = delete;
  // The level select while one exists; null otherwise.
  static GS_LevelSelect* Instance();

  // Each frame: the cloud auto-save's conflict check and the customer-care resolver's pop-ups.
  void Update(std::uint32_t ms) override;
  // No screen of any layer is above the level select.
  bool IsTopScreen() const;
  // Entering the main menu fires its CRM section and, the first time in the process, the launch.
  void OnEnter(std::int32_t previous) override;
  // Whether this is the top screen of the base layer.
  bool IsTopOfBaseLayer() const;
  // Plays the queued star locks and empties the queue (the star-lock widgets come with the
  // screen's GUI; until then the queue is only emptied).
  void PlayStarLockSequences();

  bool guiVisible = true;
  std::vector<StarLockMarker> starLockMarkers;
  std::vector<std::int32_t> starLockQueue;
};

class LevelSelectMapScreen : public MenuMapScreen {
 public:
  explicit LevelSelectMapScreen(MenuWorld& world) : world_(world) {}
  bool IsOnTop() const override;
  bool IsGuiVisible() const override;
  void SetGuiVisible(bool visible) override;
  void SetStarLockMarkers(std::vector<StarLockMarker> markers) override;
  // Queued once.
  void QueueStarLockSequence(std::int32_t mission) override;
  void PlayStarLockSequences() override;
  void NextLocation(std::uint32_t flags) override;

 private:
  // The level select when it is on top; null otherwise.
  GS_LevelSelect* Top() const;
  MenuWorld& world_;
};
