#pragma once
// GS_TeamProfile: the team screen (state id 35), a top-bar screen. The player turns a carousel of
// character cards (102 cards over the nine characters, card j showing character j mod 9), reads
// the centred character's name, type, team and ability, sees its level-up panel, and fills the
// team's booster and buddy slots from the boosters and buddies tabs, whose cards open information
// panels. Opened for a mission it also offers the mission's information and play buttons.
//
// The tabs slide between three views (team, boosters, buddies); while a slide runs the screen
// handles no event. Before the buddy-use tutorial chapter is completed the screen's input
// blockers stay, back is disabled and a first visit puts one owned Magnet into the first free
// booster slot.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "GameStates/CharacterLevelUpPanel.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/TeamProfileRecords.h"

class CoverFlowContainer;
class ScrollContainer;
class GridContainer;
class TextAreaWidget;

// The character description: name, type and team marks, and the ability text.
struct CharacterDescPanel {
  // Nothing without "mc_char_desc": its name, the type mark and the team mark, and the ability
  // text, formatted with the booster values of the character's team when it asks for them.
  void SetCharacter(std::int32_t character);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<LabelWidget> name;
  std::shared_ptr<WidgetContainer> type;
  std::shared_ptr<WidgetContainer> team;
  std::shared_ptr<TextAreaWidget> ability;
};

// The carousel of character cards.
struct CharacterCarousel {
  static constexpr std::int32_t kNoCharacter = 10;

  // The connection to the cover flow's scrolling, from the build to the destruction.
  WidgetConnections connections;
  std::int32_t selectedCharacter = kNoCharacter;
  // The card centred when the carousel last reported (-1: none yet).
  std::int32_t centredCard = -1;
  std::shared_ptr<WidgetContainer> select;
  std::shared_ptr<CoverFlowContainer> coverFlow;
};

class GS_TeamProfile : public GS_TopBar {
 public:
  static constexpr std::int32_t kStateId = 35;
  static constexpr const char* kScene = "team_profile/default";
  static constexpr std::int32_t kScreenNumber = 3;
  // The carousel: this many cards, the roster's current character centred on card kCentreCard + c.
  static constexpr std::int32_t kCardCount = 102;
  static constexpr std::int32_t kCentreCard = 45;
  // Empty cards that follow the real ones in each tab's grid.
  static constexpr std::int32_t kSpareCards = 6;
  // The tab state machine.
  enum PanelState : std::int32_t { kNone = 0, kTransition = 1, kTeamView = 2, kBoostersTab = 3, kBuddiesTab = 4 };
  // The booster kinds offered in the boosters tab (Magnet to TimeFreeze).
  static constexpr std::int32_t kTimeFreeze = 3;
  static constexpr std::int32_t kMagnet = 0;

  // missionPlay: the screen was opened to start the current mission. Sets the two card materials
  // up again.
  explicit GS_TeamProfile(bool missionPlay);
  ~GS_TeamProfile() override;
  GS_TeamProfile(const GS_TeamProfile&) = delete;
  GS_TeamProfile& operator=(const GS_TeamProfile&) = delete;

  // No event is handled while a tab slide runs.
  bool HandleEvent(EventRecord& event) override;
  // Builds the screen from its scene.
  void OnEnter(std::int32_t previous) override;
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  // Ends a slide once its arc sequence has stopped at its end; the achievements' check.
  void Update(std::uint32_t ms) override;
  void BindButtons() override;
  void Show() override;

  // Closes the open tab: the arc slides back in (from the right after the boosters tab), the tab
  // slides out and the tab buttons and their backgrounds come back.
  void ShowTeamView(bool fromBoosters, bool instant);
  // The blockers go once the buddy-use chapter is completed or a chapter runs; the level-up
  // buttons, the back button and the empty slots follow.
  void UpdateTutorialLock();
  // The widget moves into the sequence as its last child; the sequence stops at its end (atEnd)
  // or plays from its start.
  void AttachToSequence(const std::shared_ptr<Widget>& widget, const std::shared_ptr<SequenceContainer>& sequence,
                        bool atEnd);

