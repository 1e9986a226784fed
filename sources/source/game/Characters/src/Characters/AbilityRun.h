#pragma once
// The running abilities. AbilityRun keeps the forward speed at the chunk's run speed (faster
// downhill), shows one of three speed modes (run, fast run, dash) with its animation state, effect
// and trail, turns a touch into a jump and falls when the ground is lost. AbilityJumpPanelRun is the
// run-up to a jump panel: the same, but a touch does nothing.
#include <cstdint>

#include "Characters/Ability.h"
#include "core/KivString.h"

class GameEntity;
class TraiDef;

class AbilityRun : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityRun, "AbilityRun", AbilityMove)
 public:
  enum Mode : std::int32_t { kRun = 0, kFastRun = 1, kDash = 2, kNone = 4 };
  // The actor states of the three modes.
  static constexpr std::int32_t kModeStates[3] = {2, 5, 9};
  // The speed at which the run animation plays at its base speed.
  static constexpr float kRunAnimationSpeed = 8.0f;

  // The run follows without a landing (the controller's Continue).
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    std::uint8_t continued = 0;
  };

  struct ModeEffect {
    GameEntity* effect = nullptr;
    float offset[3] = {0, 0, 0};
    bool useFxDummy = false;
  };

  AbilityRun(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  // Counts dashDelay down, then OnUpdate; the time in state is not advanced.
  void Update() override;
  void Start() override;
  void Stop(AbilityRequest request) override;
  // A touch jumps.
  void OnPress() override;
  bool HandleEvent(AbilityEventRequest& request) override;
  // Only records the three mode trails; the mode starts its own.
  void StartTrail() override;
  void StopTrail() override;
  // Speed control, mode, fall check.
  void CheckTransitions() override;
  // Chooses the mode for a forward speed and shows it.
  void SetSpeedMode(float speed);

  std::int32_t mode = kNone;
  float animBase[3] = {0, 0, 0};
  TraiDef* modeTrails[3] = {nullptr, nullptr, nullptr};
  ModeEffect modeEffects[3];
  ModeEffect secondEffect;
  std::uint8_t continued = 0;
  std::int32_t dashDelay = 0;

 private:
  void ControlSpeed(float dt);
  kiv::String EffectNode(bool useFxDummy) const;
};

class AbilityJumpPanelRun : public AbilityRun {
  DECLARE_TYPE_IDENTITY(AbilityJumpPanelRun, "AbilityJumpPanelRun", AbilityRun)
 public:
  using AbilityRun::AbilityRun;
  void OnPress() override {}
};
