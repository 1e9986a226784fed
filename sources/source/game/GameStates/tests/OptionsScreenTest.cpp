// The options screen and its pages on the harness's stack and GUI, over the layouts the demo data
// writes: the two variants' tabs and pages, tab selection, the three-step save erase, the link
// buttons under a showing browser, leaving; the sound page's sliders on the capture output, the
// language page, the help page's sections, hints and replay, the about page's blocks and consent
// button; and the connect panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameModes/PopUpGate.h"
#include "Events/EventDispatcher.h"
#include "GameStates/CustomerCare.h"
#include "GameStates/GS_GamePlay.h"
#include "GameStates/GS_Menu.h"
#include "GameStates/GS_Options.h"
#include "GameStates/OptionsHooks.h"
#include "GameStates/OptionsPages.h"
#include "GameStates/PopUps/GS_PopUpConfirmation.h"
#include "GameStates/TutorialHooks.h"
#include "GameStates/VtConnectPanel.h"
#include "LegalManager/ConsentManager.h"
#include "consentwrapper/ConsentService.h"
#include "consentwrapper/LinuxConsentBinding.h"
#include "core/PlatformConfig.h"
#include "LegalManager/LegalManager.h"
#include "Online/OnlineManager.h"
#include "Online/SettingsStore.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "pell_audio_capture_backend.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "webview/TopLayer.h"
#include "promotion/FreemiumXPL.h"
#include "promotion/XplBridge.h"
#include "testkit/FakeWebView.h"
#include "testkit/GuiFixture.h"
#include "testkit/OptionsLayoutWriter.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/PromotionQueries.h"
#include "testkit/ScreenHarness.h"
#include "testkit/SoundLayer.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "thread/MainThreadQueue.h"
#include "stream/StreamManager.h"
#include "text/LocalizationManager.h"

namespace {

// The tutorial's hooks: the chapters asked to start.
class RecordingTutorial : public TutorialHooks {
 public:
  // The object registers itself while it lives and the destructor installs null, so no pointer to
  // a dead recorder remains once the fixture is gone.
  RecordingTutorial() { Install(this); }
  ~RecordingTutorial() override { Install(nullptr); }
  void StartChapter(const kiv::String& chapter) override { started.emplace_back(chapter.View()); }
  void SkipChapter(const kiv::String&, std::int32_t) override {}
  void StartCharacterChapter(std::int32_t) override {}
  kiv::String CurrentChapter() const override { return kiv::String(); }
  void CompleteChapter(const kiv::String&, bool) override {}
  std::vector<std::string> started;
};

// The Game's hooks: the save resets asked for and the languages switched to (the switch itself is
// the absent hooks' text-table switch).
class RecordingGame : public OptionsHooks {
 public:
  RecordingGame() { Install(this); }
  ~RecordingGame() override { Install(nullptr); }
  void ChangeLanguage(const kiv::Locale& locale) override {
    // The name is noted before the base class switches the text table. The base call must stay,
    // because the language test reads the harness's current locale after a click on "fr".
    languages.emplace_back(locale.FileName().View());
    OptionsHooks::ChangeLanguage(locale);
  }
  // Counts the request and touches no save, so the erase test can go on looking at the screen
  // after the third yes.
  void RequestSaveReset() override { ++resets; }
  std::string GameVersion() const override { return "1.0.10"; }
  std::vector<std::string> languages;
  int resets = 0;
};

// Two hint pop-ups of the tutorial's module: one of the titled table, one outside it.
std::string TutorialHints() {
  // The name decides the frame in the help test: "hint_boss_1" gets the title key
  // STR_HINTS_BOSS_TITLE_1, while "hint_plain" has no title and is placed bare.
  testkit::WickNode boss("StackContainer", "hint_boss_1");
  boss.properties.Numbers("MinSize", {100, 60});
  testkit::WickNode plain("StackContainer", "hint_plain");
  plain.properties.Numbers("MinSize", {100, 60});
  return testkit::WickFile({boss.Bytes(), plain.Bytes()}, "tutorial_popup");
}

// Three sections, each for another edge: one with two hints that exist and one that doesn't, one
// with an empty hint list, and one without a title. The part of a ref before the slash is the name
// TutorialHints() is loaded under.
constexpr const char* kHelp = R"(<root><help>
  <section title="STR_HELP_A"><hints><hint ref="tutorial_popup/hint_boss_1"/><hint ref="tutorial_popup/hint_plain"/>
    <hint ref="tutorial_popup/hint_missing"/></hints></section>
  <section title="STR_HELP_B"><hints/></section>
  <section><hints><hint ref="tutorial_popup/hint_plain"/></hints></section>
</help></root>)";

