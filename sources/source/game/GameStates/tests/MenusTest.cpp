// The lobby and the level select on the harness's real stack and GUI: the lobby's level selects,
// back and badge; the incentive pop-ups' timing on a fake local clock; the level select's
// navigation, lock texts, star total, buddy-use gate, mission intro, tutorial offer and pending
// rewards; its tilt and star-lock counters; the top level select; the tutorial and recommended
// character pop-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "GameStates/GS_LevelSelect.h"
#include "GameStates/GS_MainMenu.h"
#include "GameStates/GS_StoryDialog.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/IncentivePopUps.h"
#include "GameStates/PopUps/GS_PopUpCharacterReveal.h"
#include "GameStates/PopUps/GS_PopUpGachaReward.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/PopUps/GS_PopUpMissionInfo.h"
#include "GameStates/PopUps/GS_PopUpSystem.h"
#include "GameStates/PopUps/GS_PopUpTutorialStart.h"
#include "GameStates/PopUps/PopUpServices.h"
#include "GameStates/SensorWidgetSwipe.h"
#include "GameStates/StoryDialogMgr.h"
#include "GameStates/TutorialHooks.h"
#include "Inbox/GameMessageKinds.h"
#include "Inbox/InboxMessages.h"
#include "Input/MotionInput.h"
#include "MenuLevel/MenuMapController.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/LocalSettings.h"
#include "Profile/MissionManager.h"
#include "Profile/PlayerProfile.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "Profile/MgrStatistics.h"
#include "Profile/ProfileManager.h"
#include "Profile/Achievement.h"
#include "GameLevel/LevelFrameState.h"
#include "Profile/StoreManager.h"
#include "ScreenTrackingRecorder.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "stream/MemoryStream.h"
#include "promotion/XplBridge.h"
#include "promotion/FreemiumXPL.h"
#include "thread/MainThreadQueue.h"
#include "testkit/FakeWebView.h"
#include "testkit/LevelDataWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/GuiFixture.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TextsWriter.h"
#include "testkit/WickWriter.h"

#include <pugixml.hpp>

