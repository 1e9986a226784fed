// The team screen on the harness's real stack and GUI, built from the layout the demo data writes:
// the carousel's cards, the boosters grid and the TimeFreeze rule, the first visit's Magnet and the
// back button before the buddy-use chapter, events during a slide; the records' looks (card
// materials, slot looks, the ghost buddy card, bringing a card to the front); the slot count
// texts, the booster card's list correction and price, the panels' texts and buttons; the
// level-up panel's states and its button lock; a booster purchase that outlives a kill in the next
// frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <rapidjson/document.h>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/RunScreensService.h"
#include "Profile/CurrencyManager.h"
#include "Rewards/RewardsManager.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GUI/HUD/HudText.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_TeamProfile.h"
#include "GameStates/TeamProfileRecords.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/WidgetFind.h"
#include "PreRender/PreRenderManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "ScreenTrackingRecorder.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TextureWidget.h"
#include "stream/MemoryStream.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"
#include "testkit/GameStage.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/RoleFakes.h"
#include "testkit/ScreenHarness.h"
#include "testkit/ShopFixture.h"
#include "testkit/TeamProfileLayoutWriter.h"
#include "testkit/WickWriter.h"

namespace {

using testkit::ScreenHarness;

// The character ids used in the tests follow the order of these rows: Vexil is 0, Brusk 1, Gorran
// 2 and Torvek, the last, 8. Adding a row in the middle would shift the ids behind it and break
// the expected numbers. The AbilityDesc keys are the ones the ability test fills with texts; the
// rows without one have no ability text to read.
constexpr const char* kRoster =
    "<vexildb><MainCharacters>"
    "<Character Name='Vexil' Team='Hero' Type='Speed' NameLocalization='STR_CHAR_Vexil' AbilityDesc='STR_A'/>"
    "<Character Name='Brusk' Team='Brennacks' Type='Power' AbilityDesc='STR_BRUSK_A'/>"
    "<Character Name='Gorran' Team='Dark' Type='Fly' AbilityDesc='STR_GORRAN_A'/>"
    "<Character Name='Lissik' Team='Hero' Type='Fly'/>"
    "<Character Name='Pennit' Team='Brennacks' Type='Speed'/>"
    "<Character Name='Grumbar' Team='Dark' Type='Power'/>"
    "<Character Name='Umbrax' Team='Dark' Type='Speed'/>"
    "<Character Name='Cressa' Team='Brennacks' Type='Fly' AbilityDesc='STR_CRESSA_A'/>"
    "<Character Name='Torvek' Team='Dark' Type='Power'/>"
    "</MainCharacters></vexildb>";

// Magnet, Spring and Invincible with icons; TimeFreeze with an icon; Spring without level values;
// the three teams' skill types, which the grid leaves out, with values by level.
constexpr const char* kBoosters =
    "<vexildb><Boosters>"
    "<Booster Name='Magnet' Activation='Manual' IconButton='Sprites/b/magnet' NameLocalization='STR_B_MAGNET' "
    "DescriptionLocalization='STR_B_MAGNET_DESC'><Level Multiplier='8'/><Level Multiplier='10'/></Booster>"
    "<Booster Name='Spring' Activation='Auto' IconButton='Sprites/b/spring' NameLocalization='STR_B_SPRING'/>"
    "<Booster Name='Invincible' Activation='Manual' IconButton='Sprites/b/invincible'><Level Multiplier='5'/>"
    "</Booster>"
    "<Booster Name='TimeFreeze' Activation='Auto' IconButton='Sprites/b/timefreeze'><Level Multiplier='5'/>"
    "</Booster>"
    "<Booster Name='ConvertEnemies' Activation='Manual' Skill='true'><Level Multiplier='3.5'/>"
    "<Level Multiplier='6'/></Booster>"
    "<Booster Name='ConvertCollectiblesRings' Activation='Manual' Skill='true'><Level Multiplier='4'/></Booster>"
    "<Booster Name='InvincibilityMagnet' Activation='Manual' Skill='true'><Level Multiplier='2.5'/></Booster>"
    "</Boosters></vexildb>";

// Parses a literal table and returns the document by value, so it can be passed straight into a
// loader. The check is an EXPECT because ASSERT needs a function returning void; a literal that
// fails to parse is reported, and the caller still receives the document as the parser left it.
pugi::xml_document Document(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text));
  return document;
}

// Fixed answers for the services that the top bar and the screens ask for: every online question
// is answered no and the currency is ready. A test can change just one answer, chapterRunning, and
// can read back which scene loads were asked for.
class FakeMenuServices : public MenuServices {
 public:
  bool IsOnlineFeatureReady() const override { return false; }
  bool IsCurrencyReady() const override { return true; }
  bool IsTutorialChapterRunning() const override { return chapterRunning; }
  bool CheckConnectionOrShowError(std::int32_t) const override { return false; }
  bool IsConnectionAvailable(std::int32_t) const override { return false; }
  void ShowPrivacyNoticeIfNeeded() const override {}
  bool IsProcessingGifts() const override { return false; }
  bool HasInternet() const override { return false; }
  bool IsTrackingPopUpCampaignEnabled() const override { return false; }
  void RequestTrackingAuthorization() const override {}
  // Records the load instead of starting one, as the scene name, a space and the next state's
  // number. A mission at location mvl thus leaves "mvl.bmirel 9". The third argument is not
  // recorded.
  void StartLoad(const kiv::String& scene, std::int32_t next, std::int32_t) const override {
    loads.push_back(std::string(scene.View()) + " " + std::to_string(next));
  }
  bool chapterRunning = false;
  // Mutable because StartLoad is const in the interface. The entries pile up over a test, so a
  // test that checks two launches clears the list in between.
  mutable std::vector<std::string> loads;
};

// A missing label reads "(none)" rather than an empty string, so an expectation of "" passes only
// when the label exists and is really empty, as for the stats line of a booster without values.
std::string Text(const std::shared_ptr<LabelWidget>& label) {
  return label ? std::string(label->GetText().View()) : "(none)";
}

// A null widget counts as hidden. EXPECT_TRUE therefore also proves that the widget was found,
// while EXPECT_FALSE holds for a missing widget as well; assert the pointer first where that
// difference matters.
bool Visible(const std::shared_ptr<Widget>& widget) { return widget && widget->IsVisible(); }

// The bank the prices' ring and the ghost buddy card come from.
std::string SpriteFile() {
  // One 16 by 16 module is enough for the whole bank: each movie below has a single layer that
  // shows it. The tests look at whether a sprite was found and what it is called, not at its
  // picture, so the movies differ by name alone.
  testkit::WickNode module("Module", "square");
  module.properties.Numbers("Size", {16, 16});
  testkit::WickNode bank("SpriteBank", "ui_main_color_02");
  bank.children = {module.Bytes()};
  for (const char* name : {"mov_img_ring", "mov_buddy_3_ghoust", "mov_icon_type_power"}) {
    testkit::WickMovie movie(name);
    movie.layers.push_back(testkit::WickLayer::Showing("square"));
    bank.children.push_back(movie.Bytes());
  }
  return testkit::WickFile({bank.Bytes()}, "sprites");
}

// The menus' top bar with its back button and caption.
std::string TopBar() {
  // The button and the caption are put into a row named content, and that row into top_bar. Both
  // the nesting and the names are part of the layout the screen is built from; backButton in the
  // tests is the widget the screen found there.
  testkit::WickNode back("ButtonContainer", "btn_back");
  back.properties.Numbers("MinSize", {20, 10});
  testkit::WickNode caption("Label", "val_caption");
  caption.properties.Numbers("MinSize", {20, 10});
  testkit::WickNode content("HorizontalContainer", "content");
  content.children = {back.Bytes(), caption.Bytes()};
  testkit::WickNode bar("VerticalContainer", "top_bar");
  bar.children = {content.Bytes()};
  return bar.Bytes();
}

// A label's icon counts as set once it points into a sprite bank. This is how the price tests tell
// a price with the ring from a plain number or a price without it.
bool HasSprite(LabelWidget& label) { return label.GetIcon().bank != nullptr; }

// A number as the current locale writes it with the decimals.
std::string Decimals(float value, std::int32_t decimals) {
  // Expected texts go through the same locale formatter as the screen's texts, so the tests do not
  // depend on the locale's decimal mark. With two decimals 2.5 becomes four characters, such as
  // "2.50".
  kiv::String out;
  kiv::LocalizationManager::Instance()->Formats().QuantityFormat().FormatFloat(out, decimals, value);
  return std::string(out.View());
}

// Base fixture for the team screen. It holds the managers the screen works with, fills them with
// the small tables above, and leaves mission 1 current without a timed goal. A test changes what
// it needs, usually calls CompleteBuddyUse, and then calls Open, because much of the screen's
// state is settled while it is built.
class TeamProfileTest : public ::testing::Test {
 protected:
  TeamProfileTest() {
    // The services are handed over as a raw pointer to a member, which is why the destructor sets
    // them back to null: the pointer must not outlive the fixture.
    GS_TopBar::SetServices(&menus_);
    h_.Gui().loader.LoadSprites(
        std::make_shared<kiv::MemoryStream>(sprites_.data(), static_cast<std::uint32_t>(sprites_.size())));
    EXPECT_TRUE(
        h_.LoadGuiFile("team_profile", testkit::TeamProfileFile(testkit::TeamProfileLayoutStyle(), {TopBar()})));
    // What is listed here decides what is for sale. Lissik is the one character with a price,
    // Magnet and Spring the boosters, and one buddy has a price. Vexil's four level-up prices
    // cover the steps from level 1 to level 5. Characters and buddies left out are the ones the
    // tests expect to see as still locked.
    shop_.Load({{"CharacterItem", "Character_Lissik", "12500"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_2", "100"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_3", "200"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_4", "300"},
                {"CharacterLevelUpItem", "Character_Vexil_LevelUpTo_5", "400"},
                {"BoosterItem", "Booster_Magnet", "1500"},
                {"BoosterItem", "Booster_Spring", "250"},
                {"BuddyItem", "Buddy_Kib_pibble", "12000"}});
    roster_.LoadCharacters(Document(kRoster));
    table_.Parse(Document(kBoosters));
    // The prices are refreshed after both the shop items and the booster table are loaded, since a
    // booster price joins the two: Booster_Magnet's 1500 belongs to the table's Magnet row.
    boosters_.RefreshPrices();
    // The texts are short formats whose filled-in result is easy to predict. The level line, for
    // example, is put together from three of them: "Level ", the number, ", ", the value and " s".
    // A key that no test adds shows up as the key itself behind a dollar sign, as in
    // "$STR_CONGRATS".
    h_.AddTexts({{"STR_FORMAT_X_OUT_OF_Y", "%d/%d"},
                 {"STR_CHARACTER_WILL_BE_UNLOCKED", "chapter %d"},
                 {"STR_BUDDY_WILL_BE_UNLOCKED", "buddy chapter %d"},
                 {"STR_FORMAT_TIME_COUNTER", "%s s"},
                 {"STR_BOOSTERS_LEVEL", "Level "},
                 {"STR_BOOSTERS_COMMA", ", "},
                 {"STR_BOOSTERS_SEC", " s"},
                 {"STR_B_MAGNET", "Magnet"},
                 {"STR_B_SPRING", "Spring"}});
    Mission(false);
  }
  ~TeamProfileTest() override { GS_TopBar::SetServices(nullptr); }

  // The current mission 1, with a timed star goal or without.
  void Mission(bool timed) {
    // The first goal gets a time of 60 for a timed mission and 0 otherwise, and that alone decides
    // whether TimeFreeze is offered. It has to run before Open, which builds the grid from the
    // current mission. An ASSERT that fails here leaves this helper only; the calling test goes
    // on.
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
    data.Level({{"index", "1"}, {"name", "demo"}, {"location", "mvl"}, {"type", "Finite"}},
               {{{"type", "Collect"}, {"n", "10"}, {"time", timed ? "60" : "0"}}, {{"type", "Collect"}, {"n", "20"}}});
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(data.Text().c_str()));
    missions_.LoadLevelData(document);
    missions_.ResetProgress();
    missions_.SetCurrentMission(1);
  }
  void CompleteBuddyUse() {
    // Marks the chapter in the profile and does nothing to a screen that is already open. Tests
    // call it before Open, or follow it with UpdateTutorialLock when the screen is up.
    profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), true);
  }
  // Queues the screen on layer 0 and runs one frame, in which it is built and activated. After
  // that frame the opening slide of the panels has not ended yet, so a test that needs the settled
  // kTeamView runs one more frame. With missionPlay the screen is in the mode that can start the
  // current mission.
  std::shared_ptr<GS_TeamProfile> Open(bool missionPlay = false) {
    auto team = std::make_shared<GS_TeamProfile>(missionPlay);
    h_.Screens().QueueScreen(team, 0);
    h_.Frame();
    return team;
  }
  // Counts the Magnets owned, as kind 0 of the booster table, whether or not they are equipped in
  // a slot.
  std::int32_t Magnets() { return inventory_.GetItemCount(ItemBooster(0)); }

  // Members are built in this order and destroyed in reverse. The harness comes first, so it is
  // there before the managers and outlives them.
  testkit::ScreenHarness h_;
  const std::string sprites_ = SpriteFile();
  FakeMenuServices menus_;
  ProfileManager profiles_;
  InventoryMgr inventory_;
  testkit::ShopFixture shop_;
  CharactersManager roster_;
  ConsumablesDB table_;
  testkit::RecordingHud hud_;
  testkit::RecordingBuddies buddies_;
  // Built from hud_ and buddies_, so it has to stay below them; moving it up would hand it members
  // that are not constructed yet.
  BoosterMgr boosters_{hud_, buddies_};
  MissionManager missions_;
  PreRenderManager icons_;
};

