/*
 * Hands the frame's gift processing to the gift save while the level select or the main menu tops
 * layer 0; any other screen leaves the gifts for a later call.
 */
#include "Game/GameGifts.h"

#include <cstdint>
#include <vector>

#include "Game/Game.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_MainMenu.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Screens/ScreenManager.h"

void ProcessLobbyGifts(Game& game) {
  ScreenManager* screens = game.GetScreenManager();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  // Calling back() on an empty vector is undefined, so this test comes first.
  if (stack.empty()) return;
  const std::int32_t top = stack.back()->id;
  if (top != GS_LevelSelect::kStateId && top != GS_MainMenu::kStateId) return;
  if (CCGiftSave* gifts = game.GetGiftSave()) gifts->Process();
}
