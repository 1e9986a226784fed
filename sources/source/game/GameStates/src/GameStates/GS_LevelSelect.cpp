#include "GameStates/GS_LevelSelect.h"

namespace {
GS_LevelSelect* g_levelSelect = nullptr;
}  // namespace

GS_LevelSelect::GS_LevelSelect() : GameState(kStateId, "level_select/default", 7) { g_levelSelect = this; }

GS_LevelSelect::~GS_LevelSelect() {
  if (g_levelSelect == this) g_levelSelect = nullptr;
}

GS_LevelSelect* GS_LevelSelect::Instance() { return g_levelSelect; }
