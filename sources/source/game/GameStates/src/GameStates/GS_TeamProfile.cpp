/*
 * Runs the screen where a character is picked from a cover flow, boosters and buddies go into
 * slots, purchases are made and a mission is started. OnEnter binds the scene's widgets by name
 * and BindButtons routes clicks to handlers, those of slots and cards by an index in the click
 * target's name. The slot vectors are the working copy of the loadout: SaveBoosterSlots and
 * SaveBuddySlots write them to the managers, ApplyCharacterBoosterSlots reads the boosters back.
 * Panels slide by being moved into sequences; events are refused while panelState is kTransition,
 * until Update sees the awaited sequence end. Purchases check the price, pay, then grant.
 */
#include "GameStates/GS_TeamProfile.h"
#include "Profile/AppTrackingManager.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string>

#include "Boosters/BoosterMgr.h"
#include "Boosters/BoosterParams.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyEntity.h"
#include "Buddies/BuddySlot.h"
#include "Characters/CharactersManager.h"
#include "GUI/HUD/HudText.h"
#include "GUI/HUD/HudWidgets.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelDefinition.h"
#include "GameModes/CameraMgr.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_Loading.h"
#include "GameStates/LoadingSteps.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUp.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/WidgetFind.h"
#include "Online/CRM/PointcutsMgr.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/AchievementNotifier.h"
#include "Profile/CurrencyManager.h"
#include "Profile/TrackingMgr.h"
#include "Rewards/RewardsManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Screens/ScreenManager.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "core/Log.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"
#include "text/TextFormats.h"

namespace {

// Does not own the screen. The constructor stores the newest screen here and the destructor clears
// it, so the pointer does not outlive its object. It can be set while another screen covers this
// one, which is why GetTopTeamProfileState checks the stack before handing it out.
GS_TeamProfile* g_teamProfile = nullptr;

void Sound(const char* name) { GS_PopUp::PlaySound(kiv::String(name)); }

void ShowWidget(const std::shared_ptr<Widget>& widget, bool shown) {
  if (widget) widget->SetVisible(shown);
}

void Enable(const std::shared_ptr<Widget>& widget, bool enabled) {
  if (widget) widget->SetEnabled(enabled);
}

template <class T>
std::shared_ptr<T> AsKind(const std::shared_ptr<Widget>& widget) {
  return kiv::IsKindOf<T>(widget.get()) ? std::static_pointer_cast<T>(widget) : nullptr;
}

// The device variant of a container (any kind of container).
std::shared_ptr<WidgetContainer> DeviceContainer(const char* name, const WidgetContainer* parent) {
  return FindChildForDevice(name, parent);
}

// A missing GUI manager or an empty path gives a default SpriteDesc, so the caller can pass the
// result on without a check of its own.
SpriteDesc Sprite(std::string_view path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui || path.empty()) return SpriteDesc();
  mirel::Path parsed;
  parsed.Parse(path.data(), static_cast<std::uint32_t>(path.size()));
  return gui->loader.GetSprite(parsed);
}

CharactersManager* Roster() { return CharactersManager::Instance(); }

// Without a roster nobody counts as owned, so Play stays disabled and the booster slots stay
// locked.
bool Owned(std::int32_t character) {
  const CharactersManager* roster = Roster();
  return roster && roster->IsCharacterOwned(character);
}

std::int32_t StateOf(std::int32_t character) {
  const CharactersManager* roster = Roster();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(character) : nullptr;
  return info ? static_cast<std::int32_t>(info->state) : static_cast<std::int32_t>(CharactersManager::kHidden);
}

// Points into BoosterMgr's own list, not at a copy: changing an entry through it changes the
// equipped boosters at once. Null without a BoosterMgr.
BoosterInventory* EquippedList() {
  BoosterMgr* boosters = BoosterMgr::Instance();
  return boosters ? &boosters->GetEquippedBoosters() : nullptr;
}

bool BuddyUseCompleted() { return GS_LevelSelect::IsChapterCompleted(GS_LevelSelect::kBuddyUseChapter); }

bool ChapterRunning() { return GS_TopBar::Services().IsTutorialChapterRunning(); }

// The LocalizationManager's quantity format writes the number with one decimal. Without that
// manager the string stays empty, and the ability text then shows nothing where the number
// belongs.
kiv::String OneDecimal(float value) {
  kiv::String out;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    texts->Formats().QuantityFormat().FormatFloat(out, 1, value);
  return out;
}

// The click target of a slot or card (its button's sensor) is named after its index, which its
// handler reads back; the button keeps its own name, by which the layout's paths find it.
void NameAfterIndex(const std::shared_ptr<ButtonContainer>& button, std::int32_t index) {
  // A button without a sensor stays unnamed. BindButtons makes the same test and gives such a
  // button no handler, so no handler meets a missing index.
  if (button && !button->GetSensors().empty()) button->GetSensors().front()->SetName(kiv::SafeFormat("%d", index));
}

// True when a percent sign stands directly before s or S, so "%s" matches while "%d" and "%1$s" do
// not. The bound i + 1 < size also covers an empty text, where size - 1 would wrap around to a
// huge number.
bool AsksForText(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'S')) return true;
  return false;
}

}  // namespace

// Answers only while the team screen is the last entry of layer 0's stack; other layers are not
// looked at. Callers must expect null, as the screen may exist and still be covered.
GS_TeamProfile* GetTopTeamProfileState() {
  ScreenManager* screens = ScreenManager::Instance();
  if (!screens || !g_teamProfile) return nullptr;
  const auto& stack = screens->Layer(0).Stack();
  if (stack.empty() || stack.back()->id != GS_TeamProfile::kStateId) return nullptr;
  // The id alone would also match a second team screen, so identity is compared as well. The cast
  // to ScreenBase makes both sides pointers to the same base class.
  return static_cast<const ScreenBase*>(g_teamProfile) == stack.back().get() ? g_teamProfile : nullptr;
}

// ---- CharacterDescPanel

void CharacterDescPanel::SetCharacter(std::int32_t character) {
  if (!root) return;
  const CharactersManager* roster = Roster();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(character) : nullptr;
  // An id the roster has no information for leaves the panel as it was, still describing the
  // earlier character.
  if (!info) return;
  if (name) name->SetText(hud_text::Lookup(info->nameKey.CStr()));
  static const char* const kTypes[] = {"mc_speed", "mc_fly", "mc_power"};
  // All three symbols are hidden before the matching one is shown, so the previous character's
  // symbol cannot remain. Type 1 ends with just "mc_fly" visible; a type outside 0 to 2 shows
  // none. The team symbols below work the same way.
  for (std::int32_t t = 0; t < 3; ++t) ShowWidget(FindAs<Widget>(type.get(), kTypes[t]), false);
  if (info->type >= 0 && info->type < 3) ShowWidget(FindAs<Widget>(type.get(), kTypes[info->type]), true);
  static const char* const kTeams[] = {"mc_hero", "mc_brennacks", "mc_dark"};
  for (std::int32_t t = 0; t < 3; ++t) ShowWidget(FindAs<Widget>(team.get(), kTeams[t]), false);
  if (info->team >= 0 && info->team < 3) ShowWidget(FindAs<Widget>(team.get(), kTeams[info->team]), true);
  kiv::String text = hud_text::Lookup(info->descriptionKey.CStr());
  if (AsksForText(text.View())) {
    // The team's booster: Hero the invincibility magnet, Brennacks the ring conversion, Dark the
    // enemy conversion; its per-character value (0 when the table has none).
    static const std::int32_t kTeamBooster[] = {6, 4, 5};
    if (info->team >= 0 && info->team < 3) {
      // The team indexes the table directly, which is why its range is tested first: team 2 gives
      // kind 5, whose row is then searched for this character's value.
      const std::int32_t kind = kTeamBooster[info->team];
      const ConsumablesDB* table = ConsumablesDB::Instance();
      const BoosterInfo* row = table ? table->GetBoosterInfo(kind) : nullptr;
      float value = 0.0f;
      if (row) {
        const auto found = row->valueByCharacter.find(character);
        if (found != row->valueByCharacter.end()) value = found->second;
      }
      if (info->team == 1) {
        const BoosterMgr* boosters = BoosterMgr::Instance();
        const auto* rings =
            boosters ? kiv::Cast<BoosterConvertCollectiblesParams>(boosters->FindPrototype(kind)) : nullptr;
        // Team 1's text takes two numbers: first percentOfEffect, shared by all characters and
        // read from the booster's prototype, then the value of this character. A translation must
        // keep them in this order. Without the prototype the first number is 0. The other teams'
        // text takes one number.
        text = kiv::SafeFormat(text.View(), OneDecimal(rings ? rings->percentOfEffect : 0.0f), OneDecimal(value));
      } else {
        text = kiv::SafeFormat(text.View(), OneDecimal(value));
      }
    }
  }
  if (ability) ability->SetText(text);
}

// ---- construction

GS_TeamProfile::GS_TeamProfile(bool play) : GS_TopBar(kStateId, kBarrierUpdate | kBarrierRender | kBarrierEvents) {
  sceneName = kScene;
  missionPlay = play;
  buddyInfo.buddy = BuddyInfoPanel::kNoBuddy;
  menuFlags = MF_NO_CAMERA | MF_NO_RENDER | MF_NO_BACK;
  // Must come before the carousel is built: SetupCharacterCard, reached from OnEnter, asks these
  // materials for one per card.
  TeamCardMaterials::Get().Init();
  g_teamProfile = this;
}

GS_TeamProfile::~GS_TeamProfile() {
  // The scroll handler captures this screen, so it is cut off here; a cover flow still held
  // elsewhere would otherwise call into a destroyed object.
  carousel.connections.DisconnectAll();
  // Cleared only while it still names this object. If a second team screen was constructed before
  // this one is destroyed, the pointer already belongs to the newer one and must stay.
  if (g_teamProfile == this) g_teamProfile = nullptr;
}

void GS_TeamProfile::OnExit() {
  // Tracking is optional throughout this screen: with no live hub the event is just not emitted
  // and the rest goes on.
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenLeave.Emit(kScreenNumber);
  GS_TopBar::OnExit();
}

// ---- the builder

void GS_TeamProfile::OnActivate(std::int32_t uncovered) {
  GS_TopBar::OnActivate(uncovered);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenActivate.Emit(kScreenNumber);
}

