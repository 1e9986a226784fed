#pragma once
// The team screen's records: the slide panels of its tabs, the booster and buddy slots of the
// team, the cards of the boosters and buddies tabs and their two information panels. Each holds
// shared references to widgets of the screen's scene, found once by name when the screen is built;
// a reference stays empty when the widget is missing or of another kind, and every operation of a
// record without its first widget (container or root) does nothing.
//
// The cards' looks come from two shared 2-D materials over the "_default2d_customColor" technique:
// the silhouette (characters and buddies neither owned nor for sale) and the locked tint (those
// for sale); owned ones use the GUI's default 2-D material.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "video/technique/Material.h"

class ButtonContainer;
class LabelWidget;
class MovieWidget;
class SequenceContainer;
class TextAreaWidget;
class Widget;
class WidgetContainer;

// The unlock number shown in "will be unlocked" texts: for a character, the table entry + 1 (the
// Fly characters 1, 4, 7 give 2, the Power characters 2, 5, 8 give 3) and 1 for any other id.
std::int32_t CharacterUnlockNumber(std::int32_t character);
// For a buddy: 2 for buddy 1, 3 for buddy 2 and 1 for every other buddy.
std::int32_t BuddyUnlockNumber(std::int32_t buddy);
// Whether the widget is visible and on the GUI's visible area.
bool IsWidgetShown(const Widget* widget);
// The sprite every booster price shows beside the amount.
constexpr const char* kRingPriceSprite = "Spites/ui_main_color_02/mov_img_ring";

// The two shared custom-colour materials of the cards.
struct TeamCardMaterials {
  // The technique both use, and their colours and mix factors.
  static constexpr const char* kTechnique = "_default2d_customColor";
  static constexpr float kSilhouetteColour[3] = {0.035f, 0.17f, 0.35f};
  static constexpr float kSilhouetteMix = 1.0f;
  static constexpr float kLockedTintColour[3] = {0.231f, 0.73f, 0.93f};
  static constexpr float kLockedTintMix = 0.65f;

  // The process-wide pair (never destroyed).
  static TeamCardMaterials& Get();
  // Binds the technique, sets both colours and mix factors, and gives each pass alpha blending
  // that keeps the destination's alpha, without culling or depth.
  void Init();
  // The material of an ownership state: 0 the GUI's default 2-D material, 1 the locked tint, any
  // other the silhouette. Without a GUI manager state 0 gives the locked tint's empty sibling.
  const kiv::video::Material& ForState(std::int32_t state) const;

  kiv::video::Material silhouetteMaterial;
  kiv::video::Material lockedTintMaterial;
  kiv::video::Material noMaterial;
};

// One animated part of the screen's tabs: the panel, its inner widget and its two sequences.
struct SlidePanel {
  // Nothing for an empty panel; otherwise the inner widget and the two sequences of the names.
  void Bind(const std::shared_ptr<WidgetContainer>& panel, const char* innerName, const char* seqInName,
            const char* seqOutName);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<WidgetContainer> inner;
  std::shared_ptr<SequenceContainer> seqOut;
  std::shared_ptr<SequenceContainer> seqIn;
};

// A booster slot of the team: its looks are empty (add icon), filled (item, filled background and
// frame, count labels), selected, marked for replacing and locked.
struct TeamBoosterSlot {
  static constexpr std::int32_t kEmpty = 8;

  // The slot's widgets inside the container (the child of "mc_slots_boosters").
  void Bind(std::int32_t slotIndex, const std::shared_ptr<Widget>& widget);
  // Unlocked and empty: item hidden, type 8, count 0, filled looks hidden, count refreshed.
  void Clear();
  void SetSelected(bool on);
  void SetReplaceMark(bool on);
  // The add and item icons shown exactly when not locked, the locked icon when locked; the count
  // label of the look (normal or selected) shown only when not locked.
  void SetLocked(bool locked);
  // Kind 8 clears; any other shows the kind's button icon.
  void SetBooster(std::int32_t kind);
  // 0 clears; any other becomes the count (capacity does not limit it) with the filled looks.
  void SetCount(std::int32_t n);
  // The count text "count/capacity" (reversed in Arabic), the labels, the remove button and the
  // add icon as the count, the selection and the lock say.
  void RefreshCount();
  // The locked icon exists and is not shown.
  bool IsOpen() const;

  std::int32_t type = kEmpty;
  std::int32_t index = 0;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  std::shared_ptr<WidgetContainer> container;
  std::shared_ptr<WidgetContainer> content;
  std::shared_ptr<ButtonContainer> btnSlot;
  std::shared_ptr<ButtonContainer> btnRemove;
  std::shared_ptr<WidgetContainer> iconAdd;
  std::shared_ptr<WidgetContainer> iconItem;
  std::shared_ptr<MovieWidget> item;
  std::shared_ptr<WidgetContainer> bgFilled, frameFilled;
  std::shared_ptr<WidgetContainer> bgSelected, frameSelected;
  std::shared_ptr<WidgetContainer> iconLocked;
  std::shared_ptr<LabelWidget> txtNormal, txtSelected;
  std::shared_ptr<WidgetContainer> replaceMark;
};

