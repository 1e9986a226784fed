// Connectivity queries over the connectivity watcher, the standard connection-error pop-ups, the
// request-timeout pop-up and the screen walks that close the online screens or return to the
// lobby.
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "Connectivity/ConnectivityWatcher.h"
#include "Game/Game.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "Online/CrmConfigMgr.h"
#include "Screens/ScreenManager.h"
#include "core/Log.h"

// Needs three things at once: the feature switch, a reported internet connection and a
// configuration that does not skip its stored copy. A null configuration manager does not block
// the answer, because the bracketed test is then false and its negation true.
bool Game::IsOnlineFeatureReady() {
  const CrmConfigMgr* config = crmConfig_.get();
  return onlineFeatures && IsConnectionAvailable(kConnectionInternet, false) && !(config && config->skipStoredConfig);
}

// A forced refresh comes before the reads, so the answer reflects it. Without a watcher each kind
// answers false, as does a kind outside the four cases. With WiFi up and internet down,
// kConnectionEither gives true and kConnectionBoth false.
bool Game::IsConnectionAvailable(std::int32_t kind, bool force) {
  if (force) InternetConnectionForceCheck();
  ConnectivityWatcher* watcher = connectivityWatcher.get();
  if (!watcher) return false;
  switch (kind) {
    case kConnectionWiFi:
      return watcher->IsWiFi();
    case kConnectionInternet:
      return watcher->IsInternet();
    case kConnectionEither:
      return watcher->IsWiFi() || watcher->IsInternet();
    case kConnectionBoth:
      return watcher->IsWiFi() && watcher->IsInternet();
    default:
      return false;
  }
}

void Game::InternetConnectionForceCheck() {
  KIV_LOG(kiv::kLogInfo, "[Game] Game::InternetConnectionForceCheck (do not use in every frame due to low fps!)");
  if (connectivityWatcher) connectivityWatcher->Refresh();
}

namespace {
// The online screens, in the order CloseOnlineScreens looks for them.
constexpr std::array<std::int32_t, 5> kOnlineScreenIds = {12, 16, 24, 17, 18};
// The screens on top of which a timed-out request is reported.
constexpr std::array<std::int32_t, 6> kRequestScreenIds = {10, 12, 16, 24, 17, 18};
// Placement of the error pop-ups: their priority and the pop-up layer of the screen group.
constexpr std::int32_t kConnectionErrorPriority = GS_PopUpNoConnectivity::kPriority;
constexpr std::int32_t kRequestTimeoutPriority = 0;
constexpr std::int32_t kErrorPopUpLayer = 2;
// The request timeout's pop-up kind (looked for on layer 2).
constexpr std::int32_t kRequestTimeoutPopUpKind = 4;

void QueuePopUp(std::shared_ptr<GS_PopUp> popUp, std::int32_t priority) {
  // Without a gate the pop-up is dropped, not kept for later: the shared pointer taken by value is
  // released on return.
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(std::move(popUp), priority, kErrorPopUpLayer);
}

// Asks the screens from index on to close.
void CloseFrom(const std::vector<ScreenPtr>& stack, std::size_t index) {
  // Only a flag bit is set and the stack itself stays unchanged, so callers can go on using their
  // indices and references. An index equal to the size marks nothing.
  for (std::size_t i = index; i < stack.size(); ++i) stack[i]->lifeFlags |= ScreenBase::kCloseRequested;
}
}  // namespace

// The refresh is done at most once, here; the queries below pass false, so picking a message does
// not trigger another one.
bool Game::CheckConnectionOrShowError(std::int32_t kind, bool force) {
  if (force) InternetConnectionForceCheck();
  if (IsConnectionAvailable(kind, false)) return true;
  const char* message = nullptr;
  switch (kind) {
    case kConnectionWiFi:
      message = kNoWiFiMessage;
      break;
    case kConnectionInternet:
      message = kNoInternetMessage;
      break;
    case kConnectionEither:
      message = kNoConnectivityMessage;
      break;
    // Getting here means at least one of the two is missing. If exactly one is up, the message
    // names the other: WiFi up and internet down gives kNoInternetMessage.
    case kConnectionBoth: {
      const bool internet = IsConnectionAvailable(kConnectionInternet, false);
      const bool wifi = IsConnectionAvailable(kConnectionWiFi, false);
      if (wifi || internet) {
        message = internet ? kNoWiFiMessage : kNoInternetMessage;
      } else {
        message = kNoConnectivityMessage;
      }
      break;
    }
    default:
      break;
  }
  // An unknown kind leaves the message null, so the caller gets false with no pop-up.
  if (message) ShowConnectionError(message);
  return false;
}