// ---- the build

TEST_F(TeamProfileTest, TheCarouselHoldsOneHundredAndTwoCardsCentredOnTheCurrentCharacter) {
  CompleteBuddyUse();
  // Lissik has to be unlocked before the selection, whose result is asserted. Using a character
  // other than 0 shows that the centre follows the roster and is not just a fixed card.
  roster_.UnlockCharacter(CharactersManager::kLissik, false);
  ASSERT_TRUE(roster_.SelectCharacter(CharactersManager::kLissik));
  const auto team = Open();
  ASSERT_NE(team->carousel.coverFlow, nullptr);
  const CoverFlowContainer& flow = *team->carousel.coverFlow;
  ASSERT_EQ(flow.GetChildCount(), 102u);
  // The nine characters repeat along the 102 cards, so card j shows character j % 9: card 48 shows
  // character 3, and the last card, 101, shows character 2. Each holder must contain exactly one
  // child, the icon that was put into it.
  for (std::uint32_t j = 0; j < flow.GetChildCount(); ++j) {
    const auto* card = kiv::Cast<WidgetContainer>(flow.GetChildAt(j).get());
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->GetName().CStr(), ("char_" + std::to_string(j)).c_str());
    const auto* holder = kiv::Cast<WidgetContainer>(card->FindChild(kiv::String("mc_char")).get());
    ASSERT_NE(holder, nullptr) << j;
    ASSERT_EQ(holder->GetChildCount(), 1u) << j;
    // The card's image is the character's pre-rendered icon, named after it.
    EXPECT_EQ(holder->GetChildAt(0)->GetName(), CharactersManager::GetCharacterName(static_cast<std::int32_t>(j % 9)))
        << j;
  }
  // Card 45 is a multiple of nine and so shows character 0; adding the id gives that character's
  // card near the middle of the row. For id 3 this is card 48, with plenty of cards on both sides
  // to scroll to.
  EXPECT_EQ(flow.GetCenteredItem(), 45 + CharactersManager::kLissik);
  EXPECT_EQ(team->carousel.selectedCharacter, CharactersManager::kLissik);
  EXPECT_EQ(roster_.GetCurrentCharacterId(), CharactersManager::kLissik) << "the build keeps the current character";
}

// The recorder is attached before the screen opens, so the entry is heard too. Take returns what
// was heard since the previous call, which is why the second check lists a single activation:
// deactivating adds no event of its own. Flushing the layer removes the screen and gives the leave
// event.
TEST_F(TeamProfileTest, TheScreenTellsTheTrackingHubOfItsEntryActivationAndExit) {
  CompleteBuddyUse();
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  const auto team = Open();
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter 3", "activate 3"}));
  team->OnDeactivate();
  team->OnActivate(0);
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"activate 3"});
  h_.Screens().Layer(0).Flush();
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"leave 3"});
}

