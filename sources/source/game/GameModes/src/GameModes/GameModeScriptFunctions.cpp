/*
 * Gives level scripts three global functions that act on the current game mode. They take no
 * script arguments and return no values, and a missing manager or mode turns the step that needs
 * it into a no-op.
 */
#include "GameModes/GameModeScriptFunctions.h"

#include <lua.h>

#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameModes/GameModeNormalSP.h"
#include "Script/LuaVM.h"

namespace {

int MainCharacterDeath(lua_State*) {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->EndRun(false, GameModeNormalSP::kDeath);
  return 0;
}

int MainCharacterComplete(lua_State*) {
  // A looped level is complete only once the last lap is behind the runner.
  if (const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
    // With 3 loops, passes 1 to 3 return here and pass 4 goes on; a count of 0 skips the test.
    const std::int32_t loops = chunks->GetLevelLoopsCount();
    if (loops > 0 && chunks->CurrentTrack().loopPassNumber <= loops) return 0;
  }
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->inputEnabled = 0;
  // Only the reason is written, so the run ends in the mode's next update, whereas a death calls
  // EndRun directly.
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->endReason = GameModeNormalSP::kFinishLine;
  return 0;
}

int OnTriggerLastRoadSignGimmick(lua_State*) {
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  if (mode && mode->lastRoadSignPassed) mode->lastRoadSignPassed->Emit();
  return 0;
}

}  // namespace

void RegisterGameModeScriptFunctions(LuaVM& vm) {
  vm.RegisterFunction(kiv::String("MainCharacter_Death"), MainCharacterDeath);
  vm.RegisterFunction(kiv::String("MainCharacter_Complete"), MainCharacterComplete);
  vm.RegisterFunction(kiv::String("OnTriggerLastRoadSignGimmick"), OnTriggerLastRoadSignGimmick);
}
