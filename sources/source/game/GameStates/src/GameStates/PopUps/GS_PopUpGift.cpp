/*
 * Shows the contents of a gift, a reset announcement, or first the one and then the other, in a
 * single scene. BuildContent is the centre: it picks the page from giftPagePending, the reset mark
 * and the gift's entries, and leaves giftPagePending set only when another page is to follow.
 * OnAccept reads that flag to choose between building the next page and closing, and the button,
 * the back key and the main key all end up there. The gift may be null, in which case only the
 * reset page has anything to say.
 */
#include "GameStates/PopUps/GS_PopUpGift.h"

#include <string_view>
#include <utility>

#include "Boosters/BoosterDef.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "GameLevel/LevelDefinition.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/WidgetFind.h"
#include "Inbox/Gifts/CCGift.h"
#include "PreRender/PreRenderManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/SafeFormat.h"

namespace {

constexpr const char* kCharacterIcon = "Sprites/ui_main_color_02/mov_icon_profile_%s";
constexpr const char* kRingIcon = "Sprites/ui_main_color_02/mov_img_ring";

void SetShown(const std::shared_ptr<Widget>& widget, bool visible) {
  if (widget) widget->SetVisible(visible);
}

// The sprite of an entry's icon: a character's portrait, a booster's icon or the ring; none for
// other kinds, an unknown character or a booster without an icon.
SpriteDesc EntryIcon(const GiftEntry& entry) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return SpriteDesc();
  kiv::String path;
  switch (entry.kind) {
    case CCGift::kCharacter: {
      std::int32_t id = 0;
      // The id indexes kCharacterNames below, so both an unknown name and an id outside the table
      // end here without an icon.
      if (!CharacterIdFromName(entry.name, id) || id < 0 || id >= static_cast<std::int32_t>(kCharacterNames.size()))
        return SpriteDesc();
      path = kiv::SafeFormat(kCharacterIcon, kCharacterNames[static_cast<std::size_t>(id)]);
      break;
    }
    case CCGift::kBooster: {
      std::int32_t type = 0;
      if (!BoosterDef::ParseBoosterType(entry.name, type)) return SpriteDesc();
      // Leaves early because the booster lookup already yields a sprite; the other kinds only
      // produce a path that is loaded after the switch.
      return CollectibleDef::GetBoosterIcon(type);
    }
    case CCGift::kSoftCurrency:
      path = kiv::String(kRingIcon);
      break;
    default:
      return SpriteDesc();
  }
  const std::string_view text = path.View();
  mirel::Path parsed;
  parsed.Parse(text.data(), static_cast<std::uint32_t>(text.size()));
  return gui->loader.GetSprite(parsed);
}

}  // namespace

GS_PopUpGift::GS_PopUpGift(std::shared_ptr<CCGift> gift, bool isProgressReset)
    : GS_PopUp(kPopUpKind), gift(std::move(gift)), isProgressReset(isProgressReset) {
  sceneName = kScene;
}

void GS_PopUpGift::OnEnter(std::int32_t covered) {
  GS_PopUp::OnEnter(covered);
  // A scene that is already loaded is kept. If loading fails, acceptButton_ stays null and
  // PressMainButton answers false.
  if (!scene_ && !LoadScene(kiv::String(kScene))) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUp] the pop-up scene '%s' is missing", kScene);
    return;
  }
  BindBackgroundBlocker();
  BuildContent();
  acceptButton_ = FindAs<ButtonContainer>(scene_.get(), "btn_accept");
}

void GS_PopUpGift::OnActivate(std::int32_t uncovered) {
  GS_PopUp::OnActivate(uncovered);
  ConnectClick(acceptButton_, [this] { OnAccept(); });
}

bool GS_PopUpGift::PressMainButton() {
  if (!acceptButton_ || Closed()) return false;
  OnAccept();
  return true;
}

void GS_PopUpGift::OnAccept() {
  if (Closed()) return;
  // A pending page takes the press instead of closing. For a gift with a reset and a booster, the
  // first press builds the gift page and the second closes the pop-up.
  if (giftPagePending) {
    BuildContent();
    return;
  }
  Close();
  if (isProgressReset) GS_TopBar::Services().ShowPrivacyNoticeIfNeeded();
}