// Shared set-up for the page tests. Members are built in the order they are declared and destroyed
// in reverse, so the harness comes first and goes last, and the native browser exists before the
// browser that is built on it.
class OptionsTest : public ::testing::Test {
 protected:
  // Loads the layouts and starts the browser before a test opens a screen. A layout that fails to
  // load is reported here by EXPECT, and the test still runs on.
  OptionsTest() {
    EXPECT_TRUE(h_.LoadGuiFile("options", testkit::OptionsFile(testkit::OptionsLayoutStyle())));
    EXPECT_TRUE(h_.LoadGuiFile("vt_connect", testkit::ConnectPanelFile(testkit::OptionsLayoutStyle())));
    EXPECT_TRUE(h_.LoadGuiFile("popups", testkit::PopUpsFile(testkit::PopUpLayoutStyle())));
    EXPECT_TRUE(h_.LoadGuiFile("tutorial_popup", TutorialHints()));
    profiles_.Load(nullptr);
    InGameBrowser::InitParams params;
    params.gameCode = "ZRQN";
    params.gameVersion = "1.0.10";
    params.gameLanguage = "EN";
    params.clientID = "2718:61523:1.0.10:linux:desktop";
    params.baseURL = "https://portal.vantorel.com/";
    params.parentView = &window_;
    browser_.Init(params);
  }
  // The body runs before the members are destroyed, so tasks still queued are dropped while the
  // browser, hooks and screens they may refer to exist.
  ~OptionsTest() override { kiv::MainThreadQueue::Instance().Clear(); }
  // The page category the browser's last address asked for (a window's, or one opened outside).
  static std::string Category(const std::string& address) {
    // Works on a whole address or on a bare query. With a "?" the part behind it is used,
    // otherwise the full text; the data parameter is taken from that and "ctg" is read from inside
    // it.
    const std::size_t query = address.find('?');
    return testkit::PromotionQueryValue(
        testkit::DataParameter(query == std::string::npos ? address : address.substr(query + 1)), "ctg");
  }
  // Reads the last address loaded into the web view, not the one the browser was asked for.
  // Without a view or a load it gives an empty string, so the comparison fails instead of
  // crashing.
  std::string WindowCategory() const {
    const testkit::FakeWebView* view = web_.View();
    return view && !view->loads.empty() ? Category(view->loads.back().text) : std::string();
  }
  // The design database's file in a mounted folder.
  void WriteHelp(const char* xml) {
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // folder is mounted.
    std::ofstream(helpDir_.Path() / "vexildb") << xml;
    kiv::StreamManager::Instance().Mount(kiv::String(helpDir_.Str().c_str()), "*");
  }
  // Queues the screen on layer 0 and runs three frames so that it is up before the test clicks.
  // The returned pointer keeps the screen alive after it leaves the stack, which lets a test
  // inspect its pages after Back.
  std::shared_ptr<GS_Options> Open(bool inGame = false) {
    auto screen = std::make_shared<GS_Options>(inGame);
    h_.Screens().QueueScreen(screen, 0);
    h_.Frames(3);
    return screen;
  }
  // The cast is unchecked, so the caller must know the variant: help is page 2 in the menu but
  // page 1 in game. An index past the end throws through at().
  template <class Page>
  static Page& PageAt(const GS_Options& screen, std::size_t index) {
    return static_cast<Page&>(*screen.pages.at(index));
  }
  // Answers the erase or replay question on top of the pop-up list.
  void Answer(bool yes) {
    // Takes the pop-ups off the harness's list, so the next question is again the single entry.
    // The assertion leaves just this helper when it fails; the calling test carries on.
    const auto popUps = h_.TakePopUps();
    ASSERT_EQ(popUps.size(), 1u);
    // The answer goes straight to the question's handlers, without clicking its buttons. The cast
    // holds because the callers have just raised a confirmation.
    auto* question = static_cast<GS_PopUpConfirmation*>(popUps[0].screen.get());
    if (yes)
      question->OnAccept();
    else
      question->OnDecline();
  }
  // A finger on the slider at the fraction of its length (down, moved, up or cancelled).
  void Touch(const std::shared_ptr<SliderWidget>& slider, PointerPhase phase, float fraction) {
    // The point is taken from the slider's current place and size. A slider at x 100 that is 200
    // wide gives x 200 for the fraction 0.5, at half its height. The pointer id is the same in
    // every phase, so a move or release belongs to the earlier press.
    const Vec2 at = slider->GetGlobalPosition(), size = slider->GetSize();
    h_.Gui().HandlePointerEvent(testkit::Touch(7, phase, Vec2{at.x + size.x * fraction, at.y + size.y * 0.5f}));
  }
  // A null button counts as not enabled.
  static bool Enabled(const std::shared_ptr<ButtonContainer>& button) { return button && button->IsEnabled(); }
  // Reads the record held in memory. Tests that need to know what was stored load a second
  // SettingsStore instead.
  const RecordDB::Record& Setting(const char* key) { return settings_.Settings().Find(kiv::String(key)); }

  testkit::ScreenHarness h_;
  testkit::TempDir helpDir_;
  SettingsStore settings_;
  PopUpGate gate_;
  testkit::FakeWebPlatform web_;
  int window_ = 0;  // stands for the game's window
  InGameBrowserNative native_;
  // Takes the native browser by reference, so native_ has to stay declared above it.
  InGameBrowser browser_{native_};
  ProfileManager profiles_;
  RecordingTutorial tutorial_;
  RecordingGame game_;
};

// ---- the screen

TEST_F(OptionsTest, TheVariantsTabsAndPages) {
  // The menu variant has more buttons than pages, because account deletion and erase save open no
  // page. The two lists are therefore checked by separate loops.
  struct Case {
    bool inGame;
    std::vector<std::string> buttons;
    std::vector<std::string> pageContainers;
  };
  for (const Case& c :
       {Case{false,
             {"btn_sound", "btn_language", "btn_help", "btn_about", "btn_account_deletion", "btn_erase_save"},
             {"mc_sound", "mc_language", "mc_help", "mc_about"}},
        Case{true, {"btn_sound", "btn_help"}, {"mc_sound", "mc_help"}}}) {
    SCOPED_TRACE(c.inGame ? "in game" : "menu");
    const auto screen = Open(c.inGame);
    // Checked before the loop, which indexes the buttons by the expected count.
    ASSERT_EQ(screen->tabButtons.size(), c.buttons.size());
    for (std::size_t i = 0; i < c.buttons.size(); ++i) {
      ASSERT_NE(screen->tabButtons[i], nullptr);
      EXPECT_EQ(screen->tabButtons[i]->GetName().View(), c.buttons[i]);
      // The sensor is named after the button's position and not its label: the in-game help
      // button, at index 1, carries the same tab name as the menu's language button.
      EXPECT_EQ(screen->tabButtons[i]->GetSensors().front()->GetName().View(), GS_Options::kTabNames[i]);
    }
    ASSERT_EQ(screen->pages.size(), c.pageContainers.size());
    for (std::size_t i = 0; i < c.pageContainers.size(); ++i) {
      const TabHandler& page = *screen->pages[i];
      EXPECT_STREQ(page.GetTypeName(), "TabHandler") << "the pages answer as their base";
      ASSERT_NE(page.Page(), nullptr);
      EXPECT_EQ(page.Page()->GetName().View(), c.pageContainers[i]);
      EXPECT_EQ(page.IsActive(), i == 0) << "the first tab opens";
      EXPECT_EQ(page.Page()->IsVisible(), i == 0);
    }
    // The second button opens the second page in both variants (help in game).
    ASSERT_TRUE(h_.Click(c.buttons[1]));
    // Tabs count from 1 and pages from 0, so tab 2 is pages[1]; 0 stands for no open tab.
    EXPECT_EQ(screen->currentTab, 2);
    EXPECT_TRUE(screen->pages[1]->IsActive());
    EXPECT_FALSE(screen->pages[0]->IsActive());
    EXPECT_TRUE(screen->pages[1]->Page()->IsVisible());
    // Each variant leaves the layer empty, so the next pass starts without the earlier screen
    // beneath it.
    EXPECT_TRUE(h_.Back());
    h_.Frames(2);
    EXPECT_TRUE(h_.Ids(0).empty());
  }
}

