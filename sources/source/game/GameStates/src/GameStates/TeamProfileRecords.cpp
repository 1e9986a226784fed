/*
 * Binds the widgets of the team screen's slots, item cards and info panels by name and sets their
 * look from the inventory, the equipped boosters and the buddies' ownership. Bind comes first: the
 * setters return at once without their root or container, and the small helpers skip single
 * widgets that were not found. Much of the state is held by the widgets themselves, since
 * selection and lock are read back from what is shown. Counts and ownership are fetched from the
 * managers during a refresh, so a purchase or a change of team appears only after the next refresh
 * call.
 */
#include "GameStates/TeamProfileRecords.h"

#include <string>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/CharactersManager.h"
#include "GUI/HUD/HudText.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/WidgetFind.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"
#include "video/Driver/ShaderParameter.h"

namespace {

void Show(const std::shared_ptr<Widget>& widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

void Enable(const std::shared_ptr<Widget>& widget, bool enabled) {
  if (widget) widget->SetEnabled(enabled);
}

bool Shown(const std::shared_ptr<Widget>& widget) { return IsWidgetShown(widget.get()); }

SpriteDesc Sprite(std::string_view path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui || path.empty()) return SpriteDesc();
  mirel::Path parsed;
  // Pointer and length are passed together because a string view need not end in a null character.
  parsed.Parse(path.data(), static_cast<std::uint32_t>(path.size()));
  return gui->loader.GetSprite(parsed);
}

void SetText(const std::shared_ptr<LabelWidget>& label, const kiv::String& text) {
  if (label) label->SetText(text);
}

kiv::String Decimal(std::int32_t value) { return kiv::String(std::to_string(value)); }

// The locale's number format, plain digits while no localization exists.
kiv::String FloatText(float value, std::int32_t decimals) {
  kiv::String out;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance()) {
    texts->Formats().QuantityFormat().FormatFloat(out, decimals, value);
    return out;
  }
  // The largest float has 39 digits before the point; with a sign, the point, one decimal as used
  // here and the terminator that makes 43 bytes.
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, static_cast<double>(value));
  return kiv::String(buffer);
}

// Every container child of the button: its label "txt_price" shows the text with the icon.
void SetPriceLabels(const std::shared_ptr<ButtonContainer>& button, const kiv::String& text, const SpriteDesc* icon) {
  if (!button) return;
  // The text goes into every face that has the label, so whichever face the button is showing
  // carries the current price.
  for (std::uint32_t i = 0; i < button->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = button->GetChildAt(i);
    const auto* face = kiv::Cast<WidgetContainer>(child.get());
    if (!face) continue;
    const auto price = FindAs<LabelWidget>(face, "txt_price");
    if (!price) continue;
    price->SetText(text);
    // Without an icon an empty sprite is set, which replaces an icon left from an earlier call.
    price->SetIcon(icon ? *icon : SpriteDesc());
  }
}

void SetEquipLabels(const std::shared_ptr<ButtonContainer>& button, const kiv::String& text) {
  if (!button) return;
  for (std::uint32_t i = 0; i < button->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = button->GetChildAt(i);
    const auto* face = kiv::Cast<WidgetContainer>(child.get());
    if (!face) continue;
    if (const auto label = FindAs<LabelWidget>(face, "txt_lbl")) label->SetText(text);
  }
}

// Returns the children in their order in the container; the info panels use the position in this
// list as the arrow's column number.
std::vector<std::shared_ptr<Widget>> ChildrenOf(const std::shared_ptr<WidgetContainer>& container) {
  std::vector<std::shared_ptr<Widget>> children;
  if (!container) return children;
  for (std::uint32_t i = 0; i < container->GetChildCount(); ++i) children.push_back(container->GetChildAt(i));
  return children;
}

// The owned boosters of a kind (the inventory's booster items of that kind).
std::int32_t OwnedBoosters(std::int32_t kind) {
  const InventoryMgr* inventory = InventoryMgr::Instance();
  return inventory ? inventory->GetItemCount(ItemBooster(kind)) : 0;
}