// Builds the screen in an order later steps depend on: the scene, the arc, the carousel, the
// slots, the tabs with their grids, then the contents of the slots and the resting pose of the
// panels. Widgets a scene lacks stay null, which the ShowWidget and Enable helpers accept.
void GS_TeamProfile::OnEnter(std::int32_t) {
  KIV_LOG(kiv::kLogInfo, "[GS_TeamProfile] the team screen opens");
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigScreenEnter.Emit(kScreenNumber);
  // Read before the carousel's first refresh, which selects the lone first card's character.
  const std::int32_t current = Roster() ? Roster()->GetCurrentCharacterId() : 0;
  scene = LoadScene(kiv::String(kScene));
  if (scene) {
    if (const GUIManager* gui = GUIManager::Instance()) scene->SetSize(gui->screenSize);
    scene->Update(0);
  }
  const WidgetContainer* s = scene.get();
  main = FindAs<WidgetContainer>(s, "main");
  btnMissionInfo = ApplyDeviceLayout("btn_mission_info", FindAs<WidgetContainer>(s, "mc_info_btn").get());
  ShowWidget(btnMissionInfo, missionPlay);
  Enable(btnMissionInfo, missionPlay);

  teamContainer = FindAs<WidgetContainer>(main.get(), "mc_team");
  if (teamContainer) {
    const WidgetContainer* t = teamContainer.get();
    arc = FindAs<WidgetContainer>(t, "arc_team");
    seqLeftIn = FindAs<SequenceContainer>(t, "seq_left_in");
    seqLeftOut = FindAs<SequenceContainer>(t, "seq_left_out");
    seqRightIn = FindAs<SequenceContainer>(t, "seq_right_in");
    seqRightOut = FindAs<SequenceContainer>(t, "seq_right_out");
    seqLeftToRight = FindAs<SequenceContainer>(t, "seq_left_to_right");
    seqRightToLeft = FindAs<SequenceContainer>(t, "seq_right_to_left");
  }
  const WidgetContainer* a = arc.get();

  charDesc.root = FindAs<WidgetContainer>(a, "mc_char_desc");
  if (charDesc.root) {
    charDesc.name = FindAs<LabelWidget>(charDesc.root.get(), "txt_char_name");
    charDesc.type = FindAs<WidgetContainer>(charDesc.root.get(), "mc_char_type");
    charDesc.team = FindAs<WidgetContainer>(charDesc.root.get(), "mc_team_type");
    // The ability text lies beside the description box, not inside it, so the search starts from
    // the box's parent.
    const auto abilityBox = FindAs<WidgetContainer>(charDesc.root->GetParentPointer(), "mc_char_ability_desc");
    charDesc.ability = FindAs<TextAreaWidget>(abilityBox.get(), "txt_ability_desc");
  }
  levelUpPanel.Bind(FindAs<Widget>(a, "mc_char_data"));

  carousel.select = FindAs<WidgetContainer>(a, "mc_char_select");
  if (carousel.select) {
    const WidgetContainer* c = carousel.select.get();
    carousel.coverFlow = FindAs<CoverFlowContainer>(c, "cf_current_char");
    // The connection is recorded together with its signal so that the destructor can cut it.
    if (carousel.coverFlow)
      carousel.connections.Add(
          carousel.coverFlow->OnScroll,
          carousel.coverFlow->OnScroll->Connect([this](std::shared_ptr<CoverFlowContainer>) { OnCarouselChanged(); }));
    btnPrevChar = FindAs<ButtonContainer>(DeviceContainer("mc_prev_char", c).get(), "btn_prev_char");
    btnNextChar = FindAs<ButtonContainer>(DeviceContainer("mc_next_char", c).get(), "btn_next_char");
    // The cover flow holds only the scene's own cards here, so this picks the character of
    // whichever is centred, and selects it in the roster if owned. boosterSlots is still empty, so
    // the save inside RefreshSlots writes nothing over the equipped list.
    RefreshSlots();
  }

  // The carousel's cards: card 0 from the scene and its clones.
  if (carousel.coverFlow) {
    BuildCarouselCards();
    // Passes 0 where the arrow buttons pass 400, so the screen opens on the current character
    // without a scroll. kCentreCard must be a multiple of kCharacterCount: RefreshSlots takes the
    // card number modulo that count, and kCentreCard + 2 has to come out as character 2.
    carousel.coverFlow->SetCenteredItem(kCentreCard + current, 0);
  }

  RefreshSlots();
  charDesc.SetCharacter(carousel.selectedCharacter);
  levelUpPanel.SetCharacter(carousel.selectedCharacter);

  // The new slots are empty until ApplyCharacterBoosterSlots fills them further down. Calling
  // SaveBoosterSlots in between would overwrite the equipped list with empty entries.
  BuildBoosterSlots();
  hint = FindAs<Widget>(a, "mc_hint_3");
  ShowWidget(hint, false);
  BuildBuddySlots();

  // Has to precede BuildBoosterGrid, which looks for its scroll container inside
  // boostersTab.inner. The buddies tab below depends on the same order.
  BindTabPanels(true);
  BuildBoosterGrid();
  boosterInfo.Bind(DeviceContainer("mc_booster_info_popup", s));
  ShowWidget(boosterInfo.root, false);
  btnBoosters = FindAs<ButtonContainer>(boostersButton.inner.get(), "btn_boosters");
  btnBoostersClose = FindAs<ButtonContainer>(boostersTab.inner.get(), "btn_close");

  BindTabPanels(false);
  BuildBuddyGrid();
  buddyInfo.Bind(DeviceContainer("mc_buddy_info_popup", s));
  ShowWidget(buddyInfo.root, false);
  btnBuddies = FindAs<ButtonContainer>(buddiesButton.inner.get(), "btn_buddies");
  btnBuddiesClose = FindAs<ButtonContainer>(buddiesTab.inner.get(), "btn_close");

  btnPlay = ApplyDeviceLayout("btn_play", s);
  ShowWidget(btnPlay, missionPlay);
  // RefreshSlots ran before btnPlay was bound, so its own decision did not reach the button.
  // Ownership is therefore tested again here.
  Enable(btnPlay, missionPlay && Roster() && Owned(Roster()->GetCurrentCharacterId()));
  btnCharInfo = FindAs<ButtonContainer>(s, "btn_char_info");

  Setup setup;
  setup.caption = kiv::String("$STR_TEAM_SCREEN_TITLE");
  SetupContent(scene, setup);

  // The team's buddies from the roster's slots.
  BuddiesManager* buddies = BuddiesManager::Instance();
  for (std::size_t m = 0; m < buddySlots.size(); ++m) {
    TeamBuddySlot& slot = buddySlots[m];
    if (!slot.IsOpen()) continue;
    // The roster has two team slots; a scene with more leaves the others empty.
    BuddySlot* held = buddies && m < 2 ? &buddies->Slot(static_cast<std::int32_t>(m)) : nullptr;
    if (held && held->IsAssigned())
      slot.SetBuddy(held->GetName());
    else
      slot.Clear();
  }

  // RefreshSlots called this too, but at a time when there were no slots to fill. This call brings
  // the equipped boosters onto the screen.
  ApplyCharacterBoosterSlots(Roster() ? Roster()->GetCurrentCharacterId() : 0);
  // With instant set, the sequences are put at their end, yet panelState still becomes
  // kTransition. Events are thus refused until the first Update settles it to kTeamView.
  ShowTeamView(true, true);

  blockers = FindAs<WidgetContainer>(s, "blockers");
  UpdateTutorialLock();
  // On entry only the completed chapter counts, whereas UpdateTutorialLock also accepts a running
  // one. With the flag false here, a later UpdateTutorialLock during the chapter sees the change
  // from locked to unlocked and enables the empty slots.
  tutorialUnlocked = BuddyUseCompleted();
  Enable(backButton, tutorialUnlocked);

  const InventoryMgr* inventory = InventoryMgr::Instance();
  if (!tutorialUnlocked && inventory && inventory->GetItemCount(ItemBooster(kMagnet)) >= 1 && !boosterSlots.empty() &&
      boosterSlots.front().type == TeamBoosterSlot::kEmpty) {
    AddBoosterToSlots(kMagnet, -1);
    SaveBoosterSlots();
    RefreshBoosterViews();
  }
}

void GS_TeamProfile::BuildBoosterSlots() {
  boosterSlots.clear();
  const auto slots = FindAs<WidgetContainer>(arc.get(), "mc_slots_boosters");
  if (!slots) return;
  for (std::uint32_t i = 0; i < slots->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = slots->GetChildAt(i);
    // Children that are not containers are skipped without using up a number, as the index comes
    // from boosterSlots.size(). A label followed by two containers gives slots 0 and 1.
    if (!kiv::IsKindOf<WidgetContainer>(child.get())) continue;
    TeamBoosterSlot slot;
    // This index has three uses that must agree: the position in boosterSlots, the number in the
    // click targets' names, and the entry that SaveBoosterSlots writes in the equipped list.
    slot.Bind(static_cast<std::int32_t>(boosterSlots.size()), child);
    // The slot's button and its remove button get the same number; which handler BindButtons
    // attached tells the two clicks apart.
    NameAfterIndex(slot.btnSlot, slot.index);
    NameAfterIndex(slot.btnRemove, slot.index);
    slot.Clear();
    slot.SetSelected(false);
    slot.SetReplaceMark(false);
    boosterSlots.push_back(std::move(slot));
  }
}

void GS_TeamProfile::BuildBuddySlots() {
  buddySlots.clear();
  const auto slots = FindAs<WidgetContainer>(arc.get(), "mc_slots_buddies");
  if (!slots) return;
  for (std::uint32_t i = 0; i < slots->GetChildCount(); ++i) {
    const std::shared_ptr<Widget> child = slots->GetChildAt(i);
    if (!kiv::IsKindOf<WidgetContainer>(child.get())) continue;
    TeamBuddySlot slot;
    // Numbered like the booster slots, without gaps for other children. Position m here is slot m
    // in BuddiesManager, both when OnEnter reads the buddies and when SaveBuddySlots writes them.
    slot.Bind(static_cast<std::int32_t>(buddySlots.size()), child);
    NameAfterIndex(slot.btnSlot, slot.index);
    NameAfterIndex(slot.btnRemove, slot.index);
    slot.Clear();
    slot.SetSelected(false);
    ShowWidget(slot.replaceMark, false);
    buddySlots.push_back(std::move(slot));
  }
}

// Binds the background, the button and the tab of one side. Each call adds a handler to the
// background's sequence, so one call per side and scene is enough; a second on the same scene
// would run the handler twice.
void GS_TeamProfile::BindTabPanels(bool boosters) {
  const WidgetContainer* m = main.get();
  SlidePanel& bg = boosters ? boostersBg : buddiesBg;
  bg.Bind(DeviceContainer(boosters ? "mc_boosters_btn_bg" : "mc_buddies_btn_bg", m), "mc_bg", "seq_in", "seq_out");
  if (boosters) {
    boostersTitle = FindAs<LabelWidget>(bg.root.get(), "txt_lbl_boosters");
    boostersDeco = FindAs<Widget>(bg.root.get(), "mc_deco");
  } else {
    buddiesTitle = FindAs<LabelWidget>(bg.root.get(), "txt_lbl_buddies");
    buddiesDeco = FindAs<Widget>(bg.root.get(), "mc_deco");
  }
  if (bg.seqIn)
    // The connection lives as long as the sequence (the screen's scene).
    bg.seqIn->OnFinished->Connect([this, boosters](std::shared_ptr<SequenceContainer>) {
      if (boosters)
        OnBoosterBgShown();
      else
        OnBuddyBgShown();
    });
  (boosters ? boostersButton : buddiesButton)
      .Bind(DeviceContainer(boosters ? "mc_boosters_btn" : "mc_buddies_btn", m), "mc_btn", "seq_in", "seq_out");
  (boosters ? boostersTab : buddiesTab)
      .Bind(DeviceContainer(boosters ? "mc_boosters_tab" : "mc_buddies_tab", m), "mc_tab", "seq_in", "seq_out");
}

// Time freeze is offered only if one of the first three star goals has a time. Goals with timeS 0,
// 90 and 0 make it available; 0, 0 and 0 hide it, and so does having no current mission.
bool GS_TeamProfile::IsTimeFreezeHidden() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetMissionDefinition(missions->GetCurrentMission()) : nullptr;
  if (!mission) return true;
  const std::uint32_t goals = std::min<std::uint32_t>(mission->starGoalCount, 3);
  for (std::uint32_t i = 0; i < goals; ++i)
    if (mission->starGoals[i].timeS != 0) return false;
  return true;
}

void GS_TeamProfile::BuildBoosterGrid() {
  const bool timeFreezeHidden = IsTimeFreezeHidden();
  boosterScroll = FindAs<ScrollContainer>(boostersTab.inner.get(), "sc1");
  boosterGrid = FindAs<GridContainer>(boosterScroll.get(), "gc_booster_items");
  boosterCards.clear();
  if (!boosterGrid || boosterGrid->GetChildCount() == 0) return;
  // The scene's first card serves as card 0 and as the model for the others. Cards are cloned
  // after it has been filled, so each pass sets the icon, the marks and the number again instead
  // of relying on what the clone brought along.
  const std::shared_ptr<Widget> cardTemplate = boosterGrid->GetChildAt(0);
  const ConsumablesDB* table = ConsumablesDB::Instance();
  const auto newCard = [&](std::int32_t n) {
    if (n == 0) return cardTemplate;
    const std::shared_ptr<Widget> card = cardTemplate->Clone();
    card->SetName(kiv::SafeFormat("item_%d", n));
    boosterGrid->AddChild(card);
    return card;
  };
  std::int32_t n = 0;
  for (std::int32_t kind = 0; kind <= kTimeFreeze; ++kind) {
    const BoosterInfo* info = table ? table->GetBoosterInfo(kind) : nullptr;
    // Skipped kinds use no card number, so a card's position is not its kind. If kind 1 is a
    // skill, kind 2 lands on card 1. Code that needs the kind must read card.type.
    if (!info || info->skill || (kind == kTimeFreeze && timeFreezeHidden)) continue;
    BoosterItemCard card;
    card.Bind(n, newCard(n));
    NameAfterIndex(card.root, n);
    if (card.root) {
      card.type = kind;
      if (!info->iconButton.IsEmpty()) {
        if (card.icon) {
          card.icon->SetMovie(Sprite(info->iconButton.View()));
          card.icon->SetVisible(true);
        }
        ShowWidget(card.selected, false);
        ShowWidget(card.recommended, false);
        ShowWidget(card.locked, false);
        card.root->SetEnabled(true);
      } else {
        card.SetEmpty();
      }
      ShowWidget(FindAs<Widget>(card.label.get(), "m_active"), info->manualActivation);
      ShowWidget(FindAs<Widget>(card.label.get(), "m_passive"), !info->manualActivation);
      card.Refresh();
    }
    // The card is added even when it has no root, because its position in boosterCards must stay
    // equal to n, the number its click target carries.
    boosterCards.push_back(std::move(card));
    ++n;
  }
  // Hidden, empty cards follow the real ones and continue the numbering. Loops over boosterCards
  // meet them too, hence the kEmpty tests before a card is refreshed.
  for (std::int32_t spare = 0; spare < kSpareCards; ++spare, ++n) {
    BoosterItemCard card;
    card.Bind(n, newCard(n));
    NameAfterIndex(card.root, n);
    card.SetEmpty();
    ShowWidget(card.root, false);
    boosterCards.push_back(std::move(card));
  }
}

