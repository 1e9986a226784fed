#pragma once
// AbilityWin: the celebration at the end of a won level. The level is emptied down to the
// character, which plays its "win" animation (in the win scene's lights when the definition names
// one); the full-screen fade of "ingame/fade_screen" clears over "winFadeScreenDisappearPeriod"
// seconds, and the result screen follows: by itself once "win_loop" plays and the win effect is
// done, or "winTimeToPauseSeconds" after the player's tap (which also finishes the fade at once and
// starts "win_loop"). There is no way back to running; the ability takes every event.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "Characters/NewAbilityDef.h"
#include "core/KivString.h"

class GradientWidget;
class LayerManager;
class SensorWidget;
class WidgetContainer;

class AbilityWin : public Ability {
  DECLARE_TYPE_IDENTITY(AbilityWin, "AbilityWin", Ability)
 public:
  static const kiv::String kScenePath;        // "ingame/fade_screen"
  static const kiv::String kFadeName;         // "fade_screen"
  static const kiv::String kSensorName;       // "action_sensor"
  static const kiv::String kColorCorrection;  // "mat_ColorCorrectionPostFX"
  static constexpr std::uint32_t kFadeLayer = 4;
  // The event that ends the win at once.
  static constexpr std::int32_t kEndWinEvent = 22;
  static constexpr std::int32_t kLabelWin = 25;
  static constexpr std::int32_t kLabelWinLoop = 26;

  AbilityWin(NewAbilityDef* definition, Character* character, AbilitiesController* owner);
  ~AbilityWin() override;

  // The GUI layers the fade screen shows on (the game's; null: none).
  static void SetLayers(LayerManager* layers);

  void Start() override;
  void Update() override;
  // The first tap: the fade finishes and "win_loop" plays.
  void OnPress() override;
  bool HandleEvent(AbilityEventRequest& request) override;
  // The win ends: the fade layer emptied, the effect off, the sensor let go, the result screen
  // queued with the tap flag, and the ability stopped.
  virtual void EndWin(bool tappedFlag);

  std::int32_t frames = 0;
  float secondsSinceTap = 0.0f;
  float fadeTime = 0.0f;
  bool tapped = false;
  std::shared_ptr<WidgetContainer> scene;
  std::shared_ptr<GradientWidget> fadeWidget;
  std::shared_ptr<SensorWidget> sensor;
  NewAbilityDef::EffectSlot effect;

 private:
  void ShowFadeScreen();
  void SetFadeAlpha(float alpha);
  void EmptyLevel();
  void SetWinPostEffect();
  void LightWinScene();
  void DisconnectSensor();

  std::uint32_t sensorConnection_ = 0;
  bool sensorConnected_ = false;
};
