// Connectivity queries over the connectivity watcher, the standard connection-error pop-ups, the
// request-timeout pop-up and the screen walks that close the online screens or return to the
// lobby.
#include "Connectivity/ConnectivityWatcher.h"
#include "Game/Game.h"
#include "core/Log.h"

bool Game::IsConnectionAvailable(std::int32_t kind, bool force) {
  if (force) InternetConnectionForceCheck();
  ConnectivityWatcher* watcher = connectivityWatcher.get();
  if (!watcher) return false;
  switch (kind) {
    case kConnectionWiFi:
      return watcher->IsWiFi();
    case kConnectionInternet:
      return watcher->IsInternet();
    case kConnectionEither:
      return watcher->IsWiFi() || watcher->IsInternet();
    case kConnectionBoth:
      return watcher->IsWiFi() && watcher->IsInternet();
    default:
      return false;
  }
}

void Game::InternetConnectionForceCheck() {
  KIV_LOG(kiv::kLogInfo, "[Game] Game::InternetConnectionForceCheck (do not use in every frame due to low fps!)");
  if (connectivityWatcher) connectivityWatcher->Refresh();
}