std::int32_t BoosterPrice(std::int32_t kind) {
  const BoosterMgr* boosters = BoosterMgr::Instance();
  // A price of 0 can mean that there is no manager or that the kind is not in the price table, so
  // it does not prove that the booster is free.
  if (!boosters) return 0;
  const auto found = boosters->Prices().find(kind);
  return found == boosters->Prices().end() ? 0 : found->second;
}

// The selected character of the team screen on top, when it is owned.
bool TeamCharacterOwned() {
  // The character is taken from the team screen on top; without such a screen the answer is false
  // and the info panels offer no buttons.
  const GS_TeamProfile* team = GetTopTeamProfileState();
  const CharactersManager* roster = CharactersManager::Instance();
  return team && roster && roster->IsCharacterOwned(team->carousel.selectedCharacter);
}

// The ownership state of a buddy: 0 owned, 1 locked, any other value neither.
std::int32_t BuddyStateOf(std::int32_t buddy) {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  const BuddyRecord* record = buddies ? buddies->GetRecord(buddy) : nullptr;
  // A buddy without a record is treated like one whose record says kStarter.
  return record ? static_cast<std::int32_t>(record->state) : static_cast<std::int32_t>(BuddyState::kStarter);
}

// The pre-rendered icon of the name as an image in the material (flag 1: aspect kept).
std::shared_ptr<TextureWidget> IconImage(const kiv::String& name, const kiv::video::Material& material) {
  const PreRenderManager* icons = PreRenderManager::Instance();
  const PreRenderIcon icon = icons ? icons->Find(name, kiv::String()) : PreRenderIcon();
  return PreRenderManager::CreateIcon(icon, name, material, 1);
}

void ReplaceChildren(const std::shared_ptr<WidgetContainer>& holder, const std::shared_ptr<Widget>& child) {
  if (!holder) return;
  // Emptying the holder first keeps it at one icon however often a buddy is set; with a null child
  // it ends up empty but still visible.
  holder->RemoveAllChildren();
  if (child) holder->AddChild(child);
  holder->SetVisible(true);
}

}  // namespace

// For 0 to 8 the result equals the remainder by 3 plus 1: character 4 gives 2, character 5 gives 3
// and character 6 gives 1. Numbers outside that range do not follow the pattern; 10 falls to the
// default and gives 1.
std::int32_t CharacterUnlockNumber(std::int32_t character) {
  switch (character) {
    case 1:
    case 4:
    case 7:
      return 2;
    case 2:
    case 5:
    case 8:
      return 3;
    default:
      return 1;
  }
}

// Buddy 1 gives 2 and buddy 2 gives 3, but buddy 4 gives 1 although character 4 gives 2.
std::int32_t BuddyUnlockNumber(std::int32_t buddy) {
  // Only the buddies 1 and 2 read the table; every other buddy is unlocked by the first chapter.
  return buddy == 1 || buddy == 2 ? CharacterUnlockNumber(buddy) : 1;
}

// A null widget counts as not shown, so callers can ask about a child that the layout lacks.
bool IsWidgetShown(const Widget* widget) { return widget && widget->IsVisible() && widget->IsOnScreen(); }

// ---- materials

TeamCardMaterials& TeamCardMaterials::Get() {
  // Kept to the end of the process: the technique cache may be gone before static destructors.
  static TeamCardMaterials* const materials = new TeamCardMaterials();
  return *materials;
}

void TeamCardMaterials::Init() {
  const auto setUp = [](kiv::video::Material& material, const float colour[3], float mix) {
    // Starting from a fresh material makes Init repeatable: no parameter or render state of an
    // earlier setup survives.
    material = kiv::video::Material();
    material.SetTechnique(kiv::String(kTechnique));
    kiv::video::ShaderParameter colourValue, mixValue;
    colourValue.SetFloats(kiv::video::kParamVec3, colour, 3);
    mixValue.SetFloats(kiv::video::kParamFloat, &mix, 1);
    material.SetParameterByName(0, kiv::String("customColor"), colourValue);
    material.SetParameterByName(0, kiv::String("colorMixFactor"), mixValue);
    for (kiv::video::MaterialPass& pass : material.passes) {
      kiv::video::RenderState& state = pass.renderState;
      // Only the named bits change and the other flags stay as they were. With depth test and
      // depth write off, the drawing order alone decides which picture covers which.
      state.flags = static_cast<std::uint8_t>((state.flags | kiv::video::RenderState::kBlend) &
                                              ~(kiv::video::RenderState::kCull | kiv::video::RenderState::kDepthTest |
                                                kiv::video::RenderState::kDepthWrite));
      // Colour: source alpha over one minus source alpha; alpha: the destination's kept.
      state.srcColor = 6;
      state.dstColor = 7;
      state.srcAlpha = 0;
      state.dstAlpha = 1;
      state.blendEquation = 0;
    }
    material.MarkStale();
  };
  setUp(silhouetteMaterial, kSilhouetteColour, kSilhouetteMix);
  setUp(lockedTintMaterial, kLockedTintColour, kLockedTintMix);
}

