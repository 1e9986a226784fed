#pragma once
// BackgroundManager: the level's backgrounds, one of them current.
// For now the level's manager with its flags, reachable process-wide while it exists, and the
// current background.
#include <cstdint>

#include "GameLevel/LevelManagerBase.h"

class BackgroundEntity;

class BackgroundManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(BackgroundManager, "BackgroundManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x4C;

  // Sets the flags and becomes the process-wide manager.
  BackgroundManager();
  // Clears the process-wide pointer when it is this one.
  ~BackgroundManager() override;
  BackgroundManager(const BackgroundManager&) = delete;
  BackgroundManager& operator=(const BackgroundManager&) = delete;

  // The manager of the current level, or null.
  static BackgroundManager* Instance();

  // Makes a background current: the previous one is deactivated, this one (when not null)
  // activated.
  void SetActiveBackground(BackgroundEntity* background);
  BackgroundEntity* GetActiveBackground() const { return active_; }

 private:
  BackgroundEntity* active_ = nullptr;
};
