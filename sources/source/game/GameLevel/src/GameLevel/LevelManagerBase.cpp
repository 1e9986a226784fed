/*
 * Decides from a manager's flag byte and the level's state whether a pass reaches that manager; it
 * reads only its arguments.
 */
#include "GameLevel/LevelManagerBase.h"

#include "KivSystem/Application.h"

bool LevelManagerBase::IsCalled(std::uint8_t flags, ManagerPass pass, const ManagerPassState& state) {
  switch (pass) {
    case ManagerPass::kUpdate: {
      const std::int32_t mode = state.applicationMode;
      if (mode != kiv::Application::kAppModeScripted && mode != kiv::Application::kAppModeCinematic &&
          mode != kiv::Application::kAppModeGameplay)
        return false;
      // Without optionalManagers, gameModePermits has no say.
      if (state.optionalManagers && !state.gameModePermits) return false;
      if ((flags & kNoUpdateInMode3) && mode == kiv::Application::kAppModeCinematic) return false;
      // The paused state picks the one bit that counts: flags of 4 give true while running and
      // false while paused, and 12 gives true in both.
      return (flags & (state.paused ? kUpdatePaused : kUpdateRunning)) != 0;
    }
    case ManagerPass::kEarlyUpdate:
      return !state.paused && (flags & kEarlyUpdate) != 0;
    case ManagerPass::kRender:
      return (flags & (state.paused ? kRenderPaused : kRenderRunning)) != 0;
    case ManagerPass::kOnPostInit:
    case ManagerPass::kOnLevelStart:
    case ManagerPass::kPreRender:
    case ManagerPass::kRefreshTexts:
      return true;
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return false;
}
