#pragma once
// One unit of the loading screen's work: a weight for the progress bar and a done flag that the
// step sets when its work is finished. The loading screen runs the front step once per update.
#include <cstdint>

#include "core/TypeIdentity.h"

class LoadingStep {
  DECLARE_ROOT_TYPE_IDENTITY(LoadingStep, "LoadingStep")
 public:
  LoadingStep(float weight, bool async) : weight(weight), async(async ? 1 : 0) {}
  LoadingStep(const LoadingStep&) = delete;
  LoadingStep& operator=(const LoadingStep&) = delete;
  virtual ~LoadingStep() = default;

  virtual float GetWeight() const { return weight; }
  // The step's work; the base only marks the step done.
  virtual void Execute() { done = 1; }
  // Runs the step once on the calling thread.
  void Run() { Execute(); }

  float weight = 0.0f;
  std::uint8_t done = 0;
  std::uint8_t async = 0;
};
