#include "GameStates/GS_LevelSelect.h"

#include <algorithm>

#include "GameStates/GS_Menu.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Screens/ScreenManager.h"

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

bool GS_LevelSelect::IsTopOfBaseLayer() const {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const auto& stack = screens->Layer(0).Stack();
  return !stack.empty() && stack.back().get() == this;
}

void GS_LevelSelect::PlayStarLockSequences() { starLockQueue.clear(); }

GS_LevelSelect* LevelSelectMapScreen::Top() const {
  GS_LevelSelect* select = GS_LevelSelect::Instance();
  return select && select->IsTopOfBaseLayer() ? select : nullptr;
}

bool LevelSelectMapScreen::IsOnTop() const { return Top() != nullptr; }

bool LevelSelectMapScreen::IsGuiVisible() const {
  const GS_LevelSelect* select = Top();
  return select && select->guiVisible;
}

void LevelSelectMapScreen::SetGuiVisible(bool visible) {
  if (GS_LevelSelect* select = Top()) select->guiVisible = visible;
}

void LevelSelectMapScreen::SetStarLockMarkers(std::vector<StarLockMarker> markers) {
  if (GS_LevelSelect* select = Top()) select->starLockMarkers = std::move(markers);
}

void LevelSelectMapScreen::QueueStarLockSequence(std::int32_t mission) {
  GS_LevelSelect* select = Top();
  if (!select) return;
  std::vector<std::int32_t>& queue = select->starLockQueue;
  if (std::find(queue.begin(), queue.end(), mission) == queue.end()) queue.push_back(mission);
}

void LevelSelectMapScreen::PlayStarLockSequences() {
  if (GS_LevelSelect* select = Top()) select->PlayStarLockSequences();
}

void LevelSelectMapScreen::NextLocation(std::uint32_t flags) { world_.NextLocation(flags); }