// Opens the screen once per mission kind. The kinds are the row numbers of the booster table, so
// TimeFreeze is 3, and the three skill rows must not turn up in either case.
TEST_F(TeamProfileTest, TheBoostersGridOffersTimeFreezeOnlyForAMissionWithATimedGoal) {
  CompleteBuddyUse();
  const struct {
    bool timed;
    std::vector<std::int32_t> kinds;
  } cases[] = {{false, {0, 1, 2}}, {true, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    Mission(c.timed);
    const auto team = Open();
    // Six spare cards follow the offered ones: 3 + 6 = 9 cards without a timed goal and 4 + 6 = 10
    // with one. The size is asserted because the loop below indexes the cards.
    ASSERT_EQ(team->boosterCards.size(), c.kinds.size() + 6) << c.timed;
    for (std::size_t i = 0; i < team->boosterCards.size(); ++i) {
      const BoosterItemCard& card = team->boosterCards[i];
      EXPECT_EQ(card.index, static_cast<std::int32_t>(i));
      if (i < c.kinds.size()) {
        EXPECT_EQ(card.type, c.kinds[i]) << c.timed << " card " << i;
        EXPECT_TRUE(card.root->IsEnabled());
        // The m_active mark belongs to the kinds activated by hand, which in the table are Magnet
        // (0) and Invincible (2). Spring and TimeFreeze are automatic and have to be without it.
        EXPECT_EQ(Visible(FindAs<Widget>(card.label.get(), "m_active")), c.kinds[i] == 0 || c.kinds[i] == 2);
      } else {
        EXPECT_EQ(card.type, BoosterItemCard::kEmpty) << "the spare cards are empty and hidden";
        EXPECT_FALSE(card.root->IsVisible());
        EXPECT_FALSE(card.root->IsEnabled());
      }
    }
    // The screen is closed and gets two frames to leave the stack, so the next round builds its
    // grid on a new screen for the other mission.
    team->RequestClose();
    h_.Frames(2);
  }
}

// Two Magnets are owned so that equipping one can be told from equipping all. The result is
// checked in the slot and in the booster manager's equipped list, because the first visit has to
// change both.
TEST_F(TeamProfileTest, AFirstVisitBeforeTheBuddyUseChapterEquipsOneOwnedMagnetAndKeepsBackDisabled) {
  inventory_.AddItem(ItemBooster(0, 2));
  const auto team = Open();
  ASSERT_FALSE(team->boosterSlots.empty());
  EXPECT_EQ(team->boosterSlots[0].type, 0);
  EXPECT_EQ(team->boosterSlots[0].count, 1) << "one Magnet, not both";
  EXPECT_EQ(boosters_.GetEquippedBoosters().entries[0], (BoosterInventoryEntry{0, 1}));
  EXPECT_FALSE(team->tutorialUnlocked);
  ASSERT_NE(team->backButton, nullptr);
  EXPECT_FALSE(team->backButton->IsEnabled());
  ASSERT_NE(team->blockers, nullptr);
  EXPECT_GT(team->blockers->GetChildCount(), 0u) << "the input blockers stay";

  // A chapter starting unlocks back and lifts the blockers.
  menus_.chapterRunning = true;
  // The lock is worked out again only on this call here; the fake's changed answer by itself does
  // nothing to the open screen.
  team->UpdateTutorialLock();
  EXPECT_TRUE(team->backButton->IsEnabled());
  EXPECT_EQ(team->blockers->GetChildCount(), 0u);
}

// The counterpart of the first visit, with the same two Magnets owned and just the chapter
// completed. Both the slot and the equipped list must stay empty, so the gift is tied to the
// chapter and not to owning a Magnet.
TEST_F(TeamProfileTest, AfterTheBuddyUseChapterNoMagnetIsAddedAndBackIsEnabled) {
  inventory_.AddItem(ItemBooster(0, 2));
  CompleteBuddyUse();
  const auto team = Open();
  EXPECT_EQ(team->boosterSlots[0].type, TeamBoosterSlot::kEmpty);
  EXPECT_EQ(boosters_.GetEquippedBoosters().entries[0].type, BoosterInventory::kEmptyType);
  EXPECT_TRUE(team->tutorialUnlocked);
  EXPECT_TRUE(team->backButton->IsEnabled());
}

// While the panels slide, the screen is in kTransition and must turn every event away. An event
// must come back both as not handled by the return value and with its flag untouched, so that
// nothing else takes it for consumed.
TEST_F(TeamProfileTest, EventsDuringATabSlideAreNotHandled) {
  CompleteBuddyUse();
  const auto team = Open();
  h_.Frame();
  ASSERT_EQ(team->panelState, GS_TeamProfile::kTeamView) << "the build's instant slide ends at the next update";
  team->OnBoostersTabClose();  // slides back to the team view over the arc sequence's 250 ms
  ASSERT_EQ(team->panelState, GS_TeamProfile::kTransition);
  for (const std::int32_t type : {ScreenHarness::kBackEvent, ScreenHarness::kTouchEvent, GS_TopBar::kPassEvent}) {
    EventRecord event;
    event.type = type;
    EXPECT_FALSE(team->HandleEvent(event)) << type;
    EXPECT_FALSE(event.handled) << type;
  }
  // The same rule through the harness's real back path: the press runs through a whole frame, and
  // the layer must have nothing marked as closing.
  h_.Back();
  h_.Frame();
  EXPECT_TRUE(h_.Closing(0).empty()) << "back during the slide does nothing";
  // Twenty frames are enough for the 250 ms slide to run out. The same back press then closes the
  // screen, which shows that the earlier one was dropped and not stored for later.
  h_.Frames(20);
  EXPECT_EQ(team->panelState, GS_TeamProfile::kTeamView);
  h_.Back();
  EXPECT_EQ(h_.Closing(0), std::vector<std::int32_t>{GS_TeamProfile::kStateId});
}

// ---- the records

TEST_F(TeamProfileTest, CardsUseTheDefaultMaterialWhenOwnedTheTintWhenForSaleAndTheSilhouetteOtherwise) {
  // The materials are compared by address, because cards share one object per look instead of
  // having copies. State 0 is an owned character, 1 one for sale, and 2, 3 and 4 all fall back to
  // the silhouette.
  TeamCardMaterials& materials = TeamCardMaterials::Get();
  EXPECT_EQ(&materials.ForState(0), &h_.Gui().default2dMaterial);
  EXPECT_EQ(&materials.ForState(1), &materials.lockedTintMaterial);
  for (std::int32_t state : {2, 3, 4}) EXPECT_EQ(&materials.ForState(state), &materials.silhouetteMaterial) << state;
}

// The slot is first given a booster, a count and a lock, so that Clear has all three to undo.
// Capacity is set beforehand because the count text is written as count out of capacity.
TEST_F(TeamProfileTest, SlotsClearAndSelectTheirLooks) {
  CompleteBuddyUse();
  const auto team = Open();
  ASSERT_EQ(team->boosterSlots.size(), 3u);
  TeamBoosterSlot& slot = team->boosterSlots[0];
  slot.capacity = 3;
  slot.SetBooster(1);
  slot.SetCount(2);
  slot.SetLocked(true);
  slot.Clear();
  EXPECT_EQ(slot.type, TeamBoosterSlot::kEmpty);
  EXPECT_EQ(slot.count, 0);
  EXPECT_FALSE(Visible(slot.iconLocked)) << "cleared slots are unlocked";
  for (const auto& hidden : {slot.iconItem, slot.bgFilled, slot.frameFilled}) EXPECT_FALSE(Visible(hidden));

  // The slot is still empty and unlocked here, which is what lets the add icon appear in the
  // second row. The rows run on the same slot in this order, so the second one also proves that
  // deselecting takes the selected background and frame away.
  const struct {
    bool on;
    bool selected, add;
  } looks[] = {{true, true, false}, {false, false, true}};
  for (const auto& look : looks) {
    slot.SetSelected(look.on);
    EXPECT_EQ(Visible(slot.bgSelected), look.selected);
    EXPECT_EQ(Visible(slot.frameSelected), look.selected);
    EXPECT_EQ(Visible(slot.iconAdd), look.add) << "an empty open slot offers the add icon when not selected";
  }

  // The two buddy slots follow the same pattern with fewer parts. No buddy is equipped, so the
  // remove button has to stay hidden even when the slot is selected.
  ASSERT_EQ(team->buddySlots.size(), 2u);
  TeamBuddySlot& buddy = team->buddySlots[0];
  buddy.SetSelected(true);
  EXPECT_TRUE(Visible(buddy.bgActive));
  EXPECT_FALSE(Visible(buddy.iconAdd));
  EXPECT_FALSE(Visible(buddy.btnRemove)) << "no buddy to remove";
  buddy.SetSelected(false);
  EXPECT_TRUE(Visible(buddy.iconAdd));
  EXPECT_FALSE(Visible(buddy.bgActive));
}

// Covers two things a buddy card does to the widget tree: replacing its icon and moving itself
// among its siblings. Neither may leave additional children behind.
TEST_F(TeamProfileTest, AnUnknownBuddyGivesADisabledGhostCardAndBringingACardForwardOnlyReordersDrawing) {
  CompleteBuddyUse();
  const auto team = Open();
  ASSERT_EQ(team->buddyCards.size(), 6u) << "no buddy registered: the six placeholders";
  BuddyItemCard& card = team->buddyCards[0];
  card.SetBuddy(kiv::String("Kib_nobody"));
  EXPECT_FALSE(card.root->IsEnabled());
  EXPECT_TRUE(Visible(card.bgLocked));
  EXPECT_FALSE(Visible(card.bgEquipped));
  // One child means that the ghost replaced the earlier icon instead of being added to it. It
  // keeps the name m_icon_item, so a lookup by that name finds the ghost as it would find a real
  // icon.
  ASSERT_EQ(card.icon->GetChildCount(), 1u);
  const auto* ghost = kiv::Cast<MovieWidget>(card.icon->GetChildAt(0).get());
  ASSERT_NE(ghost, nullptr);
  EXPECT_STREQ(ghost->GetName().CStr(), "m_icon_item");

  const std::shared_ptr<WidgetContainer> grid = card.root->GetParent();
  ASSERT_NE(grid, nullptr);
  const std::uint32_t children = grid->GetChildCount();
  BuddyItemCard& second = team->buddyCards[1];
  // The card is hidden first, so that the later visibility check proves that BringToFront shows
  // the card as well as moving it.
  second.root->SetVisible(false);
  second.BringToFront();
  // The card moves to the end of the grid's child list and the number of children stays the same.
  // Its index and its place in buddyCards stay at 1, which matters because clicks are resolved by
  // index, not by the order of drawing.
  EXPECT_EQ(grid->GetChildCount(), children);
  EXPECT_EQ(grid->GetChildAt(children - 1), second.root) << "drawn last";
  EXPECT_TRUE(second.root->IsVisible());
  EXPECT_EQ(second.index, 1);
  EXPECT_EQ(team->buddyCards[1].root, second.root) << "the card list keeps its order";
}

// ---- views and prices

TEST_F(TeamProfileTest, ASlotCountReadsCountOutOfCapacityReversedInArabic) {
  CompleteBuddyUse();
  const auto team = Open();
  TeamBoosterSlot& slot = team->boosterSlots[0];
  slot.capacity = 3;
  slot.SetBooster(0);
  slot.SetCount(2);
  EXPECT_EQ(Text(slot.txtNormal), "2/3");
  EXPECT_EQ(Text(slot.txtSelected), "2/3");
  // In Arabic the numbers are swapped, not the format: the text is again "%d/%d", yet a count of 2
  // and a capacity of 3 now give "3/2". RefreshCount is called by hand to write both labels anew
  // in the new locale.
  h_.Texts().SetLocale(kiv::Locale::Parse("ar"), false, true);
  h_.AddTexts({{"STR_FORMAT_X_OUT_OF_Y", "%d/%d"}});
  slot.RefreshCount();
  EXPECT_EQ(Text(slot.txtNormal), "3/2");
}

// Refresh compares the equipped list with the inventory, cuts the list down to what is owned, and
// shows what is left over. The three steps below take it through more equipped than owned, fewer
// equipped than owned, and none owned.
TEST_F(TeamProfileTest, ABoosterCardCorrectsTheEquippedListAndShowsThePriceWhenNoneIsLeft) {
  CompleteBuddyUse();
  const auto team = Open();
  BoosterItemCard& card = team->boosterCards[0];
  ASSERT_EQ(card.type, 0);
  BoosterInventory& list = boosters_.GetEquippedBoosters();

  inventory_.AddItem(ItemBooster(0, 2));
  // The arguments are the entry, the kind and the count. Entry 1 asks for 3 Magnets while 2 are
  // owned, so the list is cut to 2, and 2 - 2 leaves none available; the label then turns from a
  // count into the price.
  list.Set(1, 0, 3);
  card.Refresh();
  EXPECT_EQ(list.GetCount(0), 2) << "the list holds no more than the player owns";
  EXPECT_EQ(card.available, 0);
  EXPECT_EQ(Text(card.labelText), "1500") << "the price, plain";
  EXPECT_TRUE(HasSprite(*card.labelText)) << "with the ring";

  // With 1 of the 2 owned equipped, 1 is available, so the label goes back to a plain count and
  // has to drop the ring that the price put there.
  list.Set(1, 0, 1);
  card.Refresh();
  EXPECT_EQ(card.available, 1);
  EXPECT_EQ(Text(card.labelText), "1");
  EXPECT_FALSE(HasSprite(*card.labelText));

  // With nothing owned the count falls to 0 and the entry gives up its kind too. A kind left
  // behind with a count of 0 would still take up the entry.
  inventory_.RemoveItem(ItemBooster(0), 2);
  card.Refresh();
  EXPECT_EQ(list.GetCount(0), 0);
  for (const BoosterInventoryEntry& entry : list.entries) EXPECT_NE(entry.type, 0) << "the kind left the list";
}

// The panel combines the booster, the character's level and who is selected in the carousel. Vexil
// is at level 1, so Magnet's line uses the first level value, 8, and reads "Level 1, 8.0 s" in a
// locale with a decimal point.
TEST_F(TeamProfileTest, TheBoosterPanelShowsTheLevelLineOnlyForAKindWithValuesAndNoButtonsForACharacterNotOwned) {
  CompleteBuddyUse();
  const auto team = Open();
  BoosterInfoPanel& panel = team->boosterInfo;
  ASSERT_NE(panel.root, nullptr);
  panel.SetBooster(0, CharactersManager::kVexil);
  EXPECT_EQ(Text(panel.name), "Magnet");
  EXPECT_EQ(Text(panel.stats), "Level 1, " + Decimals(8.0f, 1) + " s");
  panel.SetBooster(1, CharactersManager::kVexil);
  EXPECT_EQ(Text(panel.stats), "") << "Spring has no per-character values";

  // No booster owned: the buy button with the plain price and the ring.
  panel.RefreshButtons(nullptr);
  // Buying and equipping exclude each other: with no Spring in the inventory there is nothing to
  // equip, so the buy button stands alone. The price is written without grouping, unlike the buddy
  // and character prices.
  EXPECT_TRUE(Visible(panel.btnBuy));
  EXPECT_FALSE(Visible(panel.btnEquip));
  const auto price = FindAs<LabelWidget>(panel.btnBuy.get(), "txt_price");
  EXPECT_EQ(Text(price), "250");
  EXPECT_TRUE(HasSprite(*price));

  // A character that is not owned: no buy or equip button.
  team->carousel.selectedCharacter = CharactersManager::kBrusk;
  panel.RefreshButtons(nullptr);
  EXPECT_FALSE(Visible(panel.btnBuy));
  EXPECT_FALSE(Visible(panel.btnEquip));
  EXPECT_FALSE(Visible(panel.btnEquipped));
  // The buddy panel goes by the same selected character. With Brusk selected it even hides the
  // line that says when a buddy unlocks, though buddy 2 is one whose line shows when an owned
  // character is selected.
  BuddyInfoPanel& buddies = team->buddyInfo;
  buddies.buddy = 2;
  buddies.RefreshButtons();
  EXPECT_FALSE(Visible(buddies.btnBuy));
  EXPECT_FALSE(Visible(buddies.btnEquip));
  EXPECT_FALSE(Visible(buddies.unlockDescription));
}

// Uses a buddies manager filled from an empty table, so no buddy is unlocked. What the panel shows
// then depends on the shop alone: buddy 3 has a price there, while buddies 1 and 2 have none.
TEST_F(TeamProfileTest, TheBuddyPanelGroupsThePriceAndTellsWhenABuddyWillBeUnlocked) {
  BuddiesManager buddiesManager;
  buddiesManager.Init(Document("<vexildb/>"));
  CompleteBuddyUse();
  const auto team = Open();
  BuddyInfoPanel& panel = team->buddyInfo;
  panel.buddy = 3;  // locked, for sale
  panel.RefreshButtons();
  EXPECT_TRUE(Visible(panel.btnBuy));
  EXPECT_TRUE(panel.btnBuy->IsEnabled());
  const std::string grouped = Text(FindAs<LabelWidget>(panel.btnBuy.get(), "txt_price"));
  // 12000 has five digits, so six characters mean exactly one grouping mark, as in "12,000". The
  // size check would catch a formatter that writes the plain number on both sides of the
  // comparison above.
  EXPECT_EQ(grouped, std::string(hud_text::Number(12000).View()));
  EXPECT_EQ(grouped.size(), 6u) << "grouped by the locale, not written plainly: " << grouped;
  EXPECT_FALSE(HasSprite(*FindAs<LabelWidget>(panel.btnBuy.get(), "txt_price")));

  const std::pair<std::int32_t, const char*> unlocks[] = {{1, "buddy chapter 2"}, {2, "buddy chapter 3"}};
  for (const auto& [buddy, text] : unlocks) {
    panel.buddy = buddy;  // not for sale yet
    panel.RefreshButtons();
    EXPECT_FALSE(Visible(panel.btnBuy));
    EXPECT_TRUE(Visible(panel.unlockDescription));
    EXPECT_EQ(Text(panel.unlockDescription), text);
  }
  // Buddies 1 and 2 give 2 and 3; every other id in the list gives 1, including 5 and 7. This
  // differs from the characters' unlock number, which repeats in threes.
  const std::pair<std::int32_t, std::int32_t> numbers[] = {{1, 2}, {2, 3}, {0, 1}, {5, 1}, {7, 1}, {10, 1}};
  for (const auto& [buddy, n] : numbers) EXPECT_EQ(BuddyUnlockNumber(buddy), n) << buddy;
}

// ---- the level-up panel

TEST_F(TeamProfileTest, TheLevelUpPanelShowsTheCharactersStateAndLocksItsButtonsBeforeTheBuddyUseChapter) {
  // The chapter is left open here on purpose of the check: the loop below switches it off and on
  // for each row, so the button lock is seen in both positions.
  const auto team = Open();
  CharacterLevelUpPanel& panel = team->levelUpPanel;
  ASSERT_NE(panel.root, nullptr);
  // Each row names the one part of the panel that may be visible, as a pointer taken from the open
  // panel. The rows share one roster, so their order counts: Vexil's level-up row needs level 1
  // and has to come before the row that raises him by 4 to the maximum, 5.
  const struct {
    std::int32_t character;
    std::int32_t levelUps;  // before the row
    std::int32_t state;
    std::shared_ptr<Widget> shown;
    std::string text;
  } cases[] = {
      // Neither owned nor for sale: the unlock number of the id.
      {CharactersManager::kPennit, 0, CharacterLevelUpPanel::kLocked, panel.unlockText, "chapter 2"},
      {CharactersManager::kGrumbar, 0, CharacterLevelUpPanel::kLocked, panel.unlockText, "chapter 3"},
      {CharactersManager::kNoCharacter, 0, CharacterLevelUpPanel::kLocked, panel.unlockText, "chapter 1"},
      {CharactersManager::kLissik, 0, CharacterLevelUpPanel::kBuy, panel.buyBox, ""},
      {CharactersManager::kVexil, 0, CharacterLevelUpPanel::kLevelUp, panel.levelUpBox, ""},
      {CharactersManager::kVexil, 4, CharacterLevelUpPanel::kMaxLevel, panel.maxLevel, ""},
  };
  PlayerProfile& profile = *profiles_.GetProfile();
  for (const auto& c : cases) {
    for (std::int32_t i = 0; i < c.levelUps; ++i) roster_.LevelUp(c.character);
    // The tutorial flag must affect nothing but the buttons. SetCharacter runs after each change
    // because it reads the flag again; state and visible part have to be the same in both rounds.
    for (const bool completed : {false, true}) {
      profile.SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), completed);
      panel.SetCharacter(c.character);
      EXPECT_EQ(panel.state, c.state) << c.character;
      // The four parts have different widget types, so they are cast to the base type to go
      // through one list. Each must be visible exactly when it is the row's expected part, which
      // also rules out two parts showing together.
      for (const std::shared_ptr<Widget>& part :
           {std::static_pointer_cast<Widget>(panel.unlockText), std::static_pointer_cast<Widget>(panel.buyBox),
            std::static_pointer_cast<Widget>(panel.levelUpBox), std::static_pointer_cast<Widget>(panel.maxLevel)})
        EXPECT_EQ(Visible(part), part == c.shown) << c.character << " state " << c.state;
      if (!c.text.empty()) {
        EXPECT_EQ(Text(panel.unlockText), c.text);
      }
      EXPECT_EQ(panel.btnBuy->IsEnabled(), completed) << "state " << c.state;
      EXPECT_EQ(panel.btnLevelUp->IsEnabled(), completed) << "state " << c.state;
    }
    if (c.state == CharacterLevelUpPanel::kLevelUp) {
      // Level 1 of 5: the price of entry 0, the level and the fixed duration.
      EXPECT_EQ(Text(FindAs<LabelWidget>(panel.btnLevelUp.get(), "txt_price")), "100");
      EXPECT_EQ(Text(panel.levelText), "1");
      EXPECT_EQ(Text(panel.durationText), Decimals(2.5f, 2) + " s");
      EXPECT_EQ(Decimals(2.5f, 2).size(), 4u) << "two decimals";
      EXPECT_TRUE(Visible(panel.background));
    }
    if (c.state == CharacterLevelUpPanel::kBuy) {
      // The character price is grouped by the locale like a buddy's, while the level-up price
      // above is compared with the plain "100".
      EXPECT_EQ(Text(FindAs<LabelWidget>(panel.btnBuy.get(), "txt_price")),
                std::string(hud_text::Number(12500).View()));
    }
  }
  // Ids 0 to 8 give id % 3 + 1, so 7 gives 2 and 8 gives 3. Id 10 would give 2 by that sum but
  // must give 1: an id outside the roster falls back to the first number.
  const std::pair<std::int32_t, std::int32_t> numbers[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {4, 2},
                                                           {5, 3}, {6, 1}, {7, 2}, {8, 3}, {10, 1}};
  for (const auto& [character, n] : numbers) EXPECT_EQ(CharacterUnlockNumber(character), n) << character;
}

