#pragma once
// AbilityStumbleJumpPanel: the bounce off a damaging jump panel. It bounces like AbilityBounce while
// showing the stumble, switches the level's sequence camera off, and a press after
// "stumbleUntouchTime" jumps out of it.
#include "Characters/AbilityBounce.h"

class AbilityStumbleJumpPanel : public AbilityBounce {
  DECLARE_TYPE_IDENTITY(AbilityStumbleJumpPanel, "AbilityStumbleJumpPanel", AbilityBounce)
 public:
  // The level camera manager's level of the sequence camera.
  static constexpr std::int32_t kSequenceCameraLevel = 1;
  // The Game's application mode of a scripted cinematic, which keeps its camera.
  static constexpr std::int32_t kCinematicMode = 1;

  using AbilityBounce::AbilityBounce;

  void Start() override;
  void OnPress() override;
  // An enemy's touch does nothing during the bounce; every other event passes on.
  bool HandleEvent(AbilityEventRequest& request) override;
  void AttachEffect() override {}
  void DetachEffect() override {}
  void ShowBounceState() override;
};
