#pragma once
// The base of the per-level managers: a flag byte that says in which of the level's per-frame
// passes the manager takes part, and seven hooks, all empty here. The level calls its managers in
// registration order; LevelManagerBase::IsCalled is its rule for each pass.
#include <cstdint>

#include "core/TypeIdentity.h"

class Entity;

// The level's passes over its managers.
enum class ManagerPass {
  kOnPostInit,    // start of the level's post-initialisation, before its entities
  kOnLevelStart,  // end of the level's post-initialisation
  kUpdate,        // each frame, after the entities, cameras and physics
  kEarlyUpdate,   // each running frame, before the scene project and the entities
  kRender,        // each frame, after the level's scene is drawn
  kPreRender,     // each frame, before the level's scene is drawn
  kRefreshTexts,  // after the game has switched its language
};

// What the level knows when it walks its managers.
struct ManagerPassState {
  bool paused = false;  // the game is paused (an in-level screen such as the pause menu is up)
  std::int32_t applicationMode = 0;
  // The level was made with its optional-managers flag; then managers are updated only in frames
  // that the level's game mode permits.
  bool optionalManagers = false;
  bool gameModePermits = false;
};

class LevelManagerBase {
  DECLARE_ROOT_TYPE_IDENTITY(LevelManagerBase, "LevelManagerBase")
 public:
  enum Flags : std::uint8_t {
    kEarlyUpdate = 2,        // EarlyUpdate each running frame
    kUpdateRunning = 4,      // Update while the game is not paused
    kUpdatePaused = 8,       // Update while the game is paused
    kRenderRunning = 16,     // Render while the game is not paused
    kRenderPaused = 32,      // Render while the game is paused
    kOptional = 64,          // accepted only by a level that allows optional managers
    kNoUpdateInMode3 = 128,  // Update is skipped in application mode 3
  };

  virtual void OnPostInit() {}
  virtual void OnLevelStart() {}
  virtual void Update(std::uint32_t /*elapsedMs*/) {}
  virtual void EarlyUpdate() {}
  virtual void Render() {}
  virtual void PreRender() {}
  virtual void RefreshTexts() {}
  // The level's main character was made (or, with null, is going away): GameLevel::NotifyManagers.
  virtual void OnMainCharacterChanged(Entity* /*character*/) {}
  virtual ~LevelManagerBase() = default;

  // Whether the level calls a manager with these flags in pass. Update runs only in application
  // modes 1, 3 and 4 (and, in a level with optional managers, only when its game mode permits),
  // by the paused and running bits; EarlyUpdate only while running, by bit 1; Render by the paused
  // and running bits; every manager takes part in the other passes.
  static bool IsCalled(std::uint8_t flags, ManagerPass pass, const ManagerPassState& state);

  std::uint8_t flags = 0;

 protected:
  // Only ever a part of a manager.
  explicit LevelManagerBase(std::uint8_t managerFlags = 0) : flags(managerFlags) {}
  LevelManagerBase(const LevelManagerBase&) = default;
  LevelManagerBase& operator=(const LevelManagerBase&) = default;
};