void GS_PopUpGift::BuildContent() {
  // The pending flag is tested first because the reset conditions still hold on the second pass;
  // without it the reset page would come up again on each press.
  resetPage_ = !giftPagePending && (isProgressReset || (gift && gift->ContainsKind(CCGift::kCurrencyReset)));
  WidgetContainer* scene = scene_.get();
  SetShown(FindAs<Widget>(scene, "gift_title"), !resetPage_);
  SetShown(FindAs<Widget>(scene, "reset_title"), resetPage_);
  const std::shared_ptr<WidgetContainer> reset = FindAs<WidgetContainer>(scene, "mc_reset");
  const std::shared_ptr<WidgetContainer> all = FindAs<WidgetContainer>(scene, "mc_all");
  SetShown(reset, resetPage_);
  SetShown(all, !resetPage_);

  if (resetPage_) {
    if (const auto body = FindAs<LabelWidget>(reset.get(), "gift_body_reset"))
      body->SetText(kiv::String(isProgressReset ? kResetProgressBody : kResetBody));
    // A second page only when the gift holds entries to show.
    if (gift) giftPagePending = !gift->HasOnlyResets();
    return;
  }
  if (!gift) return;
  if (const auto body = FindAs<LabelWidget>(all.get(), "gift_body")) body->SetText(gift->message);

  const std::shared_ptr<WidgetContainer> items = FindAs<WidgetContainer>(scene, "ItemContainer");
  if (!items) {
    KIV_LOG(kiv::kLogWarning, "[GS_PopUpGift] the scene '%s' has no 'ItemContainer'", kScene);
    // Cleared on this early way out too, otherwise each press would rebuild the page and the
    // pop-up could not be closed.
    giftPagePending = false;
    return;
  }
  // The templates are children of the container that is emptied below, so they are fetched, and
  // the icon's width measured, before RemoveAllChildren; the shared pointers keep them alive for
  // the loop.
  const std::shared_ptr<LabelWidget> labelTemplate = FindAs<LabelWidget>(items.get(), "gift_label");
  const std::shared_ptr<Widget> iconTemplate = FindAs<Widget>(items.get(), "gift_icon");
  const float iconWidth = iconTemplate ? iconTemplate->GetSize().x : 0.0f;
  items->RemoveAllChildren();
  items->SetSpacing(kItemSpacing);

  for (std::size_t i = 0; i < gift->entries.size(); ++i) {
    const GiftEntry& entry = gift->entries[i];
    // Resets were announced on their own page. The index still counts them: with a reset at 0 and
    // a booster at 1, the only cell is "container_1".
    if (entry.kind == CCGift::kCurrencyReset || entry.kind == CCGift::kProfileReset) continue;
    const int index = static_cast<int>(i);
    auto label = std::make_shared<LabelWidget>(kiv::SafeFormat("%d", entry.quantity));
    label->SetName(kiv::SafeFormat("gift_%d", index));
    if (labelTemplate) label->SetTextStyle(labelTemplate->GetTextStyle());
    label->SetAlignment(kItemAlignment);
    // EntryIcon has no sprite for a buddy, so its label stays without an icon and the image is
    // placed beside it in the branch below.
    if (const SpriteDesc icon = EntryIcon(entry); icon.Movie()) label->SetIcon(icon);

    if (entry.kind == CCGift::kBuddy) {
      auto image = std::make_shared<TextureWidget>();
      image->SetName(kiv::SafeFormat("gift_icon_%d", index));
      if (const PreRenderManager* preRender = PreRenderManager::Instance())
        preRender->OnImageRequest(entry.name, true, image.get());
      Margins margins;
      // Moves the amount clear of the image: a template icon 40 wide gives a left margin of 43,
      // and a scene without the template gives 3.
      margins.left = iconWidth + kIconGap;
      label->SetMargins(margins);
      auto cell = std::make_shared<MarginContainer>();
      cell->SetName(kiv::SafeFormat("marginContainer_%d", index));
      cell->AddChild(image);
      cell->AddChild(label);
      items->AddChild(cell);
    } else {
      auto cell = std::make_shared<WidgetContainer>();
      cell->SetName(kiv::SafeFormat("container_%d", index));
      cell->AddChild(label);
      items->AddChild(cell);
    }
  }
  // The gift page is the last one, so the next press closes.
  giftPagePending = false;
}