namespace {

using testkit::WickNode;

// Serialises the children at once through Bytes(), so a child must be complete before it is passed
// in; a later change to it does not reach the parent. The layouts below are therefore built from
// the innermost widget outwards.
WickNode Node(const char* type, const char* name, std::vector<WickNode> children = {}) {
  WickNode node(type, name);
  node.properties.Numbers("MinSize", {10, 10}).Numbers("StretchFactor", {0});
  for (const WickNode& child : children) node.children.push_back(child.Bytes());
  return node;
}

// The level select's widgets the screen binds, in a small layout.
std::string LevelSelectLayout() {
  // The template from which the star-lock counters take their names: the second counter made by a
  // refresh is expected to be called star_lock_template1, so renaming this node breaks that check.
  const WickNode counter =
      Node("StackContainer", "star_lock_template",
           {Node("Label", "lbl_star_counter"), Node("SequenceContainer", "star_lock_sequence_container")});
  // The two counter labels under the achievements button are separate widgets for the default and
  // the pressed look. The achievement test expects both to show the same number.
  const WickNode main = Node(
      "VerticalContainer", "main",
      {Node("StackContainer", "mc_btn_left", {Node("ButtonContainer", "btn_left")}),
       Node("StackContainer", "mc_btn_right", {Node("ButtonContainer", "btn_right")}),
       Node("VerticalContainer", "location_lock", {Node("Label", "lbl_text_1"), Node("Label", "lbl_text_2")}),
       Node("Label", "location_title"), Node("Label", "player_stars_count"), Node("ButtonContainer", "btn_vantorel"),
       Node("ButtonContainer", "btn_achievements",
            {Node("StackContainer", "mc_counter_default", {Node("Label", "txt_counter_default")}),
             Node("StackContainer", "mc_counter_pressed", {Node("Label", "txt_counter_pressed")})})});
  // The level select puts its own swipe sensor in the place of menu_map_sensor under the same
  // name, and the touch test finds it through that name.
  const WickNode root = Node("StackContainer", "default",
                             {Node("Sensor", "menu_map_sensor"), Node("StackContainer", "menu_map", {counter}), main});
  return testkit::WickFile({root.Bytes()}, "level_select");
}

// Just the widgets the lobby tests need. The badge test requires the lobby to bind a non-null
// profileBadge from this layout.
std::string LobbyLayout() {
  const WickNode main = Node("VerticalContainer", "main",
                             {Node("ButtonContainer", "btn_sp"),
                              Node("ButtonContainer", "btn_profile", {Node("MarginContainer", "notification")})});
  return testkit::WickFile({Node("StackContainer", "default", {main}).Bytes()}, "lobby");
}

// Describes an offline player whose currency is ready. The three public flags are the switches a
// test flips before or between frames; the records are mutable because the interface's methods are
// const.
class FakeMenuServices : public MenuServices {
 public:
  bool IsOnlineFeatureReady() const override { return false; }
  bool IsCurrencyReady() const override { return true; }
  bool IsTutorialChapterRunning() const override { return tutorialRunning; }
  bool CheckConnectionOrShowError(std::int32_t) const override { return false; }
  bool IsConnectionAvailable(std::int32_t) const override { return false; }
  void ShowPrivacyNoticeIfNeeded() const override {}
  bool IsProcessingGifts() const override { return false; }
  bool HasInternet() const override { return internet; }
  bool IsTrackingPopUpCampaignEnabled() const override { return trackingCampaign; }
  void RequestTrackingAuthorization() const override { ++trackingAsked; }
  // Records the scene name and the next state, separated by a space, and drops the third argument:
  // scene "demo" with next state 3 is kept as "demo 3".
  void StartLoad(const kiv::String& scene, std::int32_t next, std::int32_t) const override {
    loads.push_back(std::string(scene.View()) + " " + std::to_string(next));
  }
  bool tutorialRunning = false, internet = false, trackingCampaign = false;
  mutable int trackingAsked = 0;
  mutable std::vector<std::string> loads;
};

class FakePopUpServices : public PopUpServices {
 public:
  void PrepareForExit() override {}
  // Hands out the exit question once. The exchange sets the flag and returns the negated old
  // value, so the first call gives true and later ones give false until ClearExitQuestion or the
  // test itself lowers the flag.
  bool RaiseExitQuestion() override { return !std::exchange(exitQuestion, true); }
  void ClearExitQuestion() override { exitQuestion = false; }
  bool ReleaseHintHold() override { return false; }
  void HideTutorialPopUp() override {}
  bool exitQuestion = false;
};

// Writes each command it receives as one line of text, so a test compares both the calls and their
// order. A decline of the basic controls, for example, must leave exactly "skip
// Basic_Controls_Save 1".
class FakeTutorial : public TutorialHooks {
 public:
  void StartChapter(const kiv::String& chapter) override { calls.push_back("start " + std::string(chapter.View())); }
  void SkipChapter(const kiv::String& chapter, std::int32_t save) override {
    calls.push_back("skip " + std::string(chapter.View()) + " " + std::to_string(save));
  }
  void StartCharacterChapter(std::int32_t character) override {
    calls.push_back("character " + std::to_string(character));
  }
  kiv::String CurrentChapter() const override { return kiv::String(); }
  void CompleteChapter(const kiv::String& chapter, bool) override {
    calls.push_back("complete " + std::string(chapter.View()));
  }
  // As the manager offers it: once, while the chapter is not completed.
  void OfferBasicControls() override {
    // Goes through the same gate as the game's pop-ups and leaves no line in calls, so a test can
    // still expect an empty call list after the offer has appeared. Without a profile there is
    // nothing to check completion against, and no offer is made.
    const PlayerProfile* profile = ProfileManager::Instance() ? ProfileManager::Instance()->GetProfile() : nullptr;
    if (IsPopUpScreenShown(GS_PopUpTutorialStart::kKind) || !profile) return;
    for (const kiv::String& done : profile->CompletedTutorialChapters())
      if (done == kiv::String(GS_LevelSelect::kBasicControlsChapter)) return;
    // The priority of 3 and the pop-up layer are also what the tutorial test uses for the offer it
    // adds by hand. With no gate the offer is dropped silently.
    if (PopUpGate* gate = PopUpGate::Instance())
      gate->AddPopUp(std::make_shared<GS_PopUpTutorialStart>(kiv::String("$STR_TUTORIAL_START_TITLE"),
                                                             kiv::String("$STR_TUTORIAL_START_BODY"),
                                                             kiv::String(GS_LevelSelect::kBasicControlsChapter)),
                     3, GS_Menu::kPopUpLayer);
  }
  std::vector<std::string> calls;
};

// Every test gets its own harness, managers and fakes, while the service pointers it installs are
// global. The constructor therefore installs them and the destructor takes them back, so that no
// later test reaches a fake that is gone.
class MenusTest : public ::testing::Test {
 protected:
  // The members already exist when this body runs, so their addresses can be handed out. Texts and
  // missions must be in place before a test opens a screen, because the level select writes its
  // title and lock texts from them.
  MenusTest() {
    GS_TopBar::SetServices(&menus_);
    PopUpServices::Install(&popUps_);
    TutorialHooks::Install(&tutorial_);
    EXPECT_TRUE(h_.LoadGuiFile("level_select", LevelSelectLayout()));
    EXPECT_TRUE(h_.LoadGuiFile("lobby", LobbyLayout()));
    testkit::TextsWriter texts;
    texts.Add("STR_MENU_LOCATION_LOCK_BEGIN", "Need %d").Add("STR_MENU_LOCATION_LOCK_END", "Location %d");
    // The key is STR_ followed by the location's name from the level data, here mvl. The text is
    // stored in mixed case on purpose: the title test expects MEADOW, which shows that the screen
    // upper-cases it.
    texts.Add("STR_mvl", "Meadow");
    // Kept in a member because the stream receives a pointer into these bytes; a temporary string
    // would be destroyed at the end of the statement.
    table_ = texts.Bytes();
    h_.Texts().Table().LoadFile(
        std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
    Missions(3, 0);
  }
  ~MenusTest() override {
    // The incentive tests install a lambda that refers to a local variable of the test body. By
    // now that variable is gone, so the clock must be reset before anything can ask for the time.
    IncentivePopUps::SetLocalClock(nullptr);
    // Runs for every test, including those that never created the motion input and the one that
    // has already destroyed it.
    MotionInput::Destroy();
    TutorialHooks::Install(nullptr);
    PopUpServices::Install(nullptr);
    GS_TopBar::SetServices(nullptr);
  }
  // Location "mvl" with the missions (mission 1 current) and "dnw" needing stars.
  void Missions(int count, int secondLocationStars) {
    // Replaces all level data and clears all progress, so a test may call it again half way
    // through, as the star total does to go from 3 missions to 41. Stars set earlier do not
    // survive the call.
    testkit::LevelDataWriter data;
    data.Location({{"id", "mvl"}, {"starsToUnlock", "0"}, {"name", "mvl"}});
    // A count of 0 stands for the default of 3 stars, which is where the lock text "Need 3" comes
    // from. The second location can therefore not be made free through this parameter.
    data.Location({{"id", "dnw"},
                   {"name", "dnw"},
                   {"starsToUnlock", std::to_string(secondLocationStars == 0 ? 3 : secondLocationStars)}});
    // Each mission names its predecessor as the one that unlocks it: mission 3 carries 2, and
    // mission 1 carries 0, which makes it the current one on a fresh profile.
    for (int i = 1; i <= count; ++i)
      data.Level({{"index", std::to_string(i)},
                  {"name", "demo"},
                  {"location", "mvl"},
                  {"type", "Finite"},
                  {"unlock_after_level", std::to_string(i - 1)}});
    // One more mission fills the second location, numbered directly after the others: mission 4
    // for a count of 3, mission 42 for a count of 41.
    data.Level({{"index", std::to_string(count + 1)}, {"name", "demo"}, {"location", "dnw"}, {"type", "Finite"}});
    pugi::xml_document document;
    // A failed assertion here leaves this helper alone; the caller carries on with whatever data
    // was loaded before.
    ASSERT_TRUE(document.load_string(data.Text().c_str()));
    missions_.LoadLevelData(document);
    missions_.ResetProgress();
  }
  PlayerProfile& Profile() { return *profiles_.GetProfile(); }
  // Writes to the profile directly instead of going through the tutorial hooks, so preparing a
  // test leaves no entry in the fake tutorial's call list.
  void CompleteChapter(const char* chapter) { Profile().SetTutorialChapterCompleted(kiv::String(chapter), true); }
  // Queueing does not show the screen; the frame moves it onto the stack and builds it. Profile
  // state that the build reads, such as completed chapters, has to be set before this call, or
  // Show() has to be called again afterwards.
  std::shared_ptr<GS_LevelSelect> OpenLevelSelect() {
    auto select = std::make_shared<GS_LevelSelect>();
    h_.Screens().QueueScreen(select, 0);
    h_.Frame();
    return select;
  }
  // Raises the release event on the button's first sensor without any pointer or hit test. It
  // therefore works on a hidden button too, which the navigation test uses to press "previous" at
  // location 0.
  static void Press(const std::shared_ptr<ButtonContainer>& button) {
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->GetSensors().empty());
    const std::shared_ptr<SensorWidget>& sensor = button->GetSensors().front();
    sensor->OnReleased->Raise(sensor);
  }
  // Lists the kinds in the order the harness reports the pop-ups. Tests that do not care about the
  // order, or that allow for other pop-ups, sort or count the result instead of comparing it
  // directly.
  std::vector<std::int32_t> PopUpKinds() const {
    std::vector<std::int32_t> kinds;
    for (const auto& p : h_.PopUps()) kinds.push_back(p.screen->groupKind);
    return kinds;
  }
  // A missing label gives "(none)", so a comparison fails with a readable text and no null pointer
  // is followed.
  static std::string Text(const std::shared_ptr<LabelWidget>& label) {
    return label ? std::string(label->GetText().View()) : "(none)";
  }