// State 0 draws with the GUI's normal 2D material, 1 with the locked tint and any other value with
// the silhouette. Init must have run before the last two carry their colours. The reference points
// into the GUI manager or this object, so use it at once instead of storing it.
const kiv::video::Material& TeamCardMaterials::ForState(std::int32_t state) const {
  if (state == 0) {
    const GUIManager* gui = GUIManager::Instance();
    return gui ? gui->default2dMaterial : noMaterial;
  }
  return state == 1 ? lockedTintMaterial : silhouetteMaterial;
}

// ---- SlidePanel

void SlidePanel::Bind(const std::shared_ptr<WidgetContainer>& panel, const char* innerName, const char* seqInName,
                      const char* seqOutName) {
  // A null panel leaves an earlier binding as it was, whereas the slots, cards and info panels
  // reset their root or container to null.
  if (!panel) return;
  root = panel;
  inner = FindAs<WidgetContainer>(panel.get(), innerName);
  seqIn = FindAs<SequenceContainer>(panel.get(), seqInName);
  seqOut = FindAs<SequenceContainer>(panel.get(), seqOutName);
}

// ---- TeamBoosterSlot

void TeamBoosterSlot::Bind(std::int32_t slotIndex, const std::shared_ptr<Widget>& widget) {
  index = slotIndex;
  type = kEmpty;
  count = 0;
  // The capacity has to be filled in after binding. While it is 0, an empty slot already passes
  // the full test in BoosterInfoPanel::RefreshButtons, because 0 >= 0, and the equipped button is
  // shown instead of buy or equip.
  capacity = 0;
  // static_pointer_cast checks nothing itself, so IsKindOf has to guard it; a widget of another
  // kind gives a null container and the setters then do nothing.
  container =
      kiv::IsKindOf<WidgetContainer>(widget.get()) ? std::static_pointer_cast<WidgetContainer>(widget) : nullptr;
  if (!container) return;
  content = FindAs<WidgetContainer>(container.get(), "mc_content");
  const WidgetContainer* c = content.get();
  btnSlot = FindAs<ButtonContainer>(c, "btn_slot");
  btnRemove = FindAs<ButtonContainer>(c, "btn_remove");
  iconAdd = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_add");
  iconItem = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_item");
  item = FindAs<MovieWidget>(iconItem.get(), "item");
  bgFilled = FindAs<WidgetContainer>(c, "mc_bg_filled");
  frameFilled = FindAs<WidgetContainer>(c, "mc_frame_filled");
  bgSelected = FindAs<WidgetContainer>(c, "mc_bg_selected");
  frameSelected = FindAs<WidgetContainer>(c, "mc_frame_selected");
  iconLocked = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_locked");
  const auto countBox = FindAs<WidgetContainer>(c, "mc_count");
  txtNormal = FindAs<LabelWidget>(countBox.get(), "txt_normal");
  txtSelected = FindAs<LabelWidget>(countBox.get(), "txt_selected");
  replaceMark = FindAs<WidgetContainer>(c, "mc_replace");
}

// A slot without a lock icon counts as not open, so RefreshCount shows neither the add icon nor a
// count label for it.
bool TeamBoosterSlot::IsOpen() const { return iconLocked && !Shown(iconLocked); }