// ---- the mission launch

class TeamLaunchTest : public TeamProfileTest {
 protected:
  // Mission 1 at location index `location` with the given star goals ("hero_team" names the runner)
  // and hint; the stars already earned.
  void LaunchMission(const std::vector<testkit::LevelDataWriter::Attributes>& goals, const char* hint,
                     std::uint64_t stars, const char* location = "mvl") {
    // Unlike Mission, this takes the goals, the hint and the location from the caller. The stars
    // are a bit mask with bit 0 for the first goal, so 7 means all three and 0b101 the first and
    // the third. They are set last, after the progress has been reset.
    testkit::LevelDataWriter data;
    data.Location({{"id", location}, {"starsToUnlock", "0"}, {"name", location}});
    data.Level({{"index", "1"}, {"name", "demo"}, {"location", location}, {"type", "Finite"}, {"mission_hint", hint}},
               goals);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(data.Text().c_str()));
    missions_.LoadLevelData(document);
    missions_.ResetProgress();
    missions_.SetCurrentMission(1);
    missions_.SetMissionStars(1, stars);
  }
  // Looks through the queued pop-ups for the first of the recommendation kind, or returns null.
  // The kind is checked before the static cast, which does no check itself. Call TakePopUps
  // between two questions, or the earlier one is found again.
  std::shared_ptr<GS_PopUpRecommendedCharacter> Recommendation() {
    for (const auto& p : h_.PopUps())
      if (p.screen->groupKind == GS_PopUpRecommendedCharacter::kKind)
        return std::static_pointer_cast<GS_PopUpRecommendedCharacter>(p.screen);
    return nullptr;
  }

  PopUpGate gate_;
};

// The table checks which characters are recommended, in order; the second half plays through what
// the screen does with that answer. An empty list means nobody is asked. Goals add their
// characters in goal order: Umbrax gives 6, and the Power goal then adds 2, 8 and 5.
TEST_F(TeamLaunchTest, PlayStartsAtOnceOrAsksWhenTheCentredCharacterIsNotRecommended) {
  struct Case {
    const char* what;
    std::vector<testkit::LevelDataWriter::Attributes> goals;
    const char* hint;
    std::uint64_t stars;
    std::vector<std::int32_t> recommended;
  } const cases[] = {
      {"all stars earned", {{{"type", "Collect"}, {"n", "5"}, {"hero_team", "Dark"}}}, "", 7, {}},
      {"a Dark goal", {{{"type", "Collect"}, {"n", "5"}, {"hero_team", "Dark"}}}, "", 0, {6, 7, 8}},
      {"no requirement, no favoured type", {{{"type", "Collect"}, {"n", "5"}}}, "", 0, {0, 6, 3, 1, 7, 4, 2, 8, 5}},
      {"no requirement, Fly favoured", {{{"type", "Collect"}, {"n", "5"}}}, "Fly", 0, {1, 7, 4}},
      {"Umbrax, then the Power type",
       {{{"type", "Collect"}, {"n", "5"}, {"hero_team", "Umbrax"}},
        {{"type", "Collect"}, {"n", "9"}, {"hero_team", "Power"}}},
       "",
       0,
       {6, 2, 8, 5}},
  };
  CompleteBuddyUse();
  // The lists are compared with their order. The row without a requirement holds all nine ids, and
  // the Fly row's 1, 7, 4 appears in it as one run, so the same order within a type is kept in
  // both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchMission(c.goals, c.hint, c.stars);
    EXPECT_EQ(GS_TeamProfile::RecommendedCharacters(), c.recommended);
  }

  // The current character is Vexil (0, a Hero): the Dark goal asks first.
  LaunchMission({{{"type", "Collect"}, {"n", "5"}, {"hero_team", "Dark"}}}, "", 0);
  const auto team = Open(true);
  ASSERT_EQ(team->carousel.selectedCharacter, 0);
  // Character 0 is not among 6, 7 and 8, so Play queues the question and starts no load. The
  // answer is still 0 at this point because neither button has been pressed.
  team->OnPlay();
  h_.Frame();
  auto ask = Recommendation();
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->recommended, (std::vector<std::int32_t>{6, 7, 8}));
  EXPECT_EQ(*team->recommendationAnswer, 0);
  EXPECT_TRUE(menus_.loads.empty());
  ask->OnChange();
  h_.Frame();
  EXPECT_TRUE(menus_.loads.empty()) << "change character: the screen stays";
  // The answered question is taken out of the harness, so the next search can only find one queued
  // by the second Play.
  h_.TakePopUps();
  team->OnPlay();
  h_.Frame();
  ask = Recommendation();
  ASSERT_NE(ask, nullptr);
  ask->OnPlay();
  // The load is already recorded when OnPlay of the pop-up returns; no frame has to run in
  // between.
  EXPECT_EQ(menus_.loads, std::vector<std::string>{"mvl.bmirel 9"}) << "play anyway";

  // With every star earned the mission starts at once.
  menus_.loads.clear();
  h_.TakePopUps();
  missions_.SetMissionStars(1, 7);
  team->OnPlay();
  h_.Frame();
  EXPECT_EQ(Recommendation(), nullptr);
  EXPECT_EQ(menus_.loads, std::vector<std::string>{"mvl.bmirel 9"});
}

// The scene name is the location's id with the .bmirel ending, so without a location there is no
// name. StartMission then has to log the mission number, ask for no load and leave the screen on
// the stack.
TEST_F(TeamLaunchTest, AMissionWithoutAKnownLocationIsNotStarted) {
  CompleteBuddyUse();
  LaunchMission({{{"type", "Collect"}, {"n", "5"}}}, "", 7);
  const auto team = Open(true);
  EXPECT_EQ(std::string(GS_TeamProfile::MissionScene().View()), "mvl.bmirel");
  // The level data only knows locations 0 to 3: a mission missing from it has none.
  missions_.SetCurrentMission(4);
  EXPECT_TRUE(GS_TeamProfile::MissionScene().IsEmpty());
  testkit::LogCapture log;
  team->StartMission();
  EXPECT_TRUE(menus_.loads.empty());
  EXPECT_TRUE(log.Contains("mission 4 has no location to load"));
  EXPECT_EQ(h_.Screens().Layer(0).Stack().back(), team) << "the team screen stays";
}

// Traces how three slots become the set of boosters for a run. Manual kinds take button 0 and then
// 1 in slot order. For 2, 0, 5 this gives button 0 to kind 2 and button 1 to kind 0, while kind 5
// comes along with button -1. In 1, 8, 0 the automatic Spring uses up no button, so Magnet in the
// last slot still gets button 0.
TEST_F(TeamLaunchTest, TheRunBoostersKeepTheFirstSlotOfAKindAndTwoActivationIndexes) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> kinds;  // per slot; 8 empty
    // kind -> (button slot, slot position)
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> run;
  } const cases[] = {
      {"a second Magnet adds nothing", {0, 2, 0}, {{0, {0, 0}}, {2, {1, 1}}}},
      {"a third manual kind has no button", {2, 0, 5}, {{0, {1, 1}}, {2, {0, 0}}, {5, {-1, 2}}}},
      {"an automatic kind has none either", {1, 8, 0}, {{0, {0, 2}}, {1, {-1, 0}}}},
  };
  CompleteBuddyUse();
  const auto team = Open(true);
  ASSERT_EQ(team->boosterSlots.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t p = 0; p < 3; ++p) {
      TeamBoosterSlot& slot = team->boosterSlots[p];
      slot.iconLocked->SetVisible(false);  // open
      slot.SetBooster(c.kinds[p]);
      // The count is the slot's position plus one, so every filled slot has a different count. An
      // entry's count then tells which slot it came from: for 0, 2, 0 Magnet must have 1, neither
      // the 3 of the last slot nor the sum 4.
      slot.SetCount(c.kinds[p] == 8 ? 0 : static_cast<std::int32_t>(p) + 1);
    }
    team->PrepareRunBoosters();
    const auto& run = boosters_.Equipped();
    ASSERT_EQ(run.size(), c.run.size());
    for (const auto& [kind, where] : c.run) {
      ASSERT_EQ(run.count(kind), 1u) << kind;
      const BoosterMgr::EquippedBooster& entry = run.at(kind);
      EXPECT_EQ(entry.buttonSlot, where.first) << kind;
      EXPECT_EQ(entry.profileIndex, where.second) << kind;
      EXPECT_EQ(entry.count, where.second + 1) << kind;
      // There is one flag per booster carried, all false, as none of these units was given free.
      // The vector's length therefore has to match the count.
      EXPECT_EQ(entry.freeUnits, std::vector<bool>(static_cast<std::size_t>(entry.count), false)) << kind;
    }
  }
}