  // The card's "mc_char" shows the character's pre-rendered icon in the material of its state.
  void SetupCharacterCard(const std::shared_ptr<Widget>& card, std::int32_t character);
  // The centred card's character becomes the selected one: the slots of the previous one saved,
  // the panels and slots shown for the new one.
  void RefreshSlots();
  // Opens, locks and fills the booster slots for the character.
  void ApplyCharacterBoosterSlots(std::int32_t character);
  // One booster more: into the slot of its kind, else the first open empty slot (slotIndex -1) or
  // the given slot; the new booster is the booster panel's kind.
  void AddBoosterToSlots(std::int32_t kind, std::int32_t slotIndex);
  // Slot i becomes entry i of the equipped booster list.
  void SaveBoosterSlots();
  void RefreshBoosterViews();
  // Whether the current mission hides the TimeFreeze booster: no star goal with a time.
  static bool IsTimeFreezeHidden();
  // The capacity of a booster slot for a character level.
  static std::int32_t SlotCapacity(std::int32_t level);

  // The screen's button handlers. Until the actions are built they sound and say so in the log;
  // the carousel arrows turn it and the tab closers slide back to the team view.
  // The mission's information pop-up in its "info" variant.
  void OnMissionInfo();
  // Starts the current mission, unless the centred character is not one its unearned star goals
  // ask for: the recommendation pop-up then asks first.
  void OnPlay();
  // Enter, space and up: play, while the play button is shown and enabled.
  bool PressMainButton() override;
  // The recommendation pop-up closed: "play anyway" (2) starts the mission.
  void OnRecommendedCharacterClosed();
  // Saves the buddy and booster slots, gives the run its boosters and loads the mission's location
  // scene in place of every screen of layer 0. A mission without a known location is not started.
  void StartMission();
  // The screen's buddy slots into the roster's: an open slot with a buddy places it, any other
  // empties the roster's slot.
  void SaveBuddySlots();
  // The run's boosters from the open, filled slots in slot order (one entry per kind, the first
  // slot's; the first two manually activated kinds get the activation indexes 0 and 1), saved.
  void PrepareRunBoosters();
  // The characters the current mission's unearned star goals ask for, in the order they are
  // named; empty when any character suits.
  static std::vector<std::int32_t> RecommendedCharacters();
  // Appends the three characters of a type (0 Speed, 1 Fly, 2 Power) that the list lacks.
  static void AddCharactersOfType(std::int32_t type, std::vector<std::int32_t>& list);
  // "<zone code>.bmirel" of the current mission's location; empty when it has none.
  static kiv::String MissionScene();
  // The tab transitions: the arc, the other tab and the tab buttons slide, the titles switch and
  // the screen waits for the awaited sequence (the slide's end is seen by Update).
  void ShowBoostersTab();
  void ShowBuddiesTab();
  // A panel closed: its root hidden, every replace mark and card selection cleared.
  void CloseBoosterInfo();
  void CloseBuddyInfo();
  // The selected slot's looks cleared; the selection index stays.
  void DeselectBoosterSlot();
  void DeselectBuddySlot();
  // The equipped mark on the card of every buddy the slots hold.
  void RefreshBuddyEquippedMarks();
  // The not-enough-currency pop-up with the missing amount in the locale's number format.
  void ShowNotEnoughCurrency(std::int32_t shortfall);
  // The end of a tab's slide-in: its information panel appears (one shot).
  void OnBoosterTabShown();
  void OnBuddyTabShown();
  // Back: saves the slots and closes; refused with a log line before the buddy-use chapter, and
  // ignored while a chapter runs.
  void Close(const kiv::String& argument) override;
  void OnLocaleChanged() override;

  // The index a slot or card handler reads from its click target's name: a decimal number below
  // count. Any other name gives none, with a log line.
  static std::optional<std::size_t> ClickIndex(std::string_view name, std::size_t count, const char* list);

  void OnBoostersTab();
  void OnBoostersTabClose();
  void OnBuddiesTab();
  void OnBuddiesTabClose();
  void OnPrevCharacter();
  void OnNextCharacter();
  // Slot and card handlers, given the name of the click target (the builder names it after the
  // slot's or card's index).
  void OnBoosterSlot(std::string_view target);
  void OnBoosterSlotRemove(std::string_view target);
  void OnBuddySlot(std::string_view target);
  void OnBuddySlotRemove(std::string_view target);
  void OnBoosterCard(std::string_view target);
  void OnBoosterBuy();
  void OnBoosterEquip();
  void OnBoosterEquipped();
  void OnBuddyCard(std::string_view target);
  void OnBuddyBuy();
  void OnBuddyEquip();
  void OnBoosterInfoClose();
  void OnBuddyInfoClose();
  void OnLevelUp();
  void OnBuyCharacter();
  void OnCharacterInfo();
  // The carousel moved: a new centred card refreshes the slots and plays "ui_switchCharacter".
  void OnCarouselChanged();
  void OnBoosterBgShown();
  void OnBuddyBgShown();