// Emptying also unlocks the slot, so a slot that should be locked needs SetLocked(true)
// afterwards. The order matters: SetLocked(false) shows the item icon, which is then hidden again,
// and RefreshCount comes last because it works from the zeroed count.
void TeamBoosterSlot::Clear() {
  if (!container) return;
  SetLocked(false);
  Show(iconItem, false);
  type = kEmpty;
  count = 0;
  Show(bgFilled, false);
  Show(frameFilled, false);
  RefreshCount();
}

void TeamBoosterSlot::SetSelected(bool on) {
  if (!container) return;
  // The selection is not stored in a field; RefreshCount reads it back from this background's
  // visibility, so the background has to be switched first.
  Show(bgSelected, on);
  Show(frameSelected, on);
  RefreshCount();
}

void TeamBoosterSlot::SetReplaceMark(bool on) {
  if (!container || !replaceMark) return;
  Show(replaceMark, on);
  RefreshCount();
}

// Changes only the icons and count labels; type, count and the remove button stay as they are.
void TeamBoosterSlot::SetLocked(bool locked) {
  if (!container) return;
  Show(iconAdd, !locked);
  Show(iconItem, !locked);
  Show(iconLocked, locked);
  if (locked) {
    Show(txtNormal, false);
    Show(txtSelected, false);
    return;
  }
  // One of the two labels fits the current look. A layout without the selected background is
  // treated as always selected and uses txtSelected.
  Show(txtNormal, bgSelected && !Shown(bgSelected));
  Show(txtSelected, !bgSelected || Shown(bgSelected));
}

// Sets the kind and its picture only. The count and the filled frame come from SetCount, so
// filling a slot takes both calls.
void TeamBoosterSlot::SetBooster(std::int32_t kind) {
  if (!container) return;
  type = kind;
  Show(iconAdd, false);
  Show(iconLocked, false);
  // Clear puts back the look of an empty slot, including the add icon hidden above if the slot is
  // not selected.
  if (kind == kEmpty) {
    Clear();
    return;
  }
  const ConsumablesDB* table = ConsumablesDB::Instance();
  const BoosterInfo* info = table ? table->GetBoosterInfo(kind) : nullptr;
  if (item) {
    if (info) item->SetMovie(Sprite(info->iconButton.View()));
    item->SetVisible(true);
  }
  Show(iconItem, true);
}

void TeamBoosterSlot::SetCount(std::int32_t n) {
  if (!container) return;
  // A count of 0 also resets the type, so filling the slot again needs SetBooster as well as a new
  // count.
  if (n == 0) {
    Clear();
    return;
  }
  count = n;
  Show(bgFilled, true);
  Show(frameFilled, true);
  RefreshCount();
}

// Works out the labels, the remove button and the add icon from the count, the lock icon and the
// selection. For an open slot with 2 of 3, the unselected look shows the text in txtNormal without
// a remove button; selecting it moves the text to txtSelected and shows the button.
void TeamBoosterSlot::RefreshCount() {
  if (!container) return;
  const bool selectedLook = !bgSelected || Shown(bgSelected);
  if (count == 0) {
    Show(txtNormal, false);
    Show(txtSelected, false);
    Show(btnRemove, false);
    // An empty slot offers the add icon only while it is open and not selected; without a selected
    // background the icon stays hidden.
    Show(iconAdd, bgSelected && !Shown(bgSelected) && IsOpen());
    return;
  }
  // Arabic text runs right to left, so the numbers are handed over in reverse: for 2 of 3 the
  // format receives 3, 2 instead of 2, 3.
  const kiv::String text = hud_text::IsArabic() ? hud_text::Format("STR_FORMAT_X_OUT_OF_Y", capacity, count)
                                                : hud_text::Format("STR_FORMAT_X_OUT_OF_Y", count, capacity);
  SetText(txtNormal, text);
  SetText(txtSelected, text);
  const bool open = IsOpen();
  Show(txtNormal, open && !selectedLook);
  Show(txtSelected, open && selectedLook);
  Show(btnRemove, selectedLook);
  Show(iconAdd, false);
}

// ---- TeamBuddySlot

