// The screen bases on the harness's real stack and GUI: the state base's touch cancelling and
// uncovering, the editor link state, the menu base (back handling, texts, keepShown, activation
// off layer 0, the menu world's clocks and fade) and the top bar (buttons, the credits counter).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_Menu.h"
#include "GameStates/GS_Options.h"
#include "GameStates/VtConnectPanel.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/GameState.h"
#include "Input/InputManager.h"
#include "ScreenTrackingRecorder.h"
#include "WickLoader/LayerManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/Margins.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/TransitionContainer.h"
#include "ios/PlatformQueries.h"
#include "testkit/ScreenHarness.h"
#include "text/Locale.h"
#include "video/Driver/Driver.h"

namespace {

using testkit::ScreenHarness;

// Builds a widget of type T with its name already set, since the tests find widgets by name or by
// slash-separated path. Children are added in list order, which is also stacking order in a
// StackContainer. For a T that isn't a WidgetContainer the `if constexpr` drops the loop, so
// children passed to such a type are ignored without an error.
template <class T>
std::shared_ptr<T> Make(const char* name, std::initializer_list<std::shared_ptr<Widget>> children = {}) {
  auto w = std::make_shared<T>();
  w->SetName(kiv::String(name));
  if constexpr (std::is_base_of_v<WidgetContainer, T>) {
    for (const auto& c : children) w->AddChild(c);
  }
  return w;
}

// A missing label reads as "(none)" rather than as an empty string, so a failed lookup shows up in
// the expectation's output instead of crashing or passing for empty text.
std::string Text(const std::shared_ptr<LabelWidget>& label) {
  return label ? std::string(label->GetText().View()) : std::string("(none)");
}

// A state that writes its life cycle into the harness's log.
class LoggedState : public GameState {
 public:
  // The barrier mask decides what gets past this state to the ones below. The default 7 includes
  // the event barrier; tests that need events to travel further down pass 0, or 3, which leaves
  // out the bit worth 4.
  explicit LoggedState(std::int32_t stateId, std::uint16_t barriers = 7) : GameState(stateId, {}, barriers) {}
  void OnEnter(std::int32_t covered) override { Log("enter", covered); }
  void OnExit() override { Log("exit", 0); }
  // The base runs first because it is what cancels the touches; an override that skipped it would
  // still log correctly but break the cancel counts in the first test.
  void OnActivate(std::int32_t uncovered) override {
    GameState::OnActivate(uncovered);
    Log("activate", uncovered);
  }
  void OnDeactivate() override {
    GameState::OnDeactivate();
    Log("deactivate", 0);
  }
  // The result goes both into the record and into the return value, so the two agree whichever one
  // the caller looks at. The event is logged even when it isn't handled, which lets a test see
  // that it was offered here.
  bool HandleEvent(EventRecord& event) override {
    Log("event", event.type);
    event.handled = handles;
    return handles;
  }
  bool handles = false;

