#include "GameStates/GS_GamePlay.h"

#include "Boosters/BoosterMgr.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/CameraMgr.h"
#include "GameLevel/LevelFrameState.h"
#include "GameStates/AppModeFlags.h"
#include "video/Painter.h"

namespace {
GS_GamePlay* g_instance = nullptr;
}  // namespace

bool GS_GamePlay::running = false;

GS_GamePlay::GS_GamePlay() : GameState(kStateId) { g_instance = this; }

GS_GamePlay::~GS_GamePlay() {
  running = false;
  if (g_instance == this) g_instance = nullptr;
}

GS_GamePlay* GS_GamePlay::Instance() { return g_instance; }

void GS_GamePlay::OnEnter(std::int32_t) {
  ReportAppModeFlag(AppModeFlag::kGameplay, true);
  // The run is seen through the gameplay level of the level's cameras (the level's script puts its
  // gameplay camera there).
  GameLevel* level = GameLevel::Current();
  if (auto* cameras = level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr)
    cameras->SetCameraAtPriority(CameraMgr::kGameplayLevel, true, 0);
  // The run's boosters: the skill and the automatic spring start with it.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->OnRunStart();
}

void GS_GamePlay::OnExit() {
  ReportAppModeFlag(AppModeFlag::kGameplay, false);
  // The running boosters end; the level's prototypes and the skill are forgotten.
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->Reset();
}

void GS_GamePlay::Update(std::uint32_t) {
  running = true;
  if (GameLevel* level = GameLevel::Current()) level->Update(LevelFrameState::Instance().frameTimeUs);
}

void GS_GamePlay::Render(ScreenRenderContext& context) {
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  level->Render();
  if (context.painter) context.painter->Flush();
}