TEST_F(OptionsTest, TheSelectedTabIsDisabledAndAnUnknownNameClosesEveryPage) {
  const auto screen = Open();
  // The screen opens on the sound tab, so its button is off from the start.
  EXPECT_FALSE(Enabled(screen->tabButtons[0]));
  ASSERT_TRUE(h_.Click("btn_about"));
  EXPECT_EQ(screen->currentTab, 4);
  EXPECT_FALSE(Enabled(screen->tabButtons[3]));
  EXPECT_TRUE(Enabled(screen->tabButtons[0]));
  const AboutTab& about = PageAt<AboutTab>(*screen, 3);
  // Child 0 is the spacer, so child 1 is the first text block. Holding the pointer keeps that
  // widget alive, so a rebuilt block can't reuse its address and pass for the old one.
  const std::shared_ptr<Widget> firstBlock = about.scroll->GetChildAt(1);
  // A second click on the disabled button changes nothing.
  ASSERT_TRUE(h_.Click("btn_about"));
  EXPECT_EQ(screen->currentTab, 4);
  EXPECT_TRUE(screen->pages[3]->IsActive());
  EXPECT_EQ(about.scroll->GetChildAt(1), firstBlock);
  // Calls the handler directly with a name that no button carries. No tab matches, so the
  // selection falls to 0, the buttons are all enabled again and the pages close.
  screen->OnTabButton(kiv::String("SOMETHING"));
  EXPECT_EQ(screen->currentTab, 0);
  for (std::size_t i = 0; i < screen->tabButtons.size(); ++i) EXPECT_TRUE(Enabled(screen->tabButtons[i])) << i;
  for (const auto& page : screen->pages) EXPECT_FALSE(page->IsActive());
}

TEST_F(OptionsTest, EraseSaveAsksThreeTimesAndOnlyThreeYesesResetTheSave) {
  const auto screen = Open();
  // Each pass says no at a later question. With noAt 3 the answers are yes at step 1, yes at step
  // 2 and no at step 3. The step must fall back to 0 each time, or the next pass would begin in
  // the middle.
  for (int noAt = 1; noAt <= 3; ++noAt) {
    SCOPED_TRACE(noAt);
    ASSERT_TRUE(h_.Click("btn_erase_save"));
    EXPECT_TRUE(Enabled(screen->tabButtons[5])) << "a tab without a page stays enabled";
    EXPECT_EQ(screen->currentTab, 1) << "the open page stays";
    for (int step = 1; step < noAt; ++step) {
      EXPECT_EQ(screen->eraseStep, step);
      Answer(true);
    }
    EXPECT_EQ(screen->eraseStep, noAt);
    Answer(false);
    EXPECT_EQ(screen->eraseStep, 0);
    EXPECT_EQ(game_.resets, 0);
    EXPECT_TRUE(h_.TakePopUps().empty());
  }
  ASSERT_TRUE(h_.Click("btn_erase_save"));
  for (int step = 1; step <= 3; ++step) {
    // PopUps() looks at the list without emptying it, so Answer() still finds the question.
    EXPECT_EQ(h_.PopUps().at(0).priority, GS_Options::kErasePriority);
    Answer(true);
  }
  // One reset for three yeses; the earlier passes, with up to two yeses each, left the count at 0.
  EXPECT_EQ(game_.resets, 1);
  EXPECT_EQ(screen->eraseStep, 0);
  EXPECT_TRUE(h_.TakePopUps().empty());
  EXPECT_EQ(h_.Ids(0), std::vector<std::int32_t>{GS_Options::kStateId}) << "the screen stays until the reset";
}

