#pragma once
// TapHintPopUp: the tutorial's in-run hint that asks the player to tap (kind 13). It is not pushed
// on the screen stack: the tutorial loads its scene, builds it, shows it on GUI layer 8 and enters
// it. Its "tap_sensor" button resumes the run the tutorial held: in booster mode it activates the
// magnet booster, releases a held hint and hides the tutorial's pop-up; in hint mode it acts only
// while the hint hold is raised (so only once per hold), releases it, ends the hint's ability and
// hides the pop-up. The hint mode's tap asks the runner for its jump.
#include <cstdint>
#include <memory>

#include "Characters/Ability.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "core/KivString.h"

class LabelWidget;

struct TapHintDesc {
  kiv::String scene;
  kiv::String hintText;
  std::uint8_t animated = 1;
  std::uint8_t boosterMode = 0;
};

class TapHintPopUp : public GS_PopUp {
 public:
  static constexpr std::int32_t kKind = 13;
  static constexpr const char* kHintScene = "tutorial_popup/tutorial_ingame_hint";
  static constexpr const char* kBoosterHintScene = "tutorial_popup/tutorial_ingame_booster_hint";
  static constexpr std::int32_t kMagnetBooster = 0;
  // The ability a hint's tap asks the runner's abilities for (request 5).
  static constexpr AbilityKind kHintAbility = AbilityKind::Jump;

  TapHintPopUp(const TapHintDesc& desc, std::int32_t kind);

  // The blocker, the hint label, the tap sensor's click and the hidden "mc_tap_hint".
  void BuildUi() override;
  void OnTap();
  // Drops the scene, the root, the label and the hint widget.
  void ReleaseWidgets();
  // The hint's text, shown at once when the label is bound.
  void SetHintText(const kiv::String& text);

  const std::shared_ptr<WidgetContainer>& TapHintWidget() const { return tapHint_; }
  bool BoosterMode() const { return boosterMode_ != 0; }

 private:
  kiv::String hintText_;
  std::uint8_t boosterMode_ = 0;
  std::shared_ptr<LabelWidget> hintLabel_;
  std::shared_ptr<WidgetContainer> tapHint_;
};
