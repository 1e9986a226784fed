#pragma once
// GS_LevelSelect: the hub of the meta game, over the world map of the menu level. While one exists
// the player has reached the main menu (the version check waits for it before its pop-up).
#include <cstdint>

#include "GameStates/GameState.h"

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
};