  // Declared first and so destroyed last: screens still held by the harness outlive the gate, the
  // managers and the fakes below. The destructor's body has cleared the global service pointers
  // before any of that begins.
  testkit::ScreenHarness h_;
  PopUpGate gate_;
  ProfileManager profiles_;
  MissionManager missions_;
  FakeMenuServices menus_;
  FakePopUpServices popUps_;
  FakeTutorial tutorial_;
  std::string table_;
};

// ---- lobby

TEST_F(MenusTest, TheLobbyQueuesALevelSelectOnEachActivationAndAsksToLeaveOnce) {
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);  // no tutorial offer from the level select
  auto lobby = std::make_shared<GS_MainMenu>();
  h_.Screens().QueueScreen(lobby, 0);
  // One frame brings up the lobby, whose activation queues a level select, and the next puts that
  // on the stack above it. Ids lists the layer from the bottom up.
  h_.Frames(2);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_MainMenu::kStateId, GS_LevelSelect::kStateId}));
  ASSERT_NE(lobby->main, nullptr);
  EXPECT_FALSE(lobby->main->IsVisible()) << "the lobby hides its main container";
  // Taken as a baseline, so the check below counts what the two activations add. The second one
  // must queue another level select even though the first is still waiting.
  const std::size_t queued = h_.Screens().Layer(0).Queued().size();
  lobby->OnActivate(GS_LevelSelect::kStateId);
  lobby->OnActivate(GS_LevelSelect::kStateId);
  ASSERT_EQ(h_.Screens().Layer(0).Queued().size(), queued + 2);
  for (const ScreenPtr& s : h_.Screens().Layer(0).Queued()) EXPECT_EQ(s->id, GS_LevelSelect::kStateId);

  // Empties the list of whatever opening the screens left behind, so the exit question is the
  // single entry expected afterwards.
  h_.TakePopUps();
  lobby->OnBack();
  lobby->OnBack();
  h_.Frame();
  EXPECT_EQ(PopUpKinds(), std::vector<std::int32_t>{GS_PopUpExitGame::kKind}) << "one question";
  // With a pop-up waiting on layer 2, back asks nothing even with the flag down.
  popUps_.exitQuestion = false;
  // With the flag lowered again, the waiting pop-up alone can stop the question. The flag staying
  // down proves that the lobby looks at the layer before it raises the question, not after.
  h_.Screens().QueueScreen(std::make_shared<GS_PopUp>(0), GS_Menu::kPopUpLayer);
  lobby->OnBack();
  EXPECT_EQ(h_.PopUps().size(), 1u);
  EXPECT_FALSE(popUps_.exitQuestion);
}

TEST_F(MenusTest, TheLobbyAndTheLevelSelectTellTheTrackingHubOfTheirEntryActivationAndExit) {
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);
  // Has to exist before the screens are queued, since their entry events are among those recorded.
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  auto lobby = std::make_shared<GS_MainMenu>();
  h_.Screens().QueueScreen(lobby, 0);
  h_.Frames(2);
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{GS_MainMenu::kStateId, GS_LevelSelect::kStateId}));
  // The numbers are state ids: 1 for the lobby and 2 for the level select. The lobby sends nothing
  // when the level select covers it.
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter 1", "activate 1", "enter 2", "activate 2"}));
  // Shown again once a screen over it closed.
  const ScreenPtr select = h_.Screens().Layer(0).Stack().back();
  // Deactivation is silent, and coming back counts as an activation without a second "enter".
  select->OnDeactivate();
  select->OnActivate(0);
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"activate 2"});
  h_.Screens().Layer(0).Flush();
  // Flushing closes the stack from the top, so the level select leaves before the lobby under it.
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"leave 2", "leave 1"}));
}

TEST_F(MenusTest, TheLobbysBadgeShowsForAnUncollectedAchievementOrAnInboxMessage) {
  InboxMessages inbox;
  inbox.Init();
  auto lobby = std::make_shared<GS_MainMenu>();
  h_.Screens().QueueScreen(lobby, 0);
  h_.Frame();
  ASSERT_NE(lobby->profileBadge, nullptr);
  struct Case {
    int unclaimed;
    bool message;
    bool shown;
  };
  // The order of the cases matters. A message stays in the inbox once added, so the case without
  // one has to come before the case that adds it; after that the badge would stay lit whatever the
  // achievements say.
  for (const Case c : {Case{1, false, true}, Case{0, false, false}, Case{0, true, true}}) {
    Profile().unclaimedAchievements = c.unclaimed;
    if (c.message) inbox.Add(std::make_shared<GameInboxMessage>());
    lobby->Update(16);
    EXPECT_EQ(lobby->profileBadge->IsVisible(), c.shown) << c.unclaimed << " " << c.message;
  }
}

// ---- incentive pop-ups

