#pragma once
// GS_GamePlay: the screen of a level being played. While it is on the screen stack the current
// level is updated with the game's frame time and drawn through GameLevel::Render (the GUI is drawn
// over it by the game's frame). The loading screen queues it once the level's steps are done; there
// is at most one. Its countdown, pause menu and play-time counting come with the game states.
#include <cstdint>

#include "GameStates/GameState.h"

class GS_GamePlay : public GameState {
 public:
  static constexpr std::int32_t kStateId = 5;

  GS_GamePlay();
  ~GS_GamePlay() override;
  GS_GamePlay(const GS_GamePlay&) = delete;
  GS_GamePlay& operator=(const GS_GamePlay&) = delete;

  // The gameplay state, or null.
  static GS_GamePlay* Instance();

  // Reports the gameplay mode while it is on the stack.
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  // The current level's frame, with the frame state's scaled time.
  void Update(std::uint32_t ms) override;
  // The current level drawn, then the 2-D painter flushed.
  void Render(ScreenRenderContext& context) override;

  // Set by every update, cleared when the state goes.
  static bool running;
};
