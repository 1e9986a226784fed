#pragma once
// GameModeGUIBase: the HUD controller of a run, made by the level right after the game mode
// (HudService::MakeGameModeGui) and deleted with the run. It opens the pause menu through the level's
// screens and drives the game's speed and sounds through the level's game time.
//
// It builds the in-run interface from the controls scene "ingame_controls/controls" (every part
// found by name; a part the scene lacks stays empty and every step on it is skipped), keeps it up
// to date every frame, passes the action sensor's touches to the main character
// (MgrCharacterMain::ForwardPress and ForwardRelease, in application mode 4 only), opens the pause
// menu, shows the booster buttons, lays out the star-goal bars, pops up objective rows one after
// the other, warns when the runner holds no rings and plays the end-of-run fade. Its root lies on
// GUI layer 0 while the game is played (application modes 1 and 4 without a cinematic screen).
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "GUI/HUD/HUDGoalProgressBar.h"
#include "GUI/HUD/HudWidgets.h"
#include "GUI/Missions/MissionGoalRow.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/GameModeRenderer.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "core/TypeIdentity.h"

class ButtonWidget;
class GameMode;
class GameTime;
class RunScreens;
namespace kiv::scene {
class Camera;
}
class GradientWidget;
class LabelWidget;
class LayerManager;
class LevelGameMode;
class SensorWidget;
class SequenceContainer;
class SliderWidget;
class Widget;
class WidgetContainer;

// The GUI controller of a game mode: the type the level's HUD is told apart by.
class GameModeGUI : public LevelGameModeGui {
  DECLARE_ROOT_TYPE_IDENTITY(GameModeGUI, "GameModeGUI")
 public:
  ~GameModeGUI() override = default;
};

// A booster button of the HUD ("mc_booster_%d"): its button, count label and booster type (8:
// empty).
struct BoosterSlotButton {
  static constexpr std::int32_t kEmpty = 8;
  static const kiv::String kEmptyIcon;  // "Sprites/ui_main_color_02/mov_hud_icon_empty_booster"

  void Bind(const std::shared_ptr<WidgetContainer>& root);
  void Reset();
  void SetCount(std::int32_t n);
  void SetBoosterType(std::int32_t type);
  // Shows the sprite at the path (nothing for an empty path) as the type icon in every look of the
  // button; nothing before the button is bound.
  void SetIcon(const kiv::String& spritePath);
  // The type's name ("Magnet" ... "InvincibilityMagnet"; empty above 6) and back (8 for none).
  static kiv::String TypeName(std::int32_t type);
  static std::int32_t ParseType(const kiv::String& name);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<ButtonWidget> button;
  std::shared_ptr<LabelWidget> countLabel;
  std::int32_t boosterType = kEmpty;
  // The sprite path of the icon shown.
  kiv::String icon;
  std::uint32_t clickConnection = 0;
};

// A frame that places its child over a point of the screen ("booster_timer", "booster_notification"):
// a root and six springs named after it, in the order up, vertical child, down, left, horizontal
// child, right. The child keeps its springs' stretch factors; the four outer ones share the rest.
struct SpringFrame {
  enum Spring : std::uint32_t { kUp, kVerticalChild, kDown, kLeft, kHorizontalChild, kRight, kSpringCount };

  // Binds the frame name and its springs (name + "_vs_up" ... "_hs_right") among hud's descendants.
  void Bind(const WidgetContainer* hud, const char* name);
  // Sets the outer springs so that the child sits over the screen point (x, y) of a screen of
  // width × height (pixels, y down), kept inside the screen by its own share. An axis whose three
  // springs are not all there, or whose stretch factors add up to nothing, stays as it is.
  void PlaceAt(float x, float y, float width, float height);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<Widget> springs[kSpringCount];
};

// The booster timer's bar ("booster_timer_progress_bar", a slider without a knob).
struct BoosterTimerBar {
  // How long an animated change eases the fill.
  static constexpr std::uint32_t kEaseMs = 1000;
  // The bar eased toward value (animated) or set to it at once; the bar redraws its fill.
  void SetProgress(bool animated, float value);

  std::shared_ptr<SliderWidget> bar;
};