TEST_F(MenusTest, IncentivePopUpsFollowTheirTimingOnTheLocalClock) {
  // The clock captures this variable by reference, so moving time takes no more than an
  // assignment.
  std::int64_t now = 1'000'000;
  IncentivePopUps::SetLocalClock([&now] { return now; });
  LocalSettings& local = *profiles_.GetLocalSettings();
  PlayerProfile& p = Profile();
  const auto entry = [&p](int kind) {
    return std::make_pair(p.incentivePopUpShowDates[kind].lastShownTime,
                          p.incentivePopUpShowDates[kind].remainingShows);
  };
  // The launch count gates everything else: at 1 the call must leave both the time and the
  // remaining shows at zero, although the clock alone would allow a show.
  local.numLaunches = 1;
  IncentivePopUps::TryShowAny();
  EXPECT_EQ(entry(0), std::make_pair(0, 0)) << "the first launch records nothing";
  local.numLaunches = 2;
  struct Step {
    std::int64_t at;
    std::pair<std::int32_t, std::int32_t> kind0;
  };
  // Each step starts from the record the one before it left, so they cannot be reordered. At
  // 1'000'400 the 180 s wait is long over, 220 s having passed, and the refusal comes from the
  // remaining count of 0. At 1'000'180 + 86'400 = 1'086'580 a new day begins and the count returns
  // to 1.
  const Step steps[] = {
      {1'000'000, {1'000'000, 1}},           // a day or more since the last: taken, one more allowed
      {1'000'179, {1'000'000, 1}},           // within 180 s of it: nothing tried
      {1'000'180, {1'000'180, 0}},           // taken again within the day
      {1'000'400, {1'000'180, 0}},           // the day's shows are used up
      {1'000'180 + 86'399, {1'000'180, 0}},  // still within the day
      {1'000'180 + 86'400, {1'086'580, 1}},  // a day after the last time
      {1'000'000, {1'086'580, 1}},           // the clock set back: refused
  };
  for (const Step& step : steps) {
    now = step.at;
    IncentivePopUps::TryShowAny();
    EXPECT_EQ(entry(0), step.kind0) << step.at;
    EXPECT_EQ(entry(1), std::make_pair(0, 0)) << "kind 1 is never taken";
  }
  EXPECT_FALSE(IncentivePopUps::TryShow(1));
  // A player who bought currency is not invited; a damaged kind selects nothing.
  now += 10 * 86'400;
  // Ten days on from the last step's 1'000'000 is 1'864'000, well over a day after the last show
  // at 1'086'580. Timing can no longer be the cause of a refusal, which leaves the purchase flag.
  p.purchasedCurrencyOnce = true;
  EXPECT_FALSE(IncentivePopUps::TryShow(0));
  p.purchasedCurrencyOnce = false;
  EXPECT_FALSE(IncentivePopUps::TryShow(7));
  // A saved kind outside the table must not be used as an index. The search falls back to kind 0
  // and writes that back, which repairs the stored value.
  p.lastShownIncentivePopUp = 7;
  IncentivePopUps::TryShowAny();
  EXPECT_EQ(p.lastShownIncentivePopUp, 0) << "kind 0 is tried alone";
}

// The first kind waits while the store is in a purchase: its states 2 and 4 on.
TEST_F(MenusTest, TheFirstIncentiveWaitsWhileTheStoreIsBusy) {
  std::int64_t now = 1'000'000;
  IncentivePopUps::SetLocalClock([&now] { return now; });
  profiles_.GetLocalSettings()->numLaunches = 2;
  StoreManager store;
  // State 3 lies between two busy states and still lets the pop-up through, so the condition
  // cannot be reduced to "2 or higher".
  for (const auto& [state, taken] : {std::pair{0, true}, {1, true}, {2, false}, {3, true}, {4, false}, {7, false}}) {
    // The clock stands still in this test. Without clearing the record, the show taken in one
    // round would refuse the next by the 180 s rule and hide the effect of the store state.
    Profile().incentivePopUpShowDates[0] = {};
    store.purchaseState = state;
    EXPECT_EQ(IncentivePopUps::TryShow(0), taken) << "store state " << state;
  }
}

// ---- level select

TEST_F(MenusTest, NavigationMovesWithinTheFourLocationsByButtonAndSwipe) {
  // The chapter has to be completed before the screen is built, because showing the screen is what
  // enables the buttons.
  CompleteChapter(GS_LevelSelect::kBuddyUseChapter);
  const auto select = OpenLevelSelect();
  ASSERT_TRUE(select->buttonsEnabled);
  struct Case {
    std::int32_t from;
    bool byButton;
    bool next;
    std::int32_t to;
  };
  for (const Case c :
       {Case{0, true, false, 0}, Case{0, false, false, 0}, Case{0, true, true, 1}, Case{1, false, true, 2},
        Case{3, true, true, 3}, Case{3, false, true, 3}, Case{3, false, false, 2}}) {
    SCOPED_TRACE(std::to_string(c.from) + (c.byButton ? " button" : " swipe") + (c.next ? " next" : " previous"));
    // Sets the location directly and refreshes, so that each case starts from its own place and
    // the arrows can be checked: the left one is hidden at 0 and the right one at 3.
    select->world->shownLocation = c.from;
    select->RefreshLocation();
    EXPECT_EQ(select->leftButton->IsVisible(), c.from != 0);
    EXPECT_EQ(select->rightButton->IsVisible(), c.from != 3);
    // Cleared so that the check below sees this move's own request. It must be set even when the
    // location stays put, as for "previous" at 0 or "next" at 3.
    select->tiltReset = false;
    if (c.byButton) {
      Press(c.next ? select->rightButton : select->leftButton);
    } else {
      // Passes a ready-made swipe record to the handler; recognising the gesture from pointer
      // input is not part of this test.
      EventRecord swipe;
      swipe.type = GS_LevelSelect::kSwipeEvent;
      swipe.direction = c.next ? GS_LevelSelect::kSwipeNext : GS_LevelSelect::kSwipePrevious;
      select->HandleEvent(swipe);
    }
    EXPECT_EQ(select->world->shownLocation, c.to);
    EXPECT_TRUE(select->tiltReset) << "a move asks the camera to recentre";
  }
}

TEST_F(MenusTest, BeforeTheBuddyUseChapterNothingReactsAndTheNextShowBindsTheButtons) {
  const auto select = OpenLevelSelect();
  EXPECT_FALSE(select->buttonsEnabled);
  Press(select->rightButton);
  EventRecord swipe;
  swipe.type = GS_LevelSelect::kSwipeEvent;
  swipe.direction = GS_LevelSelect::kSwipeNext;
  select->HandleEvent(swipe);
  EXPECT_EQ(select->world->shownLocation, 0);
  testkit::LogCapture log;
  // Back counts as handled although nothing closes: the screen consumes the key and writes the
  // refusal to the log.
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(log.Count("You cannot go back at this stage."), 1u);
  EXPECT_TRUE(h_.PopUps().empty() || PopUpKinds() != std::vector<std::int32_t>{GS_PopUpExitGame::kKind});

  CompleteChapter(GS_LevelSelect::kBuddyUseChapter);
  // Completing the chapter does not enable the buttons by itself. The screen reads the profile
  // again when it is shown, and the same press that did nothing before now moves to location 1.
  select->Show();
  Press(select->rightButton);
  EXPECT_EQ(select->world->shownLocation, 1);
}

TEST_F(MenusTest, TheConnectButtonOpensThePromotionPortal) {
  testkit::FakeWebPlatform web;
  // The address of this local serves as a non-null parent view. The bridge is a singleton that
  // outlives the test, so the pointer is taken back at the end.
  int window = 0;
  XplBridge::GetInstance().SetParentView(&window);
  CompleteChapter(GS_LevelSelect::kBuddyUseChapter);
  menus_.internet = true;
  const auto select = OpenLevelSelect();
  select->Show();
  ASSERT_NE(select->vantorelButton, nullptr);
  Press(select->vantorelButton);
  ASSERT_EQ(web.ViewsMade(), 1);
  ASSERT_FALSE(web.View()->loads.empty());
  EXPECT_NE(web.View()->loads.back().text.find("/redir/freemium/ifreemium.php?data="), std::string::npos);
  // The portal and the bridge are shared by the whole process, so the view is closed and the
  // parent cleared here. Draining runs what is still queued for the main thread while the fake web
  // platform exists.
  FreemiumXPL::SharedFreemiumXPL().QuitXPLFreemium();
  XplBridge::GetInstance().SetParentView(nullptr);
  kiv::MainThreadQueue::Instance().Drain();
}

// The pop-up campaign's switch has the level select ask for tracking authorisation on its first
// show only; without the switch no show asks.
TEST_F(MenusTest, TheCampaignHasTheLevelSelectAskForTrackingAuthorisationOnce) {
  for (const bool campaign : {false, true}) {
    SCOPED_TRACE(campaign);
    menus_.trackingCampaign = campaign;
    menus_.trackingAsked = 0;
    // A new screen for each campaign value, because the mark that the question was asked is kept
    // on the screen. Opening and two further shows must add up to one request, or to none without
    // the campaign.
    const auto select = OpenLevelSelect();
    select->Show();
    select->Show();
    EXPECT_EQ(menus_.trackingAsked, campaign ? 1 : 0);
    EXPECT_EQ(select->authorisationAsked, campaign);
    // Popping the screen and running a frame clears the base layer, so that the next round starts
    // without the old level select.
    h_.Screens().Layer(0).PopTop();
    h_.Frame();
  }
}

// The promotion button shows exactly while the internet is there, frame by frame.
TEST_F(MenusTest, ThePromotionButtonFollowsTheConnectivity) {
  const auto select = OpenLevelSelect();
  ASSERT_NE(select->vantorelButton, nullptr);
  for (const bool internet : {true, false, true}) {
    menus_.internet = internet;
    h_.Frame();
    EXPECT_EQ(select->vantorelButton->IsVisible(), internet);
  }
}

// An achievement completed while the level select is up shows in its counter at once; once the
// screen has closed, the profile no longer calls it.
TEST_F(MenusTest, TheAchievementCounterFollowsTheProfilesNotifications) {
  const auto select = OpenLevelSelect();
  ASSERT_NE(select->counterDefaultBox, nullptr);
  EXPECT_FALSE(select->counterDefaultBox->IsVisible());
  Achievement first;
  first.name = kiv::String("first_run");
  first.kind = 1;
  first.reward = 10;
  // No frame runs between this call and the checks, so the counter can only have changed through
  // the profile's notification and not through a regular update.
  Profile().OnAchievementProgress(first);
  EXPECT_TRUE(select->counterDefaultBox->IsVisible());
  EXPECT_EQ(Text(select->counterDefault), "1");
  EXPECT_EQ(Text(select->counterPressed), "1");
  Achievement second = first;
  second.name = kiv::String("second_run");
  Profile().OnAchievementProgress(second);
  EXPECT_EQ(Text(select->counterDefault), "2");
  h_.Screens().Layer(0).PopTop();
  h_.Frame();
  // Both lists hold raw pointers to their listeners. An entry left behind by the closed screen
  // would be called at the next achievement, after the screen is gone, so the sum over the two
  // lists must be zero.
  std::size_t listening = 0;
  profiles_.AchievementListeners().ForEach([&](AchievementListener*) { ++listening; });
  profiles_.AchievementCountListeners().ForEach([&](AchievementCountListener*) { ++listening; });
  EXPECT_EQ(listening, 0u) << "the closed screen left the profile's lists";
}

// Entering the level select brings the menu level into focus: the frame period follows the target
// frame rate (none for a rate of 0).
TEST_F(MenusTest, EnteringTheLevelSelectSetsTheFramePeriodFromTheTargetRate) {
  LevelFrameState& frame = LevelFrameState::Instance();
  // The frame state is shared by the whole process, so a copy is kept and put back at the end for
  // the tests that follow.
  const LevelFrameState saved = frame;
  // The period is 1'000'000 microseconds divided by the rate, with the fraction cut off: 30 gives
  // 33333 and 60 gives 16666. A rate of 0 is handled apart and must not reach the division.
  for (const auto& [rate, period] : {std::pair<std::uint32_t, std::int64_t>{30, 33333}, {0, 0}, {60, 16666}}) {
    frame.targetFrameRate = rate;
    // No rate produces -1, so a result of 0 for rate 0 proves that the entry wrote the field and
    // did not simply leave it alone.
    frame.framePeriodUs = -1;
    OpenLevelSelect();
    EXPECT_EQ(frame.framePeriodUs, period) << rate;
    h_.Screens().Layer(0).PopTop();
    h_.Frame();
  }
  frame = saved;
}

TEST_F(MenusTest, TheLockTextsAndTheStarTotal) {
  const auto select = OpenLevelSelect();
  EXPECT_FALSE(select->locationLock->IsVisible()) << "the first location is open";
  EXPECT_EQ(Text(select->locationTitle), "MEADOW");
  select->world->shownLocation = 1;
  select->RefreshLocation();
  EXPECT_TRUE(select->locationLock->IsVisible());
  EXPECT_EQ(Text(select->lockText1), "Need 3");
  // The text counts locations from 1 while shownLocation counts from 0, so index 1 reads "Location
  // 2".
  EXPECT_EQ(Text(select->lockText2), "Location 2");
  const auto stars = [&] {
    select->WritePlayerStarsCount();
    return Text(
        std::static_pointer_cast<LabelWidget>(select->Scene()->FindDescendant(kiv::String("player_stars_count"))));
  };
  // A mission's stars are stored as bits and counted by bit: 7 is three stars and 1 is one star.
  // The total is 3 + 3 + 1 = 7, written with three digits as "007".
  missions_.SetMissionStars(1, 7);
  missions_.SetMissionStars(2, 7);
  missions_.SetMissionStars(3, 1);
  EXPECT_EQ(stars(), "007");
  Missions(41, 0);
  // 41 missions with three stars each give 123, which fills all three digits without padding.
  for (int i = 1; i <= 41; ++i) missions_.SetMissionStars(i, 7);
  EXPECT_EQ(stars(), "123");
}

// The level select asks at each build whether the rate invitation is due, and opens it when it is
// (a completed last run, mission mark 5, a connection); not when the mark is short.
TEST_F(MenusTest, TheLevelSelectOffersTheRateInvitationWhenItIsDue) {
  struct Services : RateGameServices {
    bool IsConnectionAvailable() override { return true; }
    std::int64_t Now() override { return 1'800'000'000; }
    void OpenStoreReview() override {}
  } services;
  GS_PopUpRateGame::SetServices(&services);
  MgrStatistics statistics(true);
  statistics.AddStat(MgrStatistics::kLevelEnd, 2.0f);
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);
  // The invitation is decided when the screen is built, so each mark needs a new level select and
  // a fresh rate record. Counting the kind, instead of comparing the list, allows for other
  // pop-ups beside it.
  for (const std::uint32_t mark : {4u, 5u}) {
    Profile().rateGame = {};
    Profile().rateGame.missionMark = mark;
    const auto select = OpenLevelSelect();
    const std::vector<std::int32_t> kinds = PopUpKinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), GS_LevelSelect::kRateGameKind), mark >= 5 ? 1 : 0) << mark;
    h_.TakePopUps();
    // Closes the screen and gives it two frames to go, so that the next mark is tested on a new
    // build and not under an old screen.
    select->RequestClose();
    h_.Frames(2);
  }
  GS_PopUpRateGame::SetServices(nullptr);
}