void GS_TeamProfile::BuildBuddyGrid() {
  buddyScroll = FindAs<ScrollContainer>(buddiesTab.inner.get(), "sc1");
  buddyGrid = FindAs<GridContainer>(buddyScroll.get(), "gc_buddy_items");
  buddyCards.clear();
  if (!buddyGrid || buddyGrid->GetChildCount() == 0) return;
  const std::shared_ptr<Widget> cardTemplate = buddyGrid->GetChildAt(0);
  const auto newCard = [&](std::int32_t n) {
    if (n == 0) return cardTemplate;
    const std::shared_ptr<Widget> card = cardTemplate->Clone();
    card->SetName(kiv::SafeFormat("item_%d", n));
    buddyGrid->AddChild(card);
    return card;
  };
  std::int32_t n = 0;
  if (const BuddiesManager* buddies = BuddiesManager::Instance()) {
    for (const BuddyEntity* buddy : buddies->Registered()) {
      BuddyItemCard card;
      card.Bind(n, newCard(n));
      NameAfterIndex(card.root, n);
      // The qualified call fixes which GetName is used. Cards and slots are matched by comparing
      // these strings, so it has to be the same name that a BuddySlot returns for its buddy.
      card.SetBuddy(buddy->Entity::GetName());
      buddyCards.push_back(std::move(card));
      ++n;
    }
  }
  for (std::int32_t spare = 0; spare < kSpareCards; ++spare, ++n) {
    BuddyItemCard card;
    card.Bind(n, newCard(n));
    NameAfterIndex(card.root, n);
    card.SetPlaceholder();
    ShowWidget(card.root, false);
    buddyCards.push_back(std::move(card));
  }
}

void GS_TeamProfile::SetupCharacterCard(const std::shared_ptr<Widget>& card, std::int32_t character) {
  const auto holder = FindAs<WidgetContainer>(kiv::Cast<WidgetContainer>(card.get()), "mc_char");
  if (!holder) return;
  const kiv::String name = CharactersManager::GetCharacterName(character);
  const PreRenderManager* icons = PreRenderManager::Instance();
  const PreRenderIcon icon = icons ? icons->Find(name, kiv::String()) : PreRenderIcon();
  const std::int32_t state = StateOf(character);
  // A cloned card arrives with the picture of the card it was copied from, so the holder is
  // emptied before the new picture goes in.
  holder->RemoveAllChildren();
  // States 0 and 1 have a material of their own; all others share that of state 2, so a state of 5
  // asks for ForState(2).
  holder->AddChild(PreRenderManager::CreateIcon(
      icon, name, TeamCardMaterials::Get().ForState(state == 0 || state == 1 ? state : 2), 1));
  holder->SetVisible(true);
}

// ---- the screen's operations

bool GS_TeamProfile::HandleEvent(EventRecord& event) {
  // Keeps input away from the top bar and the buttons while panels move. The handlers that change
  // panels test kTransition themselves as well, as ShowBoostersTab and ShowBuddiesTab choose their
  // sequences by the state they start from.
  if (panelState == kTransition) return false;
  return GS_TopBar::HandleEvent(event);
}

void GS_TeamProfile::Update(std::uint32_t ms) {
  GS_TopBar::Update(ms);
  // A scene without the awaited sequence ends the slide at once rather than never.
  if (panelState == kTransition &&
      (!awaitedSequence ||
       (!awaitedSequence->IsCycled() && awaitedSequence->GetElapsed() >= awaitedSequence->GetDuration()))) {
    // Reached once the elapsed time is at least the duration. The awaited sequence must not be
    // cycled: a cycled one does not pass the test above, panelState would stay kTransition and
    // HandleEvent would go on refusing input.
    panelState = nextPanelState;
    awaitedSequence.reset();
  }
  if (AchievementNotifier* notifier = AchievementNotifier::Instance()) notifier->CheckNewlyCompleted();
}

void GS_TeamProfile::Show() {
  GS_Menu::Show();
  if (GameLevel* level = GameLevel::Current())
    if (auto* cameras = kiv::Cast<CameraMgr>(level->GetCameraObserver())) cameras->SetCameraAtPriority(8, true, 0);
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) {
    pointcuts->EnterSection(kiv::String("team_profile"));
    pointcuts->EnterSection(kiv::String("video_promo"));
  }
}

// Connects the slots and cards that exist at the moment of the call, so it needs the widgets and
// vectors OnEnter builds. Slots or cards made afterwards would have no handlers; the carousel's
// cards can be rebuilt later because they get none here.
void GS_TeamProfile::BindButtons() {
  GS_TopBar::BindButtons();
  ConnectClick(btnMissionInfo, [this] { OnMissionInfo(); });
  ConnectClick(btnPlay, [this] { OnPlay(); });
  ConnectClick(btnBoosters, [this] { OnBoostersTab(); });
  ConnectClick(btnBoostersClose, [this] { OnBoostersTabClose(); });
  ConnectClick(btnBuddies, [this] { OnBuddiesTab(); });
  ConnectClick(btnBuddiesClose, [this] { OnBuddiesTabClose(); });
  ConnectClick(btnPrevChar, [this] { OnPrevCharacter(); });
  ConnectClick(btnNextChar, [this] { OnNextCharacter(); });
  // A slot's or card's handler reads its index from the click target's name.
  const auto byName = [this](const std::shared_ptr<ButtonContainer>& button,
                             void (GS_TeamProfile::*handler)(std::string_view)) {
    if (!button || button->GetSensors().empty()) return;
    // Held weakly, since the handler is kept for the very button that owns this sensor and should
    // not prolong its life. The name is read at the click, not when the handler is connected.
    const std::weak_ptr<SensorWidget> target = button->GetSensors().front();
    ConnectClick(button, [this, target, handler] {
      if (const std::shared_ptr<SensorWidget> sender = target.lock()) (this->*handler)(sender->GetName().View());
    });
  };
  for (TeamBoosterSlot& slot : boosterSlots) {
    byName(slot.btnSlot, &GS_TeamProfile::OnBoosterSlot);
    byName(slot.btnRemove, &GS_TeamProfile::OnBoosterSlotRemove);
    // Touches only open, empty slots: these wait for the tutorial lock, while a filled slot keeps
    // the state it has. EnableEmptySlots applies the same test when the lock opens later.
    if (slot.type == TeamBoosterSlot::kEmpty && slot.container && slot.IsOpen()) Enable(slot.btnSlot, tutorialUnlocked);
  }
  for (TeamBuddySlot& slot : buddySlots) {
    byName(slot.btnSlot, &GS_TeamProfile::OnBuddySlot);
    byName(slot.btnRemove, &GS_TeamProfile::OnBuddySlotRemove);
    if (slot.buddyName.IsEmpty()) Enable(slot.btnSlot, tutorialUnlocked);
  }
  for (const BoosterItemCard& card : boosterCards) byName(card.root, &GS_TeamProfile::OnBoosterCard);
  ConnectClick(boosterInfo.btnBuy, [this] { OnBoosterBuy(); });
  ConnectClick(boosterInfo.btnEquip, [this] { OnBoosterEquip(); });
  ConnectClick(boosterInfo.btnEquipped, [this] { OnBoosterEquipped(); });
  for (const BuddyItemCard& card : buddyCards) byName(card.root, &GS_TeamProfile::OnBuddyCard);
  ConnectClick(buddyInfo.btnBuy, [this] { OnBuddyBuy(); });
  ConnectClick(buddyInfo.btnEquip, [this] { OnBuddyEquip(); });
  ConnectClick(boosterInfo.btnClose, [this] { OnBoosterInfoClose(); });
  ConnectClick(buddyInfo.btnClose, [this] { OnBuddyInfoClose(); });
  ConnectClick(levelUpPanel.btnLevelUp, [this] { OnLevelUp(); });
  ConnectClick(levelUpPanel.btnBuy, [this] { OnBuyCharacter(); });
  ConnectClick(btnCharInfo, [this] { OnCharacterInfo(); });
}

// Moves a widget from its present parent into a sequence, which then animates it. With atEnd the
// sequence is set to its last moment and paused, otherwise it plays. Without a sequence the widget
// is only taken out of its parent.
void GS_TeamProfile::AttachToSequence(const std::shared_ptr<Widget>& widget,
                                      const std::shared_ptr<SequenceContainer>& sequence, bool atEnd) {
  if (!widget) return;
  // Keeps the widget alive between RemoveChild and AddChild, when no container holds it.
  const std::shared_ptr<Widget> keep = widget;
  if (const std::shared_ptr<WidgetContainer> parent = keep->GetParent()) parent->RemoveChild(keep);
  if (!sequence) return;
  sequence->AddChild(keep);
  if (atEnd) {
    sequence->SetElapsed(sequence->GetDuration());
    sequence->SetPaused(true);
  } else {
    sequence->Play();
  }
  sequence->Sample();
}

// Returns to the team view; fromBoosters names the tab being left and so the side from which the
// arc comes back. That tab's button and background jump to their end pose, the other pair slides
// in, and the other tab is set to its hidden end. With instant nothing slides.
void GS_TeamProfile::ShowTeamView(bool fromBoosters, bool instant) {
  const std::shared_ptr<SequenceContainer>& arcSequence = fromBoosters ? seqRightIn : seqLeftIn;
  SlidePanel& tab = fromBoosters ? boostersTab : buddiesTab;
  SlidePanel& button = fromBoosters ? boostersButton : buddiesButton;
  SlidePanel& bg = fromBoosters ? boostersBg : buddiesBg;
  SlidePanel& otherButton = fromBoosters ? buddiesButton : boostersButton;
  SlidePanel& otherBg = fromBoosters ? buddiesBg : boostersBg;
  SlidePanel& otherTab = fromBoosters ? buddiesTab : boostersTab;
  AttachToSequence(arc, arcSequence, instant);
  AttachToSequence(tab.inner, tab.seqOut, instant);
  AttachToSequence(button.inner, button.seqIn, true);
  AttachToSequence(bg.inner, bg.seqIn, true);
  AttachToSequence(otherButton.inner, otherButton.seqIn, instant);
  AttachToSequence(otherBg.inner, otherBg.seqIn, instant);
  AttachToSequence(otherTab.inner, otherTab.seqOut, true);
  // Only the arc's sequence decides when the transition is over; the other panels are not waited
  // for. Without it Update settles the state on its next call.
  awaitedSequence = arcSequence;
  Enable(btnBoosters, true);
  Enable(btnBuddies, true);
  panelState = kTransition;
  nextPanelState = kTeamView;
}

// Opening a tab hides the other side's title and decoration; they return here, after the
// background has slid in. The test leaves them alone if a tab has been requested in the meantime.
void GS_TeamProfile::OnBoosterBgShown() {
  if (nextPanelState != kTeamView) return;
  ShowWidget(boostersTitle, true);
  ShowWidget(boostersDeco, true);
}

void GS_TeamProfile::OnBuddyBgShown() {
  if (nextPanelState != kTeamView) return;
  ShowWidget(buddiesTitle, true);
  ShowWidget(buddiesDeco, true);
}

