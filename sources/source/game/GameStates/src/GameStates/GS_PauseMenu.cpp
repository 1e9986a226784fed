#include "GameStates/GS_PauseMenu.h"
#include "Profile/AppTrackingManager.h"

#include "GameStates/AppModeFlags.h"
#include "Online/CRM/PointcutsMgr.h"

GS_PauseMenu::GS_PauseMenu(std::shared_ptr<std::int32_t> result)
    : GameState(kStateId, std::string(), kBarrierUpdate | kBarrierEvents), result_(std::move(result)) {
  if (result_) *result_ = 0;
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigPauseMenuOpen.Emit();
}

void GS_PauseMenu::OnEnter(std::int32_t) {
  ReportAppModeFlag(AppModeFlag::kMenu, true);
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->EnterSection(kiv::String("pause_menu"));
}

void GS_PauseMenu::OnExit() { ReportAppModeFlag(AppModeFlag::kMenu, false); }

bool GS_PauseMenu::HandleEvent(EventRecord& event) {
  if (event.type == kTapEvent) RequestClose();
  return true;
}