TEST_F(MenusTest, TheIntroOpensTheMissionPopUpAndWaitsForTheRateInvitation) {
  ASSERT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
  ASSERT_TRUE(h_.LoadGuiFile("mission_info", testkit::MissionInfoFile(testkit::MissionInfoLayout())));
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);  // no tutorial offer in the way
  const auto select = OpenLevelSelect();
  h_.TakePopUps();
  // An ordinary message that carries the rate invitation's kind. The level select holds its intro
  // back by the kind of the pop-up on show, so the real invitation and its services are not needed
  // here.
  auto rate = std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), nullptr, GS_LevelSelect::kRateGameKind);
  gate_.AddPopUp(rate, 36, GS_Menu::kPopUpLayer);
  h_.Frame();
  select->missionIntroRequest = true;
  h_.Frame();
  EXPECT_EQ(PopUpKinds(), std::vector<std::int32_t>{GS_LevelSelect::kRateGameKind});
  EXPECT_TRUE(select->missionIntroRequest) << "the request waits";
  rate->Close();
  // After the invitation closes, the pending request is served without being made again. Dropping
  // it while it waits would lose the mission's intro.
  h_.Frames(2);
  EXPECT_FALSE(select->missionIntroRequest);
  std::shared_ptr<GS_PopUpMissionInfo> info;
  for (const auto& p : h_.PopUps()) {
    if (p.screen->groupKind != GS_PopUpMissionInfo::kKind) continue;
    EXPECT_EQ(p.priority, GS_PopUpMissionInfo::kPriority);
    info = std::static_pointer_cast<GS_PopUpMissionInfo>(p.screen);
  }
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->missionNumber, 1);
  EXPECT_EQ(std::string(info->sceneVariant.View()), "default");
  EXPECT_FALSE(info->closeAllowed);
}