void GS_TeamProfile::EnableEmptySlots() {
  for (TeamBoosterSlot& slot : boosterSlots)
    if (slot.type == TeamBoosterSlot::kEmpty && slot.container && slot.IsOpen()) Enable(slot.btnSlot, true);
  for (TeamBuddySlot& slot : buddySlots)
    if (slot.buddyName.IsEmpty()) Enable(slot.btnSlot, true);
}

void GS_TeamProfile::UpdateTutorialLock() {
  const bool completed = BuddyUseCompleted();
  const bool running = ChapterRunning();
  // The blockers are removed for good, not hidden, so this happens only once the chapter is
  // completed or running. On a later call the container is already empty and nothing changes.
  if (blockers && (completed || running)) blockers->RemoveAllChildren();
  levelUpPanel.UpdateButtonLock();
  const bool was = tutorialUnlocked;
  tutorialUnlocked = completed || running;
  Enable(backButton, tutorialUnlocked);
  // Compares with the earlier value so that the slots are enabled only at the change from locked
  // to unlocked, not on each call.
  if (tutorialUnlocked && !was) EnableEmptySlots();
}

// ---- character selection and booster slots

std::int32_t GS_TeamProfile::SlotCapacity(std::int32_t level) {
  switch (level) {
    case 1:
    case 2:
      return 1;
    case 3:
    case 4:
      return 2;
    default:
      return 3;
  }
}

// Brings the screen in line with the centred card. It does its work only when the character
// changes, so calling it again with the same character centred costs nothing and saves nothing.
void GS_TeamProfile::RefreshSlots() {
  const std::int32_t centred = carousel.select && carousel.coverFlow ? carousel.coverFlow->GetCenteredItem() : -1;
  // Stored before the early returns, because OnCarouselChanged compares against it to tell a new
  // card from mere movement.
  carousel.centredCard = centred;
  if (centred < 0) {
    carousel.selectedCharacter = CharacterCarousel::kNoCharacter;
    return;
  }
  // Each character appears on several cards: card kCharacterCount + 2 shows character 2, like card
  // 2. Moving between two cards of one character is therefore no change.
  const std::int32_t character = centred % CharactersManager::kCharacterCount;
  if (character == carousel.selectedCharacter) return;
  // Comes before the new character is applied. The slots still show the earlier loadout, and
  // ApplyCharacterBoosterSlots below refills them from the list, so unsaved changes would be lost.
  SaveBoosterSlots();
  carousel.selectedCharacter = character;
  const bool owned = Owned(character);
  Enable(btnPlay, owned && missionPlay);
  // Browsing to a character that is not owned leaves the roster's current character as it was;
  // only an owned one is selected and gets its tutorial chapter.
  if (owned) {
    TutorialHooks::Get().StartCharacterChapter(character);
    if (CharactersManager* roster = Roster()) roster->SelectCharacter(character);
  }
  levelUpPanel.SetCharacter(character);
  charDesc.SetCharacter(character);
  boosterInfo.SetBooster(boosterInfo.type, character);
  ApplyCharacterBoosterSlots(character);
  for (BoosterItemCard& card : boosterCards)
    if (card.type != BoosterItemCard::kEmpty) card.Refresh();
  const TeamBoosterSlot* holding = nullptr;
  // Only a slot with at least one unit counts as holding the booster. Without one RefreshButtons
  // receives null.
  for (const TeamBoosterSlot& slot : boosterSlots)
    if (slot.type == boosterInfo.type && slot.count > 0) holding = &slot;
  boosterInfo.RefreshButtons(holding);
  if (selectedBoosterSlot != -1) {
    const auto index = static_cast<std::size_t>(selectedBoosterSlot);
    // A slot open for the last character may be closed for this one. The selection is dropped
    // then, so that PlaceBooster does not aim at a closed slot.
    if (index >= boosterSlots.size() || !boosterSlots[index].container || !boosterSlots[index].IsOpen()) {
      if (index < boosterSlots.size()) boosterSlots[index].SetSelected(false);
      selectedBoosterSlot = -1;
    }
  }
  if (IsWidgetShown(buddyInfo.root.get())) buddyInfo.RefreshButtons();
}

void GS_TeamProfile::ApplyCharacterBoosterSlots(std::int32_t character) {
  const CharactersManager* roster = Roster();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(character) : nullptr;
  // As many slots open as characters of this team are owned: with two owned, slots 0 and 1 open
  // and slot 2 stays closed.
  const auto open = static_cast<std::size_t>(info ? roster->GetOwnedCharactersOfTeam(info->team).size() : 0);
  const std::int32_t capacity = SlotCapacity(roster ? roster->GetCharacterLevel(character) : 1);
  BoosterInventory* list = EquippedList();
  // Works on the equipped list itself, not just on the display. The type stays in the entry, but a
  // count of 0 makes the loop below show the slot as empty.
  if (list && IsTimeFreezeHidden())
    for (BoosterInventoryEntry& entry : list->entries)
      if (entry.type == kTimeFreeze) entry.count = 0;
  const bool owned = Owned(character);
  for (std::size_t i = 0; i < boosterSlots.size(); ++i) {
    TeamBoosterSlot& slot = boosterSlots[i];
    if (!owned) {
      // For a character that is not owned the slots are only locked; this branch neither clears
      // them nor changes the equipped list.
      slot.SetLocked(true);
      continue;
    }
    if (i < open) {
      slot.SetLocked(false);
      slot.capacity = capacity;
      BoosterInventoryEntry entry;
      if (list && i < list->entries.size()) entry = list->entries[i];
      // The character's level caps what is shown: with capacity 1, an entry of 3 becomes 1. The
      // next SaveBoosterSlots writes the smaller number into the list.
      const std::int32_t n = std::min(capacity, entry.count);
      if (n == 0 || entry.type == TeamBoosterSlot::kEmpty) {
        slot.Clear();
      } else {
        slot.SetBooster(entry.type);
        slot.SetCount(n);
      }
      continue;
    }
    // A slot beyond the open ones gives up its booster in the list too. Kind 8 with count 0 is how
    // SaveBoosterSlots writes an empty slot.
    if (slot.type != TeamBoosterSlot::kEmpty && list) list->Set(static_cast<std::uint32_t>(i), 8, 0);
    slot.Clear();
    slot.SetLocked(true);
  }
}

void GS_TeamProfile::AddBoosterToSlots(std::int32_t kind, std::int32_t slotIndex) {
  if (boosterSlots.empty()) return;
  // A slot that already has this kind takes the new unit whatever slotIndex says, which keeps a
  // kind from being spread over two slots by this route.
  for (TeamBoosterSlot& slot : boosterSlots) {
    if (slot.type != kind) continue;
    slot.SetCount(slot.count + 1);
    PrepareRunBoosters();
    Sound("ui_boosterEquipped");
    return;
  }
  TeamBoosterSlot* target = nullptr;
  // -1 means the first open, empty slot; another number names the slot directly. If neither finds
  // a target, nothing changes and no sound is played.
  if (slotIndex == -1) {
    for (TeamBoosterSlot& slot : boosterSlots)
      if (slot.container && slot.IsOpen() && slot.type == TeamBoosterSlot::kEmpty) {
        target = &slot;
        break;
      }
  } else if (slotIndex >= 0 && static_cast<std::size_t>(slotIndex) < boosterSlots.size()) {
    target = &boosterSlots[static_cast<std::size_t>(slotIndex)];
  }
  if (!target) return;
  target->SetBooster(boosterInfo.type);
  target->SetCount(1);
  Enable(target->btnSlot, true);
  PrepareRunBoosters();
  Sound("ui_boosterEquipped");
}

void GS_TeamProfile::SaveBoosterSlots() {
  BoosterInventory* list = EquippedList();
  if (!list) return;
  for (const TeamBoosterSlot& slot : boosterSlots) {
    const bool empty = slot.type == TeamBoosterSlot::kEmpty;
    // Writes each slot, locked and empty ones included, so the list does not keep entries the
    // screen no longer shows. An empty slot is stored as kind 8 with count 0.
    list->Set(static_cast<std::uint32_t>(slot.index), empty ? 8 : slot.type, empty ? 0 : slot.count);
  }
}

// Meant as the last step after a change to slots, character or purchases. Panels that are not
// shown are skipped; they get their contents when they are next opened. Contents are set before
// the buttons, whose state depends on them.
void GS_TeamProfile::RefreshBoosterViews() {
  for (TeamBoosterSlot& slot : boosterSlots) slot.RefreshCount();
  if (IsWidgetShown(boosterInfo.root.get())) {
    boosterInfo.SetBooster(boosterInfo.type, carousel.selectedCharacter);
    const TeamBoosterSlot* holding = nullptr;
    for (const TeamBoosterSlot& slot : boosterSlots)
      if (slot.type == boosterInfo.type) {
        holding = &slot;
        break;
      }
    boosterInfo.RefreshButtons(holding);
  }
  if (IsWidgetShown(buddyInfo.root.get())) {
    buddyInfo.SetBuddy(buddyInfo.buddyName);
    buddyInfo.RefreshButtons();
  }
}

void GS_TeamProfile::OnCarouselChanged() {
  // The signal comes while the flow scrolls, so it is acted on only when another card has reached
  // the centre. RefreshSlots then stores that card, which limits the sound to one per card.
  if (!carousel.coverFlow || carousel.coverFlow->GetCenteredItem() == carousel.centredCard) return;
  RefreshSlots();
  Sound("ui_switchCharacter");
}

// ---- handlers

void GS_TeamProfile::OnMissionInfo() {
  auto info = std::make_shared<GS_PopUpMissionInfo>(kiv::String("info"), false);
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(info, GS_PopUpMissionInfo::kPriority, kPopUpLayer);
}
void GS_TeamProfile::OnPlay() {
  Sound("ui_playMission");
  const std::int32_t character = carousel.selectedCharacter;
  std::vector<std::int32_t> recommended = RecommendedCharacters();
  // An empty list means no mission or no suggestion, and play starts at once. It also starts when
  // the chosen character is among those recommended; otherwise the pop-up asks first.
  if (recommended.empty() || std::find(recommended.begin(), recommended.end(), character) != recommended.end()) {
    StartMission();
    return;
  }
  *recommendationAnswer = 0;
  // The answer is shared between the pop-up and this screen. It is set to 0 just before, so an
  // answer left from an earlier pop-up cannot start the mission when this one closes.
  auto popUp = std::make_shared<GS_PopUpRecommendedCharacter>(std::move(recommended), recommendationAnswer);
  // Drops the connection to an earlier pop-up, so that only the closing of the newest one is acted
  // on.
  recommendationConnection.DisconnectAll();
  recommendationConnection +=
      popUp->closedSignal.Connect([this](const std::shared_ptr<GS_PopUp>&) { OnRecommendedCharacterClosed(); });
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp, 0, kPopUpLayer);
}

bool GS_TeamProfile::PressMainButton() {
  // Applies the same conditions as a real click: a hidden or disabled Play button cannot be
  // triggered by key, and false tells the caller that nothing was done.
  if (!btnPlay || !btnPlay->IsVisible() || !btnPlay->IsEnabled()) return false;
  OnPlay();
  return true;
}

void GS_TeamProfile::OnRecommendedCharacterClosed() {
  if (*recommendationAnswer == GS_PopUpRecommendedCharacter::kPlay) StartMission();
}