 private:
  // Lines have the form "id what argument", for example "40 event 11". The harness is looked up at
  // the time of the call, so these states may only run while a ScreenHarness is alive.
  void Log(const char* what, std::int32_t arg) {
    ScreenHarness::Current()->Log(std::to_string(id) + " " + what + " " + std::to_string(arg));
  }
};

// Counts cancel calls instead of acting on them. It is registered by raw pointer and declared
// after the harness, so it dies first and has to be removed by hand before the test ends.
class CancelCounter : public InputObserver {
 public:
  void CancelAllTouches() override { ++cancels; }
  int cancels = 0;
};

TEST(ScreenStates, ActivationAndDeactivationCancelTouchesAndTwoPopsUncoverOnce) {
  ScreenHarness h;
  CancelCounter observer;
  h.Input().AddObserver(&observer);
  const auto a = std::make_shared<LoggedState>(40), b = std::make_shared<LoggedState>(41),
             c = std::make_shared<LoggedState>(42);
  h.Screens().QueueScreen(a, 0);
  h.Frame();
  EXPECT_EQ(observer.cancels, 1);  // activated
  // Both are queued before one frame, yet each goes through its own full push: b is activated and
  // then deactivated again when c lands on it. The pushes aren't merged, which is why four more
  // cancels are expected and not two.
  h.Screens().QueueScreen(b, 0);
  h.Screens().QueueScreen(c, 0);
  h.Frame();
  EXPECT_EQ(observer.cancels, 1 + 4);  // a and b deactivated, b and c activated
  h.TakeLines();
  // Requested in the order b, c, but the log shows c leaving first. b gets only an exit line,
  // because it was already deactivated when c covered it.
  b->RequestClose();
  c->RequestClose();
  h.Frame();
  // Popped top first; a is uncovered once, by the lower of the two.
  EXPECT_EQ(h.TakeLines(), (std::vector<std::string>{"42 deactivate 0", "42 exit 0", "41 exit 0", "40 activate 41"}));
  EXPECT_EQ(h.Ids(0), std::vector<std::int32_t>{40});
  h.Input().RemoveObserver(&observer);
}

TEST(ScreenStates, TheEditorLinkStateFreezesWhatLiesBelowAndKnowsTheDeviceAddress) {
  ScreenHarness h;
  const auto below = std::make_shared<LoggedState>(40);
  // The state below would accept the event if it were offered. Back() returning true therefore
  // proves nothing by itself; the empty log afterwards is what shows that the barrier held.
  below->handles = true;
  h.Screens().QueueScreen(below, 0);
  h.Frame();
  const auto link = std::make_shared<EditorLinkState>();
  EXPECT_EQ(link->id, 2);
  EXPECT_EQ(link->barrierFlags, 7);
  EXPECT_EQ(link->linkMode, 4);
  EXPECT_EQ(std::string(link->localAddress.View()), ios::GetLocalIpAddress());
  EXPECT_TRUE(link->items.empty());
  h.Screens().QueueScreen(link, 0);
  h.Frame();
  // Drops the lines of the state's own entry and covering, so that whatever is in the log later
  // can only come from the back event.
  h.TakeLines();
  EXPECT_TRUE(h.Back()) << "stopped by the link state's barrier";
  EXPECT_TRUE(h.Lines().empty()) << "nothing reaches the state below";
}

// A menu that counts what the base calls.
class CountingMenu : public GS_Menu {
 public:
  explicit CountingMenu(std::int32_t stateId = 50, std::uint16_t barriers = 7) : GS_Menu(stateId, barriers) {}
  void OnEnter(std::int32_t) override { SetScene(Make<StackContainer>("scene", {Make<ButtonContainer>("btn_ok")})); }
  // Called by the base when the menu may take clicks, and again after each uncovering. The lambda
  // captures `this`, which relies on the base emptying `connections` on deactivation. The button
  // is cast without a check, so the scene has to hold a ButtonContainer named btn_ok as a direct
  // child.
  void BindButtons() override {
    ++binds;
    ConnectClick(std::static_pointer_cast<ButtonContainer>(scene_->FindChild(kiv::String("btn_ok"))),
                 [this] { ++clicks; });
  }
  void OnLocaleChanged() override { ++locales; }
  // Counts and then forwards; without the base call the root would not get onto the menu layer.
  // Together with `binds` this tells a real showing from a mere rebinding.
  void Show() override {
    ++shows;
    GS_Menu::Show();
  }
  int binds = 0, locales = 0, shows = 0, clicks = 0;
};

TEST(MenuBase, ShowsItsRootOnLayerSevenAndBindsOnlyAsTheTopOfLayerZero) {
  ScreenHarness h;
  const auto menu = std::make_shared<CountingMenu>();
  h.Screens().QueueScreen(menu, 0);
  h.Frame();
  ASSERT_NE(menu->Root(), nullptr);
  EXPECT_EQ(menu->Scene()->GetParentPointer(), menu->Root().get());
  EXPECT_EQ(menu->Scene()->GetSize(), h.Gui().screenSize);
  EXPECT_EQ(h.Layers().GetLayerContent(GS_Menu::kMenuLayer), menu->Root());
  EXPECT_TRUE(menu->shown);
  EXPECT_EQ(menu->binds, 1);
  EXPECT_EQ(menu->connections.Size(), 1u);
  EXPECT_EQ(menu->Root()->GetState(), TransitionContainer::Shown);
  EXPECT_TRUE(h.Click("scene/btn_ok"));
  EXPECT_EQ(menu->clicks, 1);

  // Covered: the scene leaves layer 7 and the buttons are unbound; uncovered: back again.
  const auto cover = std::make_shared<LoggedState>(60);
  h.Screens().QueueScreen(cover, 0);
  // One frame brings in the cover and starts the hiding, the next lets the root leave the layer.
  // After a single frame the layer could still hold the old content.
  h.Frames(2);
  EXPECT_FALSE(menu->shown);
  EXPECT_EQ(menu->connections.Size(), 0u);
  EXPECT_EQ(h.Layers().GetLayerContent(GS_Menu::kMenuLayer), nullptr);
  cover->RequestClose();
  h.Frame();
  EXPECT_EQ(menu->binds, 2);
  EXPECT_TRUE(menu->shown);

  // Activated on another layer: shown, not bound.
  const auto side = std::make_shared<CountingMenu>(51);
  // Both menus want the same widget layer while they are top of different screen layers. The
  // handover takes two frames: the first still shows the old root, the second the new one.
  h.Screens().QueueScreen(side, 1);
  h.Frame();
  EXPECT_EQ(side->shows, 1);
  EXPECT_TRUE(side->shown);
  EXPECT_EQ(side->binds, 0);
  EXPECT_EQ(h.Layers().GetLayerContent(GS_Menu::kMenuLayer), menu->Root()) << "the old content leaves first";
  h.Frame();
  EXPECT_EQ(h.Layers().GetLayerContent(GS_Menu::kMenuLayer), side->Root());
}

// A menu that animates two widgets of its scene with its transitions.
class AnimatedMenu : public GS_Menu {
 public:
  AnimatedMenu() : GS_Menu(52, 7) {}
  void OnEnter(std::int32_t) override {
    auto column = std::make_shared<HVContainer>(1);
    column->SetName(kiv::String("column"));
    for (const char* name : {"a", "panel", "b"}) column->AddChild(Make<StackContainer>(name));
    SetScene(Make<StackContainer>("scene", {column, Make<StackContainer>("badge")}));
    // The layout has to be computed before positions and sizes are read; until then they don't
    // describe where the panel will stand.
    scene_->UpdateLayout(true);
    panel = scene_->FindDescendant(kiv::String("panel"));
    // Recorded before AnimateSpring takes the panel out of the column, because the test later
    // compares the sequence's margins with this original place.
    panelAt = panel->GetGlobalPosition();
    panelSize = panel->GetSize();
    spring = AnimateSpring(panel);
    // Start has to run before AnimateSequence, since it supplies the stop time that is then handed
    // over. With a stop still at 0 the entry would have nothing to play.
    TransitionAnimator::Start(*spring, stop, 100, 1, 2, 4, 5, 0.0f);
    AnimateSequence(panel, spring, stop);
    badgeSequence = std::make_shared<SequenceContainer>();
    std::int32_t badgeStop = 0;
    // The badge gets a sequence but no spring, so it is wrapped where it stands in the scene. The
    // panel, in contrast, sits in a column whose other children would shift without a placeholder.
    TransitionAnimator::Start(*badgeSequence, badgeStop, 40, 0, 0, 1, 1, 1.0f);
    AnimateSequence(scene_->FindChild(kiv::String("badge")), badgeSequence, badgeStop);
  }
  std::shared_ptr<Widget> panel;
  Vec2 panelAt, panelSize;
  std::shared_ptr<SequenceContainer> spring, badgeSequence;
  std::int32_t stop = 0;
};

TEST(MenuBase, AnimatedWidgetsPlayWithTheScreensTransitions) {
  ScreenHarness h;
  const auto menu = std::make_shared<AnimatedMenu>();
  h.Screens().QueueScreen(menu, 0);
  // A frame of zero length enters the menu and builds the animations without moving them, so the
  // structure can be checked at the very start of the entry.
  h.Frame(0);
  const WidgetContainer& column =
      *std::static_pointer_cast<WidgetContainer>(menu->Scene()->FindChild(kiv::String("column")));
  // The spring holds the panel's place in the column; the panel's sequence lies over the scene.
  EXPECT_EQ(std::string(column.GetChildAt(1)->GetName().View()), "panel_spring");
  EXPECT_EQ(menu->panel->GetParentPointer(), menu->spring.get());
  EXPECT_EQ(menu->spring->GetParentPointer(), menu->Root().get());
  EXPECT_EQ(std::string(menu->spring->GetName().View()), "panel_sequence");
  const Margins& m = menu->spring->GetMargins();
  const Vec2 scene = menu->Scene()->GetSize();
  EXPECT_EQ(m.unitType, MarginsUnitType::Percents);
  // The margins are fractions of the scene, which keeps the panel in place at any screen size. In
  // a scene 1000 high, a panel at y 300 with height 200 gets top 0.3 and bottom (1000 - 300 - 200)
  // / 1000 = 0.5.
  EXPECT_FLOAT_EQ(m.top, menu->panelAt.y / scene.y);
  EXPECT_FLOAT_EQ(m.bottom, (scene.y - menu->panelAt.y - menu->panelSize.y) / scene.y);
  EXPECT_FLOAT_EQ(m.left, menu->panelAt.x / scene.x);
  // The badge's sequence took its place in the scene.
  EXPECT_EQ(menu->Scene()->FindChild(kiv::String("badge_sequence")), menu->badgeSequence);
  EXPECT_EQ(std::string(menu->badgeSequence->GetChildAt(0)->GetName().View()), "badge");
  ASSERT_EQ(menu->Root()->Sequences().size(), 2u);
  // An animated entry plays forward to the stop time, then the screen is shown.
  EXPECT_FALSE(menu->spring->IsReversed());
  // 60 ms is past the badge's stop of 40, where it is held, but short of the spring's 100. The
  // screen counts as appearing until the longest sequence is done.
  h.Frame(60);
  EXPECT_EQ(menu->Root()->GetState(), TransitionContainer::Appearing);
  EXPECT_EQ(menu->badgeSequence->GetElapsed(), 40u);
  // 120 ms have now passed in all, and the spring is held at its stop of 100 instead of running
  // on.
  h.Frame(60);
  EXPECT_EQ(menu->Root()->GetState(), TransitionContainer::Shown);
  EXPECT_EQ(menu->spring->GetElapsed(), 100u);
  // Closing plays the slides backwards out.
  menu->RequestClose();
  h.Frame(16);
  EXPECT_TRUE(menu->spring->IsReversed());
  EXPECT_EQ(menu->Root()->GetState(), TransitionContainer::Disappearing);
}

TEST(MenuBase, KeepShownOnlyUnbindsAndRebinds) {
  ScreenHarness h;
  const auto menu = std::make_shared<CountingMenu>();
  h.Screens().QueueScreen(menu, 0);
  h.Frame();
  // Has to be set before the cover arrives. It works for one covering only: the menu clears it
  // when it is uncovered, so the next cover hides the menu again unless the flag is set anew.
  menu->keepShown = true;
  const auto cover = std::make_shared<LoggedState>(60, 0);
  h.Screens().QueueScreen(cover, 0);
  h.Frame();
  EXPECT_EQ(h.Layers().GetLayerContent(GS_Menu::kMenuLayer), menu->Root());
  EXPECT_TRUE(h.Layers().IsLayerShown(GS_Menu::kMenuLayer));
  EXPECT_TRUE(menu->shown);
  EXPECT_EQ(menu->connections.Size(), 0u);
  cover->RequestClose();
  h.Frame();
  EXPECT_EQ(menu->binds, 2);
  EXPECT_EQ(menu->shows, 1) << "only rebound";
  EXPECT_FALSE(menu->keepShown);
}

TEST(MenuBase, BackIsHandledUnlessAPopUpWaitsAndNoBackLetsEventsPass) {
  ScreenHarness h;
  const auto below = std::make_shared<LoggedState>(40, 0);
  below->handles = true;
  h.Screens().QueueScreen(below, 0);
  // With 3 as its mask the menu's own decision is what counts: an event it doesn't take travels on
  // to state 40, which logs and accepts it.
  const auto menu = std::make_shared<CountingMenu>(50, 3);  // no event barrier
  h.Screens().QueueScreen(menu, 0);
  h.Frame();
  h.TakeLines();

  // A pop-up only queued on layer 2: the back event is not the menu's.
  h.Screens().QueueScreen(std::make_shared<LoggedState>(1), 2);
  // True because the state below accepts the event, not because the menu did. No frame has run
  // since the pop-up was queued, so merely waiting in the queue is enough to hold the menu back.
  EXPECT_TRUE(h.Back());
  EXPECT_FALSE(menu->CloseRequested());
  // Clears the waiting pop-up; otherwise the menu would go on refusing the back event in the steps
  // below.
  h.Screens().Layer(2).Flush();
  h.TakeLines();

  menu->menuFlags = GS_Menu::MF_NO_BACK;
  EXPECT_TRUE(h.Back());
  EXPECT_FALSE(menu->CloseRequested());
  EXPECT_EQ(h.TakeLines(), std::vector<std::string>{"40 event 11"});

  // Without the flag the menu takes the event itself, so the state below no longer sees it.
  // Closing is only requested here; the stack changes on a later frame.
  menu->menuFlags = 0;
  EXPECT_TRUE(h.Back());
  EXPECT_TRUE(menu->CloseRequested());
  EXPECT_TRUE(h.TakeLines().empty());
  h.Touch();  // other events are not the menu's: they go on down
  EXPECT_EQ(h.TakeLines(), std::vector<std::string>{"40 event 2"});
}

TEST(MenuBase, APopUpFromTheScreenGroupKeepsTheBackEventFromTheMenu) {
  ScreenHarness h;
  const auto menu = std::make_shared<CountingMenu>();
  h.Screens().QueueScreen(menu, 0);
  h.Frame();
  // Barrier mask 0 and `handles` left false, so the pop-up neither takes the back event nor stops
  // it. The menu is really asked, and has to decline because a pop-up is up.
  const auto popUp = std::make_shared<LoggedState>(GS_Menu::kPopUpStateId, 0);
  ScreenGroup::Instance()->AddScreen(popUp, 5, 2);
  ASSERT_EQ(h.PopUps().size(), 1u);
  EXPECT_EQ(h.PopUps()[0].priority, 5);
  h.Frame();  // the group shows it on layer 2
  EXPECT_EQ(h.Ids(2), std::vector<std::int32_t>{GS_Menu::kPopUpStateId});
  h.TakeLines();
  h.Back();  // offered to the pop-up, then to the menu, whose barrier ends the walk
  EXPECT_FALSE(menu->CloseRequested());
  EXPECT_EQ(h.TakeLines(), std::vector<std::string>{"1 event 11"});
  // Taking the pop-ups also empties the harness's list, as the next check shows.
  EXPECT_EQ(h.TakePopUps().size(), 1u);
  EXPECT_TRUE(h.PopUps().empty());
}

TEST(MenuBase, TextsAreReadOnTheFirstUpdateAndOncePerLanguageChange) {
  ScreenHarness h;
  h.Texts().SetLocale(kiv::Locale::Parse("en"), false, true);
  const auto menu = std::make_shared<CountingMenu>();
  h.Screens().QueueScreen(menu, 0);
  // Several frames and still one call: the first update reads the texts, and later ones find the
  // language unchanged.
  h.Frames(3);
  EXPECT_EQ(menu->locales, 1);
  h.Texts().SetLocale(kiv::Locale::Parse("fr"), false, true);
  h.Frames(3);
  EXPECT_EQ(menu->locales, 2);
  // Setting the language that is already in use doesn't count as a change, so the texts aren't
  // read again.
  h.Texts().SetLocale(kiv::Locale::Parse("fr"), false, true);
  h.Frame();
  EXPECT_EQ(menu->locales, 2);
}

TEST(MenuWorldClocks, WholeMillisecondsTheHourWrapAndPause) {
  ScreenHarness h;
  kiv::video::Driver& d = *kiv::video::Driver::Instance();
  // The driver is a shared instance whose clocks may have been moved before, so they are zeroed to
  // make the absolute values below hold.
  d.totalTime = d.time = d.wrappedTime = d.fractionalTime = 0.0f;
  // The step is in microseconds and cut to whole milliseconds, so 999 adds nothing.
  MenuWorld::AdvanceShaderClocks(999, false);
  EXPECT_EQ(d.totalTime, 0.0f);
  EXPECT_EQ(d.time, 0.0f);
  // 1500 adds 1 ms. The rest of the previous call isn't carried over: 999 + 1500 would otherwise
  // have given 2 ms.
  MenuWorld::AdvanceShaderClocks(1500, false);
  EXPECT_FLOAT_EQ(d.totalTime, 0.001f);
  EXPECT_FLOAT_EQ(d.fractionalTime, 0.001f);
  // Placed just under the hour: 3599.5 + 0.5 lands exactly on 3600 and stays there, and the next
  // 0.25 goes over it and leaves 0.25.
  d.wrappedTime = 3599.5f;
  MenuWorld::AdvanceShaderClocks(500000, false);
  EXPECT_EQ(d.wrappedTime, 3600.0f) << "the wrap needs more than 3600";
  MenuWorld::AdvanceShaderClocks(250000, false);
  EXPECT_NEAR(d.wrappedTime, 0.25f, 1e-3f);
  const float total = d.totalTime, time = d.time, wrapped = d.wrappedTime, fraction = d.fractionalTime;
  // While paused only totalTime moves on; the other three clocks keep their values.
  MenuWorld::AdvanceShaderClocks(100000, true);
  EXPECT_FLOAT_EQ(d.totalTime, total + 0.1f);
  EXPECT_EQ(d.time, time);
  EXPECT_EQ(d.wrappedTime, wrapped);
  EXPECT_EQ(d.fractionalTime, fraction);

  // The world runs under a menu and fades along a smoothstep.
  MenuWorld world(nullptr);
  world.fade.from = world.fade.current = 0.0f;
  world.fade.target = 1.0f;
  world.fade.running = true;
  const auto menu = std::make_shared<CountingMenu>();
  h.Screens().QueueScreen(menu, 0);
  // Two steps of 250 ms bring the fade to its midpoint, where the smoothstep 3t² - 2t³ gives 0.75
  // - 0.25 = 0.5.
  h.Frame(250);
  h.Frame(250);
  EXPECT_FLOAT_EQ(world.fade.current, 0.5f);
  // With this flag on the top menu the world isn't advanced. Otherwise the next 250 ms would take
  // t to 0.75 and the fade to about 0.84.
  menu->menuFlags = GS_Menu::MF_NO_CAMERA;
  h.Frame(250);
  EXPECT_FLOAT_EQ(world.fade.current, 0.5f);
}

// ---- top bar

class FakeMenuServices : public MenuServices {
 public:
  bool IsOnlineFeatureReady() const override { return online; }
  bool IsCurrencyReady() const override { return currencyReady; }
  bool IsTutorialChapterRunning() const override { return tutorial; }
  // Notes which kind of connection was asked for before answering, so a test can check the
  // question even when the answer is no.
  bool CheckConnectionOrShowError(std::int32_t kind) const override {
    checkedKind = kind;
    return connected;
  }
  bool IsConnectionAvailable(std::int32_t) const override { return connected; }
  void ShowPrivacyNoticeIfNeeded() const override { ++privacyAsked; }
  bool IsProcessingGifts() const override { return false; }
  bool HasInternet() const override { return internet; }
  bool IsTrackingPopUpCampaignEnabled() const override { return trackingCampaign; }
  void RequestTrackingAuthorization() const override { ++trackingAsked; }
  void StartLoad(const kiv::String&, std::int32_t, std::int32_t) const override {}
  // The interface's methods are const, so the counters they write have to be mutable.
  mutable int privacyAsked = 0, trackingAsked = 0;
  bool internet = false, trackingCampaign = false;
  // By default the game is offline with its currency data ready, so the credits are shown at once.
  // Tests set other values before opening a bar if its entry depends on them.
  bool online = false, currencyReady = true, tutorial = false, connected = false;
  mutable std::int32_t checkedKind = -1;
};

// The names form the paths used for clicks, such as scene/top_bar/content/btn_back. The credits
// button carries three labels across its Default and Pressed looks, and the bar has to write the
// balance into all of them.
std::shared_ptr<WidgetContainer> BarScene() {
  return Make<StackContainer>(
      "scene",
      {Make<StackContainer>(
          "top_bar",
          {Make<StackContainer>(
              "content",
              {Make<LabelWidget>("val_caption"), Make<ButtonContainer>("btn_profile"),
               Make<ButtonContainer>("btn_settings"),
               Make<ButtonContainer>(
                   "btn_credits",
                   {Make<StackContainer>("Default", {Make<LabelWidget>("default_label"), Make<LabelWidget>("txt_lbl"),
                                                     Make<TransformContainer2>("credit_icon_container")}),
                    Make<StackContainer>("Pressed", {Make<LabelWidget>("pressed_label")})}),
               // Last: the content overlays its children, and a click at the centre reaches the top one.
               Make<ButtonContainer>("btn_back")})})});
}

class TestBar : public GS_TopBar {
 public:
  explicit TestBar(std::int32_t stateId = 30) : GS_TopBar(stateId, 7) { setup.caption = kiv::String("Caption"); }
  // The setup is read here, when the screen enters. A test that wants other buttons has to change
  // `setup` between constructing the bar and the frame that enters it.
  void OnEnter(std::int32_t) override {
    SetScene(BarScene());
    SetupContent(scene_, setup);
  }
  // Searches at any depth inside the credits button. It can be used only after OnEnter has run,
  // since creditsButton isn't set before that.
  std::shared_ptr<LabelWidget> Label(const char* name) const {
    return std::static_pointer_cast<LabelWidget>(creditsButton->FindDescendant(kiv::String(name)));
  }
  Setup setup;
};

class TopBarTest : public ::testing::Test {
 protected:
  // The bar holds its services in a static pointer to this fixture's member. The destructor clears
  // it before the members are destroyed, so it doesn't point to a dead object while the harness
  // goes down or in the next test.
  TopBarTest() { GS_TopBar::SetServices(&services_); }
  ~TopBarTest() override { GS_TopBar::SetServices(nullptr); }
  // Runs one frame so that the returned bar has entered and been activated; before that its
  // widgets don't exist.
  std::shared_ptr<TestBar> Open(std::int32_t stateId = 30) {
    auto bar = std::make_shared<TestBar>(stateId);
    h_.Screens().QueueScreen(bar, 0);
    h_.Frame();
    return bar;
  }
  ScreenHarness h_;
  FakeMenuServices services_;
};

TEST_F(TopBarTest, ABalanceChangePulsesTheIconThenCountsToTheNewBalance) {
  // Set before the bar opens, so 1,000 is simply the starting balance and isn't counted up to.
  h_.Currencies().SetAmount(0, 1000, 0);
  const auto bar = Open();
  ASSERT_NE(bar->creditIcon, nullptr);
  EXPECT_EQ(Text(bar->captionLabel), "Caption");
  for (const char* label : {"default_label", "txt_lbl", "pressed_label"}) EXPECT_EQ(Text(bar->Label(label)), "1,000");

  h_.Currencies().Earn(0, 1500, 0);
  EXPECT_TRUE(bar->counting);
  h_.Frame(50);  // the pulse, quadratic ease-in out to 1.2 in 100 ms
  // Halfway through the 100 ms the eased value is 0.5² = 0.25, so the scale is 1 + 0.2 × 0.25 =
  // 1.05.
  EXPECT_FLOAT_EQ(bar->creditIcon->contentScale.x, 1.0f + 0.2f * 0.25f);
  h_.Frame(50);
  EXPECT_FLOAT_EQ(bar->creditIcon->contentScale.y, 1.2f);
  // This frame is used up by the change of direction: the icon is still at its full 1.2
  // afterwards, however long the frame was.
  h_.Frame(16);  // turns back
  EXPECT_FLOAT_EQ(bar->creditIcon->contentScale.x, 1.2f);
  h_.Frame(50);
  EXPECT_FLOAT_EQ(bar->creditIcon->contentScale.x, 1.0f);
  EXPECT_EQ(Text(bar->Label("txt_lbl")), "1,000") << "no count during the pulse";
  h_.Frame(500);  // t = 0.5 of the 1000 ms count: 1000 + 1500 x 0.25
  EXPECT_EQ(Text(bar->Label("txt_lbl")), "1,375");
  h_.Frame(499);
  EXPECT_EQ(Text(bar->Label("default_label")), "2,497");  // 1000 + 1500 x 0.999², grouped
  h_.Frame(1);
  EXPECT_EQ(Text(bar->Label("default_label")), "2,500");
  EXPECT_EQ(Text(bar->Label("pressed_label")), "2,500");
  // The number is final one frame before `counting` drops, so code waiting for the flag needs this
  // extra frame.
  h_.Frame(16);
  EXPECT_FALSE(bar->counting);
}

TEST_F(TopBarTest, AChangeMidCountRestartsAndAnEqualBalanceOnlyPulses) {
  h_.Currencies().SetAmount(0, 100, 0);
  const auto bar = Open();
  h_.Currencies().Earn(0, 150, 0);
  h_.Frames(3, 100);  // pulse out, turn, back
  // 300 ms into the count the label stands near 113 (100 + 150 × 0.09), well short of the balance
  // of 250.
  h_.Frame(300);
  EXPECT_TRUE(bar->counter.running);
  h_.Currencies().Earn(0, 50, 0);  // 250 -> 300 while counting
  // The new count starts from the previous balance, not from the number on screen, so the label
  // jumps from about 113 to 250 and goes on to 300.
  EXPECT_EQ(bar->counter.from, 250.0f);
  EXPECT_EQ(bar->counter.target, 300.0f);
  EXPECT_EQ(bar->counter.elapsed, 0);
  EXPECT_TRUE(bar->pulse.running);
  EXPECT_EQ(bar->pulse.current, 1.0f);
  h_.Frames(3, 100);
  h_.Frame(1000);
  EXPECT_EQ(Text(bar->Label("txt_lbl")), "300");

  h_.Frame();
  // Writes a text that the bar would never produce, so any count, even one from 300 to 300, would
  // overwrite it and be noticed.
  bar->Label("txt_lbl")->SetText(kiv::String("mark"));
  // The bar is told of the change even though the amount is the same. It answers with the pulse
  // but doesn't start the counter.
  h_.Currencies().SetAmount(0, 300, 0);  // a change that leaves the balance as it was
  EXPECT_TRUE(bar->pulse.running);
  EXPECT_FALSE(bar->counter.running);
  h_.Frames(10, 100);
  EXPECT_FALSE(bar->counting);
  EXPECT_EQ(Text(bar->Label("txt_lbl")), "mark") << "no count was written";
  EXPECT_FLOAT_EQ(bar->creditIcon->contentScale.x, 1.0f);
  // Other currencies are not the bar's.
  h_.Currencies().Earn(1, 5, 0);
  EXPECT_FALSE(bar->counting);
}

TEST_F(TopBarTest, ButtonsFollowTheScreensOnLayerZero) {
  // The options screen below: settings is disabled; a lower bar's override hides the profile.
  h_.Screens().QueueScreen(std::make_shared<LoggedState>(GS_TopBar::kOptionsStateId, 0), 0);
  auto lower = std::make_shared<TestBar>(35);
  // Changed before the bar is queued, so its entry already sees it. The override also reaches the
  // bar opened above it, whose own setup doesn't hide the profile.
  lower->setup.buttons[GS_TopBar::kProfile] = {0, 1, 1};
  h_.Screens().QueueScreen(lower, 0);
  h_.Frame();
  EXPECT_FALSE(lower->profileButton->IsVisible()) << "its own override counts too";
  const auto bar = Open();
  // Settings would open the options screen, which is already on the layer, so the button is
  // disabled but stays visible. An override, by contrast, hides its button.
  EXPECT_FALSE(bar->settingsButton->IsEnabled());
  EXPECT_TRUE(bar->settingsButton->IsVisible());
  EXPECT_TRUE(bar->backButton->IsEnabled());
  EXPECT_FALSE(bar->profileButton->IsVisible());
  EXPECT_TRUE(bar->creditsButton->IsVisible());
  EXPECT_EQ(GS_TopBar::OpensStateId(GS_TopBar::kSettings), GS_TopBar::kOptionsStateId);
  EXPECT_EQ(GS_TopBar::OpensStateId(3), 0);
}

TEST_F(TopBarTest, BackClosesUnlessATutorialChapterRuns) {
  const auto bar = Open();
  services_.tutorial = true;
  // Back reports true although the bar stays open, so the close request and the missing sound are
  // what show that the tutorial blocked it.
  EXPECT_TRUE(h_.Back());
  EXPECT_FALSE(bar->CloseRequested());
  EXPECT_EQ(h_.Emitters("sfx_ui_back"), 0);
  services_.tutorial = false;
  EXPECT_TRUE(h_.Click("scene/top_bar/content/btn_back"));
  EXPECT_TRUE(bar->CloseRequested());
  EXPECT_EQ(h_.Emitters("sfx_ui_back"), 1) << "closing sounds";
  h_.Frame();
  EXPECT_TRUE(h_.Ids(0).empty());
  h_.Frame();  // the root leaves the layer once its disappearing has played
  EXPECT_EQ(h_.Layers().GetLayerContent(GS_Menu::kMenuLayer), nullptr);
}

TEST_F(TopBarTest, TheSettingsButtonOpensTheOptionsAndTheConnectPanelOpensToo) {
  const auto bar = Open();
  // The fake's `connected` is false, so the check is made and recorded but the select sound isn't
  // played.
  bar->OnOnlineButton();  // no connection: silent
  EXPECT_EQ(services_.checkedKind, GS_TopBar::kInternetConnection);
  EXPECT_EQ(h_.Emitters("sfx_ui_select"), 0);
  bar->OpenOptions();
  EXPECT_EQ(h_.Emitters("sfx_ui_select"), 1);
  h_.Frame();
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{30, GS_Options::kStateId}));
  // Closed by the back event, the bar below is back.
  EXPECT_TRUE(h_.Back());
  // The back event only requests the closing; the frame carries it out and uncovers the bar.
  h_.Frame();
  EXPECT_EQ(h_.Ids(0), std::vector<std::int32_t>{30});
  bar->OpenConnectPanel();
  h_.Frame();
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{30, VtConnectPanel::kStateId}));
}

