#include "GameStates/GS_LevelSelect.h"

#include "Online/CRM/PointcutsMgr.h"

namespace {
GS_LevelSelect* g_levelSelect = nullptr;
// The launch pointcut is asked for once per process, whatever its outcome.
bool g_launchRequested = false;
}  // namespace

GS_LevelSelect::GS_LevelSelect() : GameState(kStateId, "level_select/default", 7) { g_levelSelect = this; }

GS_LevelSelect::~GS_LevelSelect() {
  if (g_levelSelect == this) g_levelSelect = nullptr;
}

GS_LevelSelect* GS_LevelSelect::Instance() { return g_levelSelect; }

void GS_LevelSelect::OnEnter(std::int32_t) {
  PointcutsMgr* pointcuts = PointcutsMgr::Instance();
  if (!pointcuts) return;
  pointcuts->EnterSection(kiv::String("main_menu"));
  if (!g_launchRequested) {
    g_launchRequested = true;
    pointcuts->FireLaunch();
  }
}