void GS_TeamProfile::AddCharactersOfType(std::int32_t type, std::vector<std::int32_t>& list) {
  // Character ids are team * 3 + type, so a row holds the ids with the same remainder by 3: type 1
  // gives 1, 7 and 4. The order of a row is the order in which the characters are recommended.
  // Those already listed are not repeated.
  static constexpr std::int32_t kByType[3][3] = {{0, 6, 3}, {1, 7, 4}, {2, 8, 5}};
  if (type < 0 || type > 2) return;
  for (const std::int32_t id : kByType[type])
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// Collects the characters that could earn the stars still missing, in goal order and without
// repeats. With all goals earned, or no mission, the list is empty and OnPlay asks nothing.
std::vector<std::int32_t> GS_TeamProfile::RecommendedCharacters() {
  std::vector<std::int32_t> list;
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetMissionDefinition(missions->GetCurrentMission()) : nullptr;
  if (!mission) return list;
  const MissionState* state = missions->GetMissionState(mission->index);
  const std::uint64_t earned = state ? state->stars : 0;
  const auto add = [&list](std::int32_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
  };
  bool unrestricted = false;
  const std::uint32_t goals = std::min<std::uint32_t>(mission->starGoalCount, 3);
  for (std::uint32_t i = 0; i < goals; ++i) {
    // Stars are a bit mask by star id. With earned at 5, binary 101, goals for stars 0 and 2 are
    // skipped and the one for star 1 still counts.
    const StarGoal& goal = mission->starGoals[i];
    // The level data keeps star ids within 0 to 2.
    if (goal.starId < 0 || goal.starId > 2 || (earned & (1u << goal.starId)) != 0) continue;
    if (goal.characterId == CharacterCarousel::kNoCharacter) {
      // Without a fixed character, 4 for both team and type marks a goal open to everyone. It is
      // only remembered here, so that goals with real demands come first in the list.
      if (goal.team == 4 && goal.characterType == 4) unrestricted = true;
    } else if (goal.characterId >= 0 && goal.characterId <= 8) {
      add(goal.characterId);
    }
    // Team and type each add their own group, so a goal naming both gives their union: team 0 with
    // type 1 lists 0, 1, 2 and then 7 and 4, as 1 is already there. A type outside 0 to 2 adds
    // nothing.
    if (goal.team >= 0 && goal.team <= 2)
      for (std::int32_t k = 0; k < 3; ++k) add(goal.team * 3 + k);
    AddCharactersOfType(goal.characterType, list);
  }
  // An open goal falls back on the mission's hint: a hint of 0 to 2 adds the three characters of
  // that type, another value adds all nine.
  if (unrestricted) {
    if (mission->missionHint >= 0 && mission->missionHint <= 2) {
      AddCharactersOfType(mission->missionHint, list);
    } else {
      for (std::int32_t type = 0; type < 3; ++type) AddCharactersOfType(type, list);
    }
  }
  return list;
}

kiv::String GS_TeamProfile::MissionScene() {
  const MissionManager* missions = MissionManager::Instance();
  const LevelDefinition* mission = missions ? missions->GetMissionDefinition(missions->GetCurrentMission()) : nullptr;
  // -1 stands for a missing mission or location. Ids 0 to 3 are read from kZoneCodes one place
  // further on, so location 2 uses entry 3. Anything else gives an empty name, which StartMission
  // refuses.
  const std::int32_t location = mission && mission->location ? mission->location->id : -1;
  if (location < 0 || location > 3) return kiv::String();
  return kiv::SafeFormat("%s.bmirel", LoadingJob::kZoneCodes[location + 1]);
}

void GS_TeamProfile::StartMission() {
  const kiv::String scene = MissionScene();
  if (scene.IsEmpty()) {
    // ".bmirel" would leave the loading screen waiting for ever.
    const MissionManager* missions = MissionManager::Instance();
    KIV_LOG(kiv::kLogError, "[GS_TeamProfile] mission %d has no location to load; it is not started",
            missions ? missions->GetCurrentMission() : 0);
    return;
  }
  // The loadout goes to the managers before the load is requested, as the slots on this screen are
  // not passed along with the scene's name.
  SaveBuddySlots();
  SaveBoosterSlots();
  PrepareRunBoosters();
  KIV_LOG(kiv::kLogInfo, "[GS_TeamProfile] start the mission: '%s'", scene.CStr());
  Services().StartLoad(scene, GS_Loading::kLevel);
}

void GS_TeamProfile::SaveBuddySlots() {
  BuddiesManager* buddies = BuddiesManager::Instance();
  if (!buddies) return;
  // The roster holds two buddy slots, as many as the screen.
  constexpr std::size_t kRosterSlots = 2;
  // Mirrors the screen into the roster: an open slot with a buddy is placed, a closed or empty one
  // is cleared, so a buddy removed here does not stay equipped there.
  for (std::size_t j = 0; j < buddySlots.size() && j < kRosterSlots; ++j) {
    const TeamBuddySlot& slot = buddySlots[j];
    const auto index = static_cast<std::int32_t>(j);
    if (slot.container && slot.IsOpen() && !slot.buddyName.IsEmpty()) {
      buddies->PlaceBuddyInSlot(index, slot.buddyName);
    } else {
      buddies->Slot(index).Clear();
    }
  }
}

// Turns the open, filled slots into the set of boosters for the run, keyed by kind, and replaces
// the previous set as a whole. It also saves the slots and refreshes the cards, so callers
// changing a slot need not do that separately.
void GS_TeamProfile::PrepareRunBoosters() {
  std::map<std::int32_t, BoosterMgr::EquippedBooster> run;
  std::int32_t activations = 0;
  const ConsumablesDB* table = ConsumablesDB::Instance();
  for (std::size_t p = 0; p < boosterSlots.size(); ++p) {
    const TeamBoosterSlot& slot = boosterSlots[p];
    if (!slot.container || !slot.IsOpen() || slot.type == TeamBoosterSlot::kEmpty) continue;
    BoosterMgr::EquippedBooster entry;
    entry.count = slot.count;
    // One flag per unit, all false. The lower limit of 0 matters because a negative count
    // converted to size_t would ask for an enormous vector.
    entry.freeUnits.assign(static_cast<std::size_t>(std::max(slot.count, 0)), false);
    entry.profileIndex = static_cast<std::int32_t>(p);
    const BoosterInfo* info = table ? table->GetBoosterInfo(slot.type) : nullptr;
    // Buttons go to manually activated boosters in slot order until kButtonSlots are used up. With
    // manual, passive, manual in the slots, the first gets button 0 and the third button 1, if
    // there are that many; the passive one keeps the default.
    if (activations < BoosterMgr::kButtonSlots && info && info->manualActivation) entry.buttonSlot = activations++;
    // A second slot of a kind already listed adds nothing: the first slot's entry stays.
    run.emplace(slot.type, std::move(entry));
  }
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->Equipped() = std::move(run);
  SaveBoosterSlots();
  for (BoosterItemCard& card : boosterCards)
    if (card.type != BoosterItemCard::kEmpty) card.Refresh();
}

// ---- the actions

namespace {

constexpr std::int32_t kSpendBooster = 7;
constexpr std::int32_t kSpendCharacter = 11;
constexpr std::int32_t kSpendCharacterLevel = 12;
constexpr std::int32_t kSpendBuddy = 13;
constexpr std::int32_t kLevelUpPopUpKind = 31;
constexpr std::int32_t kLevelUpPriority = 9;
constexpr std::int32_t kNotEnoughCurrencyPriority = 14;
constexpr std::int32_t kInfoPopUpKind = 4;

bool Visible(const std::shared_ptr<Widget>& widget) { return widget && widget->IsVisible(); }

void ScrollTo(const std::shared_ptr<ScrollContainer>& scroll, const std::shared_ptr<Widget>& child, std::uint32_t ms) {
  if (scroll && child) scroll->ScrollToChild(child, ms);
}

// The shop's price of a booster kind; -1 when the shop does not sell it.
std::int32_t BoosterShopPrice(std::int32_t kind) {
  // No manager and no entry both give -1, which OnBoosterBuy refuses. A listed price of 0 is
  // different and can be bought.
  const BoosterMgr* boosters = BoosterMgr::Instance();
  if (!boosters) return -1;
  const auto found = boosters->Prices().find(kind);
  return found == boosters->Prices().end() ? -1 : found->second;
}

// Takes the soft-currency price: 0 when paid, else the missing amount.
std::int32_t Pay(std::int32_t price, std::int32_t reason) {
  CurrencyManager* currencies = CurrencyManager::Instance();
  // Without a currency manager the whole price counts as missing, so the caller grants nothing.
  // Callers must grant only on 0: with a price of 100 and 70 available, the result is 30.
  if (!currencies) return price;
  return currencies->Spend(CurrencyManager::kSoftCurrency, price, reason, false);
}

bool RunningChapterIs(std::string_view chapter) { return TutorialHooks::Get().CurrentChapter().View() == chapter; }

void QueuePopUp(const std::shared_ptr<GS_PopUp>& popUp, std::int32_t priority) {
  // Without a gate the pop-up is dropped, as nothing else holds it.
  if (PopUpGate* gate = PopUpGate::Instance()) gate->AddPopUp(popUp, priority, GS_PopUp::kPopUpLayer);
}

// The localized name of a character for the congratulation (empty for an id beyond the roster).
kiv::String CharacterDisplayName(std::int32_t character) {
  static const char* const kNames[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                       "Grumbar", "Umbrax", "Cressa", "Torvek"};
  // The limit equals the number of names below, whose order must follow the character ids.
  if (character < 0 || character >= 9) return kiv::String();
  std::string upper = kNames[character];
  // Converts plain ASCII letters by hand, so the device's locale has no influence on the key:
  // character 0 gives "STR_CHAR_NAME_VEXIL".
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const kiv::String key = kiv::SafeFormat("STR_CHAR_NAME_%s", upper);
  return hud_text::Lookup(key.CStr());
}

}  // namespace

std::optional<std::size_t> GS_TeamProfile::ClickIndex(std::string_view name, std::size_t count, const char* list) {
  std::size_t value = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data(), end, value);
  // The whole name has to be a number below count. With 10 cards "7" passes, while "12", "7x",
  // "-1" and an empty name are refused. An overflowing number is reported through error. Handlers
  // can then index their vector without another check.
  if (name.empty() || error != std::errc() || stop != end || value >= count) {
    KIV_LOG(kiv::kLogWarning, "[GS_TeamProfile] a click from '%.*s' names no %s of %zu; ignored",
            static_cast<int>(name.size()), name.data(), list, count);
    return std::nullopt;
  }
  return value;
}

// Cards lie three to a row, so card 7 is in column 1, where the info panel's arrow must point. A
// kind without a card gives column 0.
std::int32_t GS_TeamProfile::BoosterArrowColumn(std::int32_t kind) const {
  for (std::size_t i = 0; i < boosterCards.size(); ++i)
    if (boosterCards[i].type == kind) return static_cast<std::int32_t>(i % 3);
  return 0;
}

// Looks at the type only, not at the count. The pointer leads into boosterSlots and must not be
// kept across a rebuild of that vector.
const TeamBoosterSlot* GS_TeamProfile::SlotHolding(std::int32_t kind) const {
  for (const TeamBoosterSlot& slot : boosterSlots)
    if (slot.type == kind) return &slot;
  return nullptr;
}

void GS_TeamProfile::SelectBoosterCardsOf(std::int32_t kind) {
  for (std::size_t i = 0; i < boosterCards.size(); ++i) {
    BoosterItemCard& card = boosterCards[i];
    if (card.type != kind) continue;
    if (card.root) ShowWidget(card.selected, true);
    ScrollTo(boosterScroll, card.root, 200);
    // Buying and equipping act on selectedBoosterCard, so opening the panel from a slot has to set
    // it just as tapping the card does.
    selectedBoosterCard = i;
  }
}

// Only marks and scrolls; unlike the booster version it leaves the selected card alone, since
// buying and equipping a buddy work from buddyInfo. Spare cards have no name and are skipped.
void GS_TeamProfile::MarkBuddyCardsOf(const kiv::String& name) {
  for (BuddyItemCard& card : buddyCards) {
    if (card.buddyName.IsEmpty() || card.buddyName != name) continue;
    if (card.root) ShowWidget(card.bgSelected, true);
    ScrollTo(buddyScroll, card.root, 200);
  }
}

void GS_TeamProfile::BringBuddyPanelToFront() {
  if (!buddyInfo.root) return;
  const std::shared_ptr<Widget> keep = buddyInfo.root;
  if (const std::shared_ptr<WidgetContainer> parent = keep->GetParent()) {
    // Removing and adding again makes the panel its parent's last child, which puts it in front of
    // its siblings.
    parent->RemoveChild(keep);
    parent->AddChild(keep);
  }
}

void GS_TeamProfile::ArmTabShown(bool boosters) {
  const std::shared_ptr<SequenceContainer>& sequence = (boosters ? boostersTab : buddiesTab).seqIn;
  if (!sequence) return;
  // Replaces an earlier handler that has not run yet, so the panel is shown once per opening. This
  // concerns the tab's sequence; the handler BindTabPanels put on the background's sequence is not
  // affected.
  sequence->OnFinished->DisconnectAll();
  sequence->OnFinished->Connect([this, boosters](std::shared_ptr<SequenceContainer>) {
    if (boosters)
      OnBoosterTabShown();
    else
      OnBuddyTabShown();
  });
}