TEST_F(MenusTest, TheIntroOpensAnUnseenMissionStartDialogBeforeTheMissionPopUp) {
  ASSERT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
  ASSERT_TRUE(h_.LoadGuiFile("mission_info", testkit::MissionInfoFile(testkit::MissionInfoLayout())));
  ASSERT_TRUE(h_.LoadGuiFile("story_dialog", testkit::StoryDialogFile(testkit::PopUpLayoutStyle())));
  StoryDialogMgr dialogs;
  pugi::xml_document document;
  // The two lines share mission and status and so form one dialog of two phrases. Its key joins
  // the status and the mission id, giving "mission_start_1" in the check below.
  ASSERT_TRUE(document.load_string(R"(<dialogs>
    <line mission_id="1" mission_status="mission_start" phrase_id="0" body_id="STR_A"/>
    <line mission_id="1" mission_status="mission_start" phrase_id="1" body_id="STR_B"/></dialogs>)"));
  ASSERT_TRUE(dialogs.LoadDocument(document));
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);  // no tutorial offer in the way
  const auto select = OpenLevelSelect();
  h_.TakePopUps();
  select->missionIntroRequest = true;  // the map reached mission 1
  h_.Frames(2);
  EXPECT_EQ(h_.Ids(0).back(), GS_StoryDialog::kStateId) << "the dialog opens first";
  const std::vector<std::int32_t> before = PopUpKinds();
  EXPECT_EQ(std::count(before.begin(), before.end(), GS_PopUpMissionInfo::kKind), 0);
  // Further frames while the dialog is up: the request must not queue a second copy of it, nor let
  // the mission pop-up through early.
  h_.Frames(3);
  const std::vector<std::int32_t> ids = h_.Ids(0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), GS_StoryDialog::kStateId), 1) << "and only once";
  // The first back moves on to the second phrase and the next one ends the dialog. Reaching the
  // end is what marks it as seen, and HasDialog then answers false.
  EXPECT_TRUE(h_.Back());
  EXPECT_TRUE(h_.Back());  // past the second line: the dialog closes, seen
  h_.Frames(2);
  EXPECT_EQ(h_.Ids(0).back(), GS_LevelSelect::kStateId);
  EXPECT_FALSE(dialogs.HasDialog(kiv::String("mission_start_1")));
  const std::vector<std::int32_t> kinds = PopUpKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), GS_PopUpMissionInfo::kKind), 1) << "then the mission pop-up";

  // A seen dialog is not offered again: the intro is the mission pop-up.
  h_.TakePopUps();
  select->missionIntroRequest = true;
  h_.Frames(2);
  EXPECT_EQ(h_.Ids(0).back(), GS_LevelSelect::kStateId);
  EXPECT_EQ(PopUpKinds(), std::vector<std::int32_t>{GS_PopUpMissionInfo::kKind});
}

TEST_F(MenusTest, AFreshProfileIsOfferedTheTutorialAndItsDeclineSkipsTheChapter) {
  const auto select = OpenLevelSelect();
  h_.Frame();
  std::shared_ptr<GS_PopUpTutorialStart> offer;
  for (const auto& p : h_.PopUps())
    if (p.screen->groupKind == GS_PopUpTutorialStart::kKind)
      offer = std::static_pointer_cast<GS_PopUpTutorialStart>(p.screen);
  ASSERT_NE(offer, nullptr);
  const std::vector<std::int32_t> kinds = PopUpKinds();
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), GS_PopUpTutorialStart::kKind), 1);
  // The offer waits for the player however many frames pass: neither a start nor a skip is
  // recorded until there is an answer.
  h_.Frames(30);
  EXPECT_EQ(tutorial_.calls, std::vector<std::string>{});
  EXPECT_TRUE(h_.Back()) << "back declines";
  EXPECT_EQ(tutorial_.calls, std::vector<std::string>{"skip Basic_Controls_Save 1"});

  // An offer of a chapter already completed closes on its activation, untouched.
  tutorial_.calls.clear();
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);
  // Built and added by hand because the fake's OfferBasicControls returns early for a completed
  // chapter. This covers an offer that was already waiting when its chapter got completed.
  auto again = std::make_shared<GS_PopUpTutorialStart>(kiv::String("$T"), kiv::String("$B"),
                                                       kiv::String(GS_LevelSelect::kBasicControlsChapter));
  gate_.AddPopUp(again, 3, GS_Menu::kPopUpLayer);
  h_.Frames(30);
  EXPECT_EQ(again->Presence(), GS_PopUp::kClosing);
  EXPECT_TRUE(tutorial_.calls.empty());
}

