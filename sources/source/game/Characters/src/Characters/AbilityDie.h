#pragma once
// AbilityDie: the death. The character plays its damage state, may be knocked back and thrown up
// (drifting sideways), input and the countdown stop, the boosters of the run are switched off, and
// after "dieDuration" milliseconds the death ends: a buddy's last dash takes over, a buddy's
// "ContinueWhenDefeated" flies the character straight back, or the revive offer opens.
#include <cstdint>

#include "Characters/Ability.h"

class AbilityDie : public Ability {
  DECLARE_TYPE_IDENTITY(AbilityDie, "AbilityDie", Ability)
 public:
  // The buddy ability types that decide what follows a death.
  static constexpr std::int32_t kBuddyLastDash = 18;
  static constexpr std::int32_t kBuddyContinueWhenDefeated = 20;
  static constexpr std::int32_t kStatDeaths = 17;

  // How the character died: pushed backwards, thrown up (drifting sideways), fell out of the level.
  class Parameters : public AbilityParameters {
    DECLARE_TYPE_IDENTITY(Parameters, "Parameters", AbilityParameters)
   public:
    Parameters() = default;
    Parameters(std::uint8_t knockBackFlag, std::uint8_t throwUpFlag, std::uint8_t fellOutFlag)
        : knockBack(knockBackFlag), throwUp(throwUpFlag), fellOut(fellOutFlag) {}
    std::uint8_t knockBack = 0;
    std::uint8_t throwUp = 0;
    std::uint8_t fellOut = 0;
  };

  using Ability::Ability;

  void Start() override;
  // Ends after "dieDuration" ms; stops the forward motion and drifts a thrown-up character sideways.
  void Update() override;
  // The camera, speed and countdown back, then what follows the death.
  void Stop(AbilityRequest request) override;
  // Nothing reaches the abilities while dying.
  bool HandleEvent(AbilityEventRequest& /*request*/) override { return true; }

  Parameters parameters;
  float throwUpHeight = 0.0f;
  float speedMultiplier = 0.0f;
  std::int32_t freezeToken = 0;
  std::uint8_t wasOnGround = 0;
};
