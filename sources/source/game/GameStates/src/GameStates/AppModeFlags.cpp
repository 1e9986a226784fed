/*
 * Maps each application-mode flag to its field and passes reports to a single receiver, dropping
 * them while none is installed.
 */
#include "GameStates/AppModeFlags.h"

namespace {
AppModeFlagReceiver g_receiver = nullptr;
}  // namespace

bool& FlagOf(AppModeFlags& flags, AppModeFlag flag) {
  switch (flag) {
    case AppModeFlag::kPopUp:
      return flags.popUp;
    case AppModeFlag::kCountdown:
      return flags.countdown;
    case AppModeFlag::kCinematic:
      return flags.cinematic;
    case AppModeFlag::kGameplay:
      return flags.gameplay;
    case AppModeFlag::kLoading:
      return flags.loading;
    case AppModeFlag::kMenu:
      return flags.menu;
    case AppModeFlag::kScripted:
      // Leaves the switch for the final return, which also answers a value outside the
      // enumeration.
      break;
  }
  return flags.scripted;
}

void SetAppModeFlagReceiver(AppModeFlagReceiver receiver) { g_receiver = receiver; }

void ReportAppModeFlag(AppModeFlag flag, bool on) {
  if (g_receiver) g_receiver(flag, on);
}