  std::shared_ptr<WidgetContainer> main;
  std::shared_ptr<WidgetContainer> scene;
  std::shared_ptr<WidgetContainer> blockers;
  std::shared_ptr<WidgetContainer> teamContainer;
  std::shared_ptr<WidgetContainer> arc;
  std::shared_ptr<SequenceContainer> seqLeftOut, seqLeftIn, seqRightOut, seqRightIn, seqLeftToRight, seqRightToLeft;
  SlidePanel boostersBg, boostersButton, boostersTab, buddiesBg, buddiesButton, buddiesTab;
  std::shared_ptr<LabelWidget> boostersTitle;
  std::shared_ptr<Widget> boostersDeco;
  std::shared_ptr<LabelWidget> buddiesTitle;
  std::shared_ptr<Widget> buddiesDeco;
  std::shared_ptr<ButtonContainer> btnBoosters, btnBoostersClose, btnBuddies, btnBuddiesClose;
  std::shared_ptr<ButtonContainer> btnPlay;
  std::int32_t panelState = kNone;
  std::int32_t nextPanelState = kNone;
  std::shared_ptr<SequenceContainer> awaitedSequence;
  std::vector<BoosterItemCard> boosterCards;
  std::shared_ptr<ScrollContainer> boosterScroll;
  std::shared_ptr<GridContainer> boosterGrid;
  std::optional<std::size_t> selectedBoosterCard;
  std::vector<TeamBoosterSlot> boosterSlots;
  std::optional<std::size_t> lastBoosterSlot;
  BoosterInfoPanel boosterInfo;
  std::shared_ptr<Widget> hint;
  std::vector<BuddyItemCard> buddyCards;
  std::shared_ptr<ScrollContainer> buddyScroll;
  std::shared_ptr<GridContainer> buddyGrid;
  std::optional<std::size_t> selectedBuddyCard;
  BuddyInfoPanel buddyInfo;
  std::vector<TeamBuddySlot> buddySlots;
  std::optional<std::size_t> lastBuddySlot;
  CharacterDescPanel charDesc;
  CharacterLevelUpPanel levelUpPanel;
  CharacterCarousel carousel;
  std::shared_ptr<ButtonContainer> btnPrevChar, btnNextChar, btnMissionInfo;
  std::int32_t selectedBoosterSlot = -1;
  std::int32_t selectedBuddySlot = -1;
  std::shared_ptr<ButtonContainer> btnCharInfo;
  bool missionPlay = false;
  bool tutorialUnlocked = true;
  // The recommendation pop-up's answer slot and the connection to its closing.
  std::shared_ptr<std::int32_t> recommendationAnswer = std::make_shared<std::int32_t>(-1);
  kiv::ScopedConnectionList recommendationConnection;

 private:
  // The position of the first booster card of the kind, as an arrow column (0 when none).
  std::int32_t BoosterArrowColumn(std::int32_t kind) const;
  // The first slot holding the kind, or null.
  const TeamBoosterSlot* SlotHolding(std::int32_t kind) const;
  // Every booster card of the kind shows its selection mark and becomes the selected card, the
  // grid scrolling to it.
  void SelectBoosterCardsOf(std::int32_t kind);
  // Every buddy card of the name shows its selection mark, the grid scrolling to it.
  void MarkBuddyCardsOf(const kiv::String& name);
  // The buddy panel drawn last among its siblings.
  void BringBuddyPanelToFront();
  // The one-shot handlers of a tab's slide-in end.
  void ArmTabShown(bool boosters);
  // The booster purchase's and equip's placement, then the common follow-up.
  void PlaceBooster(std::int32_t kind);
  // The buddy panel for a filled slot: the slot's buddy, "equipped", the arrow and the card marks;
  // shown at once (show) or left for the tab's slide-in.
  void PrepareBuddyPanel(const TeamBuddySlot& slot, bool show);
  // Clones cards 1 to 101 from "char_0", card j showing character j mod 9.
  void BuildCarouselCards();
  void AfterBoosterPlacement(std::int32_t kind);
  // The booster slots' and cards' lists, built from the scene.
  void BuildBoosterSlots();
  void BuildBuddySlots();
  void BuildBoosterGrid();
  void BuildBuddyGrid();
  // Binds the tab panels of one side (boosters or buddies).
  void BindTabPanels(bool boosters);
  void EnableEmptySlots();
};

// The team screen when it is the top screen of the base layer; null otherwise.
GS_TeamProfile* GetTopTeamProfileState();