void GS_TeamProfile::OnBoosterTabShown() {
  ShowWidget(boosterInfo.root, true);
  // The handler works once. Left connected, it would also show the info panel the next time the
  // tab opens through its button, when no filled slot was tapped.
  if (boostersTab.seqIn) boostersTab.seqIn->OnFinished->DisconnectAll();
}

void GS_TeamProfile::OnBuddyTabShown() {
  BringBuddyPanelToFront();
  ShowWidget(buddyInfo.root, true);
  if (buddiesTab.seqIn) buddiesTab.seqIn->OnFinished->DisconnectAll();
}

// ---- tabs

void GS_TeamProfile::ShowBoostersTab() {
  // The starting state selects the arc's movement, so it must be read before panelState is
  // overwritten below. From the buddies tab the arc crosses from left to right and that tab slides
  // out; from the team view it leaves to the right. Other states start no arc sequence, so callers
  // do not call from them.
  if (panelState == kBuddiesTab) {
    AttachToSequence(arc, seqLeftToRight, false);
    AttachToSequence(buddiesTab.inner, buddiesTab.seqOut, false);
    awaitedSequence = seqLeftToRight;
  } else if (panelState == kTeamView) {
    AttachToSequence(arc, seqRightOut, false);
    awaitedSequence = seqRightOut;
  }
  AttachToSequence(buddiesButton.inner, buddiesButton.seqOut, false);
  AttachToSequence(buddiesBg.inner, buddiesBg.seqOut, false);
  ShowWidget(buddiesTitle, false);
  ShowWidget(buddiesDeco, false);
  ShowWidget(boostersTitle, true);
  ShowWidget(boostersDeco, true);
  AttachToSequence(boostersTab.inner, boostersTab.seqIn, false);
  panelState = kTransition;
  nextPanelState = kBoostersTab;
  Enable(btnBoosters, false);
  Enable(btnBuddies, true);
  Sound("ui_boosterMenuExpand");
}

// The mirror image of ShowBoostersTab: from the boosters tab the arc crosses from right to left,
// from the team view it leaves to the left. A change to one usually has to be made in the other.
void GS_TeamProfile::ShowBuddiesTab() {
  if (panelState == kBoostersTab) {
    AttachToSequence(arc, seqRightToLeft, false);
    AttachToSequence(boostersTab.inner, boostersTab.seqOut, false);
    awaitedSequence = seqRightToLeft;
  } else if (panelState == kTeamView) {
    AttachToSequence(arc, seqLeftOut, false);
    awaitedSequence = seqLeftOut;
  }
  AttachToSequence(boostersButton.inner, boostersButton.seqOut, false);
  AttachToSequence(boostersBg.inner, boostersBg.seqOut, false);
  ShowWidget(boostersTitle, false);
  ShowWidget(boostersDeco, false);
  ShowWidget(buddiesTitle, true);
  ShowWidget(buddiesDeco, true);
  AttachToSequence(buddiesTab.inner, buddiesTab.seqIn, false);
  panelState = kTransition;
  nextPanelState = kBuddiesTab;
  Enable(btnBoosters, true);
  Enable(btnBuddies, false);
  Sound("ui_buddiesMenuExpand");
}

void GS_TeamProfile::OnBoostersTab() {
  if (panelState == kTransition) return;
  CloseBuddyInfo();
  DeselectBuddySlot();
  ShowBoostersTab();
  if (!boosterCards.empty()) ScrollTo(boosterScroll, boosterCards.front().root, 0);
}

void GS_TeamProfile::OnBoostersTabClose() {
  if (panelState == kTransition) return;
  CloseBoosterInfo();
  if (selectedBoosterSlot >= 0 && static_cast<std::size_t>(selectedBoosterSlot) < boosterSlots.size()) {
    TeamBoosterSlot& slot = boosterSlots[static_cast<std::size_t>(selectedBoosterSlot)];
    slot.SetSelected(false);
    slot.RefreshCount();
  }
  // With -1 the next booster placed is no longer tied to this slot; PlaceBooster goes back to
  // looking for a matching or empty one.
  selectedBoosterSlot = -1;
  ShowTeamView(true, false);
}

void GS_TeamProfile::OnBuddiesTab() {
  if (panelState == kTransition) return;
  CloseBoosterInfo();
  DeselectBoosterSlot();
  ShowBuddiesTab();
  if (!buddyCards.empty()) ScrollTo(buddyScroll, buddyCards.front().root, 0);
  // The slots can change while the tab is closed, so the cards' equipped marks are worked out
  // again on opening.
  RefreshBuddyEquippedMarks();
}

void GS_TeamProfile::OnBuddiesTabClose() {
  if (panelState == kTransition) return;
  CloseBuddyInfo();
  if (selectedBuddySlot >= 0 && static_cast<std::size_t>(selectedBuddySlot) < buddySlots.size()) {
    TeamBuddySlot& slot = buddySlots[static_cast<std::size_t>(selectedBuddySlot)];
    slot.SetSelected(false);
    if (slot.buddyName.IsEmpty()) ShowWidget(slot.iconAdd, true);
  }
  selectedBuddySlot = -1;
  ShowTeamView(false, false);
}

// ---- closing helpers

void GS_TeamProfile::CloseBoosterInfo() {
  ShowWidget(boosterInfo.root, false);
  // Also calls off a pending replacement: without the marks a tap on a slot selects it again
  // instead of overwriting its booster.
  for (TeamBoosterSlot& slot : boosterSlots) slot.SetReplaceMark(false);
  for (BoosterItemCard& card : boosterCards)
    if (card.root) ShowWidget(card.selected, false);
  // OnBoosterCard ignores a tap on the card already selected. Without this reset, a card could not
  // be opened again right after its panel was closed.
  selectedBoosterCard.reset();
  if (!boosterCards.empty()) ScrollTo(boosterScroll, boosterCards.front().root, 200);
}

void GS_TeamProfile::CloseBuddyInfo() {
  ShowWidget(buddyInfo.root, false);
  for (TeamBuddySlot& slot : buddySlots)
    if (slot.container) ShowWidget(slot.replaceMark, false);
  for (BuddyItemCard& card : buddyCards)
    if (card.root) ShowWidget(card.bgSelected, false);
  // Reset for the same reason as with boosters: OnBuddyCard ignores the card that is still
  // selected.
  selectedBuddyCard.reset();
}

// Undoes only the look of the selection and leaves selectedBoosterSlot as it is. It must therefore
// run before a new index is stored, or it would work on the new slot.
void GS_TeamProfile::DeselectBoosterSlot() {
  if (selectedBoosterSlot < 0 || static_cast<std::size_t>(selectedBoosterSlot) >= boosterSlots.size()) return;
  TeamBoosterSlot& slot = boosterSlots[static_cast<std::size_t>(selectedBoosterSlot)];
  slot.SetSelected(false);
  if (slot.type == TeamBoosterSlot::kEmpty) ShowWidget(slot.iconAdd, slot.IsOpen());
}

void GS_TeamProfile::DeselectBuddySlot() {
  if (selectedBuddySlot < 0 || static_cast<std::size_t>(selectedBuddySlot) >= buddySlots.size()) return;
  TeamBuddySlot& slot = buddySlots[static_cast<std::size_t>(selectedBuddySlot)];
  slot.SetSelected(false);
  if (slot.buddyName.IsEmpty()) ShowWidget(slot.iconAdd, true);
}

void GS_TeamProfile::RefreshBuddyEquippedMarks() {
  // All marks are cleared before the slots are walked, so a buddy taken out of its slot loses its
  // mark.
  for (BuddyItemCard& card : buddyCards)
    if (card.root) ShowWidget(card.bgEquipped, false);
  for (const TeamBuddySlot& slot : buddySlots) {
    if (slot.buddyName.IsEmpty()) continue;
    for (BuddyItemCard& card : buddyCards)
      if (card.buddyName == slot.buddyName) {
        if (card.root) ShowWidget(card.bgEquipped, true);
        break;
      }
  }
}

// ---- carousel and character information

void GS_TeamProfile::OnPrevCharacter() {
  // Waits until the flow has come to rest, since the next target is counted from the centred card.
  if (panelState == kTransition || !carousel.coverFlow || carousel.coverFlow->IsCentring()) return;
  std::int32_t i = carousel.coverFlow->GetCenteredItem();
  // Wraps at the start: with 18 cards, card 0 becomes 18 and the target 17.
  if (i == 0) i = static_cast<std::int32_t>(carousel.coverFlow->GetChildCount());
  const std::int32_t target = i - 1;
  // Play is switched off as soon as the flow heads for a character that is not owned. Switching it
  // on is left to RefreshSlots, once the new card is centred.
  if (btnPlay && !Owned(target % CharactersManager::kCharacterCount)) btnPlay->SetEnabled(false);
  carousel.coverFlow->SetCenteredItem(target, 400);
}

void GS_TeamProfile::OnNextCharacter() {
  if (panelState == kTransition || !carousel.coverFlow || carousel.coverFlow->IsCentring()) return;
  const std::int32_t i = carousel.coverFlow->GetCenteredItem();
  // Wraps at the end: with 18 cards, card 17 leads to card 0.
  const std::int32_t target = i + 1 == static_cast<std::int32_t>(carousel.coverFlow->GetChildCount()) ? 0 : i + 1;
  if (btnPlay && !Owned(target % CharactersManager::kCharacterCount)) btnPlay->SetEnabled(false);
  carousel.coverFlow->SetCenteredItem(target, 400);
}

void GS_TeamProfile::OnCharacterInfo() {
  // This button starts a tutorial chapter of its own, so it does nothing while another one runs.
  if (ChapterRunning() || !carousel.coverFlow) return;
  const std::int32_t centred = carousel.coverFlow->GetCenteredItem();
  if (centred < 0) return;
  TutorialHooks::Get().ShowCharacterInfoChapter(centred % CharactersManager::kCharacterCount);
}

// ---- booster slots and cards

void GS_TeamProfile::OnBoosterSlot(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, boosterSlots.size(), "booster slot");
  if (!index) return;
  // Asks for the tutorial's state at the click instead of trusting the button's enabled state,
  // which may date from an earlier moment.
  if (!BuddyUseCompleted() && !ChapterRunning()) return;
  TeamBoosterSlot& slot = boosterSlots[*index];
  // A second tap on the slot already selected is ignored. A slot with a replace mark is let
  // through, since there the tap means "put it here".
  if (lastBoosterSlot == index && !Visible(slot.replaceMark) && Visible(slot.bgSelected)) return;
  // A closed slot does not become the selection; it plays its sound and restarts both sequences of
  // the hint from the beginning, so repeated taps replay it.
  if (!slot.container || !slot.IsOpen()) {
    Sound("ui_locked");
    slot.SetLocked(true);
    if (hint) {
      hint->SetVisible(true);
      const auto* box = kiv::Cast<WidgetContainer>(hint.get());
      for (const char* name : {"sc_in", "sc_out"})
        if (const auto sequence = FindAs<SequenceContainer>(box, name)) {
          sequence->SetElapsed(0);
          sequence->Play();
        }
    }
    return;
  }
  lastBoosterSlot = index;
  Sound("ui_tapBooster");
  if (panelState == kBuddiesTab) {
    CloseBuddyInfo();
    DeselectBuddySlot();
  }
  const auto slotIndex = static_cast<std::int32_t>(*index);
  const bool empty = slot.type == TeamBoosterSlot::kEmpty;
  if (panelState == kTeamView || panelState == kBuddiesTab) {
    slot.SetSelected(true);
    selectedBoosterSlot = slotIndex;
    if (empty) {
      ShowWidget(slot.iconAdd, false);
    } else {
      // The panel is filled here but not shown. ArmTabShown makes it appear when the tab has slid
      // in, and has to be called before ShowBoostersTab starts that slide.
      boosterInfo.SetBooster(slot.type, carousel.selectedCharacter);
      ShowWidget(boosterInfo.equipBlocker, false);
      boosterInfo.SetArrow(BoosterArrowColumn(slot.type));
      boosterInfo.RefreshButtons(&slot);
      ArmTabShown(true);
      SelectBoosterCardsOf(slot.type);
    }
    ShowBoostersTab();
  } else if (panelState == kBoostersTab) {
    if (Visible(slot.replaceMark)) {
      for (TeamBoosterSlot& each : boosterSlots) each.SetReplaceMark(false);
      // Finishes the replacement PlaceBooster asked for: the booster in the info panel takes over
      // this slot with one unit, whatever was in it before. The marks are cleared first so that
      // the next tap selects again.
      slot.SetBooster(boosterInfo.type);
      slot.SetCount(1);
      ShowWidget(boosterInfo.equipBlocker, false);
      PrepareRunBoosters();
      boosterInfo.RefreshPrice();
    } else {
      // The old slot is deselected while selectedBoosterSlot still names it, and the panel is
      // closed before being filled anew, because closing also clears the card selection made
      // below.
      DeselectBoosterSlot();
      CloseBoosterInfo();
      slot.SetSelected(true);
      selectedBoosterSlot = slotIndex;
      if (empty) {
        ShowWidget(slot.iconAdd, false);
      } else {
        boosterInfo.SetBooster(slot.type, carousel.selectedCharacter);
        ShowWidget(boosterInfo.root, true);
        boosterInfo.SetArrow(BoosterArrowColumn(slot.type));
        ShowWidget(boosterInfo.equipBlocker, false);
        boosterInfo.RefreshButtons(&slot);
        SelectBoosterCardsOf(slot.type);
        PrepareRunBoosters();
      }
    }
  }
  RefreshBoosterViews();
}