TEST_F(OptionsTest, WhileTheBrowserShowsOnlyTheCookiePolicyActs) {
  Open();
  // Opens the window directly, so the EULA category in the address marks the state that the next
  // three clicks must leave unchanged.
  native_.ShowEULA();
  ASSERT_TRUE(native_.IsInIGBrowser());
  for (const char* button : {"btn_cc", "btn_pp", "btn_tou"}) ASSERT_TRUE(h_.Click(button)) << button;
  // The links do their work through the main-thread queue. Without the drain, the checks that
  // nothing happened would pass merely because nothing had run yet.
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(Category(native_.IgbUrl()), "EULA") << "nothing reached the browser";
  EXPECT_TRUE(web_.opened.empty());
  ASSERT_TRUE(h_.Click("btn_cp"));
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(Category(native_.IgbUrl()), "COOKIE") << "asked for, over the open window";
  // The address has changed but the view count has not: the cookie policy goes into the window
  // that is already open.
  EXPECT_EQ(web_.ViewsMade(), 1);
  native_.QuitIGB();
  // Customer care opens in the user's browser, the policies in the browser's window.
  ASSERT_TRUE(h_.Click("btn_cc"));
  kiv::MainThreadQueue::Instance().Drain();
  ASSERT_EQ(web_.opened.size(), 1u);
  EXPECT_NE(web_.opened[0].find("/redir/ingamebrowser.php?ctg=SUPPORT&data="), std::string::npos) << web_.opened[0];
  const std::pair<const char*, const char*> pages[] = {{"btn_pp", "PRIVACY"}, {"btn_tou", "TERMS"}};
  for (const auto& [button, category] : pages) {
    ASSERT_TRUE(h_.Click(button));
    kiv::MainThreadQueue::Instance().Drain();
    ASSERT_TRUE(native_.IsInIGBrowser()) << button;
    EXPECT_EQ(WindowCategory(), category);
    native_.QuitIGB();
  }
  // The three views are the EULA, the privacy policy and the terms. The cookie policy reused the
  // first one, and customer care opened outside the game.
  EXPECT_EQ(web_.ViewsMade(), 3);
}

// The notice as the game shows it (through the pop-up gate, on its scene): a tap on each link opens
// its page in the in-game browser's window, and the notice stays beneath it.
TEST_F(OptionsTest, ThePrivacyNoticesLinksOpenTheirPagesInTheInGameBrowser) {
  const auto notice = std::make_shared<GS_PopUpPrivacy>();
  gate_.AddPopUp(notice, 0, GS_PopUp::kPopUpLayer);
  // Gives the gate and the pop-up time to build the scene, which must exist before its links can
  // be clicked.
  h_.Frames(24);
  ASSERT_NE(notice->Scene(), nullptr);
  const std::pair<const char*, const char*> links[] = {
      {"btn_privacy_policy", "PRIVACY"},
      {"btn_terms_of_use", "TERMS"},
      {"btn_license", "EULA"},
      {"btn_cookies", "COOKIE"},
  };
  for (const auto& [button, category] : links) {
    SCOPED_TRACE(category);
    ASSERT_TRUE(h_.Click(button));
    kiv::MainThreadQueue::Instance().Drain();
    ASSERT_TRUE(native_.IsInIGBrowser());
    // The address the browser was asked for and the address the view loaded are compared
    // separately, since either could be right without the other.
    EXPECT_EQ(Category(native_.IgbUrl()), category);
    EXPECT_EQ(WindowCategory(), category) << "loaded in the browser's window";
    native_.QuitIGB();
    h_.Frame();
  }
  // Each window is closed before the next link is tapped, so four links make four views.
  EXPECT_EQ(web_.ViewsMade(), 4);
  EXPECT_TRUE(web_.opened.empty()) << "none went to the user's browser";
  EXPECT_FALSE(notice->Closed());
  EXPECT_EQ(h_.Screens().Layer(GS_PopUp::kPopUpLayer).Stack().back(), notice);
}

TEST_F(OptionsTest, LeavingClosesTheOpenPageSavingTheSettingsWithTheBackSound) {
  const auto screen = Open();
  ASSERT_TRUE(screen->pages[0]->IsActive());
  // The screen opens on the sound page, so no tab click is needed to reach its slider.
  const auto slider = PageAt<SoundTab>(*screen, 0).musicSlider;
  Touch(slider, PointerPhase::Down, 0.5f);
  Touch(slider, PointerPhase::Up, 0.5f);
  const float chosen = slider->GetValue();
  // The volume starts at 1, so a value clearly below it shows that the touch took effect.
  // Otherwise the stored value could match without anything having been chosen.
  ASSERT_LT(chosen, 0.9f);
  EXPECT_TRUE(h_.Back());
  EXPECT_EQ(h_.Emitters("sfx_ui_back"), 1);
  h_.Frames(2);
  EXPECT_TRUE(h_.Ids(0).empty());
  EXPECT_FALSE(screen->pages[0]->IsActive());
  // A fresh store reads back what was saved, where the fixture's own store would just show the
  // record in memory.
  SettingsStore reread;
  ASSERT_TRUE(reread.LoadSettings()) << "the closing page saved the settings";
  EXPECT_FLOAT_EQ(reread.Settings().Find(kiv::String("MusicVolume")).AsFloat(), chosen);
}

TEST_F(OptionsTest, TheMenuWorldAdvancesOncePerFrame) {
  const auto screen = Open();
  MenuWorld world(nullptr);
  // The fade is set by hand from 0 to 1. Two frames of 250 bring it to 0.5; a world advanced twice
  // per frame would already be at 1.
  world.fade.from = world.fade.current = 0.0f;
  world.fade.target = 1.0f;
  world.fade.running = true;
  h_.Frame(250);
  h_.Frame(250);
  EXPECT_FLOAT_EQ(world.fade.current, 0.5f) << "half of the fade after half its time";
}

// ---- the sound page

class SoundPageTest : public OptionsTest {
 protected:
  // The flag is static and outlives the fixture, so it is cleared here. Otherwise a later test
  // would believe a run is going on.
  ~SoundPageTest() override { GS_GamePlay::running = false; }
  // The loudest sample of the next 50 ms of output.
  int Peak() {
    // Steps the sound once, then pulls and uses up 50 ms of output, so a second call hears a later
    // stretch. A missing backend or an empty pull gives -1, which keeps "no output" apart from the
    // 0 of real silence.
    h_.Sound().Step(0.02f);
    pell::AudioCaptureBackend* output = h_.Sound().soundEngine.Backend();
    if (!output || output->PullSeconds(0.05) == 0) return -1;
    int peak = 0;
    // Each frame holds two samples, one per channel, hence twice the frame count.
    for (std::int32_t i = 0; i < output->LastPullFrames() * 2; ++i)
      peak = std::max(peak, std::abs(static_cast<int>(output->LastPull()[i])));
    return peak;
  }
  MusicChannel music_;
};

