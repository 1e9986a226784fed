/*
 * Shows one character's purchase state as one of four faces: locked, for sale, ready to level up,
 * or at the maximum level. Bind finds the widgets and must come before SetCharacter, which reads
 * the roster, picks the state and fills in prices and texts. SetState makes only the parts of the
 * chosen state visible. Both Bind and SetState end by setting whether the buttons can be pressed,
 * which depends on chapter progress.
 */
#include "GameStates/CharacterLevelUpPanel.h"

#include <string>

#include "Characters/CharactersManager.h"
#include "GUI/HUD/HudText.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/TeamProfileRecords.h"
#include "GameStates/WidgetFind.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"

namespace {

void Show(const std::shared_ptr<Widget>& widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

// Every container child of the button: its label "txt_price" shows the text.
void SetPrice(const std::shared_ptr<ButtonContainer>& button, const kiv::String& text) {
  // A button may hold several container children, each with its own price label, so all of them
  // are written and children of other kinds are skipped.
  if (!button) return;
  for (std::uint32_t i = 0; i < button->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = button->GetChildAt(i);
    const auto* face = kiv::Cast<WidgetContainer>(child.get());
    if (!face) continue;
    if (const auto price = FindAs<LabelWidget>(face, "txt_price")) price->SetText(text);
  }
}

kiv::String Duration() {
  kiv::String value;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    texts->Formats().QuantityFormat().FormatFloat(value, 2, CharacterLevelUpPanel::kDurationS);
  else
    value = kiv::String("2.50");
  return hud_text::Format("STR_FORMAT_TIME_COUNTER", value);
}

}  // namespace

void CharacterLevelUpPanel::Bind(const std::shared_ptr<Widget>& rootWidget) {
  root = rootWidget;
  if (root) {
    const auto* r = kiv::Cast<WidgetContainer>(root.get());
    buyBox = FindAs<WidgetContainer>(r, "hc_buy_btn");
    btnBuy = FindAs<ButtonContainer>(buyBox.get(), "btn_buy");
    levelUpBox = FindAs<WidgetContainer>(r, "tc_level_up");
    background = FindAs<WidgetContainer>(r, "mc_bg");
    btnLevelUp = FindAs<ButtonContainer>(levelUpBox.get(), "btn_level_up");
    levelText = FindAs<LabelWidget>(levelUpBox.get(), "txt_lvl");
    durationText = FindAs<LabelWidget>(levelUpBox.get(), "txt_duration");
    unlockText = FindAs<LabelWidget>(r, "lbl_unlocked");
    maxLevel = FindAs<WidgetContainer>(r, "max_level");
  }
  // Runs for a null root too; the buttons are tested for null there.
  UpdateButtonLock();
}

// Ownership is tested first, then availability; an unknown character or a missing roster ends up
// as locked.
void CharacterLevelUpPanel::SetCharacter(std::int32_t character) {
  const CharactersManager* roster = CharactersManager::Instance();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(character) : nullptr;
  Show(root, true);
  // A non-null info implies a non-null roster, so the roster needs no test of its own here.
  if (info && roster->IsCharacterOwned(character)) {
    const std::int32_t level = roster->GetCharacterLevel(character);
    // Tested before the price lookup, since no further upgrade has a price.
    if (level >= roster->GetMaxLevel(character)) {
      SetState(kMaxLevel, 0);
      return;
    }
    SetState(kLevelUp, 0);
    // Entry i is the price of going from level i + 1 to i + 2; the roster covers every level
    // below the maximum.
    const auto entry = static_cast<std::size_t>(level - 1);
    // A level past the end of the list costs 0 instead of reading outside it. Level 0 does too:
    // its entry of -1 turns into a huge unsigned index that fails the test.
    const std::int32_t price = entry < info->upgradePrices.size() ? info->upgradePrices[entry] : 0;
    SetPrice(btnLevelUp, hud_text::Number(price));
    if (levelText) levelText->SetText(kiv::String(std::to_string(level)));
    if (durationText) durationText->SetText(Duration());
    return;
  }
  if (info && roster->IsAvailable(character)) {
    SetState(kBuy, 0);
    SetPrice(btnBuy, hud_text::Number(info->unlockPrice));
    return;
  }
  SetState(kLocked, CharacterUnlockNumber(character));
}

// Hides each part first and then shows those of the new state, so nothing of the previous state
// stays visible. The unlock number is used by kLocked only; the other states pass 0.
void CharacterLevelUpPanel::SetState(std::int32_t newState, std::int32_t unlockNumber) {
  state = newState;
  for (const std::shared_ptr<Widget>& part :
       {std::static_pointer_cast<Widget>(buyBox), std::static_pointer_cast<Widget>(levelUpBox),
        std::static_pointer_cast<Widget>(unlockText), std::static_pointer_cast<Widget>(maxLevel),
        std::static_pointer_cast<Widget>(background), std::static_pointer_cast<Widget>(levelText),
        std::static_pointer_cast<Widget>(durationText)})
    Show(part, false);
  switch (newState) {
    case kLocked:
      if (unlockText) {
        unlockText->SetText(hud_text::Format("STR_CHARACTER_WILL_BE_UNLOCKED", unlockNumber));
        unlockText->SetVisible(true);
      }
      break;
    case kBuy:
      Show(buyBox, true);
      break;
    case kLevelUp:
      Show(levelUpBox, true);
      Show(background, true);
      // The two labels were hidden one by one above, so showing the box around them is not enough.
      Show(levelText, true);
      Show(durationText, true);
      break;
    case kMaxLevel:
      Show(maxLevel, true);
      break;
    default:
      // An unknown state leaves all the parts hidden.
      break;
  }
  UpdateButtonLock();
}

// Disables both buttons until the required chapter is completed. They stay visible with their
// prices, and the player's balance plays no part here.
void CharacterLevelUpPanel::UpdateButtonLock() {
  const bool unlocked = GS_LevelSelect::IsChapterCompleted(GS_LevelSelect::kBuddyUseChapter);
  if (btnBuy) btnBuy->SetEnabled(unlocked);
  if (btnLevelUp) btnLevelUp->SetEnabled(unlocked);
}