void GS_TeamProfile::OnBoosterSlotRemove(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, boosterSlots.size(), "booster slot");
  if (!index) return;
  TeamBoosterSlot& slot = boosterSlots[*index];
  if (slot.container && slot.IsOpen() && slot.type != TeamBoosterSlot::kEmpty) {
    // Takes out one unit per tap: a count of 3 becomes 2, and a count of 1 empties the slot.
    if (slot.count <= 1) {
      slot.Clear();
      ShowWidget(slot.iconAdd, false);
    } else {
      slot.SetCount(slot.count - 1);
    }
  }
  if (!slot.container || !slot.IsOpen()) slot.SetLocked(true);
  SaveBoosterSlots();
  PrepareRunBoosters();
  if (selectedBoosterCard && *selectedBoosterCard < boosterCards.size() && IsWidgetShown(boosterInfo.root.get())) {
    boosterInfo.RefreshPrice();
    boosterInfo.RefreshButtons(SlotHolding(boosterCards[*selectedBoosterCard].type));
  }
  Sound("ui_boosterRemoved");
  for (BoosterItemCard& card : boosterCards)
    if (card.type != BoosterItemCard::kEmpty) card.Refresh();
}

void GS_TeamProfile::OnBoosterCard(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, boosterCards.size(), "booster card");
  // Both sides are optionals, so with nothing selected the comparison is false and the tap goes
  // through.
  if (!index || selectedBoosterCard == index) return;
  BoosterItemCard& card = boosterCards[*index];
  Sound("ui_tapBooster");
  // Must stand before the new selection, as it clears the marks of all cards and resets
  // selectedBoosterCard.
  CloseBoosterInfo();
  if (card.root) ShowWidget(card.selected, true);
  selectedBoosterCard = index;
  if (!ChapterRunning()) TutorialHooks::Get().StartBoosterChapter(card.type);
  boosterInfo.SetBooster(card.type, carousel.selectedCharacter);
  boosterInfo.SetArrow(static_cast<std::int32_t>(*index % 3));
  ShowWidget(boosterInfo.root, true);
  // Checked after StartBoosterChapter above, so that a chapter begun by this very tap already
  // keeps the panel from being closed.
  Enable(boosterInfo.btnClose, !RunningChapterIs("SaveTeamProfileBoosterUse"));
  if (boosterInfo.root) ShowWidget(boosterInfo.equipBlocker, false);
  const TeamBoosterSlot* holding = SlotHolding(card.type);
  boosterInfo.RefreshButtons(holding);
  // "Replace" appears only if the selected slot is filled and no slot holds this booster. If one
  // does, equipping adds a unit there, as AddBoosterToSlots prefers it, and nothing is replaced.
  const bool replacing =
      selectedBoosterSlot >= 0 && static_cast<std::size_t>(selectedBoosterSlot) < boosterSlots.size() &&
      boosterSlots[static_cast<std::size_t>(selectedBoosterSlot)].type != TeamBoosterSlot::kEmpty && !holding;
  boosterInfo.SetEquipLabel(kiv::String(replacing ? "$STR_MENU_REPLACE" : "$STR_MENU_EQUIP"));
  ScrollTo(boosterScroll, card.root, 200);
}

// Tries in turn the selected slot, a slot already holding the kind, and the first open empty one.
// If none fits, open slots get replace marks and OnBoosterSlot completes the placement at the next
// tap.
void GS_TeamProfile::PlaceBooster(std::int32_t kind) {
  if (selectedBoosterSlot != -1) {
    AddBoosterToSlots(kind, selectedBoosterSlot);
    return;
  }
  if (const TeamBoosterSlot* holding = SlotHolding(kind)) {
    // A full slot ends the attempt, without moving on to another: at capacity 2 with 2 units
    // nothing is added.
    if (holding->count < holding->capacity) AddBoosterToSlots(kind, -1);
    return;
  }
  for (const TeamBoosterSlot& slot : boosterSlots)
    if (slot.container && slot.IsOpen() && slot.type == TeamBoosterSlot::kEmpty) {
      AddBoosterToSlots(kind, -1);
      return;
    }
  // No room: the player picks the slot to replace.
  for (TeamBoosterSlot& slot : boosterSlots)
    if (slot.container && slot.IsOpen()) slot.SetReplaceMark(true);
  // Blocks equipping while the choice of a slot is pending; OnBoosterSlot removes the blocker
  // again.
  if (boosterInfo.root) ShowWidget(boosterInfo.equipBlocker, true);
}

void GS_TeamProfile::AfterBoosterPlacement(std::int32_t kind) {
  SaveBoosterSlots();
  if (selectedBoosterCard && *selectedBoosterCard < boosterCards.size()) boosterCards[*selectedBoosterCard].Refresh();
  boosterInfo.RefreshButtons(SlotHolding(kind));
  boosterInfo.SetEquipLabel(kiv::String("$STR_MENU_EQUIP"));
  for (BoosterItemCard& card : boosterCards)
    if (IsWidgetShown(card.root.get())) card.Refresh();
  RefreshBoosterViews();
}

void GS_TeamProfile::OnBoosterBuy() {
  if (!selectedBoosterCard || *selectedBoosterCard >= boosterCards.size()) return;
  const std::int32_t kind = boosterCards[*selectedBoosterCard].type;
  const std::int32_t price = BoosterShopPrice(kind);
  if (kind == BoosterItemCard::kEmpty || price < 0) {
    // Paying nothing for a booster the shop does not sell would give it away.
    KIV_LOG(kiv::kLogError, "[GS_TeamProfile] booster %d has no price; it is not sold", kind);
    return;
  }
  if (const std::int32_t shortfall = Pay(price, kSpendBooster); shortfall != 0) {
    ShowNotEnoughCurrency(shortfall);
    return;
  }
  if (const CurrencyManager* currencies = CurrencyManager::Instance())
    KIV_LOG(kiv::kLogInfo, "[GS_TeamProfile] booster %d bought for %d soft currency, %d left", kind, price,
            currencies->GetAmount(CurrencyManager::kSoftCurrency));
  Sound("ui_buy");
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigBoosterBought.Emit(kind, price);
  InventoryMgr* inventory = InventoryMgr::Instance();
  // The item is added to the inventory before placement, which goes ahead only if the inventory
  // then counts at least one.
  if (inventory) inventory->AddItem(ItemBooster(kind));
  if (inventory && inventory->GetItemCount(ItemBooster(kind)) > 0) PlaceBooster(kind);
  AfterBoosterPlacement(kind);
}

void GS_TeamProfile::OnBoosterEquip() {
  if (!selectedBoosterCard || *selectedBoosterCard >= boosterCards.size()) return;
  const std::int32_t kind = boosterCards[*selectedBoosterCard].type;
  PlaceBooster(kind);
  AfterBoosterPlacement(kind);
}

void GS_TeamProfile::OnBoosterEquipped() {
  Sound("ui_locked");
  QueuePopUp(std::make_shared<GS_PopUpMessage>(
                 PopUpMessageDesc(kiv::String("$STR_MENU_INFO"), kiv::String("$STR_MENU_BOOSTER_MAXED_CAPACITY_INFO")),
                 nullptr, kInfoPopUpKind),
             0);
}

void GS_TeamProfile::OnBoosterInfoClose() {
  Sound("ui_back");
  CloseBoosterInfo();
}

void GS_TeamProfile::OnBuddyInfoClose() {
  Sound("ui_back");
  CloseBuddyInfo();
}

// ---- buddy slots and cards

void GS_TeamProfile::PrepareBuddyPanel(const TeamBuddySlot& slot, bool show) {
  // With show the panel appears at once, for a tab already open. Without it the panel is only
  // prepared, and ArmTabShown's handler shows it when the tab has slid in.
  buddyInfo.SetBuddy(slot.buddyName);
  if (show) {
    BringBuddyPanelToFront();
    ShowWidget(buddyInfo.root, true);
  } else if (buddyInfo.root) {
    ShowWidget(buddyInfo.equipBlocker, false);
  }
  buddyInfo.SetEquipLabel(hud_text::Lookup("STR_MENU_EQUIPPED"));
  buddyInfo.RefreshButtons();
  // Stands after RefreshButtons so that the latter cannot undo it: the buddy shown is already in
  // the slot, and equipping it again must not be possible.
  Enable(buddyInfo.btnEquip, false);
  std::int32_t column = 0;
  for (std::size_t i = 0; i < buddyCards.size(); ++i)
    if (buddyCards[i].buddyName == slot.buddyName) {
      column = static_cast<std::int32_t>(i % 3);
      break;
    }
  buddyInfo.SetArrow(column);
  MarkBuddyCardsOf(slot.buddyName);
}

void GS_TeamProfile::OnBuddySlot(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, buddySlots.size(), "buddy slot");
  if (!index) return;
  if (!BuddyUseCompleted() && !ChapterRunning()) return;
  TeamBuddySlot& slot = buddySlots[*index];
  if (lastBuddySlot == index && !Visible(slot.replaceMark) && Visible(slot.bgActive)) return;
  if (!slot.container || !slot.IsOpen()) return;
  lastBuddySlot = index;
  Sound("ui_tapBooster");
  if (panelState == kBoostersTab) {
    CloseBoosterInfo();
    DeselectBoosterSlot();
  }
  const auto slotIndex = static_cast<std::int32_t>(*index);
  if (panelState == kTeamView || panelState == kBoostersTab) {
    slot.SetSelected(true);
    selectedBuddySlot = slotIndex;
    if (!slot.buddyName.IsEmpty()) {
      PrepareBuddyPanel(slot, false);
      ArmTabShown(false);
    } else {
      ShowWidget(slot.iconAdd, false);
    }
    ShowBuddiesTab();
    // Nothing was placed, only a slot selected, so the save at the end is skipped.
    return;
  }
  if (panelState != kBuddiesTab) return;
  if (Visible(slot.replaceMark)) {
    for (TeamBuddySlot& each : buddySlots)
      if (each.container) ShowWidget(each.replaceMark, false);
    // Fills the marked slot with the buddy in the info panel, replacing the one it held. The new
    // loadout is saved at the end of the function.
    slot.SetBuddy(buddyInfo.buddyName);
    CloseBuddyInfo();
  } else {
    CloseBuddyInfo();
    DeselectBuddySlot();
    slot.SetSelected(true);
    selectedBuddySlot = slotIndex;
    if (slot.buddyName.IsEmpty()) {
      ShowWidget(slot.iconAdd, false);
      return;
    }
    PrepareBuddyPanel(slot, true);
  }
  SaveBuddySlots();
}

void GS_TeamProfile::OnBuddySlotRemove(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, buddySlots.size(), "buddy slot");
  if (!index) return;
  TeamBuddySlot& slot = buddySlots[*index];
  if (slot.container && slot.IsOpen() && !slot.buddyName.IsEmpty()) slot.Clear();
  if (slot.container && (!slot.iconLocked || IsWidgetShown(slot.iconLocked.get()))) {
    ShowWidget(slot.iconAdd, false);
    ShowWidget(slot.iconLocked, true);
    ShowWidget(slot.iconItem, false);
    ShowWidget(slot.btnRemove, false);
  }
  SaveBuddySlots();
  ShowWidget(buddyInfo.root, false);
  // Runs after the slot has been cleared, as the marks are worked out from the names the slots
  // hold now.
  RefreshBuddyEquippedMarks();
  CloseBuddyInfo();
  Sound("ui_boosterRemoved");
}

