#pragma once
// The application-mode flags: each kind of screen says while it exists (or is active) through its
// flag, and the game turns the flags into its application mode. Screens report through
// ReportAppModeFlag; the game installs the receiver, so the screens need not know the game.
#include <cstdint>

struct AppModeFlags {
  bool popUp = false;      // a pop-up screen is active
  bool countdown = false;  // the pre-run countdown screen exists
  bool cinematic = false;  // a cinematic screen exists
  bool gameplay = false;   // the gameplay screen exists
  bool loading = false;    // the loading screen exists
  bool menu = false;       // a menu screen's scene is shown
  bool scripted = false;   // set and cleared by the level script
};

enum class AppModeFlag : std::uint8_t { kPopUp, kCountdown, kCinematic, kGameplay, kLoading, kMenu, kScripted };

// The field of a flag.
bool& FlagOf(AppModeFlags& flags, AppModeFlag flag);

// Receives the screens' reports (null: reports go nowhere).
using AppModeFlagReceiver = void (*)(AppModeFlag flag, bool on);
void SetAppModeFlagReceiver(AppModeFlagReceiver receiver);
void ReportAppModeFlag(AppModeFlag flag, bool on);
