#pragma once
// GS_GamePlay: the screen of a level being played. While it is on the screen stack the current
// level is updated with the game's frame time and drawn through GameLevel::Render (the GUI is drawn
// over it by the game's frame). The loading screen queues it once the level's steps are done; there
// is at most one. Its entry queues the start countdown (with the cinematic bars over it); the run's
// music plays whenever it is uncovered. In gameplay (application mode 4) it counts the profile's
// play time and keeps the music at half the "MusicVolume" setting. The audio listener follows the
// level's camera. The pause menu is the HUD's to open (its back and pause events ask the HUD).
//
// The equipped automatic boosters start at the first booster update after the start countdown: the
// level updates its boosters only in gameplay, which begins when the countdown and its cinematic
// bars are gone.
#include <cstdint>
#include <memory>

#include "Cameras/DirectCamera.h"
#include "GameStates/GameState.h"
#include "core/KivString.h"
#include "core/Signal.h"

class GS_GamePlay : public GameState {
 public:
  static constexpr std::int32_t kStateId = 5;
  static constexpr float kFieldOfView = 45.0f;
  static constexpr std::int32_t kTrackingScreen = 6;  // the tracking hub's screen id
  // The events it turns into a pause request: the back key and the pause key.
  static constexpr std::int32_t kBackEvent = 11, kPauseEvent = 12;

  GS_GamePlay();
  ~GS_GamePlay() override;
  GS_GamePlay(const GS_GamePlay&) = delete;
  GS_GamePlay& operator=(const GS_GamePlay&) = delete;

  // The gameplay state, or null.
  static GS_GamePlay* Instance();
  static constexpr const char* kBoosterHint = "tutorial_ingame_booster_hint";
  // The music's share of the "MusicVolume" setting during gameplay.
  static constexpr float kMusicShare = 0.5f;
  // A paused track comes back over this many seconds.
  static constexpr float kMusicResumeFadeS = 0.4f;

  // The loading's last step for a level: the level definition's global script runs, the current
  // level's run starts (the game mode starts at once and waits for gameplay) and its music track is
  // taken from the level definition.
  void Prepare();

  // Queues the start countdown and starts the run's boosters.
  void OnEnter(std::int32_t previous) override;
  // The boosters end; rotation is allowed again.
  void OnExit() override;
  // Uncovered (the countdown, the pause menu or a pop-up left, or just pushed): touches cancelled,
  // rotation locked once the run started, the HUD's layer shown and the gameplay reported, the HUD's
  // boosted looks refreshed (GameModeGUIBase::RefreshBoosted), the run's music resumed or started.
  void OnActivate(std::int32_t previous) override;
  // Covered: touches cancelled, gameplay no longer reported.
  void OnDeactivate() override;
  // Not handled: any event while a pop-up is queued or shown on stack layer 2. The back event: before
  // the run started logged as refused; while a tutorial chapter runs or its pop-up is up nothing
  // (refused with a log line under the booster hint); with a result screen on layer 0 the level is
  // left for the menu; otherwise the pause menu while the run goes on or a mini-game plays, else
  // refused. Always handled. The pause event (12): not handled before the start, under a countdown
  // or result screen, or after the end without a playing mini-game; in a tutorial chapter not while
  // its pop-up is up; otherwise the pause menu.
  bool HandleEvent(EventRecord& event) override;
  // The shader clocks, the current level's frame, the audio listener; in gameplay the play time, the
  // run's start and the music volume.
  void Update(std::uint32_t ms) override;
  // The current level drawn, then the 2-D painter flushed.
  void Render(ScreenRenderContext& context) override;

  // Set by every update, cleared when the state goes.
  static bool running;
  // Set by the first update in gameplay (application mode 4) in which the run is running.
  bool runStarted = false;
  // The start countdown's finished signal was seen and the uncovering after it not yet.
  bool countdownFinished = false;
  bool prepared = false;
  // The state's own viewpoint (position zero, no rotation, 45 degrees), the level's camera at the
  // gameplay level until the level's script puts its own there. The level's cameras outlive the
  // state: its destructor takes it off them first.
  std::unique_ptr<DirectCamera> camera;
  // Gameplay milliseconds not yet added to the profile's play time.
  float playTimeCarry = 0.0f;
  // The run's music (the level definition's track; the mini-games swap it while they run).
  kiv::String musicTrack;
  kiv::ScopedConnection countdownConnection;
};