void TeamBuddySlot::Bind(std::int32_t slotIndex, const std::shared_ptr<Widget>& widget) {
  index = slotIndex;
  container =
      kiv::IsKindOf<WidgetContainer>(widget.get()) ? std::static_pointer_cast<WidgetContainer>(widget) : nullptr;
  const WidgetContainer* c = container.get();
  btnSlot = FindAs<ButtonContainer>(c, "btn_slot");
  btnRemove = FindAs<ButtonContainer>(c, "btn_remove");
  iconAdd = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_add");
  iconItem = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_item");
  iconLocked = FindAs<WidgetContainer>(btnSlot.get(), "mc_icon_locked");
  bgActive = FindAs<WidgetContainer>(btnSlot.get(), "mc_bg_active");
  replaceMark = FindAs<WidgetContainer>(btnSlot.get(), "mc_replace");
  // Binding forgets the name but changes no widget's visibility, so Clear or SetBuddy has to
  // follow before the slot's look matches.
  buddyName = kiv::String();
}

bool TeamBuddySlot::IsOpen() const { return container && iconLocked && !Shown(iconLocked); }

void TeamBuddySlot::Clear() {
  if (!container) return;
  Show(iconAdd, true);
  Show(iconLocked, false);
  Show(iconItem, false);
  Show(btnRemove, false);
  buddyName = kiv::String();
  // This comes after the name is emptied, because SetSelected decides on the remove button and the
  // add icon by the name.
  SetSelected(false);
}

// A filled slot offers removal only while selected, and an empty one shows the add icon only while
// not selected.
void TeamBuddySlot::SetSelected(bool on) {
  if (!container) return;
  Show(bgActive, on);
  Show(btnRemove, on && !buddyName.IsEmpty());
  Show(iconAdd, !on && buddyName.IsEmpty());
}

void TeamBuddySlot::SetBuddy(const kiv::String& name) {
  if (!container) return;
  buddyName = name;
  const BuddiesManager* buddies = BuddiesManager::Instance();
  // A name that belongs to no buddy empties the slot, and Clear also drops the name stored just
  // above.
  if (!buddies || !buddies->FindBuddyByName(name)) {
    Clear();
    return;
  }
  Show(iconAdd, false);
  Show(iconLocked, false);
  // State 0 picks the normal material whatever the buddy's ownership; the slot does not check that
  // the buddy is owned.
  ReplaceChildren(iconItem, IconImage(name, TeamCardMaterials::Get().ForState(0)));
  // The slot may be filled while it is already selected, so the remove button follows the
  // background's current visibility.
  Show(btnRemove, Shown(bgActive));
  Enable(btnSlot, true);
}

// ---- BoosterItemCard

void BoosterItemCard::Bind(std::int32_t cardIndex, const std::shared_ptr<Widget>& widget) {
  index = cardIndex;
  root = kiv::IsKindOf<ButtonContainer>(widget.get()) ? std::static_pointer_cast<ButtonContainer>(widget) : nullptr;
  const WidgetContainer* r = root.get();
  icon = FindAs<MovieWidget>(r, "m_icon_item");
  selected = FindAs<WidgetContainer>(r, "mc_selected");
  locked = FindAs<WidgetContainer>(r, "mc_locked");
  recommended = FindAs<WidgetContainer>(r, "mc_recommended");
  monitor = FindAs<WidgetContainer>(r, "mc_monitor");
  label = FindAs<WidgetContainer>(r, "mc_label");
  labelText = FindAs<LabelWidget>(label.get(), "txt_lbl");
}

void BoosterItemCard::SetEmpty() {
  if (!root) return;
  Show(icon, false);
  Show(selected, false);
  Show(recommended, false);
  Show(locked, true);
  root->SetEnabled(false);
  // With the locked overlay now showing, Refresh takes its early exit and hides the label; that is
  // why it runs last.
  Refresh();
}