TEST_F(SoundPageTest, TheRecordsStartAtOneAndANonFloatRecordShowsZeroUntilMoved) {
  // Set before the screen opens, so the page finds a text record where it expects a number. The
  // slider then shows 0 and the record stays text until a touch writes a float.
  settings_.Settings().Set(kiv::String("MusicVolume"), RecordDB::Record::String("loud"));
  const auto screen = Open();
  const SoundTab& page = PageAt<SoundTab>(*screen, 0);
  EXPECT_EQ(Setting("SoundVolume").type, RecordDB::kFloat);
  EXPECT_FLOAT_EQ(Setting("SoundVolume").AsFloat(), 1.0f);
  EXPECT_FLOAT_EQ(page.sfxSlider->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(page.musicSlider->GetValue(), 0.0f);
  Touch(page.musicSlider, PointerPhase::Down, 0.5f);
  Touch(page.musicSlider, PointerPhase::Up, 0.5f);
  ASSERT_EQ(Setting("MusicVolume").type, RecordDB::kFloat);
  EXPECT_FLOAT_EQ(Setting("MusicVolume").AsFloat(), page.musicSlider->GetValue());
  // Rules out that the comparison above held just because both values were still 0.
  EXPECT_GT(page.musicSlider->GetValue(), 0.0f);
}

TEST_F(SoundPageTest, HoldingTheEffectsSliderLoopsTheTestSoundAtItsVolume) {
  const auto screen = Open();
  const SoundTab& page = PageAt<SoundTab>(*screen, 0);
  ASSERT_TRUE(h_.Sound().soundsReady);
  // Expecting exactly 0 also proves that the capture output is there, since Peak() would return -1
  // without it.
  EXPECT_EQ(Peak(), 0) << "silence before the press";
  // Nearly at the full end, yet still inside the slider's area.
  Touch(page.sfxSlider, PointerPhase::Down, 0.99f);
  EXPECT_EQ(h_.Emitters(SoundTab::kTestSound), 1);
  const int loud = Peak();
  EXPECT_GT(loud, 1000);
  Touch(page.sfxSlider, PointerPhase::Move, 0.2f);
  EXPECT_LT(page.sfxSlider->GetValue(), 0.5f);
  Peak();  // the gain change lands
  const int quiet = Peak();
  EXPECT_GT(quiet, 0);
  // The handle went from near the top to below the middle. The factor 0.6 leaves room for the
  // sound's own changes between two stretches.
  EXPECT_LT(quiet, loud * 0.6) << "the drag lowers the test sound";
  EXPECT_FLOAT_EQ(Setting("SoundVolume").AsFloat(), page.sfxSlider->GetValue());
  Touch(page.sfxSlider, PointerPhase::Up, 0.2f);
  // This stretch may still hold the end of the sound, so its result is dropped and the next one is
  // judged.
  Peak();
  EXPECT_EQ(Peak(), 0) << "the release stops it";
  // A cancelled touch stops it too.
  Touch(page.sfxSlider, PointerPhase::Down, 0.5f);
  EXPECT_GT(Peak(), 0);
  // Covers a touch that ends without a release; the loop would otherwise go on with no finger on
  // the slider.
  Touch(page.sfxSlider, PointerPhase::Cancel, 0.5f);
  Peak();
  EXPECT_EQ(Peak(), 0);
}

TEST_F(SoundPageTest, TheMusicSliderPlaysTheRunTrackOnlyDuringARun) {
  const auto screen = Open();
  const SoundTab& page = PageAt<SoundTab>(*screen, 0);
  // Touched at the very start of its length, where the volume is lowest. Outside a run neither the
  // press nor the release may choose a track.
  Touch(page.musicSlider, PointerPhase::Down, 0.0f);
  Touch(page.musicSlider, PointerPhase::Up, 0.0f);
  EXPECT_TRUE(music_.GetCurrentTrack().IsEmpty()) << "in the menu nothing starts";
  GS_GamePlay::running = true;
  Touch(page.musicSlider, PointerPhase::Down, 0.0f);
  EXPECT_EQ(music_.GetCurrentTrack().View(), SoundTab::kRunTrack);
  // The finger asks for 0, but the channel gets the floor value so that the track can be heard
  // while the player adjusts it.
  EXPECT_FLOAT_EQ(music_.volumes.front().volume, SoundTab::kMinRunMusic) << "never below 0.1 while held";
  h_.Sound().Step(0.02f);
  EXPECT_TRUE(music_.IsCurrentPlaying());
  Touch(page.musicSlider, PointerPhase::Up, 0.0f);
  // Forty steps of 0.02 make 0.8 seconds, enough for the pause to take hold. The track stays
  // chosen afterwards; it is paused, not removed.
  for (int i = 0; i < 40; ++i) h_.Sound().Step(0.02f);
  EXPECT_FALSE(music_.IsCurrentPlaying()) << "the release paused it";
  EXPECT_EQ(music_.GetCurrentTrack().View(), SoundTab::kRunTrack);
}

// ---- the language page

TEST_F(OptionsTest, TheLanguagePageAppliesStoresAndTogglesItsButtons) {
  // Created before the screen and kept for the whole test, because the language page marks its
  // profile refresh on this object.
  OnlineManager online;
  const auto screen = Open();
  LanguageTab& page = PageAt<LanguageTab>(*screen, 1);
  EXPECT_EQ(Setting("Localization").text, "en") << "the first start stores English";
  ASSERT_EQ(page.buttons.size(), 16u);
  // The current language's button is the disabled one: index 0 is English and index 2 is French.
  EXPECT_FALSE(Enabled(page.buttons[0]));
  EXPECT_TRUE(Enabled(page.buttons[2]));
  ASSERT_TRUE(h_.Click("btn_language"));
  ASSERT_TRUE(h_.Click("btn_sound"));
  EXPECT_FALSE(online.profileRefreshDue) << "opening and closing without a choice";

  ASSERT_TRUE(h_.Click("btn_language"));
  ASSERT_TRUE(h_.Click("fr"));
  EXPECT_EQ(h_.Texts().CurrentLocale().Normalized(), kiv::locales::kFrench.Normalized());
  EXPECT_FALSE(Enabled(page.buttons[2]));
  EXPECT_TRUE(Enabled(page.buttons[0]));
  // Read while the page is still open, so the choice itself stores the language. The profile
  // refresh waits until the page closes, as the next checks show.
  SettingsStore reread;
  ASSERT_TRUE(reread.LoadSettings());
  EXPECT_EQ(reread.Settings().Find(kiv::String("Localization")).text, "fr");
  EXPECT_FALSE(online.profileRefreshDue);
  ASSERT_TRUE(h_.Click("btn_help"));
  EXPECT_TRUE(online.profileRefreshDue) << "the change marks the refresh when the page closes";

  // No button carries this name, so none is taken as the current language and all sixteen stay
  // enabled.
  page.SelectLanguage(kiv::String("xx"));
  for (const auto& button : page.buttons) EXPECT_TRUE(Enabled(button)) << button->GetName().View();
}

// ---- the help page

TEST_F(OptionsTest, WithoutHelpTheFallbackTitleShowsAndBothButtonsAreOff) {
  // Two ways to have no help: no database file, and a file without a help element. The case
  // without a file runs first, so no folder mounted by this test can reach it.
  for (const char* xml : {"", "<root><other/></root>"}) {
    SCOPED_TRACE(xml);
    testkit::ScreenHarness h;
    EXPECT_TRUE(h.LoadGuiFile("options", testkit::OptionsFile(testkit::OptionsLayoutStyle())));
    testkit::TempDir dir;
    if (*xml) {
      std::ofstream(dir.Path() / "vexildb") << xml;
      kiv::StreamManager::Instance().Mount(kiv::String(dir.Str().c_str()), "*");
    }
    // Done by hand because Open() works on the fixture's harness, while each case here has its
    // own.
    auto screen = std::make_shared<GS_Options>(false);
    h.Screens().QueueScreen(screen, 0);
    h.Frames(3);
    ASSERT_TRUE(h.Click("btn_help"));
    const HelpTab& page = PageAt<HelpTab>(*screen, 2);
    EXPECT_TRUE(page.sections.empty());
    EXPECT_EQ(page.sectionTitle->GetText().View(), HelpTab::kFallbackTitle);
    EXPECT_FALSE(Enabled(page.previous));
    EXPECT_FALSE(Enabled(page.next));
    EXPECT_EQ(page.grid->GetChildCount(), 0u);
  }
}

TEST_F(OptionsTest, HelpSectionsStepWithTitledAndBareHints) {
  // Written and mounted before the screen opens, so the page finds the sections.
  WriteHelp(kHelp);
  const auto screen = Open();
  ASSERT_TRUE(h_.Click("btn_help"));
  const HelpTab& page = PageAt<HelpTab>(*screen, 2);
  ASSERT_EQ(page.sections.size(), 3u);
  // A title is "$" followed by the attribute's text, so a section without the attribute is left
  // with the bare sign.
  EXPECT_EQ(page.sections[2].title.View(), "$") << "a missing title reads as empty";
  EXPECT_EQ(page.sectionTitle->GetText().View(), "$STR_HELP_A");
  EXPECT_FALSE(Enabled(page.previous));
  EXPECT_TRUE(Enabled(page.next));
  // The titled hint sits in a copy of the item, the other one bare; the missing one is skipped.
  ASSERT_EQ(page.grid->GetChildCount(), 2u);
  // Names follow the place in the grid: the frame is "item_0" with "hint_item_0" inside it, and
  // the bare hint after it is "hint_item_1".
  const auto framed = std::static_pointer_cast<WidgetContainer>(page.grid->GetChildAt(0));
  EXPECT_EQ(framed->GetName().View(), "item_0");
  const auto title = framed->FindDescendant(kiv::String("title_label"));
  ASSERT_NE(title, nullptr);
  // The key is built from the hint's name: "hint_boss_1" gives STR_HINTS_BOSS_TITLE_1.
  EXPECT_EQ(static_cast<LabelWidget&>(*title).GetText().View(), "$STR_HINTS_BOSS_TITLE_1");
  EXPECT_NE(framed->FindDescendant(kiv::String("hint_item_0")), nullptr);
  EXPECT_EQ(page.grid->GetChildAt(1)->GetName().View(), "hint_item_1");

  ASSERT_TRUE(h_.Click("btn_next_section"));
  EXPECT_EQ(page.sectionTitle->GetText().View(), "$STR_HELP_B");
  EXPECT_EQ(page.grid->GetChildCount(), 0u) << "a section without hints";
  EXPECT_TRUE(Enabled(page.previous));
  ASSERT_TRUE(h_.Click("btn_next_section"));
  // Sections count from 0, so 2 is the last of three and the next button goes off.
  EXPECT_EQ(page.currentSection, 2);
  EXPECT_FALSE(Enabled(page.next));
  // Click() returns true for a disabled button too, so its result doesn't show that anything
  // happened. The section number has to be checked.
  EXPECT_TRUE(h_.Click("btn_next_section"));
  EXPECT_EQ(page.currentSection, 2) << "the disabled button does nothing";

  // Reopened in the same language it keeps its section; after a change it starts over.
  ASSERT_TRUE(h_.Click("btn_sound"));
  ASSERT_TRUE(h_.Click("btn_help"));
  EXPECT_EQ(page.currentSection, 2);
  ASSERT_TRUE(h_.Click("btn_language"));
  ASSERT_TRUE(h_.Click("de"));
  ASSERT_TRUE(h_.Click("btn_help"));
  EXPECT_EQ(page.currentSection, 0);
  EXPECT_EQ(page.sectionTitle->GetText().View(), "$STR_HELP_A");
}

TEST_F(OptionsTest, ReplayingTheTutorialAsksThenRestartsTheBasicControls) {
  PlayerProfile& profile = *profiles_.GetProfile();
  // The chapter is marked done beforehand so that the effect can be seen: a no leaves the one
  // entry, a yes removes it and starts the chapter.
  profile.SetTutorialChapterCompleted(kiv::String(HelpTab::kReplayChapter), true);
  const auto screen = Open();
  ASSERT_TRUE(h_.Click("btn_help"));
  ASSERT_TRUE(h_.Click("btn_play_tutorial"));
  // The click alone changes nothing; it raises one question, and the work waits for the answer.
  ASSERT_EQ(h_.PopUps().size(), 1u);
  EXPECT_EQ(h_.PopUps()[0].priority, HelpTab::kReplayPriority);
  Answer(false);
  EXPECT_TRUE(tutorial_.started.empty());
  EXPECT_EQ(profile.CompletedTutorialChapters().size(), 1u);
  ASSERT_TRUE(h_.Click("btn_play_tutorial"));
  Answer(true);
  EXPECT_EQ(tutorial_.started, std::vector<std::string>{HelpTab::kReplayChapter});
  EXPECT_TRUE(profile.CompletedTutorialChapters().empty());
}

TEST_F(OptionsTest, TheInGameHelpHidesTheReplay) {
  const auto screen = Open(true);
  // In game the help page is the second of two, hence index 1 and not 2.
  const HelpTab& page = PageAt<HelpTab>(*screen, 1);
  ASSERT_NE(page.tutorialButton, nullptr);
  EXPECT_FALSE(page.tutorialButton->IsVisible());
  EXPECT_FALSE(page.tutorialButton->IsEnabled());
}

// ---- the about page

TEST_F(OptionsTest, AboutLinesFillBlocksOfTwentyBuiltOncePerLanguage) {
  std::vector<std::pair<std::string, std::string>> texts = {{"STR_ABOUT_START", "Start"},
                                                            {"STR_ABOUT_VERSION", "Version %s"}};
  for (int i = 1; i <= 45; ++i) {
    char key[24];
    // The numbers are padded to three digits, from STR_ABOUT_001 to STR_ABOUT_045.
    std::snprintf(key, sizeof key, "STR_ABOUT_%03d", i);
    texts.emplace_back(key, "line " + std::to_string(i));
  }
  const auto screen = Open();
  h_.AddTexts(texts);  // after the language page applied the stored language
  const AboutTab& page = PageAt<AboutTab>(*screen, 3);
  EXPECT_EQ(page.scroll->GetChildCount(), 1u) << "the template left the scroll";
  ASSERT_TRUE(h_.Click("btn_about"));
  ASSERT_EQ(page.scroll->GetChildCount(), 5u);
  EXPECT_EQ(page.scroll->GetChildAt(0)->GetName().View(), "spacer");
  // The spacer is child 0, so block i is child i + 1.
  const auto block = [&page](std::uint32_t i) {
    return std::string(static_cast<TextAreaWidget&>(*page.scroll->GetChildAt(i + 1)).GetText().View());
  };
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(page.scroll->GetChildAt(i + 1)->GetName().View(), "about_block_00" + std::to_string(i));
    // Line breaks stand between the lines of a block, not after its last one.
    EXPECT_NE(block(i).back(), '\n') << i;
  }
  // The "%s" of the version text is filled with the version and the datacenter state together.
  EXPECT_EQ(block(0), "Start\nVersion 1.0.10, datacenter: nyra not initialized");
  EXPECT_EQ(block(1).substr(0, 7), "line 1\n");
  EXPECT_EQ(block(1).substr(block(1).size() - 7), "line 20");
  EXPECT_EQ(block(3), "line 41\nline 42\nline 43\nline 44\nline 45");
  // Held for the same comparison of widgets: the same pointer means the block was kept, another
  // one means it was rebuilt.
  const std::shared_ptr<Widget> first = page.scroll->GetChildAt(1);
  ASSERT_TRUE(h_.Click("btn_sound"));
  ASSERT_TRUE(h_.Click("btn_about"));
  EXPECT_EQ(page.scroll->GetChildAt(1), first) << "no rebuild in the same language";
  ASSERT_TRUE(h_.Click("btn_language"));
  ASSERT_TRUE(h_.Click("it"));
  ASSERT_TRUE(h_.Click("btn_about"));
  EXPECT_NE(page.scroll->GetChildAt(1), first) << "rebuilt in the new language";
}

