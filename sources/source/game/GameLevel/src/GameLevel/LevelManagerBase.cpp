#include "GameLevel/LevelManagerBase.h"

bool LevelManagerBase::IsCalled(std::uint8_t flags, ManagerPass pass, const ManagerPassState& state) {
  switch (pass) {
    case ManagerPass::kUpdate: {
      const std::int32_t mode = state.applicationMode;
      if (mode != 1 && mode != 3 && mode != 4) return false;
      if (state.optionalManagers && !state.gameModePermits) return false;
      if ((flags & kNoUpdateInMode3) && mode == 3) return false;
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
  return false;
}
