/*
 * Answers the loading steps and the rate-game pop-up from the Game's current state, read again at
 * each call through a reference. The Game must therefore outlive this object.
 */
#include "Game/GameLoadingHooks.h"

#include <chrono>

#include "Game/Game.h"
#include "Inbox/InboxMessages.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "tutorial/MgrTutorial.h"

std::int32_t GameLoadingHooks::MemoryWarningCountdown() { return game_.memoryWarningCounter; }

std::uint32_t GameLoadingHooks::SoundCacheMs() {
  const std::int32_t timeout = game_.renderToggles.cleanOutdatedSoundsTimeout;
  // Negative timeouts become 0; a plain cast would turn -1 into 4294967295 ms.
  return timeout > 0 ? static_cast<std::uint32_t>(timeout) : 0;
}

// Cached sounds stay across levels while the device preloads them.
bool GameLoadingHooks::KeepSoundsInLevels() { return game_.renderToggles.preloadSounds; }

// Both conditions are needed: with preloading off, sound is reported as disabled even though a
// sound manager exists.
bool GameLoadingHooks::SoundEnabled() { return SoundMgr::Instance() != nullptr && game_.renderToggles.preloadSounds; }

void GameLoadingHooks::InitManagers() {
  if (InboxMessages* inbox = InboxMessages::Instance()) inbox->Load();
  // The chapters not completed refresh themselves for the level being loaded.
  if (MgrTutorial* tutorial = MgrTutorial::Instance()) tutorial->OnLevelInit();
}

bool GameLoadingHooks::IsConnectionAvailable() { return game_.IsConnectionAvailable(Game::kConnectionEither, false); }

std::int64_t GameLoadingHooks::Now() {
  using namespace std::chrono;
  // Whole seconds since the clock's epoch, with the fraction cut off: 1999 ms gives 1.
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void GameLoadingHooks::OpenStoreReview() {
  KIV_LOG(kiv::kLogInfo, "[GS_PopUpRateGame] no store review page on this platform");
}