// The zero-rings warning ("sc_zero_rings_frame"): five parts that pulse while shown.
struct ZeroRingsFrame {
  void Bind(const std::shared_ptr<WidgetContainer>& hud);
  void SetShown(bool show);

  std::shared_ptr<WidgetContainer> root;
  // "mc_rings", "mc_top", "mc_bottom", "mc_left", "mc_right".
  std::shared_ptr<WidgetContainer> parts[5];
  bool shown = false;
};

// An objective row ("mc_objective_%d"): the row, its animations and the line of its star goal
// (shown without the goal item's marks).
struct ObjectiveRow {
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<WidgetContainer> objective;
  std::shared_ptr<SequenceContainer> goal1, goal2, star1, star2;
  MissionGoalRow goalRow;
  std::uint32_t endConnection = 0;
};

class GameModeGUIBase : public GameModeGUI {
  DECLARE_TYPE_IDENTITY(GameModeGUIBase, "GameModeGUIBase", GameModeGUI)
 public:
  static const kiv::String kScenePath;         // "ingame_controls/controls"
  static const kiv::String kActionSensorName;  // "action_sensor"
  static constexpr std::uint32_t kHudLayer = 0;
  static constexpr std::uint32_t kTutorialLayer = 8;
  static constexpr std::uint32_t kTutorialTopLayer = 12;
  static constexpr std::uint32_t kHudExtraLayer = 5;
  // Screens the HUD reads.
  static constexpr std::int32_t kGameplayScreen = 5, kPauseScreen = 6, kResultScreen = 7, kCountdownScreen = 37,
                                kCinematicScreen = 38;

  // Builds the interface from the controls scene (see the header comment).
  // The screens and the game time outlive the HUD.
  GameModeGUIBase(LevelGameMode& mode, RunScreens& screens, GameTime& time);
  // Disconnects the pause, sensor, row and button connections and empties GUI layer 0 when it
  // shows this HUD's root.
  ~GameModeGUIBase() override;
  GameModeGUIBase(const GameModeGUIBase&) = delete;
  GameModeGUIBase& operator=(const GameModeGUIBase&) = delete;

  // The HUD made last, while it lives (one per run); null without one.
  static GameModeGUIBase* Instance();

  // The GUI layers the HUD shows its root on (the game's; null: none).
  static void SetLayers(LayerManager* layers);

  // The game mode's renderer (none unless it is a single-player mode) joins the level's listeners;
  // then a first update of 0 ms.
  void CreateRenderer() override;
  // The renderer leaves the level's listeners and is deleted; GUI layer 0 is hidden and emptied
  // when it shows this HUD.
  void DestroyRenderer() override;
  // The renderer's render hook.
  void Render() override;
  void Update(std::uint32_t ms) override;
  void RefreshWidgets() override;
  void ShowTimer(bool shown) override;
  void SetTimer(std::int32_t displayMs, bool frozen) override;
  void PauseTimerBlink(bool paused) override;
  void BeginEndFade() override;
  bool IsFadeOpaque() const override;
  kiv::Signal<>* GetActionSignal() override { return &actionSignal; }
  // sc_hud visible and enabled = hud; mc_pause visible and enabled = pause.
  void SetHudVisible(bool hud, bool pause) override;
  void SetStateLabel(const kiv::String& text) override;
  void SetLapText(std::int32_t lap, std::int32_t laps) override;
  void RestartStateLabelAnimation() override;
  void ShowSkillActivation(std::uint32_t count) override;
  void MarkRingsBanked() override { ringsBanked = true; }
  void SetRingsBank(std::int32_t rings) override;
  void RequestPause() override;
  void CancelEndFade() override;
  void RebuildBossLifeBar(std::uint8_t remaining, std::uint8_t lives) override;
  void QueueObjectiveRow(std::int32_t index) override;