TEST_F(MenusTest, PendingRewardsShowOnceAndCharactersLeaveTheList) {
  CompleteChapter(GS_LevelSelect::kBasicControlsChapter);
  const auto select = OpenLevelSelect();
  LocalSettings& local = *profiles_.GetLocalSettings();
  RewardData character, booster;
  character.type = RewardData::kCharacterCardKind;
  character.character = 3;
  booster.type = RewardData::kBoosterKind;
  booster.booster = 1;
  booster.amount = 2;
  // Set after the screen is open: the running level select looks at the list in its frames, not
  // just when it is built.
  local.pendingGachaRewards = {character, booster};
  h_.TakePopUps();
  // Several frames instead of one, so that a reward shown anew on each frame would appear more
  // than once in the list.
  h_.Frames(5);
  std::vector<std::int32_t> kinds = PopUpKinds();
  // The order in which the two pop-ups open is not checked, so the kinds are sorted; the expected
  // list must then stand in ascending order of their values.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{GS_PopUpGachaReward::kPopUpKind, GS_PopUpCharacterReveal::kPopUpKind}));
  // Character records are removed as soon as their reveals are queued, while the booster's record
  // stays in the list behind its own pop-up.
  ASSERT_EQ(local.pendingGachaRewards.size(), 1u);
  EXPECT_EQ(local.pendingGachaRewards[0].type, RewardData::kBoosterKind);
  // Characters only: their reveals go once and the list empties.
  for (const auto& p : h_.TakePopUps()) static_cast<GS_PopUp&>(*p.screen).Close();
  h_.Frames(3);
  h_.TakePopUps();
  // The same character twice must give two reveals; equal rewards are not merged.
  local.pendingGachaRewards = {character, character};
  h_.Frames(5);
  EXPECT_EQ(PopUpKinds(),
            (std::vector<std::int32_t>{GS_PopUpCharacterReveal::kPopUpKind, GS_PopUpCharacterReveal::kPopUpKind}));
  EXPECT_TRUE(local.pendingGachaRewards.empty());
}

TEST_F(MenusTest, AnAvatarPathNamesTheCharacterUpToIndexEight) {
  EXPECT_EQ(GS_LevelSelect::AvatarSprite(0), "Sprites/ui_main_color_02/mov_icon_mm_Vexil");
  EXPECT_EQ(GS_LevelSelect::AvatarSprite(8), "Sprites/ui_main_color_02/mov_icon_mm_Torvek");
  // An index past the last name gives the bare path prefix and does not read beyond the name
  // table. Index 8 is the last valid one.
  EXPECT_EQ(GS_LevelSelect::AvatarSprite(9), "Sprites/ui_main_color_02/mov_icon_mm_");
}

// ---- tilt and star locks

class TiltTest : public MenusTest {
 protected:
  // Prepares a tilt whose numbers are easy to follow: offsets are clamped to -1..1 and spread over
  // a camera range of -10..10 across, so an offset of 0.5 puts the camera at 5. Smoothing is off
  // until a test turns it on.
  std::shared_ptr<GS_LevelSelect> Open() {
    MotionInput::Create();
    Tilt(0, 0);
    auto select = OpenLevelSelect();
    MotionInput& motion = *MotionInput::Instance();
    // These fields are set by hand because there is no real sensor. Steps are ignored while
    // calibration frames remain, hence the zero.
    motion.started = true;
    motion.allowed = true;
    motion.accelerometerOn = true;
    motion.calibrationFrames = 0;
    select->tuning.clampH[0] = select->tuning.clampV[0] = -1;
    select->tuning.clampH[1] = select->tuning.clampV[1] = 1;
    select->tuning.cameraH[0] = -10;
    select->tuning.cameraH[1] = 10;
    select->tuning.cameraV[0] = -4;
    select->tuning.cameraV[1] = 4;
    select->tuning.cameraSmooth = 0;
    return select;
  }
  // Writes the attitude straight into the motion input, which must exist: Open creates it before
  // its first call here.
  static void Tilt(float x, float y) {
    MotionInput::Instance()->attitude.x = x;
    MotionInput::Instance()->attitude.y = y;
  }
};

TEST_F(TiltTest, TheOffsetIsClampedAndATiltBackMovesAtOnce) {
  const auto select = Open();
  Tilt(0, 0);
  select->TiltStep(16);  // recentres
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 0);
  Tilt(3, 0);  // far to one side: the offset stops at 1
  select->TiltStep(16);
  EXPECT_FLOAT_EQ(select->tiltOffset[0], 1);
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 10);
  // The offset follows the change in tilt and not the absolute angle: 1 + (2.5 - 3) = 0.5.
  // Clamping the raw 2.5 would leave it at 1, and the player would have to tilt back through the
  // whole excess before the camera moved.
  Tilt(2.5f, 0);  // back by 0.5: the camera follows the change at once
  select->TiltStep(16);
  EXPECT_FLOAT_EQ(select->tiltOffset[0], 0.5f);
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 5);
  // A location change recentres without smoothing.
  select->tuning.cameraSmooth = 10;
  // A smoothing of 10 stretches the move over 160 ms, so a normal step would cover (16/160)^2, one
  // hundredth of the way, and stop near 4.95. Landing on 0 shows that a recentre skips the
  // smoothing.
  select->tiltReset = true;
  select->TiltStep(16);
  EXPECT_FLOAT_EQ(select->tiltOffset[0], 0);
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 0);
}

TEST_F(TiltTest, SmoothingMovesPartWayUnlessTheDurationTruncatesToZero) {
  struct Case {
    float smooth;
    std::uint32_t dt;
    float expected;  // camera x after one step towards 10
  };
  // 2 x 16 = 32 ms: (16/32)^2 of the way; 0.05 x 16 = 0.8 truncates to 0: at once.
  for (const Case c : {Case{2.0f, 16, 2.5f}, Case{0.05f, 16, 10.0f}, Case{1.0f, 16, 10.0f}}) {
    SCOPED_TRACE(c.smooth);
    const auto select = Open();
    Tilt(0, 0);
    select->TiltStep(16);
    select->tuning.cameraSmooth = c.smooth;
    Tilt(1, 0);
    select->TiltStep(c.dt);
    EXPECT_FLOAT_EQ(select->lastCameraTarget[0], c.expected);
    h_.Screens().Layer(0).PopTop();
  }
}

TEST_F(TiltTest, WithoutMotionInputOrDuringCalibrationTheCameraStays) {
  const auto select = Open();
  Tilt(0, 0);
  select->TiltStep(16);
  // With calibration finished, this tilt of 1 would take the camera to 10; staying at 0 shows that
  // the step was ignored.
  MotionInput::Instance()->calibrationFrames = 3;
  Tilt(1, 0);
  select->TiltStep(16);
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 0);
  // Instance() has nothing to give from here on, so the step must check for the motion input each
  // time and keep the last target.
  MotionInput::Destroy();
  select->TiltStep(16);
  EXPECT_FLOAT_EQ(select->lastCameraTarget[0], 0);
}