// The consent service's screens as the game would show them: it counts the preferences shown.
class PreferencesUi : public consentwrapper::ConsentUi {
 public:
  void ShowNotice([[maybe_unused]] consentwrapper::NativeUIHandle container) override {}
  void HideNotice() override {}
  void ShowPreferences([[maybe_unused]] consentwrapper::NativeUIHandle container,
                       [[maybe_unused]] std::int32_t view) override {
    ++shown;
  }
  void HidePreferences() override {}
  int shown = 0;
};

TEST_F(OptionsTest, MyChoiceOpensTheConsentPreferencesUnlessTheLegislationForbidsIt) {
  // A fresh consent service, its choices in the test's folder.
  testkit::TempDir prefs;
  // The configuration is shared by the whole process, so a copy is kept and put back at the end of
  // the test.
  const kiv::PlatformConfig saved = kiv::PlatformConfig::Instance();
  consentwrapper::LinuxConsentBinding::ResetProcessState();
  // Set before the consent manager is made, so the service starts on the test's own folder.
  kiv::PlatformConfig::Instance().preferences = (prefs.Path() / "prefs").string();
  const auto ui = std::make_shared<PreferencesUi>();
  consentwrapper::ConsentService::Shared()->SetUi(ui);
  ConsentManager consent;
  kiv::MainThreadQueue::Instance().Drain();  // the service starts
  kiv::MainThreadQueue::Instance().Drain();  // and is ready
  LegalManager legal;
  // The allowed case runs first and the count is never reset, so 1 after both passes means that
  // the second added nothing.
  for (const bool forbidden : {false, true}) {
    SCOPED_TRACE(forbidden);
    legal.OnComplianceResult(
        0, forbidden ? std::vector<std::int32_t>{3, AboutTab::kForbidConsent} : std::vector<std::int32_t>{3}, "");
    // Opened after the compliance result is in, with a new screen for each pass, so the button
    // reflects the current rule.
    const auto screen = Open();
    const AboutTab& page = PageAt<AboutTab>(*screen, 3);
    ASSERT_TRUE(h_.Click("btn_about"));
    EXPECT_EQ(page.myChoice->IsVisible(), !forbidden);
    EXPECT_EQ(page.myChoice->IsEnabled(), !forbidden);
    // The emitter count may include earlier sounds of the same name, so the check compares it with
    // the value before the click.
    const int before = h_.Emitters("sfx_ui_select");
    // The result is not checked, because the button is hidden in the forbidden pass and a click
    // need not find it.
    h_.Click("btn_my_choice");
    kiv::MainThreadQueue::Instance().Drain();
    EXPECT_EQ(ui->shown, 1) << "the allowed screen opened the preferences; the forbidden one could not";
    if (!forbidden) {
      EXPECT_GT(h_.Emitters("sfx_ui_select"), before);
    }
    EXPECT_TRUE(h_.Back());
    h_.Frames(2);
  }
  // The service is shared and outlives the test, so the test's screens are detached from it.
  consentwrapper::ConsentService::Shared()->SetUi(nullptr);
  kiv::PlatformConfig::Instance() = saved;
}

