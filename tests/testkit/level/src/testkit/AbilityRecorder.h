#pragma once
// An ability that stands in for the runner's abilities: made active, it consumes every event that
// reaches it and keeps the events and touches in order, with the revive flight's parameters.
#include <memory>
#include <vector>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"

namespace characters_test {

class AbilityRecorder : public AbilityMove {
  DECLARE_TYPE_IDENTITY(AbilityRecorder, "AbilityRecorder", AbilityMove)
 public:
  explicit AbilityRecorder(Character& runner) : AbilityMove(nullptr, &runner, runner.abilities.get()) {}

  // Added to the runner's abilities and made active.
  static std::shared_ptr<AbilityRecorder> Install(Character& runner) {
    auto recorder = std::make_shared<AbilityRecorder>(runner);
    runner.abilities->AddAbility(recorder);
    runner.abilities->SwitchTo(recorder);
    return recorder;
  }

  bool HandleEvent(AbilityEventRequest& request) override {
    events.push_back(static_cast<std::int32_t>(request.event));
    if (const auto* flight = kiv::Cast<AbilityReviveFlight::Parameters>(request.parameters)) {
      revive = std::make_unique<AbilityReviveFlight::Parameters>(*flight);
    }
    return true;
  }
  void OnPress() override { pressed = true; }
  void OnRelease() override { pressed = false; }

  std::vector<std::int32_t> events;
  std::unique_ptr<AbilityReviveFlight::Parameters> revive;
  bool pressed = false;
};

}  // namespace characters_test
