#include "Game/GameGifts.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "Game/Game.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/CCGiftSave.h"
#include "Inbox/Gifts/GiftHooks.h"
#include "Screens/ScreenManager.h"

namespace {
// The gift pop-up: a message pop-up with the gift's title and text keys, queued by this priority.
constexpr std::int32_t kGiftPopUpPriority = 40;
constexpr std::int32_t kGiftPopUpKind = 0;
constexpr const char* kGiftTitleKey = "$STR_STANDARD_GIFT_TITLE";
constexpr const char* kGiftTextKey = "$STR_GIFT_POP_UP_BODY";
}  // namespace

void InstallGiftHooks(Game& game) {
  GiftHooks& hooks = GetGiftHooks();
  hooks.requestSaveReset = [&game] {
    game.saveResetPending = true;
    game.settingsResetPending = true;
    game.giftRestorePending = true;
  };
  hooks.takeResetGiftFlag = [&game] { return std::exchange(game.giftRestorePending, false); };
  hooks.isScreenOpen = [&game](std::int32_t id, std::int32_t layer) {
    const ScreenManager* screens = game.GetScreenManager();
    return screens && screens->FindScreen(id, layer) != nullptr;
  };
  hooks.showGiftPopup = [](const std::shared_ptr<CCGift>&) {
    PopUpGate* gate = PopUpGate::Instance();
    if (!gate) return;
    gate->AddPopUp(std::make_shared<GS_PopUpMessage>(PopUpMessageDesc{kGiftTitleKey, kGiftTextKey, kGiftPopUpKind}),
                   kGiftPopUpPriority, GS_PopUp::kPopUpLayer);
  };
}

void ClearGiftHooks() { GetGiftHooks() = GiftHooks(); }

void ProcessLobbyGifts(Game& game) {
  ScreenManager* screens = game.GetScreenManager();
  if (!screens) return;
  const std::vector<ScreenPtr>& stack = screens->Layer(0).Stack();
  if (stack.empty()) return;
  const std::int32_t top = stack.back()->id;
  if (top != GS_LevelSelect::kStateId && top != GS_MainMenu::kStateId) return;
  CCGiftSave::Process();
}