// Shows how many boosters are left to equip, or the price when none are. It also writes: a run
// list holding more than the player owns is cut down. Owned 3 and equipped 1 shows 2 without an
// icon; owned 2 and equipped 3 sets the list to 2, leaves 0 available and shows the price with the
// ring icon.
void BoosterItemCard::Refresh() {
  if (!root || Shown(locked) || type == kEmpty) {
    Show(label, false);
    return;
  }
  const std::int32_t owned = OwnedBoosters(type);
  std::int32_t equipped = 0;
  if (BoosterMgr* boosters = BoosterMgr::Instance()) {
    BoosterInventory& list = boosters->GetEquippedBoosters();
    equipped = list.GetCount(type);
    if (equipped > owned) {
      // With nothing owned, the kind is taken out of the list altogether instead of staying there
      // with a count of 0.
      if (owned < 1) {
        list.RemoveType(type);
        equipped = 0;
      } else {
        list.SetCount(type, owned);
        equipped = owned;
      }
    }
  }
  available = owned - equipped;
  Show(label, true);
  if (!labelText) return;
  if (available != 0) {
    labelText->SetIcon(SpriteDesc());
    labelText->SetText(Decimal(available));
  } else {
    labelText->SetIcon(Sprite(kRingPriceSprite));
    labelText->SetText(Decimal(BoosterPrice(type)));
  }
}

// ---- BuddyItemCard

void BuddyItemCard::Bind(std::int32_t cardIndex, const std::shared_ptr<Widget>& widget) {
  index = cardIndex;
  root = kiv::IsKindOf<ButtonContainer>(widget.get()) ? std::static_pointer_cast<ButtonContainer>(widget) : nullptr;
  const WidgetContainer* r = root.get();
  bgEquipped = FindAs<WidgetContainer>(r, "mc_bg_equipped");
  bgSelected = FindAs<WidgetContainer>(r, "mc_bg_selected");
  bgLocked = FindAs<WidgetContainer>(r, "mc_bg_locked");
  icon = FindAs<WidgetContainer>(r, "mc_icon");
  recommended = FindAs<WidgetContainer>(r, "mc_recommended");
}

void BuddyItemCard::SetBuddy(const kiv::String& name) {
  if (!root) return;
  buddyName = name;
  const BuddiesManager* buddies = BuddiesManager::Instance();
  if (!buddies || !buddies->FindBuddyByName(name)) {
    // The placeholder does not reset buddyName, so the card keeps the requested name while it
    // shows the ghost picture.
    SetPlaceholder();
    return;
  }
  std::int32_t id = BuddyInfoPanel::kNoBuddy;
  // The parser writes through its second argument, so after a failure the number is set back to
  // kNoBuddy instead of relying on what was left in it.
  if (!BuddyEntity::ParseBuddyName(name.View(), id)) id = BuddyInfoPanel::kNoBuddy;
  ReplaceChildren(icon, IconImage(name, TeamCardMaterials::Get().ForState(BuddyStateOf(id))));
  Show(bgEquipped, false);
  Show(bgSelected, false);
  Show(recommended, false);
  Show(bgLocked, false);
  // Undoes the disabling by SetPlaceholder, so the same card can switch between a buddy and a
  // placeholder.
  root->SetEnabled(true);
}

void BuddyItemCard::SetPlaceholder() {
  if (!root) return;
  auto ghost = std::make_shared<MovieWidget>();
  ghost->SetName(kiv::String("m_icon_item"));
  ghost->SetMovie(Sprite(kGhostSprite));
  ReplaceChildren(icon, ghost);
  Show(bgEquipped, false);
  Show(bgSelected, false);
  Show(recommended, false);
  Show(bgLocked, true);
  root->SetEnabled(false);
}

void BuddyItemCard::BringToFront() {
  if (!root) return;
  if (const std::shared_ptr<WidgetContainer> parent = root->GetParent()) {
    const std::shared_ptr<ButtonContainer> keep = root;
    // Removing and adding again moves the card to the end of the parent's children. Its index
    // field is unchanged, so afterwards the child position must not be used to find a card by
    // index.
    parent->RemoveChild(keep);
    parent->AddChild(keep);
  }
  root->SetVisible(true);
}

// ---- BoosterInfoPanel

