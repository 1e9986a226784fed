#include "GameStates/GS_Options.h"
#include "Profile/AppTrackingManager.h"

const char* const GS_Options::kScene = "options/main";
const char* const VtConnectPanel::kScene = "vt_connect/default";
const char* const VtConnectPanel::kCaption = "$STR_VANTOREL_CONNECT_TITLE";

GS_Options::GS_Options() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void GS_Options::OnEnter(std::int32_t) {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kTrackingScreen);
  Setup setup;
  SetupContent(LoadScene(kiv::String(kScene)), setup);
}

void GS_Options::OnExit() {
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kTrackingScreen);
  GS_TopBar::OnExit();
}

void GS_Options::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kTrackingScreen);
}

VtConnectPanel::VtConnectPanel() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void VtConnectPanel::OnEnter(std::int32_t) {
  Setup setup;
  setup.caption = kiv::String(kCaption);
  SetupContent(LoadScene(kiv::String(kScene)), setup);
}
