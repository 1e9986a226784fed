/*
 * Makes the process-wide animation state-set library on the first run and marks the step done in
 * the same update, whether or not the file could be read.
 */
#include "GameStates/StepAnimsLoad.h"

#include "Anim/StateSetLibrary.h"
#include "core/Log.h"

const kiv::String StepAnimsLoad::kStatesFile("states");

void StepAnimsLoad::Execute() {
  if (!StateSetLibrary::Instance()) {
    // Owned through its process-wide pointer from now on.
    auto* library = new StateSetLibrary();
    if (!library->Load(kStatesFile))
      KIV_LOG(kiv::kLogWarning, "[StepAnimsLoad] the animation state sets '%s' are missing or damaged: none loaded",
              kStatesFile.CStr());
  }
  done = 1;
}