// ---- the booster slot rules

TEST_F(TeamLaunchTest, TheOwnedTeamMembersOpenTheSlotsAndTheLevelGivesTheirCapacity) {
  CompleteBuddyUse();
  const auto team = Open(true);
  BoosterInventory& list = boosters_.GetEquippedBoosters();
  // Three Magnets are put into the saved list to be above any capacity reached in this test, so
  // that the difference between the list and what a slot shows can be seen.
  list.Set(0, 0, 3);
  const auto open = [&] {
    std::vector<bool> opened;
    for (const TeamBoosterSlot& slot : team->boosterSlots) opened.push_back(slot.IsOpen());
    return opened;
  };
  // The number of open slots is the number of owned characters in the character's team. Vexil
  // alone opens one, and at level 1 that slot holds one booster, so the list's 3 is shown as 1.
  team->ApplyCharacterBoosterSlots(CharactersManager::kVexil);
  EXPECT_EQ(open(), (std::vector<bool>{true, false, false})) << "Vexil alone in his team";
  EXPECT_EQ(team->boosterSlots[0].capacity, 1);
  EXPECT_EQ(team->boosterSlots[0].count, 1);

  roster_.UnlockCharacter(CharactersManager::kLissik, false);  // a second Hero
  // Two level-ups take Vexil from 1 to 3, where a slot holds 2. The next call has to read the
  // list's 3 again and not the 1 shown before, which is why the entry is asserted first.
  roster_.LevelUp(CharactersManager::kVexil);
  roster_.LevelUp(CharactersManager::kVexil);
  ASSERT_EQ(roster_.GetCharacterLevel(CharactersManager::kVexil), 3);
  ASSERT_EQ(list.entries[0], (BoosterInventoryEntry{0, 3}));
  team->ApplyCharacterBoosterSlots(CharactersManager::kVexil);
  EXPECT_EQ(open(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(team->boosterSlots[1].capacity, 2);
  EXPECT_EQ(team->boosterSlots[0].count, 2) << "shown within the capacity";
  EXPECT_EQ(list.entries[0].count, 3) << "the list keeps its count";
  team->PrepareRunBoosters();
  ASSERT_EQ(boosters_.Equipped().count(0), 1u);
  EXPECT_EQ(boosters_.Equipped().at(0).count, 2) << "the run takes what the slot shows";
  // The list is back at 3 while the slot still shows 2. For a character who is not owned the slot
  // must stay at 2, so this call does not fill it from the list again.
  list.Set(0, 0, 3);

  // A character not owned locks every slot and keeps what they hold.
  team->ApplyCharacterBoosterSlots(CharactersManager::kTorvek);
  EXPECT_EQ(open(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(team->boosterSlots[0].type, 0);
  EXPECT_EQ(team->boosterSlots[0].count, 2);
}

// The last argument, -1, leaves the choice of slot to the method. It looks for a slot that already
// holds the kind, then for an open empty one, and otherwise changes nothing. The panel's kind is
// set to match before every addition.
TEST_F(TeamLaunchTest, AddingRaisesTheSlotOfTheKindElseFillsTheFirstOpenSlotAndSavingKeepsTheEntriesPastTheSlots) {
  CompleteBuddyUse();
  roster_.UnlockCharacter(CharactersManager::kLissik, false);
  const auto team = Open(true);
  team->ApplyCharacterBoosterSlots(CharactersManager::kVexil);
  ASSERT_TRUE(team->boosterSlots[1].IsOpen());
  team->boosterInfo.type = 0;
  team->AddBoosterToSlots(0, -1);
  team->AddBoosterToSlots(0, -1);
  EXPECT_EQ(team->boosterSlots[0].type, 0);
  // The second Magnet raises the count to 2 in a slot for 1, so the method does not check the
  // capacity; a caller that has to respect it must do so before calling.
  EXPECT_EQ(team->boosterSlots[0].count, 2) << "beyond the capacity of 1";
  team->boosterInfo.type = 2;
  team->AddBoosterToSlots(2, -1);
  EXPECT_EQ(team->boosterSlots[1].type, 2) << "the first open empty slot";
  EXPECT_EQ(boosters_.Equipped().size(), 2u) << "the run follows each addition";
  team->boosterInfo.type = 1;
  team->AddBoosterToSlots(1, -1);
  EXPECT_EQ(team->boosterSlots[2].type, TeamBoosterSlot::kEmpty) << "slot 2 is locked: nowhere to go";

  BoosterInventory& list = boosters_.GetEquippedBoosters();
  // The list has more entries than the screen has slots. Entry 3 is filled by hand to see that
  // saving writes entries 0 to 2 and leaves the rest. The empty third slot is written as kind 8
  // with count 0, the list's form of empty.
  list.Set(3, 1, 7);
  team->SaveBoosterSlots();
  EXPECT_EQ(list.entries[0], (BoosterInventoryEntry{0, 2}));
  EXPECT_EQ(list.entries[1], (BoosterInventoryEntry{2, 1}));
  EXPECT_EQ(list.entries[2], (BoosterInventoryEntry{8, 0}));
  EXPECT_EQ(list.entries[3], (BoosterInventoryEntry{1, 7})) << "past the last slot";
}

// TimeFreeze is equipped twice before the screen opens for a mission without a timed goal. Opening
// empties the entry by setting its count to 0, but the entry keeps its kind.
TEST_F(TeamLaunchTest, TurningTheCarouselSelectsTheCentredCardsCharacterAndAMissionWithoutTimeEmptiesTimeFreeze) {
  CompleteBuddyUse();
  BoosterInventory& list = boosters_.GetEquippedBoosters();
  list.Set(2, GS_TeamProfile::kTimeFreeze, 2);
  const auto team = Open(true);
  EXPECT_EQ(list.entries[2], (BoosterInventoryEntry{GS_TeamProfile::kTimeFreeze, 0})) << "no timed goal";
  ASSERT_NE(team->carousel.coverFlow, nullptr);
  std::vector<std::int32_t> selected;
  // Centring with a duration of 0 takes effect at once, and RefreshSlots then reads the centred
  // card. The ten cards cross two ends of the repeating row: 44 % 9 is 8, 45 % 9 is 0 and 53 % 9
  // is 8 again.
  for (std::int32_t card = 44; card <= 53; ++card) {
    team->carousel.coverFlow->SetCenteredItem(card, 0);
    team->RefreshSlots();
    selected.push_back(team->carousel.selectedCharacter);
  }
  EXPECT_EQ(selected, (std::vector<std::int32_t>{8, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(team->btnPlay->IsEnabled()) << "Torvek is not owned";
  team->carousel.coverFlow->SetCenteredItem(GS_TeamProfile::kCentreCard, 0);
  team->RefreshSlots();
  EXPECT_EQ(team->carousel.selectedCharacter, CharactersManager::kVexil);
  EXPECT_TRUE(team->btnPlay->IsEnabled());
  team->carousel.select = nullptr;  // no carousel: nothing centred
  team->RefreshSlots();
  EXPECT_EQ(team->carousel.selectedCharacter, CharacterCarousel::kNoCharacter);
}

// Each team fills its text from its own skill booster at level 1: the Hero Vexil gets 2.5, the
// Dark Gorran 3.5 and the Brennacks' Brusk 4 as his second value. The number of values must fit
// the "%s" marks in the text, which is why Brusk's text has two.
TEST_F(TeamLaunchTest, TheAbilityTextTakesTheTeamBoostersValuesTwoForBrennacksAndOneForTheOthers) {
  CompleteBuddyUse();
  h_.AddTexts({{"STR_A", "shield %s s"},
               {"STR_BRUSK_A", "rings %s then %s s"},
               {"STR_GORRAN_A", "foes %s s"},
               {"STR_CRESSA_A", "no number"}});
  const auto team = Open(true);
  ASSERT_NE(team->charDesc.ability, nullptr);
  // The Brennacks' first value is the ring conversion's effect of the booster manager; without the
  // level's boosters it has none: 0.
  const struct {
    std::int32_t character;
    std::string text;
  } cases[] = {{CharactersManager::kVexil, "shield " + Decimals(2.5f, 1) + " s"},
               {1, "rings " + Decimals(0.0f, 1) + " then " + Decimals(4.0f, 1) + " s"},
               {2, "foes " + Decimals(3.5f, 1) + " s"}};
  for (const auto& c : cases) {
    // SetCharacter is called directly, so owning the character does not matter here; Brusk and
    // Gorran are both still locked.
    team->charDesc.SetCharacter(c.character);
    EXPECT_EQ(std::string(team->charDesc.ability->GetText().View()), c.text) << c.character;
  }
  // A text without a number to fill stays as it is, for a Brennacks character too.
  team->charDesc.SetCharacter(7);
  EXPECT_EQ(std::string(team->charDesc.ability->GetText().View()), "no number");
}

TEST_F(TeamLaunchTest, CentringAnOwnedCharacterStartsItsChapterAndMakesItCurrent) {
  // Keeps the ids for which a character chapter was started and ignores the other hooks. It is
  // local to the test and installed by address, so it has to be uninstalled before the test
  // returns.
  class RecordingTutorial : public TutorialHooks {
   public:
    void StartChapter(const kiv::String&) override {}
    void SkipChapter(const kiv::String&, std::int32_t) override {}
    void StartCharacterChapter(std::int32_t character) override { characters.push_back(character); }
    kiv::String CurrentChapter() const override { return kiv::String(); }
    void CompleteChapter(const kiv::String&, bool) override {}
    std::vector<std::int32_t> characters;
  } tutorial;
  TutorialHooks::Install(&tutorial);
  CompleteBuddyUse();
  roster_.UnlockCharacter(CharactersManager::kLissik, false);
  const auto team = Open(true);
  // Both characters are centred the same way, one owned and one not. Vexil's entry in the expected
  // list comes from opening the screen, since the loop does not visit him. Pennit must start no
  // chapter and leave Lissik as the current character.
  for (const std::int32_t character : {CharactersManager::kLissik, CharactersManager::kPennit}) {
    team->carousel.coverFlow->SetCenteredItem(GS_TeamProfile::kCentreCard + character, 0);
    team->RefreshSlots();
  }
  EXPECT_EQ(tutorial.characters, (std::vector<std::int32_t>{CharactersManager::kVexil, CharactersManager::kLissik}))
      << "Pennit is not owned";
  EXPECT_EQ(roster_.GetCurrentCharacterId(), CharactersManager::kLissik);
  TutorialHooks::Install(nullptr);
}

// ---- the mission's information pop-up

class MissionInfoPopUpTest : public TeamLaunchTest {
 protected:
  MissionInfoPopUpTest() {
    testkit::MissionInfoLayout layout;
    EXPECT_TRUE(h_.LoadGuiFile("mission_info", testkit::MissionInfoFile(layout)));
    h_.AddTexts({{"STR_FORMAT_MISSION_NUMBER", "Mission %d"},
                 {"STR_GOAL_COLLECT", "Collect"},
                 {"STR_MISSION_HINT", "Best with %s"},
                 {"STR_MISSION_HINT_POWER", "power runners"}});
  }
  // The pop-up of the variant, queued as its openers do and on screen.
  // containers: the objective containers the scene keeps (the layout has three).
  std::shared_ptr<GS_PopUpMissionInfo> OpenInfo(const char* variant = "default", bool closeAllowed = false,
                                                std::uint32_t containers = 3) {
    // The scene is loaded before the pop-up is queued, so that containers can be taken out before
    // the rows are built from them. Removal goes from the end and stops at the wanted number,
    // which keeps the first containers and their order.
    auto info = std::make_shared<GS_PopUpMissionInfo>(kiv::String(variant), closeAllowed);
    info->LoadScene(kiv::String(std::string("mission_info/") + variant));
    const auto objectives = FindAs<WidgetContainer>(info->Scene().get(), "mc_objectives");
    while (objectives && objectives->GetChildCount() > containers)
      objectives->RemoveChild(objectives->GetChildAt(objectives->GetChildCount() - 1));
    gate_.AddPopUp(info, GS_PopUpMissionInfo::kPriority, GS_PopUp::kPopUpLayer);
    h_.Frame();
    return info;
  }
  // Goal i asks for 10 * (i + 1), so three goals have the values 10, 20 and 30. Each row's value
  // then shows which goal it was filled from.
  static std::vector<testkit::LevelDataWriter::Attributes> Goals(int count) {
    std::vector<testkit::LevelDataWriter::Attributes> goals;
    for (int i = 0; i < count; ++i) goals.push_back({{"type", "Collect"}, {"n", std::to_string(10 * (i + 1))}});
    return goals;
  }
  // The movie sits under the same name, m1, in several boxes, so the box is looked up first. The
  // returned pointer is owned by the scene and must not be used after the pop-up is gone.
  static const MovieWidget* Movie(const WidgetContainer* scene, const char* box) {
    const auto holder = FindAs<WidgetContainer>(scene, box);
    return FindAs<MovieWidget>(holder.get(), "m1").get();
  }
};

// A hint of "Power" picks the text STR_MISSION_HINT_POWER, which goes into "Best with %s", and
// shows the type's icon. With an empty hint the label and both movies exist but are hidden, so the
// three are asserted before their visibility is checked.
TEST_F(MissionInfoPopUpTest, ThePanelShowsTheMissionAndTheHintNamesTheFavouredTypeOrNothing) {
  CompleteBuddyUse();
  struct Case {
    const char* hint;
    bool shown;
  } const cases[] = {{"Power", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    LaunchMission(Goals(1), c.hint, 0);
    const auto info = OpenInfo();
    ASSERT_NE(info->Scene(), nullptr);
    EXPECT_EQ(info->missionNumber, 1);
    EXPECT_EQ(Text(info->panel.caption), "Mission 1");
    ASSERT_NE(info->panel.location, nullptr);
    EXPECT_EQ(Text(info->panel.location), "$STR_MVL_NAME") << "the location's name key in upper case";
    const auto hint = FindAs<LabelWidget>(info->Scene().get(), "txt_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->IsVisible(), c.shown);
    const MovieWidget* type = Movie(info->Scene().get(), "mc_type");
    const MovieWidget* icon = Movie(info->Scene().get(), "mc_icon");
    ASSERT_TRUE(type && icon);
    EXPECT_EQ(type->IsVisible(), c.shown);
    EXPECT_EQ(icon->IsVisible(), c.shown);
    if (c.shown) {
      EXPECT_EQ(Text(hint), "Best with power runners");
      EXPECT_NE(type->GetMovie().bank, nullptr) << "the Power type's icon";
    }
    // Each case closes its pop-up and waits two frames, so the next mission is shown by a new
    // pop-up and not by one still on the stack.
    info->OnClose();
    h_.Frames(2);
  }
}

// The mask 0b101 has bits 0 and 2 set, so rows 1 and 3 are marked and row 2 is not. The mark
// changes nothing else: all three rows still show their number, label and value.
TEST_F(MissionInfoPopUpTest, EarnedStarsMarkTheirRowsAndEveryRowShowsItsGoal) {
  CompleteBuddyUse();
  LaunchMission(Goals(3), "", 0b101);
  const auto info = OpenInfo();
  ASSERT_EQ(info->goalRows.size(), 3u);
  const bool marked[] = {true, false, true};
  for (std::size_t i = 0; i < 3; ++i) {
    const MissionGoalRow& row = info->goalRows[i];
    ASSERT_NE(row.completedMark, nullptr);
    EXPECT_EQ(row.completedMark->IsVisible(), marked[i]) << i;
    EXPECT_EQ(Text(row.indexText), std::to_string(i + 1));
    EXPECT_EQ(Text(row.goalLabel), "Collect") << i;
    EXPECT_EQ(Text(row.valueLabel), std::to_string(10 * (i + 1))) << i;
  }
}

// There is one row per container, and it is visible while there is a goal for it. Two containers
// with three goals give two rows and drop the last goal; three containers with two goals give a
// hidden third row; no container gives no row at all.
TEST_F(MissionInfoPopUpTest, TheRowsAreAsManyAsBothTheGoalsAndTheContainersAllow) {
  CompleteBuddyUse();
  struct Case {
    std::uint32_t containers;
    int goals;
    std::vector<bool> shown;
  } const cases[] = {{2, 3, {true, true}}, {3, 2, {true, true, false}}, {0, 3, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.containers) + " containers, " + std::to_string(c.goals) + " goals");
    LaunchMission(Goals(c.goals), "", 0);
    const auto info = OpenInfo("default", false, c.containers);
    ASSERT_EQ(info->goalRows.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(Visible(info->goalRows[i].item), c.shown[i]) << i;
      if (c.shown[i]) {
        EXPECT_EQ(Text(info->goalRows[i].valueLabel), std::to_string(10 * (i + 1))) << i;
      }
    }
    info->OnClose();
    h_.Frames(2);
  }
}

// Three things can allow closing: the completed chapter, the opener's flag and the "info" variant.
// The test goes through a refusal first and then through each of the three.
TEST_F(MissionInfoPopUpTest, CloseAndBackAreRefusedBeforeTheBuddyUseChapterAndCloseAfterIt) {
  LaunchMission(Goals(1), "", 0);
  {
    testkit::LogCapture log;
    const auto info = OpenInfo();
    ASSERT_NE(info->closeButton, nullptr);
    EXPECT_FALSE(info->tutorialAllowsClose);
    EXPECT_FALSE(info->closeButton->IsEnabled());
    // Back returns true although the pop-up refuses to close: the press is used up and does not
    // reach the screen below. Together with OnClose this makes the two log lines counted next.
    EXPECT_TRUE(h_.Back());
    info->OnClose();
    h_.Frame();
    EXPECT_EQ(log.Count("You cannot go back at this stage."), 2u);
    EXPECT_FALSE(info->Closed());
    EXPECT_EQ(h_.Emitters("ui_back"), 0);
    EXPECT_EQ(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().back(), info) << "the pop-up stays";
    // The opener may allow it; the team screen's variant has no play button and always closes.
    for (const auto& [variant, allowed] : {std::pair<const char*, bool>{"default", true}, {"info", false}}) {
      SCOPED_TRACE(variant);
      // These pop-ups are not queued; BuildUi is called directly, which is enough to set up the
      // close button and OnBack. The refused pop-up stays on the stack meanwhile.
      const auto other = std::make_shared<GS_PopUpMissionInfo>(kiv::String(variant), allowed);
      other->LoadScene(kiv::String(std::string("mission_info/") + variant));
      other->BuildUi();
      EXPECT_TRUE(other->closeButton->IsEnabled());
      other->OnBack();
      EXPECT_TRUE(other->Closed());
    }
    // Close, unlike OnClose, does not ask the tutorial, so it can remove the refused pop-up before
    // the chapter is completed.
    info->Close();
    h_.Frames(2);
  }
  CompleteBuddyUse();
  const auto info = OpenInfo();
  EXPECT_TRUE(info->closeButton->IsEnabled());
  // The number of sounds is read just before the press, and the check asks for one more, so sounds
  // from the pop-ups closed above do not matter.
  const std::int32_t sounding = h_.Emitters("ui_back");
  EXPECT_TRUE(h_.Back());
  EXPECT_TRUE(info->Closed());
  EXPECT_EQ(h_.Emitters("ui_back"), sounding + 1);
  h_.Frames(2);
  EXPECT_TRUE(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().empty());
}

TEST_F(MissionInfoPopUpTest, ALanguageChangeRefreshesTheTextsWithoutNewRows) {
  CompleteBuddyUse();
  LaunchMission(Goals(2), "Power", 0);
  const auto info = OpenInfo();
  ASSERT_EQ(info->goalRows.size(), 3u);
  // Remembers how many widgets the first goal line has. Refreshing has to build the line anew, and
  // a line that only added its parts again would end up with more children.
  const std::size_t lineItems = info->goalRows[0].objective->GetChildCount();
  // The new language's texts arrive before the pop-up hears of the change.
  kiv::ScopedConnectionList texts;
  texts += h_.Texts().Connect(
      [this](const kiv::Locale&) {
        h_.AddTexts({{"STR_FORMAT_MISSION_NUMBER", "Mission n. %d"},
                     {"STR_GOAL_COLLECT", "Ramasse"},
                     {"STR_MISSION_HINT", "Mieux avec %s"},
                     {"STR_MISSION_HINT_POWER", "la force"}});
      },
      kiv::LocalizationManager::Position::kAtFront);
  // The two locales are added to the format records before they are selected; both switches below
  // are asserted to succeed.
  rapidjson::Document formats;
  formats.Parse(R"([{"code":"fr"},{"code":"de"}])");
  h_.Texts().Formats().AddRecords(formats);
  ASSERT_TRUE(h_.Texts().SetLocale(kiv::Locale::Parse("fr"), false, true));
  EXPECT_EQ(Text(info->panel.caption), "Mission n. 1");
  EXPECT_EQ(Text(info->goalRows[0].goalLabel), "Ramasse");
  EXPECT_EQ(Text(FindAs<LabelWidget>(info->Scene().get(), "txt_hint")), "Mieux avec la force");
  EXPECT_EQ(info->goalRows.size(), 3u);
  EXPECT_EQ(info->goalRows[0].objective->GetChildCount(), lineItems) << "the line is rebuilt, not grown";
  // Once the pop-up is gone, a change reaches it no more.
  info->OnClose();
  h_.Frames(2);
  h_.AddTexts({{"STR_FORMAT_MISSION_NUMBER", "M %d"}});
  // The test still holds the pop-up by its shared pointer, so the object and its caption are alive
  // during the second switch. The caption staying "gone" proves that closing ended the connection,
  // not the destruction of the object.
  info->panel.caption->SetText(kiv::String("gone"));
  ASSERT_TRUE(h_.Texts().SetLocale(kiv::Locale::Parse("de"), false, true));
  EXPECT_EQ(Text(info->panel.caption), "gone");
}

// Follows the whole way from the pop-up to the load. A screen with id 30 lies underneath, so the
// team screen must be the second on the stack. The goal names no team and no type is favoured, so
// Vexil counts as recommended and the team screen's Play starts the load without a question.
TEST_F(MissionInfoPopUpTest, PlayOpensTheTeamScreenInMissionModeWhosePlayLoadsTheLocationsLevel) {
  CompleteBuddyUse();
  LaunchMission(Goals(1), "", 0);
  h_.Push({30});
  const auto info = OpenInfo();
  ASSERT_NE(info->playButton, nullptr);
  // The main button plays once: the first press closes the pop-up and returns true, the second
  // finds it closed and returns false, so the sound is heard a single time and one team screen is
  // opened.
  EXPECT_TRUE(info->PressMainButton()) << "Enter plays";
  EXPECT_TRUE(info->Closed());
  EXPECT_FALSE(info->PressMainButton()) << "once";
  EXPECT_EQ(h_.Emitters("ui_playMission"), 1);
  h_.Frames(2);
  EXPECT_TRUE(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().empty());
  const auto& stack = h_.Screens().Layer(0).Stack();
  ASSERT_EQ(stack.size(), 2u);
  const auto team = std::dynamic_pointer_cast<GS_TeamProfile>(stack.back());
  ASSERT_NE(team, nullptr);
  EXPECT_TRUE(team->missionPlay);
  ASSERT_NE(team->btnPlay, nullptr);
  EXPECT_TRUE(team->btnPlay->IsVisible());
  EXPECT_TRUE(team->btnPlay->IsEnabled());
  EXPECT_TRUE(team->PressMainButton()) << "Enter plays";
  EXPECT_EQ(menus_.loads, std::vector<std::string>{"mvl.bmirel 9"});

  // The team screen's mission button opens the "info" variant, with no play button.
  h_.TakePopUps();
  team->OnMissionInfo();
  h_.Frame();
  const std::vector<ScreenHarness::PopUp> popUps = h_.PopUps();
  ASSERT_EQ(popUps.size(), 1u);
  EXPECT_EQ(popUps[0].priority, GS_PopUpMissionInfo::kPriority);
  // The cast relies on the pop-up just queued by OnMissionInfo being the only one, which the size
  // check above makes sure of; its kind is compared right after.
  const auto* shown = static_cast<const GS_PopUpMissionInfo*>(popUps[0].screen.get());
  EXPECT_EQ(shown->groupKind, GS_PopUpMissionInfo::kKind);
  EXPECT_EQ(std::string(shown->sceneVariant.View()), "info");
  EXPECT_EQ(shown->playButton, nullptr);
  EXPECT_TRUE(shown->tutorialAllowsClose);
  EXPECT_FALSE(popUps[0].screen->PressMainButton()) << "no play to press";
}

}  // namespace

// ---- the actions

namespace {

// Adds what the purchases need: a buddies manager, a completed chapter so the buttons are
// unlocked, the texts of the pop-ups, and helpers to set the balance and find the queued pop-ups.
// The handlers are called directly, as the buttons would call them.
class TeamActionsTest : public TeamProfileTest {
 protected:
  TeamActionsTest() {
    buddiesManager_.Init(Document("<vexildb/>"));
    CompleteBuddyUse();
    h_.AddTexts({{"STR_POPUP_NOT_ENOUGH_CURRENCY_COUNT_BODY", "%s missing"},
                 {"STR_MESSAGE_CHARACTER_LEVEL_UP", "%s reached level %d"},
                 {"STR_CHAR_NAME_VEXIL", "Vexil the Swift"}});
  }
  // The profile's currencies, the process-wide ones the screen pays with.
  static CurrencyManager& Currencies() { return *CurrencyManager::Instance(); }
  // Sets the balance outright, whatever it was before, so each purchase can start from a known
  // amount.
  void SetBalance(std::int32_t amount) { Currencies().SetAmount(CurrencyManager::kSoftCurrency, amount, 0); }
  std::int32_t Balance() { return Currencies().GetAmount(CurrencyManager::kSoftCurrency); }
  // The reason of the newest entry in the currency history, or -1 when there is none. After a
  // purchase it tells which kind of spending was booked.
  std::int32_t LastReason() {
    const auto& history = Currencies().GetHistory();
    return history.empty() ? -1 : CurrencyManager::ReasonOf(*history.back());
  }
  // The index of the booster card of a kind, as its click target is named.
  static std::string CardOf(const GS_TeamProfile& team, std::int32_t kind) {
    // The handlers take the name of a click target, which is the card's index as text, not its
    // kind. If no card fits, the failure is recorded and "0" returned, so the caller goes on with
    // the first card and the test still fails.
    for (const BoosterItemCard& card : team.boosterCards)
      if (card.type == kind) return std::string(card.root->GetSensors().front()->GetName().View());
    ADD_FAILURE() << "no card of kind " << kind;
    return "0";
  }
  // Centring alone does not select anyone; RefreshSlots takes the centred card's character over
  // into the carousel and the panels. The duration of 0 spares the test from waiting for the
  // scroll.
  void Centre(GS_TeamProfile& team, std::int32_t character) {
    team.carousel.coverFlow->SetCenteredItem(GS_TeamProfile::kCentreCard + character, 0);
    team.RefreshSlots();
  }
  // The pop-ups queued so far of a kind.
  std::vector<ScreenHarness::PopUp> PopUpsOfKind(std::int32_t kind) {
    // Looks at the queue without emptying it, so pop-ups from earlier steps are found as well
    // until TakePopUps is called.
    std::vector<ScreenHarness::PopUp> found;
    for (const ScreenHarness::PopUp& popUp : h_.PopUps())
      if (static_cast<const GS_PopUp*>(popUp.screen.get())->Kind() == kind) found.push_back(popUp);
    return found;
  }

  BuddiesManager buddiesManager_;
  PopUpGate gate_;
};

}  // namespace

// Runs every kind of purchase through the same two rounds on one screen. The short round comes
// first and must change nothing, so the funded round starts from the same state: Vexil is still at
// level 1 and his next level still costs 100.
TEST_F(TeamActionsTest, APurchasePaysAndDeliversTogetherOrShowsTheShortfallAndChangesNothing) {
  struct Case {
    const char* name;
    std::int32_t price;
    std::int32_t reason;
    std::function<void(GS_TeamProfile&)> prepare;
    std::function<void(GS_TeamProfile&)> buy;
    std::function<std::int32_t(GS_TeamProfile&)> delivered;  // what the purchase gives, as a number
  };
  const Case cases[] = {
      {"booster", 1500, 7, [](GS_TeamProfile& t) { t.OnBoosterCard(CardOf(t, 0)); },
       [](GS_TeamProfile& t) { t.OnBoosterBuy(); }, [this](GS_TeamProfile&) { return Magnets(); }},
      {"buddy", 12000, 13, [](GS_TeamProfile& t) { t.buddyInfo.buddy = 3; }, [](GS_TeamProfile& t) { t.OnBuddyBuy(); },
       [this](GS_TeamProfile&) { return buddiesManager_.IsBuddyUnlocked(3) ? 1 : 0; }},
      {"level-up", 100, 12, [this](GS_TeamProfile& t) { Centre(t, CharactersManager::kVexil); },
       [](GS_TeamProfile& t) { t.OnLevelUp(); },
       [this](GS_TeamProfile&) { return roster_.GetCharacterLevel(CharactersManager::kVexil) - 1; }},
      {"character", 12500, 11, [this](GS_TeamProfile& t) { Centre(t, CharactersManager::kLissik); },
       [](GS_TeamProfile& t) { t.OnBuyCharacter(); },
       [this](GS_TeamProfile&) { return roster_.IsCharacterOwned(CharactersManager::kLissik) ? 1 : 0; }},
  };
  const auto team = Open();
  h_.Frame();
  for (const Case& c : cases) {
    for (const bool funded : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (funded ? " funded" : " short"));
      // Pop-ups from the round before are removed, so the counts below concern this purchase
      // alone. The preparation comes before the delivered amount is read, since it may change the
      // selection.
      h_.TakePopUps();
      c.prepare(*team);
      const std::int32_t before = c.delivered(*team);
      // The short balance is 40 below the price, which has to appear as "40 missing"; for the
      // booster that is 1460 against 1500. The funded balance is 7 above it, so the remaining 7
      // shows that exactly the price was taken.
      SetBalance(funded ? c.price + 7 : c.price - 40);
      const std::int32_t sounds = h_.Emitters("ui_buy");
      c.buy(*team);
      if (funded) {
        EXPECT_EQ(Balance(), 7);
        EXPECT_EQ(LastReason(), c.reason);
        EXPECT_EQ(c.delivered(*team), before + 1);
        EXPECT_EQ(h_.Emitters("ui_buy"), sounds + 1);
        EXPECT_TRUE(PopUpsOfKind(GS_PopUpNotEnoughCurrency::kKind).empty());
      } else {
        EXPECT_EQ(Balance(), c.price - 40);
        EXPECT_EQ(c.delivered(*team), before);
        EXPECT_EQ(h_.Emitters("ui_buy"), sounds);
        const auto shown = PopUpsOfKind(GS_PopUpNotEnoughCurrency::kKind);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].priority, 14);
        EXPECT_EQ(std::string(static_cast<const GS_PopUpMessage*>(shown[0].screen.get())->Message().View()),
                  "40 missing");
      }
    }
  }
}

// A full slot must not block a purchase. One Spring is owned and equipped, so none is available.
// Buying a second costs 250 of the 1000 and leaves 750; 2 are then owned, 1 stays in the slot, and
// the card shows 2 - 1 = 1.
TEST_F(TeamActionsTest, ABoosterBoughtForAFullSlotIsPaidAndKeptWithoutRaisingTheSlot) {
  const auto team = Open();
  h_.Frame();
  inventory_.AddItem(ItemBooster(1, 1));
  team->boosterInfo.type = 1;
  team->AddBoosterToSlots(1, -1);
  TeamBoosterSlot& slot = team->boosterSlots[0];
  ASSERT_EQ(slot.type, 1);
  ASSERT_EQ(slot.count, slot.capacity) << "level 1: one booster a slot";
  team->OnBoosterCard(CardOf(*team, 1));
  // The tap before this line selected the card, so the optional holds its index. Reading it back
  // avoids assuming where the kind sits in the grid.
  BoosterItemCard& card = team->boosterCards[*team->selectedBoosterCard];
  ASSERT_EQ(card.available, 0);
  SetBalance(1000);
  team->OnBoosterBuy();
  EXPECT_EQ(Balance(), 750);
  EXPECT_EQ(inventory_.GetItemCount(ItemBooster(1)), 2);
  EXPECT_EQ(slot.count, 1) << "the slot count stays";
  EXPECT_EQ(card.available, 1) << "the card shows one more";
}

// Both open slots are filled with other kinds, so equipping Invincible finds no place and asks
// which slot to replace. Nothing changes until a slot is tapped.
TEST_F(TeamActionsTest, EquipWithEverySlotFullShowsTheReplaceMarksAndATapPutsOneBoosterThere) {
  // Lissik owned: two Hero characters open two slots.
  roster_.UnlockCharacter(CharactersManager::kLissik, false);
  const auto team = Open();
  h_.Frame();
  std::size_t open = 0;
  for (const TeamBoosterSlot& slot : team->boosterSlots) open += slot.IsOpen() ? 1 : 0;
  ASSERT_EQ(open, 2u);
  inventory_.AddItem(ItemBooster(0, 1));
  inventory_.AddItem(ItemBooster(1, 1));
  inventory_.AddItem(ItemBooster(2, 3));
  // Magnet goes into slot 0 and Spring into slot 1, as each addition takes the first open empty
  // slot. The assertion after the loop makes sure of it, because the tap below replaces slot 1.
  for (const std::int32_t kind : {0, 1}) {
    team->boosterInfo.type = kind;
    team->AddBoosterToSlots(kind, -1);
  }
  ASSERT_EQ(team->boosterSlots[1].type, 1);
  // Into the boosters tab, then the Invincible card and equip: no room.
  team->OnBoostersTab();
  // The handlers are meant for the settled tab, so thirty frames let the slide finish; the next
  // line asserts that it did.
  h_.Frames(30);
  ASSERT_EQ(team->panelState, GS_TeamProfile::kBoostersTab);
  team->OnBoosterCard(CardOf(*team, 2));
  team->OnBoosterEquip();
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(Visible(team->boosterSlots[i].replaceMark)) << i;
  EXPECT_TRUE(Visible(team->boosterInfo.equipBlocker));
  team->OnBoosterSlot("1");
  EXPECT_EQ(team->boosterSlots[1].type, 2);
  // Three Invincibles are owned, but the slot receives one. Replacing puts in a single booster and
  // does not fill the slot up from the inventory.
  EXPECT_EQ(team->boosterSlots[1].count, 1);
  EXPECT_EQ(team->boosterSlots[0].type, 0) << "the other slot keeps its booster";
  for (const TeamBoosterSlot& slot : team->boosterSlots) EXPECT_FALSE(Visible(slot.replaceMark));
  BoosterInventory& list = boosters_.GetEquippedBoosters();
  EXPECT_EQ(list.GetCount(1), 0) << "the replaced Spring left the loadout";
  EXPECT_EQ(list.GetCount(2), 1);
}

// The first tap on slot 0 opens the boosters tab and selects it; the same tap again must then be
// silent. After that, every handler that takes a target name is given names that cannot be
// resolved.
TEST_F(TeamActionsTest, ATapOnTheSelectedSlotDoesNothingAndBadTargetsAreIgnored) {
  const auto team = Open();
  h_.Frame();
  team->OnBoosterSlot("0");
  EXPECT_EQ(team->selectedBoosterSlot, 0);
  EXPECT_EQ(team->nextPanelState, GS_TeamProfile::kBoostersTab);
  h_.Frames(30);
  ASSERT_EQ(team->panelState, GS_TeamProfile::kBoostersTab);
  const std::int32_t sounds = h_.Emitters("ui_tapBooster");
  team->OnBoosterSlot("0");
  EXPECT_EQ(h_.Emitters("ui_tapBooster"), sounds) << "no sound";
  EXPECT_EQ(team->panelState, GS_TeamProfile::kBoostersTab);

  testkit::LogCapture log;
  // A target has to be a whole number within the list. "12x" and "1 " start with digits but do not
  // end there, "999" is past the end, "-1" is below it, and "" has no digits at all. Five targets
  // through six handlers give the 30 log lines counted below.
  for (const char* target : {"12x", "999", "", "-1", "1 "}) {
    SCOPED_TRACE(target);
    const std::optional<std::size_t> cardBefore = team->selectedBoosterCard;
    team->OnBoosterSlot(target);
    team->OnBoosterSlotRemove(target);
    team->OnBoosterCard(target);
    team->OnBuddySlot(target);
    team->OnBuddySlotRemove(target);
    team->OnBuddyCard(target);
    EXPECT_EQ(team->selectedBoosterSlot, 0);
    EXPECT_EQ(team->selectedBoosterCard, cardBefore);
  }
  EXPECT_EQ(h_.Emitters("ui_tapBooster"), sounds);
  EXPECT_GE(log.Count("names no"), 30u);
  // A real click reaches the handler through the renamed target: the button's sensor. The cards
  // keep their own names, by which the tutorial's paths find them.
  EXPECT_EQ(std::string(team->boosterSlots[1].btnSlot->GetSensors().front()->GetName().View()), "1");
  EXPECT_EQ(std::string(team->boosterCards[2].root->GetSensors().front()->GetName().View()), "2");
  EXPECT_EQ(std::string(team->boosterCards[0].root->GetName().View()), "item_0");
  EXPECT_EQ(std::string(team->boosterCards[2].root->GetName().View()), "item_2");
}

// From card 0 the previous card is 101, and from 101 the next is 0. The cases in the middle of the
// row show that ordinary steps still move by one.
TEST_F(TeamActionsTest, TheCarouselWrapsBetweenItsFirstAndLastCards) {
  const auto team = Open();
  h_.Frame();
  CoverFlowContainer& flow = *team->carousel.coverFlow;
  const struct {
    std::int32_t from;
    bool next;
    std::int32_t to;
  } cases[] = {{0, false, 101}, {101, true, 0}, {45, true, 46}, {45, false, 44}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    flow.SetCenteredItem(c.from, 0);
    h_.Frame();
    ASSERT_EQ(flow.GetCenteredItem(), c.from);
    // The same button is pressed twice. If the second press counted, 45 would end at 47 and 0 at
    // 100; with the scroll still running it has to be ignored. Forty frames then let the scroll
    // finish.
    c.next ? team->OnNextCharacter() : team->OnPrevCharacter();
    EXPECT_TRUE(flow.IsCentring());
    c.next ? team->OnNextCharacter() : team->OnPrevCharacter();  // ignored while it scrolls
    h_.Frames(40);
    EXPECT_EQ(flow.GetCenteredItem(), c.to);
  }
}

// The first half buys one level, from 1 to 2, and reads the message, which must name the level
// reached and not the one left. The second half raises Vexil by 3 more to 5 and presses the button
// again.
TEST_F(TeamActionsTest, LevelUpAtTheMaximumOnlyClosesThePanelAndTheCongratulationNamesTheNewLevel) {
  const auto team = Open();
  h_.Frame();
  Centre(*team, CharactersManager::kVexil);
  SetBalance(100000);
  team->OnLevelUp();
  const auto congrats = PopUpsOfKind(31);
  ASSERT_EQ(congrats.size(), 1u);
  EXPECT_EQ(congrats[0].priority, 9);
  const auto* message = static_cast<const GS_PopUpMessage*>(congrats[0].screen.get());
  EXPECT_EQ(std::string(message->Message().View()), "Vexil the Swift reached level 2");
  EXPECT_EQ(std::string(message->Caption().View()), "$STR_CONGRATS");

  for (std::int32_t i = 0; i < 3; ++i) roster_.LevelUp(CharactersManager::kVexil);
  ASSERT_TRUE(roster_.IsMaxLevel(CharactersManager::kVexil));
  // A panel is opened by hand so that its closing can be seen. With the balance far above any
  // price, an unchanged amount means that the maximum stopped the purchase, not a lack of money.
  team->boosterInfo.root->SetVisible(true);
  const std::int32_t balance = Balance();
  const std::int32_t sounds = h_.Emitters("ui_buy");
  h_.TakePopUps();
  team->OnLevelUp();
  EXPECT_FALSE(team->boosterInfo.root->IsVisible()) << "the open panel closes";
  EXPECT_EQ(Balance(), balance);
  EXPECT_EQ(h_.Emitters("ui_buy"), sounds);
  EXPECT_TRUE(h_.PopUps().empty());
}

// The level costs 100 and 30 are there. The panel has to close although the purchase fails, and
// pop-up kind 31, the congratulation, must not appear next to the shortfall message.
TEST_F(TeamActionsTest, ALevelUpThatIsShortClosesThePanelAndShowsThePopUp) {
  const auto team = Open();
  h_.Frame();
  Centre(*team, CharactersManager::kVexil);
  SetBalance(30);
  team->buddyInfo.root->SetVisible(true);
  team->OnLevelUp();
  EXPECT_FALSE(team->buddyInfo.root->IsVisible());
  EXPECT_EQ(roster_.GetCharacterLevel(CharactersManager::kVexil), 1);
  ASSERT_EQ(PopUpsOfKind(GS_PopUpNotEnoughCurrency::kKind).size(), 1u);
  EXPECT_TRUE(PopUpsOfKind(31).empty());
}

TEST_F(TeamActionsTest, BuyingACharacterRebuildsTheCarouselAndRevealsIt) {
  RunScreensService service;
  RewardsManager rewards(service);
  const auto team = Open();
  h_.Frame();
  Centre(*team, CharactersManager::kLissik);
  // The old card is kept by a shared pointer, so its memory cannot be used again for the new card
  // while the test runs. That makes the comparison of the two pointers a sound proof that the card
  // was built anew.
  const auto card = team->carousel.coverFlow->GetChildAt(GS_TeamProfile::kCentreCard + CharactersManager::kLissik);
  // The balance equals the price exactly, which has to be enough.
  SetBalance(12500);
  team->OnBuyCharacter();
  ASSERT_TRUE(roster_.IsCharacterOwned(CharactersManager::kLissik));
  EXPECT_EQ(team->carousel.coverFlow->GetChildCount(), static_cast<std::uint32_t>(GS_TeamProfile::kCardCount));
  EXPECT_NE(team->carousel.coverFlow->GetChildAt(GS_TeamProfile::kCentreCard + CharactersManager::kLissik), card)
      << "the cards were made again";
  EXPECT_EQ(team->carousel.coverFlow->GetCenteredItem(), GS_TeamProfile::kCentreCard + roster_.GetCurrentCharacterId())
      << "centred again on the roster's current character";
  const auto reveals = PopUpsOfKind(GS_PopUpCharacterReveal::kPopUpKind);
  ASSERT_EQ(reveals.size(), 1u);
  EXPECT_EQ(static_cast<const GS_PopUpCharacterReveal*>(reveals[0].screen.get())->characterId,
            CharactersManager::kLissik);
}

// The fixture has already completed the chapter, so it is set back before the screen opens. The
// refused close must leave one log line and nothing closing; once the chapter is complete, the
// same call closes the screen.
TEST_F(TeamActionsTest, BackBeforeTheBuddyUseChapterIsRefusedWithItsLine) {
  profiles_.GetProfile()->SetTutorialChapterCompleted(kiv::String(GS_LevelSelect::kBuddyUseChapter), false);
  const auto team = Open();
  h_.Frame();
  testkit::LogCapture log;
  team->Close(kiv::String());
  h_.Frame();
  EXPECT_EQ(log.Count("You cannot go back at this stage."), 1u);
  EXPECT_TRUE(h_.Closing(0).empty());
  CompleteBuddyUse();
  team->UpdateTutorialLock();
  team->Close(kiv::String());
  EXPECT_EQ(h_.Closing(0), std::vector<std::int32_t>{GS_TeamProfile::kStateId});
}

// The team screen over a documents folder of its own, whose profile the frame's update writes.
class TeamPurchaseKillTest : public TeamActionsTest {
 protected:
  TeamPurchaseKillTest() {
    // A fresh documents folder: the load reads nothing, the inventory is saved with the profile.
    profiles_.Load(nullptr);
    // Without this registration the inventory would not be part of what the profile writes, and
    // the booster bought could not be found after the restart.
    profiles_.GetProfile()->AddSavedPart(&inventory_);
    CompleteBuddyUse();
    SetBalance(2000);
    // Writes the starting balance of 2000 to the folder, so that what the child writes later is
    // measured against a known saved state.
    profiles_.Update();
  }

  testkit::TempDir dir_;
  testkit::GameFolders folders_{dir_};
};

// Checks that payment and booster reach the disk together in the update of the frame of the
// purchase. The buying is done in a forked child that is killed without any shutdown, and the
// parent then loads the profile from the same folder.
TEST_F(TeamPurchaseKillTest, AChildKilledInTheFrameAfterABoosterPurchaseRestartsWithTheBoosterAndTheLowerBalance) {
  ASSERT_FALSE(profiles_.IsProfileDirty()) << "the starting balance is on disk";
  // The child works on a copy of the memory, so nothing it buys changes the parent's objects; the
  // saved files are the one thing the two share.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto team = Open();
    h_.Frame();
    team->OnBoosterCard(CardOf(*team, 0));
    team->OnBoosterBuy();
    // A failed check in the child would be recorded in the child's copy of the test and be lost,
    // so it reports by exit status instead: 3 for a wrong balance or count, 4 when the profile has
    // nothing to write. _exit also skips the destructors, which belong to the parent's test run.
    if (Balance() != 500 || Magnets() != 1) _exit(3);
    if (!profiles_.IsProfileDirty()) _exit(4);
    // The frame's end: the profile's update writes what changed; nothing runs after it.
    profiles_.Update();
    // SIGKILL cannot be caught, so no handler or destructor gets the chance to save anything. The
    // exit with 5 after it would only be reached if the signal did not end the process.
    raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have died by a signal. A normal exit means that one of its checks failed, and
  // the message then shows which status it gave; -1 stands for any other ending.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  // The next start, as the game makes it: the inventory registered before the load.
  ProfileManager restart;
  InventoryMgr inventory;
  restart.GetProfile()->AddSavedPart(&inventory);
  restart.Load(nullptr);
  // The balance is read from the restarted profile itself, because the parent's own managers still
  // hold the state from before the purchase. 2000 - 1500 leaves 500, and the last history entry
  // carries 7, the reason the booster purchase is booked with.
  CurrencyManager& currencies = restart.GetProfile()->Currencies();
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), 500);
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies.GetHistory().back()), 7);
  EXPECT_EQ(inventory.GetItemCount(ItemBooster(0)), 1);
}
