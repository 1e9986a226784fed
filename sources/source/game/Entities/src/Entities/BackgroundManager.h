#pragma once
// BackgroundManager: the level's current background (BackgroundEntity). A gameplay level's
// manager, updated in running frames and while an in-level screen is open, reachable process-wide
// while it exists. Each frame it updates the current background; the level render asks it to draw
// the background's baked layers after the scene (its Render; the manager has no render flag of
// its own) and, once, to bake them.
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

  // Makes a background current: the current one (even when it is the same) is deactivated first,
  // then the new one (when not null) activated.
  void SetActiveBackground(BackgroundEntity* background);
  BackgroundEntity* GetActiveBackground() const { return active_; }

  void OnPostInit() override {}
  // The current background's update (the milliseconds are not used).
  void Update(std::uint32_t elapsedMs) override;
  // The current background's baked layers through the game's 3-D painter, seen by the main camera.
  void Render() override;
  // The current background's render-to-texture pass while its layers wait for it: true when this
  // call baked them.
  bool BakePending();

 private:
  BackgroundEntity* active_ = nullptr;
};