TEST_F(TopBarTest, TheOptionsTellTheTrackingHubOfTheirEntryActivationAndExit) {
  // Created before the options open, so that the recorder is already listening when the entry is
  // reported.
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  const auto bar = Open();
  bar->OpenOptions();
  h_.Frame();
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{30, GS_Options::kStateId}));
  // Only screen 9 is reported, not the bar with id 30. Taking the lines empties the recorder, so
  // the second check sees just what the closing adds.
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter 9", "activate 9"}));
  EXPECT_TRUE(h_.Back());
  h_.Frame();
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"leave 9"});
}

TEST_F(TopBarTest, CreditsWaitForTheCurrencyDataWhileOnline) {
  // Both values are set before the bar opens, because the credits have to be hidden from its first
  // frame and not flash up with an unready balance.
  services_.online = true;
  services_.currencyReady = false;
  const auto bar = Open();
  EXPECT_TRUE(bar->creditsHidden);
  EXPECT_FALSE(bar->creditsButton->IsVisible());
  h_.Frame();
  EXPECT_FALSE(bar->creditsButton->IsVisible());
  // The bar isn't notified of this; it asks again on its next update, and the button appears after
  // one frame.
  services_.currencyReady = true;
  h_.Frame();
  EXPECT_FALSE(bar->creditsHidden);
  EXPECT_TRUE(bar->creditsButton->IsVisible());
}

}  // namespace
