#pragma once
// GameModeGUIBase: the HUD controller of a run, made by the level right after the game mode
// (LevelHooks::makeGameModeGui, installed by InstallGUILevelHooks) and deleted with the run.
//
// It loads the controls scene "ingame_controls/controls" through the GUI manager's loader and keeps
// its root on GUI layer 0 while the game is played (application modes 1 and 4; layer 0 is hidden
// and emptied in the others). A press on the scene's "action_sensor" sensor is the player's action:
// the main character's press (MgrCharacterMain::ForwardPress, in application mode 4 only), then the
// HUD's action signal, which gimmicks waiting for a touch connect to. A release or a cancel of the
// sensor is the character's release (ForwardRelease, mode 4 only).
//
// Until the HUD's scene is complete, the touches no widget takes (GUIManager::unclaimedTouch) stand
// for the sensor: their Down is a press and their Up or Cancel a release, so a run is played with
// the mouse or the host's space bar even without the controls scene.
#include <cstdint>
#include <memory>
#include <set>

#include "GameLevel/LevelGameMode.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "core/TypeIdentity.h"

class LayerManager;
class LevelGameMode;
class SensorWidget;
class Widget;
class WidgetContainer;
struct PointerEvent;

// The GUI controller of a game mode: the type the level's HUD is told apart by.
class GameModeGUI : public LevelGameModeGui {
  DECLARE_ROOT_TYPE_IDENTITY(GameModeGUI, "GameModeGUI")
 public:
  ~GameModeGUI() override = default;
};

class GameModeGUIBase : public GameModeGUI {
  DECLARE_TYPE_IDENTITY(GameModeGUIBase, "GameModeGUIBase", GameModeGUI)
 public:
  static const kiv::String kScenePath;         // "ingame_controls/controls"
  static const kiv::String kActionSensorName;  // "action_sensor"
  static constexpr std::uint32_t kHudLayer = 0;

  // Binds the controls scene and the action sensor (each skipped when missing) and takes the
  // touches no widget takes.
  explicit GameModeGUIBase(LevelGameMode& mode);
  // Disconnects the sensor, gives the unclaimed touches back, and empties GUI layer 0 when it
  // shows this HUD's root.
  ~GameModeGUIBase() override;
  GameModeGUIBase(const GameModeGUIBase&) = delete;
  GameModeGUIBase& operator=(const GameModeGUIBase&) = delete;

  // The GUI layers the HUD shows its root on (the game's; null: none).
  static void SetLayers(LayerManager* layers);

  void Start() override;
  // GUI layer 0 follows the application mode.
  void Update(std::uint32_t ms) override;
  void Stop() override {}
  kiv::Signal<>* GetActionSignal() override { return &actionSignal; }
  // The ring bank of a passed checkpoint post. For now the flag and the counter's value, without the
  // bank's widget.
  void MarkRingsBanked() override { ringsBanked = 1; }
  void SetRingsBank(std::int32_t rings) override { ringsBank = rings; }

  // The player's action and its end, as the sensor raises them.
  void PressAction();
  void ReleaseAction();

  LevelGameMode& GetGameMode() const { return mode_; }
  const std::shared_ptr<WidgetContainer>& GetRoot() const { return root_; }
  const std::shared_ptr<SensorWidget>& GetActionSensor() const { return actionSensor_; }

  // Raised on every press of the action sensor (and of its stand-in), after the character's press.
  kiv::Signal<> actionSignal;
  // Set when a checkpoint post banked the carried rings; the bank's total then shown.
  std::uint8_t ringsBanked = 0;
  std::int32_t ringsBank = 0;

 private:
  void OnUnclaimedTouch(const PointerEvent& event);
  void ShowOnLayer(bool shown);

  LevelGameMode& mode_;
  std::shared_ptr<WidgetContainer> root_;
  std::shared_ptr<SensorWidget> actionSensor_;
  std::uint32_t pressedConnection_ = 0;
  std::uint32_t releasedConnection_ = 0;
  std::uint32_t cancelledConnection_ = 0;
  // The unclaimed touches that pressed, by id, until their Up or Cancel.
  std::set<std::uint32_t> heldTouches_;
  bool unclaimedInstalled_ = false;
};