TEST_F(MenusTest, StarLockCountersPairWithTheirRecordsById) {
  const auto select = OpenLevelSelect();
  // Mission 4 needs 6 stars and mission 7 needs 9. The two points lie far apart, so a counter
  // placed by the wrong record would show up in the position check.
  select->starLockMarkers = {StarLockMarker{4, 6, 40, 80, {0, 0, 0, 0}}, StarLockMarker{7, 9, 400, 200, {0, 0, 0, 0}}};
  select->RefreshStarLocks();
  ASSERT_EQ(select->counters.size(), 2u);
  const Vec2 second = select->counters[1].widget->GetPosition();
  EXPECT_EQ(std::string(select->counters[1].widget->GetName().View()), "star_lock_template1");
  // A pending id without a record stays; mission 4's record goes, its counter stays until the next
  // refresh, and mission 7's counter keeps its point.
  select->starLockQueue = {5, 4};
  // For a short while there are two counters and one record. Mission 7's record has moved to index
  // 0 while its counter is still at index 1, so placing has to match them by id; matching by index
  // would move the wrong counter.
  select->PlayStarLockSequences();
  EXPECT_EQ(select->starLockQueue, std::vector<std::int32_t>{5});
  ASSERT_EQ(select->starLockMarkers.size(), 1u);
  const float p[2] = {0, 0};
  select->PlaceStarLocks(16, p, true);
  EXPECT_EQ(select->counters[1].widget->GetPosition(), second);
  select->RefreshStarLocks();
  ASSERT_EQ(select->counters.size(), 1u);
  EXPECT_EQ(select->counters[0].id, 7);
}

// ---- helpers and pop-ups

TEST_F(MenusTest, TheTopLevelSelectIsTheBaseLayersTopScreenOfThatClass) {
  EXPECT_EQ(GetTopLevelSelectState(0), nullptr) << "empty base layer";
  const auto select = OpenLevelSelect();
  struct Case {
    std::int32_t id;
    bool found;
  };
  // An id of 0 accepts the level select whatever its id, while any other value has to equal the
  // screen's own id; 13 therefore finds nothing.
  for (const Case c : {Case{0, true}, Case{GS_LevelSelect::kStateId, true}, Case{13, false}})
    EXPECT_EQ(GetTopLevelSelectState(c.id) == select.get(), c.found) << c.id;
  h_.Push({13});
  EXPECT_EQ(GetTopLevelSelectState(0), nullptr) << "another screen on top";
}

TEST_F(MenusTest, ATapOnAHiddenMapDoesNothing) {
  const auto select = OpenLevelSelect();
  // Hiding the screen disables the map. Both handlers are then called directly, so the refusal has
  // to come from the handlers themselves and not from the sensor.
  select->Hide();
  ASSERT_FALSE(select->world->map->IsEnabled());
  ASSERT_NE(select->swipeSensor, nullptr);
  EXPECT_FALSE(select->OnMapTouchDown(*select->swipeSensor));
  select->OnMapTap(*select->swipeSensor);
  EXPECT_EQ(select->world->map->GetState(), MenuMapController::State::Undefined);
}

TEST_F(MenusTest, ATouchOnTheMapSensorReachesTheMapsHandlers) {
  const auto select = OpenLevelSelect();
  ASSERT_NE(select->swipeSensor, nullptr);
  // The centre of the sensor in global coordinates, because pointer events are hit-tested against
  // the whole screen.
  const Vec2 at = select->swipeSensor->GetGlobalPosition() + select->swipeSensor->GetSize() * 0.5f;
  testkit::LogCapture log;
  ASSERT_EQ(select->Scene()->FindDescendant(kiv::String("menu_map_sensor")), select->swipeSensor)
      << "the swipe sensor takes the scene sensor's place";
  // Down and up with the same pointer id at the same point make a tap. The map has not been built,
  // so the tap ends in the log line, which is the proof that it travelled from the GUI through the
  // sensor to the handler.
  h_.Gui().HandlePointerEvent(testkit::Touch(7, PointerPhase::Down, at));
  h_.Gui().HandlePointerEvent(testkit::Touch(7, PointerPhase::Up, at));
  EXPECT_EQ(log.Count("[GS_LevelSelect] a tap on the map while it is inactive"), 1u);
}

TEST_F(MenusTest, TheMainButtonKeyAcceptsAMessageOnceAndTapsTheCurrentMissionsLevelOnlyOnAMap) {
  ASSERT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
  // -1 marks an unanswered message, a value that differs from the 1 written by the main button.
  auto answer = std::make_shared<std::int32_t>(-1);
  auto message = std::make_shared<GS_PopUpMessage>(PopUpMessageDesc("$T", "$M"), answer, 0);
  gate_.AddPopUp(message, 0, GS_Menu::kPopUpLayer);
  // The message needs some frames to pass the gate and open before it takes the key.
  h_.Frames(3);
  EXPECT_TRUE(message->PressMainButton());
  EXPECT_EQ(*answer, 1);
  EXPECT_FALSE(message->PressMainButton()) << "answered once";
  const auto select = OpenLevelSelect();
  EXPECT_FALSE(select->PressMainButton()) << "no map is built: the key stays a finger";
}

TEST(RecommendedCharacter, TheListKeepsTheRecommendedAndTheSpringsBetweenKeptOnes) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::vector<std::string> left;
  };
  // A spring hsN stands directly before the child with index N and stays when either of its
  // neighbours is kept. For {3, 4} that leaves hs3, hs4 and hs5, with the shared hs4 once; for {0}
  // it leaves hs1 and nothing before the first name.
  const Case cases[] = {
      {{0}, {"Vexil", "hs1"}},
      {{0, 8}, {"Vexil", "hs1", "hs8", "Torvek"}},
      {{3, 4}, {"hs3", "Lissik", "hs4", "Pennit", "hs5"}},
  };
  static const char* const kNames[] = {"Vexil",   "Brusk",  "Gorran", "Lissik", "Pennit",
                                       "Grumbar", "Umbrax", "Cressa", "Torvek"};
  for (const Case& c : cases) {
    StackContainer list;
    // Builds the full list Vexil, hs1, Brusk, hs2 and so on up to hs8, Torvek. No spring precedes
    // the first name or follows the last, so both ends of the list are covered by the case {0, 8}.
    for (int id = 0; id < 9; ++id) {
      if (id > 0) {
        auto spring = std::make_shared<StackContainer>();
        spring->SetName(kiv::String("hs" + std::to_string(id)));
        list.AddChild(spring);
      }
      auto child = std::make_shared<StackContainer>();
      child->SetName(kiv::String(kNames[id]));
      list.AddChild(child);
    }
    // Removes children from the list in place, so each case needs a newly built list. The names
    // left are then compared in order, which also checks that filtering does not move anything.
    GS_PopUpRecommendedCharacter::FilterList(list, c.ids);
    std::vector<std::string> left;
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) left.emplace_back(list.GetChildAt(i)->GetName().View());
    EXPECT_EQ(left, c.left) << c.ids.size();
  }
}

}  // namespace
