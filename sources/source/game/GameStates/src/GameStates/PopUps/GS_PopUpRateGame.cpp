#include "GameStates/PopUps/GS_PopUpRateGame.h"

#include <atomic>

#include "core/Log.h"

namespace {
std::atomic<bool> g_rateGameAllowedOnline{true};
}  // namespace

void GS_PopUpRateGame::SetShouldShowOnline(bool allowed) {
  g_rateGameAllowedOnline.store(allowed);
  KIV_LOG(kiv::kLogInfo, "GS_PopUpRateGame::SetShouldShowOnline: %s", allowed ? "true" : "false");
}

bool GS_PopUpRateGame::RateGameAllowedOnline() { return g_rateGameAllowedOnline.load(); }