// ---- the connect panel

TEST_F(OptionsTest, TheConnectPanel) {
  h_.SetServerTime(1'800'000'000);
  const auto open = [this] {
    auto panel = std::make_shared<VtConnectPanel>();
    h_.Screens().QueueScreen(panel, 0);
    h_.Frames(12);  // the slide-in ends
    return panel;
  };
  const auto panel = open();
  ASSERT_NE(panel->customerCareButton, nullptr);
  ASSERT_TRUE(h_.Click("btn_forum"));
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(web_.ViewsMade(), 0) << "the forum opens nothing";
  // More games opens the promotion portal over the game's window, at the portal's depth.
  XplBridge::GetInstance().SetParentView(&window_);
  ASSERT_TRUE(h_.Click("btn_more_games"));
  ASSERT_EQ(web_.ViewsMade(), 1);
  ASSERT_FALSE(web_.View()->loads.empty());
  EXPECT_NE(web_.View()->loads.back().text.find("/redir/freemium/ifreemium.php?data="), std::string::npos);
  EXPECT_EQ(TopLayer::Depth(web_.View()->Tag()), 200);
  // The portal is closed before the test goes on, so the later clicks meet the bare panel.
  FreemiumXPL::SharedFreemiumXPL().QuitXPLFreemium();
  XplBridge::GetInstance().SetParentView(nullptr);
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_TRUE(web_.opened.empty()) << "nothing opened in the browser outside the game";
  EXPECT_EQ(h_.Ids(0), std::vector<std::int32_t>{VtConnectPanel::kStateId});
  // The game hears of the customer-care visit: one event 13 goes out with the click.
  struct Heard : EventListener {
    bool HandleEvent(EventRecord& event) override {
      types.push_back(event.type);
      return false;
    }
    std::vector<std::int32_t> types;
  } heard;
  const auto alive = std::make_shared<int>(0);
  EventDispatcher dispatcher;
  // The dispatcher is the main one just around the click, so the listener hears what the click
  // sends and nothing from the steps before or after. Being declared last, it is also destroyed
  // before the listener.
  EventDispatcher::SetMain(&dispatcher);
  dispatcher.AddListener(&heard, alive, 0);
  ASSERT_TRUE(h_.Click("btn_customer_care"));
  EventDispatcher::SetMain(nullptr);
  EXPECT_EQ(std::count(heard.types.begin(), heard.types.end(), kCustomerCareEvent), 1);
  // The event goes out during the click itself, while the browser opens from the queue; hence the
  // drain after the event check.
  kiv::MainThreadQueue::Instance().Drain();
  ASSERT_EQ(web_.opened.size(), 1u);
  EXPECT_NE(web_.opened[0].find("/redir/ingamebrowser.php?ctg=SUPPORT&data="), std::string::npos) << web_.opened[0];
  // Shown again after a screen over it closed: the pointcut fires each time.
  panel->OpenOptions();
  h_.Frames(2);
  // The options stack on top of the panel, which stays on the layer beneath them.
  ASSERT_EQ(h_.Ids(0), (std::vector<std::int32_t>{VtConnectPanel::kStateId, GS_Options::kStateId}));
  EXPECT_TRUE(h_.Back());
  h_.Frames(2);
  std::vector<std::string> sections;
  // Pointcuts of other names are passed over. The three entries left are the panel opening, the
  // options opening and the panel shown again after Back.
  for (const auto& p : h_.TakePointcuts())
    if (p.name == "enter_section") sections.push_back(p.arguments["section"].asString());
  EXPECT_EQ(sections, (std::vector<std::string>{"vt_connect", "options", "vt_connect"}));
  EXPECT_TRUE(h_.Back());
  // Back just asks the panel to close; the frames that follow take it off the stack.
  EXPECT_TRUE(panel->CloseRequested());
  EXPECT_GE(h_.Emitters("sfx_ui_back"), 1);
  h_.Frames(2);
  EXPECT_TRUE(h_.Ids(0).empty());
}

}  // namespace
