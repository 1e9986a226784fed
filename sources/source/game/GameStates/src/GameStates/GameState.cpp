/*
 * Ties screen changes to the input manager's touches and gives the editor-link screen the device
 * address it holds.
 */
#include "GameStates/GameState.h"

#include "Input/InputManager.h"
#include "core/Log.h"
#include "ios/PlatformQueries.h"

void CancelTouches() {
  if (InputManager* input = InputManager::Instance()) input->CancelTouches();
}

// The argument is ignored, so touches are cancelled whatever its value.
void GameState::OnActivate(std::int32_t) { CancelTouches(); }

void GameState::OnDeactivate() { CancelTouches(); }

void GameState::LogBackNotAllowed() { KIV_LOG(kiv::kLogInfo, "You cannot go back at this stage."); }

EditorLinkState::EditorLinkState() : GameState(kPlainStateId) {
  const char* address = ios::GetLocalIpAddress();
  if (address) localAddress = kiv::String(address);
}

EditorLinkState::~EditorLinkState() { items.clear(); }
