#pragma once
// The loading step that makes the animation state sets: once per process, the first time it runs,
// it creates the state-set library and loads it from "states"; later runs find the library and
// load nothing. The library lives until the game's shutdown deletes it. A missing or damaged file
// leaves the library empty (characters then play no animations) and is logged.
#include "GameStates/LoadingStep.h"
#include "core/KivString.h"

class StepAnimsLoad : public LoadingStep {
  DECLARE_TYPE_IDENTITY(StepAnimsLoad, "StepAnimsLoad", LoadingStep)
 public:
  // The stream the state sets are read from.
  static const kiv::String kStatesFile;  // "states"

  explicit StepAnimsLoad(float weight) : LoadingStep(weight, true) {}

  void Execute() override;
};
