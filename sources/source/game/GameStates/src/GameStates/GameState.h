#pragma once
// GameState: the base of every screen of the game. A screen is a ScreenBase with the name of the
// scene it shows; constructed plainly it is the screen with state id 2 whose barriers stop
// updates, drawing and events below it. Its activation and deactivation cancel the touches in
// progress, so that no touch that began under one screen ends under another.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Screens/ScreenManager.h"
#include "core/KivString.h"

class GameState : public ScreenBase {
 public:
  static constexpr std::int32_t kPlainStateId = 2;

  GameState() : GameState(kPlainStateId) {}
  explicit GameState(std::int32_t stateId, std::string scene = std::string(),
                     std::uint16_t barriers = kBarrierUpdate | kBarrierRender | kBarrierEvents)
      : sceneName(std::move(scene)) {
    id = stateId;
    barrierFlags = barriers;
  }

  // Both cancel the touches of every input observer.
  void OnActivate(std::int32_t uncovered) override;
  void OnDeactivate() override;

  // Asks the screen stack to take the screen away at its next step.
  void RequestClose() { lifeFlags |= kCloseRequested; }
  bool CloseRequested() const { return (lifeFlags & kCloseRequested) != 0; }
  // Screens call it when the back key is refused: "You cannot go back at this stage.".
  static void LogBackNotAllowed();

  std::string sceneName;
};

// Every input observer ends the touches it tracks (nothing without an input manager).
void CancelTouches();

// The plain state the Game queues on layer 0 while it serves a level-editor request over the
// parameter server's connection: it freezes everything below it and draws nothing.
class EditorLinkState : public GameState {
 public:
  static constexpr std::int32_t kLinkMode = 4;  // the parameter server is connected

  // Reads the device's address on the configured network interface.
  EditorLinkState();
  ~EditorLinkState() override;

  std::int32_t linkMode = kLinkMode;
  // Dotted IPv4 address; empty when the device has none.
  kiv::String localAddress;
  std::vector<std::shared_ptr<void>> items;
};
