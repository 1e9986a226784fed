#pragma once
// The game's side of loading and of the rate-game invitation: the sound cache's settings, the
// managers that a load refreshes, the compliance step, the memory-warning countdown, the
// connection, the time and the store's review page.
#include <cstdint>

#include "GameStates/LoadingSteps.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"

class Game;

class GameLoadingHooks : public LoadingHooks, public RateGameServices {
 public:
  explicit GameLoadingHooks(Game& game) : game_(game) {}

  std::int32_t MemoryWarningCountdown() override;
  std::uint32_t SoundCacheMs() override;
  bool KeepSoundsInLevels() override;
  bool SoundEnabled() override;
  // The inbox's messages from the local profile (the tutorial comes with its chapters).
  void InitManagers() override;

  bool IsConnectionAvailable() override;
  std::int64_t Now() override;
  // No store review page on the desktop: logged.
  void OpenStoreReview() override;

 private:
  Game& game_;
};
