#pragma once
// GS_MainMenu: the lobby (state id 3), the first menu screen once the menu scene is loaded. It is
// never seen for long: its main container is hidden when it is built, and every activation queues a
// new level select over it, so the level select is the hub the player sees and popping it brings
// the lobby back to queue a fresh one. While it is on top it checks for newly completed
// achievements and shows the profile button's badge while the inbox holds a message or an
// achievement's reward waits to be collected. Its back asks whether to leave the game, once.
#include <cstdint>
#include <memory>

#include "GameStates/GS_TopBar.h"

class SensorWidget;
class MarginContainer;

class GS_MainMenu : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 3;
  static constexpr std::int32_t kTrackingScreen = 1;  // the tracking hub's screen id
  static constexpr const char* kScene = "lobby/default";
  // The top-bar entry the lobby hides.
  static constexpr std::int32_t kHiddenBarEntry = 11;

  GS_MainMenu();

  // Builds the lobby and plays the menu's music.
  void OnEnter(std::int32_t previous) override;
  // The music fades out in half a second.
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  // Queues a new level select (no base show: the lobby stays hidden).
  void Show() override;
  void OnBack() override;
  void Close(const kiv::String& argument) override;

  // Queues a level select with the lobby's gained credits (0) and an animated entry.
  void QueueLevelSelect();

  std::shared_ptr<WidgetContainer> main;
  std::shared_ptr<WidgetContainer> promoContainer;
  std::shared_ptr<SensorWidget> sceneSensor;
  std::shared_ptr<ButtonContainer> quickRaceButton, leaderboardsButton, storyButton, eventButton, multiplayerButton,
      profileButtonLobby, gachaButton;
  std::shared_ptr<MarginContainer> profileBadge;
  std::uint8_t levelSelectCredits = 0;
};
