/*
 * Draws a reward into an existing item widget. Bind finds and stores the item's containers;
 * Refresh hides them all, shows and fills the one whose index is the reward's type, and ends with
 * SetCount. Nothing watches the public reward field, so Refresh must be called after changing it.
 * A copied view binds the same item, so both views then draw into the same widgets.
 */
#include "GameStates/PopUps/RewardItemView.h"

#include <string_view>

#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyEntity.h"
#include "GUI/HUD/HudText.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/WidgetFind.h"
#include "PreRender/PreRenderManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {

// Position i fills kinds[i], which Refresh picks by the reward's type, so this order must follow
// the type numbers.
constexpr const char* kKindNames[8] = {"soft_currency", "hard_currency", "char_card",  "buddy_card",
                                       "booster",       "energy",        "energy_tle", "bonus_egg_fragment"};

// Without a GUI manager or with an empty path the result is a default descriptor, which callers
// hand straight to SetMovie.
SpriteDesc Sprite(std::string_view path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui || path.empty()) return SpriteDesc();
  mirel::Path parsed;
  parsed.Parse(path.data(), static_cast<std::uint32_t>(path.size()));
  return gui->loader.GetSprite(parsed);
}

void SetLabel(const WidgetContainer* box, const kiv::String& text) {
  if (const auto label = FindAs<LabelWidget>(box, "txt_lbl")) label->SetText(text);
}

// Accepts null, because an item may lack some of these widgets.
void Show(const std::shared_ptr<Widget>& widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

}  // namespace

RewardItemView::RewardItemView(const std::shared_ptr<Widget>& item) {
  Bind(item);
  Refresh();
}

RewardItemView::RewardItemView(const RewardItemView& other) : reward(other.reward) {
  Bind(other.root);
  Refresh();
}

// The reward is copied before Refresh, which draws from it. Self-assignment returns early and
// redraws nothing.
RewardItemView& RewardItemView::operator=(const RewardItemView& other) {
  if (this == &other) return *this;
  reward = other.reward;
  Bind(other.root);
  Refresh();
  return *this;
}

void RewardItemView::Bind(const std::shared_ptr<Widget>& item) {
  root = kiv::IsKindOf<WidgetContainer>(item.get()) ? std::static_pointer_cast<WidgetContainer>(item) : nullptr;
  // Old pointers are cleared before the root is checked, so binding null or a widget that is no
  // container leaves the view unbound instead of still drawing into the previous item.
  for (auto& kind : kinds) kind.reset();
  countLabel.reset();
  if (!root) return;
  if (const auto types = FindAs<WidgetContainer>(root.get(), "mc_types"))
    for (std::size_t i = 0; i < 8; ++i) kinds[i] = FindAs<WidgetContainer>(types.get(), kKindNames[i]);
  if (const auto count = FindAs<WidgetContainer>(root.get(), "mc_count"))
    countLabel = FindAs<LabelWidget>(count.get(), "txt_count");
}

void RewardItemView::Refresh() {
  if (!root) return;
  for (const auto& kind : kinds) Show(kind, false);
  // Keeps the index within the eight kinds. A type of 8, say, returns with every container hidden
  // and the count label left as it was.
  if (reward.type < 0 || reward.type > 7) return;
  const std::shared_ptr<WidgetContainer>& box = kinds[reward.type];
  Show(box, true);
  const WidgetContainer* b = box.get();
  switch (reward.type) {
    case RewardData::kCharacterCardKind: {
      const kiv::String name = GS_PopUpCharacterReveal::CharacterName(reward.character);
      // The name is both the label's text and the end of the sprite path: a name "abc" gives
      // "Sprites/ui_main_color_02/mov_icon_mm_abc".
      if (const auto icon = FindAs<MovieWidget>(b, "m_icon"))
        icon->SetMovie(Sprite(kiv::SafeFormat(kCharacterSprite, name).View()));
      SetLabel(b, name);
      break;
    }
    case RewardData::kBuddyCardKind: {
      if (const auto slot = FindAs<WidgetContainer>(b, "mc_icon_slot")) {
        const PreRenderManager* icons = PreRenderManager::Instance();
        const PreRenderIcon icon = icons ? icons->Find(reward.param, kiv::String()) : PreRenderIcon();
        const GUIManager* gui = GUIManager::Instance();
        // Refresh can run repeatedly on one item; without this, each run would add another icon to
        // the slot.
        slot->RemoveAllChildren();
        if (gui) slot->AddChild(PreRenderManager::CreateIcon(icon, reward.param, gui->default2dMaterial, 1));
      }
      const BuddiesManager* buddies = BuddiesManager::Instance();
      const BuddyEntity* buddy = buddies ? buddies->FindBuddyByName(reward.param) : nullptr;
      // An unknown buddy gets an empty label, which replaces the text of an earlier reward.
      SetLabel(b, buddy ? hud_text::Lookup(buddy->nameKey.CStr()) : kiv::String());
      break;
    }
    case RewardData::kBoosterKind: {
      const ConsumablesDB* table = ConsumablesDB::Instance();
      const BoosterInfo* info = table ? table->GetBoosterInfo(reward.booster) : nullptr;
      // Leaves only the switch: the box keeps its icon and text, and the count is still set below.
      if (!info) break;
      Show(FindAs<Widget>(b, "m_active"), info->manualActivation);
      Show(FindAs<Widget>(b, "m_passive"), !info->manualActivation);
      if (const auto icon = FindAs<MovieWidget>(b, "m_icon")) icon->SetMovie(Sprite(info->iconButton.View()));
      SetLabel(b, hud_text::Lookup(info->nameLocalization.CStr()));
      break;
    }
    // The remaining kinds have nothing to fill in; their container and the count are enough.
    default:
      break;
  }
  SetCount(reward.amount);
}

void RewardItemView::SetCount(std::int32_t count) {
  if (!root || !countLabel) return;
  if (count == 0 || count == 1) {
    countLabel->SetVisible(false);
    return;
  }
  // Without a localization manager the bare number is shown, so a count of 5 reads "5".
  const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance();
  // The text comes from the text files: the checked formatter fills it.
  countLabel->SetText(texts ? kiv::SafeFormat(texts->Table().Lookup(kCountText).View(), count)
                            : kiv::SafeFormat("%d", count));
  countLabel->SetVisible(true);
}