void BoosterInfoPanel::Bind(const std::shared_ptr<Widget>& widget) {
  root = kiv::IsKindOf<WidgetContainer>(widget.get()) ? std::static_pointer_cast<WidgetContainer>(widget) : nullptr;
  content = FindAs<WidgetContainer>(root.get(), "mc_content");
  if (!content) return;
  const WidgetContainer* c = content.get();
  arrows = ChildrenOf(FindAs<WidgetContainer>(c, "mc_arrows"));
  name = FindAs<LabelWidget>(c, "txt_item_name");
  stats = FindAs<LabelWidget>(c, "txt_item_stats");
  description = FindAs<TextAreaWidget>(c, "txt_item_desc");
  btnClose = FindAs<ButtonContainer>(c, "btn_close");
  btnBuy = FindAs<ButtonContainer>(c, "btn_buy");
  btnEquip = FindAs<ButtonContainer>(c, "btn_equip");
  btnEquipped = FindAs<ButtonContainer>(c, "btn_equipped");
  equipBlocker = FindAs<WidgetContainer>(c, "mc_equip_blocker");
}

void BoosterInfoPanel::SetBooster(std::int32_t kind, std::int32_t character) {
  if (!root) return;
  type = kind;
  const ConsumablesDB* table = ConsumablesDB::Instance();
  const BoosterInfo* info = table ? table->GetBoosterInfo(kind) : nullptr;
  kiv::String statsText;
  // Only a booster with values per character gets a stats line; for the others the text stays
  // empty and wipes the line of the booster shown before.
  if (info && !info->valueByCharacter.empty()) {
    const CharactersManager* roster = CharactersManager::Instance();
    const auto value = info->valueByCharacter.find(character);
    // The line joins localized pieces with two numbers: level 4 and a value of 7.5 give the level
    // text, 4, the separator, 7.5 and the seconds text. Without a roster the level reads 1.
    std::string line = hud_text::Lookup("STR_BOOSTERS_LEVEL").CStr();
    line += Decimal(roster ? roster->GetCharacterLevel(character) : 1).CStr();
    line += hud_text::Lookup("STR_BOOSTERS_COMMA").CStr();
    // Every character has a value in a table that has any; a missing one reads as 0.
    line += FloatText(value == info->valueByCharacter.end() ? 0.0f : value->second, 1).CStr();
    line += hud_text::Lookup("STR_BOOSTERS_SEC").CStr();
    statsText = kiv::String(line);
  }
  if (info) {
    SetText(name, hud_text::Lookup(info->nameLocalization.CStr()));
    if (description) description->SetText(hud_text::Lookup(info->descriptionLocalization.CStr()));
  }
  SetText(stats, statsText);
  RefreshPrice();
}

void BoosterInfoPanel::SetArrow(std::int32_t column) {
  if (!root) return;
  // A column that matches no position, such as -1, hides every arrow.
  for (std::size_t i = 0; i < arrows.size(); ++i) Show(arrows[i], static_cast<std::int32_t>(i) == column);
}

// Unlike BoosterItemCard::Refresh, this leaves the equipped list alone, so available can be
// negative: owned 1 with 2 in the run gives -1. The tests are therefore against 1, not against 0,
// and treat that as nothing left.
void BoosterInfoPanel::RefreshPrice() {
  if (!root) return;
  const std::int32_t owned = OwnedBoosters(type);
  const BoosterMgr* boosters = BoosterMgr::Instance();
  const std::int32_t inRun = boosters ? boosters->EquippedCount(type) : 0;
  available = owned - inRun;
  if (available >= 1) {
    Show(btnBuy, false);
    Show(btnEquip, true);
    return;
  }
  Show(btnEquip, false);
  Show(btnBuy, true);
  const SpriteDesc ring = Sprite(kRingPriceSprite);
  SetPriceLabels(btnBuy, Decimal(BoosterPrice(type)), &ring);
}

void BoosterInfoPanel::RefreshButtons(const TeamBoosterSlot* slot) {
  if (!root) return;
  // Called for the available number and the price label; the visibility it gives the two buttons
  // is overwritten directly below.
  RefreshPrice();
  Show(btnBuy, false);
  Show(btnEquip, false);
  Show(btnEquipped, false);
  if (type == BoosterItemCard::kEmpty || !TeamCharacterOwned()) return;
  // A full slot, for example 3 of 3, shows the equipped button instead of buy or equip. Without a
  // slot this test is skipped and the available number decides.
  if (slot && slot->count >= slot->capacity) {
    Show(btnEquipped, true);
    return;
  }
  Show(btnBuy, available < 1);
  Show(btnEquip, available >= 1);
}