  void UpdateSuspended(std::uint32_t) {}
  void RestoreNormalTime();
  // The boosted looks follow whether a team buddy's distance bonus (ability type 1) is active; the
  // mission panel follows the boss and fly bonus mini-games.
  void RefreshBoosted();
  void RefreshBoosterButtons();
  void UpdateBoosterButtons(bool enabled);
  void ShowBoosterButtons(bool show) override;
  void SetGoalBarsVisible(bool show) override;
  // The fly bonus level's set-up: no zero-rings warning there, and the rings counter stays shown
  // (at 0 too) in its current look.
  void EnterFlyBonusLevel() override;
  // The skill bar and the bonus item widget shown or hidden together.
  void SetSkillWidgetsVisible(bool show) override;
  // The mission-distance panel follows the distance flown.
  void EnterBonusDistanceMode() override;
  void SetBoosterTimerVisible(bool show) override;
  // The frame placed over a world point as the level's camera sees it; nothing when the point does
  // not project (behind the camera or in its plane) or without a level.
  void PlaceOverWorldPoint(SpringFrame& frame, const float point[3]);
  static void PlaceOverWorldPoint(SpringFrame& frame, const float point[3], kiv::scene::Camera& camera);
  // The fade screen's alpha as its colours give it.
  std::uint32_t FadeAlpha() const;

  // The player's action and its end, as the sensor raises them.
  void PressAction();
  void ReleaseAction();

  LevelGameMode& GetGameMode() const { return mode_; }
  // The game mode when it is the run's GameModeNormalSP; null otherwise.
  GameMode* GetRunMode() const { return runMode_; }
  const std::shared_ptr<WidgetContainer>& GetRoot() const { return root_; }
  const std::shared_ptr<SensorWidget>& GetActionSensor() const { return actionSensor_; }
  const std::shared_ptr<std::int32_t>& GetPauseResult() const { return pauseResult_; }
  GameModeRenderer* GetRenderer() const { return renderer_.get(); }

  // Raised on every press of the action sensor, after the character's press.
  kiv::Signal<> actionSignal;

  // The parts.
  std::shared_ptr<WidgetContainer> hud, pause, progress, currentLayout, boosters;
  std::shared_ptr<Widget> fadeScreen;
  std::shared_ptr<ButtonWidget> pauseButton;
  SpringFrame boosterTimer;
  BoosterTimerBar boosterTimerBar;
  SpringFrame boosterNotification;
  std::shared_ptr<LabelWidget> boosterNotificationText;
  ObjectiveRow rows[3];
  DualLabel ringsCounter;
  TimedProgressBar skillBar;
  RingsBankWidget ringsBank;
  BonusItemWidget bonusItem;
  LapLabel lapCounter;
  ZeroRingsFrame zeroRings;
  MissionDistanceWidget missionProgress;
  LapBanner lapBanner;
  std::vector<HUDGoalProgressBar> goalBars;
  HudTimer timer;
  std::vector<BoosterSlotButton> boosterButtons;
  std::shared_ptr<BossLifeBar> bossBar;

  std::uint32_t lastRings = 0;
  std::uint32_t lastSkill = 0;
  std::uint32_t lastBonusLevels = 0;
  bool ringsBanked = false;
  std::deque<std::int32_t> rowQueue;
  bool rowBusy = false;
  bool timerRestoreFlag = true;
  std::int32_t missionType = 0;

 private:
  void BindGoalLayouts();
  void ShowOnLayer(bool shown);
  void SetFadeAlpha(std::uint32_t alpha);
  bool IsRunOn() const;

  LevelGameMode& mode_;
  RunScreens& screens_;
  GameTime& time_;
  GameMode* runMode_ = nullptr;
  std::unique_ptr<GameModeRenderer> renderer_;
  std::shared_ptr<WidgetContainer> root_;
  std::shared_ptr<SensorWidget> actionSensor_;
  // Shared with the pause menu, which may outlive this HUD.
  std::shared_ptr<std::int32_t> pauseResult_ = std::make_shared<std::int32_t>(0);
  std::uint32_t pressedConnection_ = 0;
  std::uint32_t releasedConnection_ = 0;
  std::uint32_t cancelledConnection_ = 0;
  std::uint32_t pauseConnection_ = 0;
};

// The HUD of a GameModeNormalSP run.
class GameModeGUINormalSP : public GameModeGUIBase {
  DECLARE_TYPE_IDENTITY(GameModeGUINormalSP, "GameModeGUINormalSP", GameModeGUIBase)
 public:
  using GameModeGUIBase::GameModeGUIBase;
};