void Game::ShowConnectionError(const std::string& messageKey) {
  // Nothing interrupts a run.
  if (applicationMode == kAppModeGameplay) return;
  QueuePopUp(std::make_shared<GS_PopUpNoConnectivity>(kiv::String(messageKey.c_str()), kiv::String()),
             kConnectionErrorPriority);
}

void Game::CheckConnectivityAndWarn() {
  if (IsConnectionAvailable(kConnectionInternet, false)) return;
  // The warning depends on an online screen having been found; a player on other screens loses the
  // connection without a pop-up.
  if (CloseOnlineScreens()) CheckConnectionOrShowError(kConnectionInternet, false);
}

// The order of the ids does not change the result, since flagging a screen twice is harmless and
// the lowest match decides. With stack ids 10, 16, 30, 12, id 12 flags index 3, then id 16 flags 1
// to 3, so screen 30 closes too although it is not in the list.
bool Game::CloseOnlineScreens() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  bool found = false;
  for (std::int32_t id : kOnlineScreenIds) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
      if (stack[i]->id != id) continue;
      CloseFrom(stack, i);
      found = true;
      // Leaves only the inner loop; the remaining ids are still looked for, as one of them may lie
      // lower in the stack.
      break;
    }
  }
  return found;
}

bool Game::CloseScreensAbove() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens) return false;
  const ScreenLayer& layer = screens->Layer(0);
  // The queue is searched first: a lobby still waiting there has nothing above it yet.
  const ScreenPtr lobby = layer.FindInQueue(GS_MainMenu::kStateId);
  const std::vector<ScreenPtr>& stack = layer.Stack();
  const auto found = std::find(stack.begin(), stack.end(), lobby);
  // The null test must stay ahead of the id test, which dereferences the pointer. On this return
  // no screen has been flagged.
  if (!lobby || lobby->id != GS_MainMenu::kStateId || found == stack.end()) return false;
  // The + 1 spares the lobby itself: at index 1 of four screens, 2 and 3 are flagged. With the
  // lobby on top nothing is flagged, yet the result is still true.
  CloseFrom(stack, static_cast<std::size_t>(found - stack.begin()) + 1);
  return true;
}

// force lifts only the gameplay restriction and anyScreen only the screen restriction; the
// duplicate and internet tests apply in either case.
void Game::ShowRequestTimeoutError(bool anyScreen, bool force) {
  if (!force && applicationMode == kAppModeGameplay) return;
  if (ScreenGroup* group = ScreenGroup::Instance())
    if (group->FindScreen(kRequestTimeoutPopUpKind, GS_PopUp::kPopUpLayer)) return;
  if (!IsConnectionAvailable(kConnectionInternet, false)) return;
  bool onRequestScreen = anyScreen;
  if (!onRequestScreen) {
    if (ScreenManager* screens = ScreenManager::Instance()) {
      const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
      if (!stack.empty()) {
        // Only the top screen counts: a 24 covered by a screen outside the list reports nothing.
        // Without a manager or with an empty stack the flag keeps its false value.
        const std::int32_t top = stack.back()->id;
        onRequestScreen = std::find(kRequestScreenIds.begin(), kRequestScreenIds.end(), top) != kRequestScreenIds.end();
      }
    }
  }
  if (!onRequestScreen) return;
  QueuePopUp(std::make_shared<GS_PopUpMessage>(
                 PopUpMessageDesc(kiv::String(kStandardErrorTitle), kiv::String(kRequestTimeoutMessage)), nullptr,
                 kRequestTimeoutPopUpKind),
             kRequestTimeoutPriority);
}
