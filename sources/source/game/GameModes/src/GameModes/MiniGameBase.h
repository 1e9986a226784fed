#pragma once
// MiniGameBase: the common life of a mini-game (the boss fight, the fly bonus level): created and
// set up, an optional intro fade (whose start is the mini-game's OnStart), running with an optional
// time limit (its running time counts while countingTime), an optional outro fade, then finished.
// States: 0 created, 1 intro, 2 running, 3 outro, 4 done. Without an intro it runs at once and is
// told its intro is done; without an outro it finishes at once and is done.
//
// Its music ("Music", none when empty) is made the current track when it begins and again when it
// ends: after a mini-game its own music plays on.
#include <cstdint>

#include "core/TypeIdentity.h"

class Character;
class GameModeNormalSP;
class MiniGameConfigEntity;

class MiniGameBase {
  DECLARE_ROOT_TYPE_IDENTITY(MiniGameBase, "MiniGameBase")
 public:
  enum State : std::int32_t { kCreated = 0, kIntro = 1, kRunning = 2, kOutro = 3, kDone = 4 };

  // State 0, counting time, the configuration's time limit; without one the HUD timer is hidden.
  explicit MiniGameBase(const MiniGameConfigEntity& config);
  MiniGameBase(const MiniGameBase&) = delete;
  MiniGameBase& operator=(const MiniGameBase&) = delete;
  virtual ~MiniGameBase() = default;

  // Finishes a mini-game that is running or in its outro; the owner then deletes it.
  virtual void Destroy();
  // The intro fade starts: the HUD and booster timers are hidden and the title shown.
  virtual void OnStart();
  virtual void OnIntroDone() {}
  virtual void OnOutroStart() {}
  // The HUD timer's recorded visibility and the booster timer come back.
  virtual void Finish();
  virtual void Setup() = 0;
  virtual void UpdateRunning(std::uint32_t ms) = 0;

  // Setup, then the intro fade or the run at once, then the music.
  void Begin();
  // The state's work for the frame.
  void Update(std::uint32_t ms);
  // The outro fade, or the finish at once; then the music again.
  void End();

  const MiniGameConfigEntity& GetConfig() const { return config_; }

  std::int32_t state = kCreated;
  std::uint32_t phaseDurationMs = 0;
  std::uint32_t phaseElapsedMs = 0;
  std::uint32_t timeLimitMs = 0;
  std::uint32_t runningTimeMs = 0;
  bool countingTime = true;

 protected:
  // The normal game mode of the run, or null.
  static GameModeNormalSP* Mode();
  static Character* MainCharacter();

 private:
  void PlayMusic() const;

  const MiniGameConfigEntity& config_;
};
