#pragma once
// MiniGamesManager: the boss and flying bonus mini-games of a run.
// For now the level's manager with its flags, reachable process-wide while it exists, the state and
// kind of the running mini-game, the level's configurations by name, and the pending mini-game the
// game mode selects.
#include <cstdint>
#include <optional>
#include <string>

#include "GameLevel/LevelManagerBase.h"
#include "core/KivString.h"

class MiniGameConfigEntity;

class MiniGamesManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MiniGamesManager, "MiniGamesManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x44;

  // Sets the flags and becomes the process-wide manager.
  MiniGamesManager();
  // Clears the process-wide pointer when it is this one.
  ~MiniGamesManager() override;
  MiniGamesManager(const MiniGamesManager&) = delete;
  MiniGamesManager& operator=(const MiniGamesManager&) = delete;

  // The manager of the current level, or null.
  static MiniGamesManager* Instance();

  // The kinds of a mini-game's description.
  enum Kind : std::int32_t { kFlyBonusLevel = 0, kBossLevel = 1 };
  // The running mini-game, set by the mini-games as they run.
  struct Running {
    std::int32_t state = 0;
    std::int32_t kind = kFlyBonusLevel;
    // The configuration's timed end (0: none) and the countdown that runs toward it.
    std::int32_t timedEndMs = 0;
    std::int32_t countdownMs = 0;
  };
  const Running* GetCurrentMiniGame() const { return running_ ? &*running_ : nullptr; }
  void SetCurrentMiniGame(std::optional<Running> running) { running_ = running; }
  // Whether a running mini-game holds the run: its state is 2 or more, other than 4.
  bool HoldsRun() const { return running_ && running_->state >= 2 && running_->state != 4; }
  // The level's configuration (the level definition's "MiniGames") of that entity name, or null.
  static MiniGameConfigEntity* FindConfig(const kiv::String& name);
  // The configuration "FlyBonusLevelConfig" becomes the pending mini-game.
  void SelectFlyBonusLevel() { pending_ = "FlyBonusLevelConfig"; }
  const std::string& Pending() const { return pending_; }
  // The level script completes the running mini-game: with a timed end it enters state 3 counting
  // that time down (the manager keeps the time too); otherwise it completes, state 4.
  void CompleteCurrentMiniGame();

  // Set by the level scripts: whether mini-games may be set off, and the one asked for (null: none).
  bool triggeringAllowed = false;
  MiniGameConfigEntity* requested = nullptr;
  std::int32_t endCountdownMs = 0;

 private:
  std::optional<Running> running_;
  std::string pending_;
};