void BoosterInfoPanel::SetEquipLabel(const kiv::String& text) {
  if (root) SetEquipLabels(btnEquip, text);
}

// ---- BuddyInfoPanel

void BuddyInfoPanel::Bind(const std::shared_ptr<Widget>& widget) {
  root = kiv::IsKindOf<WidgetContainer>(widget.get()) ? std::static_pointer_cast<WidgetContainer>(widget) : nullptr;
  content = FindAs<WidgetContainer>(root.get(), "mc_content");
  if (!content) return;
  const WidgetContainer* c = content.get();
  arrows = ChildrenOf(FindAs<WidgetContainer>(c, "mc_arrows"));
  name = FindAs<LabelWidget>(c, "txt_item_name");
  description = FindAs<TextAreaWidget>(c, "txt_item_desc");
  btnClose = FindAs<ButtonContainer>(c, "btn_close");
  btnBuy = FindAs<ButtonContainer>(c, "btn_buy");
  btnEquip = FindAs<ButtonContainer>(c, "btn_equip");
  unlockDescription = FindAs<LabelWidget>(c, "lbl_unlock_description");
  equipBlocker = FindAs<WidgetContainer>(c, "mc_equip_blocker");
}

void BuddyInfoPanel::SetBuddy(const kiv::String& buddyToShow) {
  if (!root) return;
  buddyName = buddyToShow;
  const BuddiesManager* buddies = BuddiesManager::Instance();
  const BuddyEntity* entity = buddies ? buddies->FindBuddyByName(buddyToShow) : nullptr;
  if (!entity) return;
  // RefreshButtons works from this number and not from the name, and it is not called here, so the
  // caller runs it after setting a buddy.
  buddy = entity->buddyType;
  SetText(name, hud_text::Lookup(entity->nameKey.CStr()));
  if (description && entity->GetAbility()) description->SetText(entity->GetAbility()->GetDescription());
}

void BuddyInfoPanel::SetArrow(std::int32_t column) {
  if (!root) return;
  for (std::size_t i = 0; i < arrows.size(); ++i) Show(arrows[i], static_cast<std::int32_t>(i) == column);
}

void BuddyInfoPanel::RefreshButtons() {
  if (!root) return;
  // The braced list needs one element type, so the buttons and the label are cast to their common
  // base. All three start hidden and disabled, and each branch below turns on only what its state
  // needs.
  for (const std::shared_ptr<Widget>& widget :
       {std::static_pointer_cast<Widget>(btnEquip), std::static_pointer_cast<Widget>(btnBuy),
        std::static_pointer_cast<Widget>(unlockDescription)}) {
    Show(widget, false);
    Enable(widget, false);
  }
  if (buddy == kNoBuddy || !TeamCharacterOwned()) return;
  const std::int32_t state = BuddyStateOf(buddy);
  if (state == static_cast<std::int32_t>(BuddyState::kOwned)) {
    const BuddiesManager* buddies = BuddiesManager::Instance();
    Show(btnEquip, true);
    // For a buddy already in the team the equip button stays visible but takes no input.
    Enable(btnEquip, !(buddies && buddies->IsBuddyInTeam(buddy)));
    return;
  }
  if (state == static_cast<std::int32_t>(BuddyState::kLocked)) {
    Show(btnBuy, true);
    Enable(btnBuy, true);
    const BuddiesManager* buddies = BuddiesManager::Instance();
    const BuddyRecord* record = buddies ? buddies->GetRecord(buddy) : nullptr;
    // The null icon leaves a buddy's price as a bare number, while a booster's price carries the
    // ring sprite.
    SetPriceLabels(btnBuy, hud_text::Number(record ? record->price : 0), nullptr);
    return;
  }
  if (!unlockDescription) return;
  // Buddies that are neither owned nor locked get a text instead of a button; for buddy 2 the
  // number put into it is 3.
  unlockDescription->SetText(hud_text::Format("STR_BUDDY_WILL_BE_UNLOCKED", BuddyUnlockNumber(buddy)));
  unlockDescription->SetVisible(true);
  unlockDescription->SetEnabled(true);
}

void BuddyInfoPanel::SetEquipLabel(const kiv::String& text) {
  if (root) SetEquipLabels(btnEquip, text);
}