// A buddy slot of the team.
struct TeamBuddySlot {
  void Bind(std::int32_t slotIndex, const std::shared_ptr<Widget>& widget);
  // The add icon shown; locked icon, item and remove button hidden; no buddy; not selected.
  void Clear();
  // The active background exactly when on; the remove button when on and a buddy is there; the
  // add icon when off and no buddy is there.
  void SetSelected(bool on);
  // A buddy the roster finds by name: its pre-rendered icon in the item holder; any other name
  // clears.
  void SetBuddy(const kiv::String& name);
  bool IsOpen() const;

  kiv::String buddyName;
  std::int32_t index = 0;
  std::shared_ptr<WidgetContainer> container;
  std::shared_ptr<ButtonContainer> btnSlot, btnRemove;
  std::shared_ptr<WidgetContainer> iconAdd, iconItem, iconLocked;
  std::shared_ptr<WidgetContainer> bgActive;
  std::shared_ptr<WidgetContainer> replaceMark;
};

// A card of the boosters tab.
struct BoosterItemCard {
  static constexpr std::int32_t kEmpty = 8;

  void Bind(std::int32_t cardIndex, const std::shared_ptr<Widget>& widget);
  // Icon, selection and recommendation hidden, lock shown, disabled, refreshed.
  void SetEmpty();
  // The label with the boosters left to equip, or the price with the ring when none is left;
  // corrects the equipped list when it holds more than the player owns.
  void Refresh();

  std::int32_t type = kEmpty;
  std::int32_t index = 0;
  std::int32_t available = 0;
  std::shared_ptr<ButtonContainer> root;
  std::shared_ptr<WidgetContainer> selected;
  std::shared_ptr<WidgetContainer> monitor;
  std::shared_ptr<MovieWidget> icon;
  std::shared_ptr<WidgetContainer> locked;
  std::shared_ptr<WidgetContainer> recommended;
  std::shared_ptr<WidgetContainer> label;
  std::shared_ptr<LabelWidget> labelText;
};

// A card of the buddies tab.
struct BuddyItemCard {
  static constexpr const char* kGhostSprite = "Sprites/ui_main_color_02/mov_buddy_3_ghoust";

  void Bind(std::int32_t cardIndex, const std::shared_ptr<Widget>& widget);
  // A buddy the roster finds by name: its icon in the material of its state, marks hidden, enabled.
  // Any other name: the placeholder.
  void SetBuddy(const kiv::String& name);
  // The ghost sprite, the locked background, disabled.
  void SetPlaceholder();
  // Drawn last among its siblings (removed and appended again), shown.
  void BringToFront();

  kiv::String buddyName;
  std::int32_t index = 0;
  std::shared_ptr<ButtonContainer> root;
  std::shared_ptr<WidgetContainer> bgEquipped, bgSelected, bgLocked;
  std::shared_ptr<WidgetContainer> icon;
  std::shared_ptr<WidgetContainer> recommended;
};

// The booster information panel.
struct BoosterInfoPanel {
  void Bind(const std::shared_ptr<Widget>& widget);
  // Name, description and the character's level line of the kind, then the price.
  void SetBooster(std::int32_t kind, std::int32_t character);
  void SetArrow(std::int32_t column);
  // The boosters left to equip; the equip button when there are, else the buy button with the
  // price.
  void RefreshPrice();
  // The buy, equip or equipped button for an owned character on the team screen; none otherwise.
  void RefreshButtons(const TeamBoosterSlot* slot);
  void SetEquipLabel(const kiv::String& text);

  std::int32_t type = 0;
  std::int32_t available = 0;
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<WidgetContainer> content;
  std::vector<std::shared_ptr<Widget>> arrows;
  std::shared_ptr<LabelWidget> name;
  std::shared_ptr<LabelWidget> stats;
  std::shared_ptr<TextAreaWidget> description;
  std::shared_ptr<ButtonContainer> btnClose, btnBuy, btnEquip, btnEquipped;
  std::shared_ptr<WidgetContainer> equipBlocker;
};

// The buddy information panel.
struct BuddyInfoPanel {
  static constexpr std::int32_t kNoBuddy = 12;

  void Bind(const std::shared_ptr<Widget>& widget);
  void SetBuddy(const kiv::String& buddy);
  void SetArrow(std::int32_t column);
  // Equip (owned), buy with the grouped price (locked) or the unlock text (any other state), for
  // an owned character on the team screen.
  void RefreshButtons();
  void SetEquipLabel(const kiv::String& text);

  kiv::String buddyName;
  std::int32_t buddy = kNoBuddy;
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<WidgetContainer> content;
  std::vector<std::shared_ptr<Widget>> arrows;
  std::shared_ptr<LabelWidget> name;
  std::shared_ptr<TextAreaWidget> description;
  std::shared_ptr<ButtonContainer> btnClose, btnBuy, btnEquip;
  std::shared_ptr<LabelWidget> unlockDescription;
  std::shared_ptr<WidgetContainer> equipBlocker;
};