void GS_TeamProfile::OnBuddyCard(std::string_view target) {
  const std::optional<std::size_t> index = ClickIndex(target, buddyCards.size(), "buddy card");
  if (!index || selectedBuddyCard == index) return;
  BuddyItemCard& card = buddyCards[*index];
  Sound("ui_tapBooster");
  CloseBuddyInfo();
  selectedBuddyCard = index;
  bool equipped = false;
  for (const TeamBuddySlot& slot : buddySlots)
    if (!slot.buddyName.IsEmpty() && slot.buddyName == card.buddyName) equipped = true;
  if (card.root) ShowWidget(card.bgSelected, true);
  buddyInfo.SetBuddy(card.buddyName);
  buddyInfo.SetArrow(static_cast<std::int32_t>(*index % 3));
  BringBuddyPanelToFront();
  ShowWidget(buddyInfo.root, true);
  Enable(buddyInfo.btnClose, !RunningChapterIs("SaveTeamProfileBuddyUse"));
  if (buddyInfo.root) ShowWidget(buddyInfo.equipBlocker, false);
  buddyInfo.RefreshButtons();
  ScrollTo(buddyScroll, card.root, 200);
  // Comes after RefreshButtons for its result to stand. An equipped buddy cannot be equipped
  // again, which keeps it from being put into a second slot through its card.
  if (equipped) {
    buddyInfo.SetEquipLabel(kiv::String("$STR_MENU_EQUIPPED"));
    Enable(buddyInfo.btnEquip, false);
    return;
  }
  Enable(buddyInfo.btnEquip, true);
  const bool replacing = selectedBuddySlot >= 0 && static_cast<std::size_t>(selectedBuddySlot) < buddySlots.size() &&
                         !buddySlots[static_cast<std::size_t>(selectedBuddySlot)].buddyName.IsEmpty();
  buddyInfo.SetEquipLabel(kiv::String(replacing ? "$STR_MENU_REPLACE" : "$STR_MENU_EQUIP"));
}

void GS_TeamProfile::OnBuddyBuy() {
  // While a slot to replace is being chosen, this button calls off the choice and buys nothing.
  for (const TeamBuddySlot& slot : buddySlots)
    if (Visible(slot.replaceMark)) {
      CloseBuddyInfo();
      return;
    }
  BuddiesManager* buddies = BuddiesManager::Instance();
  const BuddyRecord* record = buddies ? buddies->GetRecord(buddyInfo.buddy) : nullptr;
  if (!record || record->price < 0 || record->price == BuddyRecord::kNoPrice) {
    KIV_LOG(kiv::kLogError, "[GS_TeamProfile] buddy %d has no price; it is not sold", buddyInfo.buddy);
    return;
  }
  const std::int32_t price = record->price;
  if (const std::int32_t shortfall = Pay(price, kSpendBuddy); shortfall != 0) {
    ShowNotEnoughCurrency(shortfall);
    return;
  }
  Sound("ui_buy");
  // Buying unlocks the buddy but does not equip it, unlike a booster, which goes straight to
  // placement.
  buddies->UnlockBuddy(buddyInfo.buddy);
  for (BuddyItemCard& card : buddyCards)
    if (!card.buddyName.IsEmpty() && card.buddyName == buddyInfo.buddyName) {
      // Called with the name the card already has, to make it show the buddy's new state; the
      // selection mark is set again afterwards.
      card.SetBuddy(card.buddyName);
      ShowWidget(card.bgSelected, true);
    }
  buddyInfo.SetBuddy(buddyInfo.buddyName);
  buddyInfo.RefreshButtons();
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigBuddyBought.Emit(buddyInfo.buddy, price);
}

// Takes the selected slot, else the first open empty one. If all are taken, the slots get replace
// marks and OnBuddySlot does the placing; the save below then writes an unchanged loadout.
void GS_TeamProfile::OnBuddyEquip() {
  if (selectedBuddySlot >= 0 && static_cast<std::size_t>(selectedBuddySlot) < buddySlots.size()) {
    buddySlots[static_cast<std::size_t>(selectedBuddySlot)].SetBuddy(buddyInfo.buddyName);
    CloseBuddyInfo();
  } else {
    TeamBuddySlot* free = nullptr;
    for (TeamBuddySlot& slot : buddySlots)
      if (slot.container && slot.IsOpen() && slot.buddyName.IsEmpty()) {
        free = &slot;
        break;
      }
    if (free) {
      free->SetBuddy(buddyInfo.buddyName);
      CloseBuddyInfo();
    } else {
      for (TeamBuddySlot& slot : buddySlots)
        if (slot.container) ShowWidget(slot.replaceMark, true);
      if (buddyInfo.root) ShowWidget(buddyInfo.equipBlocker, true);
    }
  }
  SaveBuddySlots();
  RefreshBuddyEquippedMarks();
  Sound("ui_boosterEquipped");
}

// ---- the character

void GS_TeamProfile::OnLevelUp() {
  if (IsWidgetShown(boosterInfo.root.get()))
    CloseBoosterInfo();
  else if (IsWidgetShown(buddyInfo.root.get()))
    CloseBuddyInfo();
  const std::int32_t character = carousel.selectedCharacter;
  CharactersManager* roster = Roster();
  if (!roster || !Owned(character) || roster->IsMaxLevel(character)) return;
  const CharacterInfo* info = roster->GetCharacterInfo(character);
  const std::int32_t level = roster->GetCharacterLevel(character);
  // upgradePrices is indexed by the present level less one: going from level 1 to 2 costs entry 0,
  // from 3 to 4 entry 2. A level past the end or a negative price stops the purchase before
  // anything is paid.
  if (!info || level < 1 || static_cast<std::size_t>(level - 1) >= info->upgradePrices.size() ||
      info->upgradePrices[static_cast<std::size_t>(level - 1)] < 0) {
    KIV_LOG(kiv::kLogError, "[GS_TeamProfile] character %d has no price for level %d", character, level + 1);
    return;
  }
  const std::int32_t price = info->upgradePrices[static_cast<std::size_t>(level - 1)];
  if (const std::int32_t shortfall = Pay(price, kSpendCharacterLevel); shortfall != 0) {
    ShowNotEnoughCurrency(shortfall);
    return;
  }
  Sound("ui_buy");
  roster->LevelUp(character);
  levelUpPanel.SetCharacter(character);
  charDesc.SetCharacter(character);
  const std::int32_t newLevel = roster->GetCharacterLevel(character);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigCharacterLevelUp.Emit(character, newLevel, price);
  const kiv::String format = hud_text::Lookup("STR_MESSAGE_CHARACTER_LEVEL_UP");
  const kiv::String text = kiv::SafeFormat(format.View(), CharacterDisplayName(character), newLevel);
  QueuePopUp(std::make_shared<GS_PopUpMessage>(PopUpMessageDesc(kiv::String("$STR_CONGRATS"), text), nullptr,
                                               kLevelUpPopUpKind),
             kLevelUpPriority);
  // Saved first, because the next call refills the slots from the list. That call also applies the
  // new level's capacity, for instance two per slot instead of one when level 3 is reached.
  SaveBoosterSlots();
  ApplyCharacterBoosterSlots(character);
  RefreshBoosterViews();
}

void GS_TeamProfile::BuildCarouselCards() {
  if (!carousel.coverFlow) return;
  const std::shared_ptr<Widget> first = carousel.coverFlow->FindChild(kiv::String("char_0"));
  if (!first) return;
  SetupCharacterCard(first, 0);
  // The characters repeat along the flow: card kCharacterCount shows character 0 again. "char_0"
  // has to stay in the flow, as it is the model for the others.
  for (std::int32_t j = 1; j < kCardCount; ++j) {
    const std::shared_ptr<Widget> card = first->Clone();
    card->SetName(kiv::SafeFormat("char_%d", j));
    carousel.coverFlow->AddChild(card);
    SetupCharacterCard(card, j % CharactersManager::kCharacterCount);
    card->SetVisible(true);
  }
}

void GS_TeamProfile::OnBuyCharacter() {
  const std::int32_t character = carousel.selectedCharacter;
  CharactersManager* roster = Roster();
  const CharacterInfo* info = roster ? roster->GetCharacterInfo(character) : nullptr;
  if (!info || Owned(character)) return;
  if (info->unlockPrice < 0) {
    KIV_LOG(kiv::kLogError, "[GS_TeamProfile] character %d has no price; it is not sold", character);
    return;
  }
  const std::int32_t price = info->unlockPrice;
  if (const std::int32_t shortfall = Pay(price, kSpendCharacter); shortfall != 0) {
    ShowNotEnoughCurrency(shortfall);
    return;
  }
  Sound("ui_buy");
  // Unlocked before the cards are rebuilt and the slots applied, since both ask the roster who is
  // owned.
  roster->UnlockCharacter(character, true);
  TutorialHooks::Get().StartCharacterChapter(character);
  if (TrackingMgr* hub = AppTrackingManager::LiveHub()) hub->sigCharacterBought.Emit(character, price);
  levelUpPanel.SetCharacter(character);
  charDesc.SetCharacter(character);
  boosterInfo.SetBooster(boosterInfo.type, carousel.selectedCharacter);
  // Every card shows the new ownership: the clones are made again from the first card.
  if (carousel.coverFlow) {
    // Removes from the end until only the first card is left, which BuildCarouselCards needs as
    // its model.
    while (carousel.coverFlow->GetChildCount() > 1)
      carousel.coverFlow->RemoveChild(carousel.coverFlow->GetChildAt(carousel.coverFlow->GetChildCount() - 1));
    BuildCarouselCards();
    carousel.coverFlow->SetCenteredItem(kCentreCard + roster->GetCurrentCharacterId(), 0);
  }
  RefreshSlots();
  // RefreshSlots returns early when the centred character is the one already selected, so it
  // cannot be relied on to enable Play after the purchase.
  Enable(btnPlay, missionPlay);
  RewardData reward;
  reward.type = RewardData::kCharacterCardKind;
  reward.character = character;
  reward.amount = 1;
  if (RewardsManager* rewards = RewardsManager::Instance()) rewards->ShowRewardNotices({reward});
  SaveBoosterSlots();
  ApplyCharacterBoosterSlots(carousel.selectedCharacter);
  RefreshBoosterViews();
}

// Shows the missing amount, not the price, in the language's number format; without a
// LocalizationManager it is written as plain digits.
void GS_TeamProfile::ShowNotEnoughCurrency(std::int32_t shortfall) {
  kiv::String amount;
  if (const kiv::LocalizationManager* texts = kiv::LocalizationManager::Instance())
    texts->Formats().QuantityFormat().FormatInt(amount, shortfall);
  else
    amount = kiv::SafeFormat("%d", shortfall);
  QueuePopUp(std::make_shared<GS_PopUpNotEnoughCurrency>(amount), kNotEnoughCurrencyPriority);
}

// ---- screen operations

void GS_TeamProfile::Close(const kiv::String& argument) {
  if (!tutorialUnlocked) {
    LogBackNotAllowed();
    return;
  }
  // Needed besides the first test, because UpdateTutorialLock treats a running chapter as
  // unlocked. Without it the screen could be left in the middle of a chapter.
  if (ChapterRunning()) return;
  // The last chance to keep the loadout: both kinds of slots are written to the managers before
  // the base class closes the screen.
  SaveBuddySlots();
  SaveBoosterSlots();
  GS_TopBar::Close(argument);
}

// Texts are looked up when they are set, so the character's, the slots' and the booster panel's
// are set again for the new language. The buddy panel is closed instead, and gets its texts when
// next opened.
void GS_TeamProfile::OnLocaleChanged() {
  RefreshCurrencyCounters();
  charDesc.SetCharacter(carousel.selectedCharacter);
  levelUpPanel.SetCharacter(carousel.selectedCharacter);
  for (TeamBoosterSlot& slot : boosterSlots) slot.RefreshCount();
  if (IsWidgetShown(boosterInfo.root.get())) {
    boosterInfo.SetBooster(boosterInfo.type, carousel.selectedCharacter);
    boosterInfo.RefreshButtons(SlotHolding(boosterInfo.type));
  }
  if (IsWidgetShown(buddyInfo.root.get())) CloseBuddyInfo();
}
