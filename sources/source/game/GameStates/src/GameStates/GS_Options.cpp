#include "GameStates/GS_Options.h"

const char* const GS_Options::kScene = "options/main";
const char* const VtConnectPanel::kScene = "vt_connect/default";
const char* const VtConnectPanel::kCaption = "$STR_VANTOREL_CONNECT_TITLE";

GS_Options::GS_Options() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void GS_Options::OnEnter(std::int32_t) {
  Setup setup;
  SetupContent(LoadScene(kiv::String(kScene)), setup);
}

VtConnectPanel::VtConnectPanel() : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {}

void VtConnectPanel::OnEnter(std::int32_t) {
  Setup setup;
  setup.caption = kiv::String(kCaption);
  SetupContent(LoadScene(kiv::String(kScene)), setup);
}
