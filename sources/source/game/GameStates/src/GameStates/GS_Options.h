#pragma once
// The options screen (state id 13) and the connect panel (state id 14): top-bar screens that load
// their scene and set up the bar when entered. Their tab pages and buttons come with the menus; until
// then they show their scene and close with the bar's back button or the back event.
#include <cstdint>

#include "GameStates/GS_TopBar.h"
#include "core/KivString.h"

class GS_Options : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 13;
  static constexpr std::int32_t kTrackingScreen = 9;  // the tracking hub's screen id
  static const char* const kScene;                    // "options/main"
  GS_Options();
  void OnEnter(std::int32_t covered) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
};

class VtConnectPanel : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 14;
  static const char* const kScene;    // "vt_connect/default"
  static const char* const kCaption;  // "$STR_VANTOREL_CONNECT_TITLE"
  VtConnectPanel();
  void OnEnter(std::int32_t covered) override;
};
