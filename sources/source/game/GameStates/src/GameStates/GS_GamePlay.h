#pragma once
// GS_GamePlay: the screen of a level being played. While it is on the screen stack the current
// level is updated with the game's frame time and drawn through GameLevel::Render (the GUI is drawn
// over it by the game's frame). The loading screen queues it once the level's steps are done; there
// is at most one. The pause menu is the HUD's to open (its back and pause events ask the HUD); its
// countdown and play-time counting come with the game states.
#include <cstdint>

#include "GameStates/GameState.h"

class GS_GamePlay : public GameState {
 public:
  static constexpr std::int32_t kStateId = 5;
  static constexpr std::int32_t kTrackingScreen = 6;  // the tracking hub's screen id
  // The events it turns into a pause request: the back key and the pause key.
  static constexpr std::int32_t kBackEvent = 11, kPauseEvent = 12;

  GS_GamePlay();
  ~GS_GamePlay() override;
  GS_GamePlay(const GS_GamePlay&) = delete;
  GS_GamePlay& operator=(const GS_GamePlay&) = delete;

  // The gameplay state, or null.
  static GS_GamePlay* Instance();
  // The loading's last step for a level: the current level's run starts (the countdown comes with
  // the game states: the game mode starts at once).
  void Prepare();

  // Reports the gameplay mode while it is on the stack.
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  // Uncovered again (the countdown, the pause menu or a pop-up left): the HUD's boosted looks and
  // mission panel follow the buddies and mini-games (GameModeGUIBase::RefreshBoosted).
  void OnActivate(std::int32_t previous) override;
  // The back and pause events ask the HUD for the pause menu (GameModeGUIBase::RequestPause) while
  // the run goes on, or after its end while a mini-game plays. Not handled: any event while a pop-up
  // waits on stack layer 2; the pause event before the run started, under a countdown or result
  // screen, or after the end. The back event is always handled once the run started (a finished
  // run ignores it); before, it is handled and ignored.
  bool HandleEvent(EventRecord& event) override;
  // The current level's frame, with the frame state's scaled time.
  void Update(std::uint32_t ms) override;
  // The current level drawn, then the 2-D painter flushed.
  void Render(ScreenRenderContext& context) override;

  // Set by every update, cleared when the state goes.
  static bool running;
  // Set by the first update in gameplay (application mode 4) in which the run is running.
  bool runStarted = false;
};
