// The connection-error and request-timeout pop-ups, the screen walks that close the online screens
// or return to the lobby, and the language switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConnectivityFakes.h"
#include "Game/Game.h"
#include "Game/GameIdentity.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "GameModes/PopUpGate.h"
#include "GameStates/GS_TopBar.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "Online/CrmConfigMgr.h"
#include "Online/CloudAutoSave.h"
#include "Online/MarketingLinks.h"
#include "core/PlatformConfig.h"
#include "Online/Tasks/LanguageUpdater.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "crm/CrmManager.h"
#include "crm/CrmTracking.h"
#include "promotion/InGameBrowser.h"
#include "promotion/InGameBrowserNative.h"
#include "thread/MainThreadQueue.h"
#include "promotion/SendInfoBridge.h"
#include "promotion/XplBridge.h"
#include "testkit/LogCapture.h"
#include "testkit/ScreenHarness.h"
#include "text/LocalizationManager.h"
#include "tracking/BuiltInEvents.h"
#include "tracking/Event.h"

namespace {

// The harness member comes before the game, so the screens and other state it sets up exist when
// Game is constructed and are still there while Game is destroyed.
class GameErrorsTest : public ::testing::Test {
 protected:
  // The body runs after the member initialisers, so the pointer ScriptedWatcher stores in
  // provider_ is not overwritten by its nullptr default.
  GameErrorsTest() { game_.connectivityWatcher = ScriptedWatcher(provider_); }
  void Set(bool wifi, bool internet) { SetConnectivity(*game_.connectivityWatcher, *provider_, wifi, internet); }
  // The message pop-ups that reached the pop-up layer since the last call, as title|text|kind|priority|layer;
  // each is also found there by its kind (ScreenGroup::FindScreen).
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    // The list is null when the layer has none, and then there is nothing to look up.
    if (const ScreenList* list = ScreenGroup::Instance()->List(testkit::ScreenHarness::kPopUpLayer)) {
      for (const auto& entry : list->Entries()) {
        EXPECT_NE(ScreenGroup::Instance()->FindScreen(entry.first->groupKind, testkit::ScreenHarness::kPopUpLayer),
                  nullptr);
      }
    }
    // The cast below is unchecked: a test that opens another type of screen on this layer must not
    // read it through Messages().
    for (const testkit::ScreenHarness::PopUp& e : h_.TakePopUps()) {
      // Every entry these operations open is a message pop-up.
      const auto& d = static_cast<const GS_PopUpMessage&>(*e.screen);
      // The layer is written from the constant rather than read from the entry. A pop-up with
      // caption t, text x, kind 4 and priority 0 gives "t|x|4|0|2".
      out.push_back(std::string(d.Caption().View()) + "|" + std::string(d.Message().View()) + "|" +
                    std::to_string(d.Kind()) + "|" + std::to_string(e.priority) + "|" +
                    std::to_string(testkit::ScreenHarness::kPopUpLayer));
    }
    return out;
  }
  testkit::ScreenHarness h_;
  Game game_;
  ScriptedReachability* provider_ = nullptr;
};

// The connectivity error: its own caption, kind 5, priority 51.
const std::string kNoWiFi =
    "$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY_TITLE|$STR_MULTIPLAYER_ERROR_NO_WIFI_CONNECTION|5|51|2";
const std::string kNoInternet =
    "$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY_TITLE|$STR_MULTIPLAYER_ERROR_NO_INTERNET_CONNECTION|5|51|2";
const std::string kNoConnectivity =
    "$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY_TITLE|$STR_MULTIPLAYER_ERROR_NO_CONNECTIVITY|5|51|2";

// As the table shows, kind 0 asks for Wi-Fi and kind 1 for the internet. Kind 2 fails here with
// neither, and kind 3 needs both, naming the missing one or, when both are gone, using the
// combined text.
TEST_F(GameErrorsTest, AMissingConnectionShowsTheErrorOfItsKind) {
  struct Case {
    std::int32_t kind;
    bool wifi, internet;
    bool available;
    std::string message;  // empty: none
  };
  const Case cases[] = {
      {0, false, true, false, kNoWiFi},
      {1, true, false, false, kNoInternet},
      {2, true, false, true, ""},  // Wi-Fi is enough
      {2, false, false, false, kNoConnectivity},
      {3, true, false, false, kNoInternet},
      {3, false, true, false, kNoWiFi},
      {3, false, false, false, kNoConnectivity},
      {3, true, true, true, ""},
      {7, true, true, false, ""},  // an unknown kind shows nothing
  };
  // The rows share one game, so Messages() also has to empty the layer's record on each pass, or a
  // row's pop-up would be counted again in the next.
  for (const Case& c : cases) {
    Set(c.wifi, c.internet);
    // A failure prints the kind and the two flags run together: "310" is kind 3 with Wi-Fi and
    // without the internet.
    EXPECT_EQ(game_.CheckConnectionOrShowError(c.kind, false), c.available) << c.kind << c.wifi << c.internet;
    const std::vector<std::string> expected = c.message.empty() ? std::vector<std::string>{} : std::vector{c.message};
    EXPECT_EQ(Messages(), expected) << c.kind << c.wifi << c.internet;
  }
}

// The menus ask the game: online features need the switch and the internet, the currencies are
// ready once their manager settled, a chapter runs while the pop-up gate holds, and the connection
// check shows the error.
TEST_F(GameErrorsTest, TheMenusAskTheGame) {
  const MenuServices& menus = GS_TopBar::Services();
  Set(true, true);
  EXPECT_TRUE(menus.IsOnlineFeatureReady());
  // The connection stays up here, so the switch alone must turn the answer to false. It goes back
  // on before the internet is cut, to test that condition by itself.
  game_.onlineFeatures = false;
  EXPECT_FALSE(menus.IsOnlineFeatureReady());
  game_.onlineFeatures = true;
  Set(true, false);
  EXPECT_FALSE(menus.IsOnlineFeatureReady());
  EXPECT_FALSE(menus.CheckConnectionOrShowError(Game::kConnectionInternet));
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoInternet});

  h_.Currencies().Reset(true);  // a new game waits for the configuration's coins
  EXPECT_FALSE(menus.IsCurrencyReady());
  h_.Currencies().OnConfigWaitOver();
  EXPECT_TRUE(menus.IsCurrencyReady());

  EXPECT_FALSE(menus.IsTutorialChapterRunning());
  PopUpGate::Instance()->holding = true;
  EXPECT_TRUE(menus.IsTutorialChapterRunning());
}

// The watcher is first left offline, and the scripted reading says otherwise. The check can only
// succeed by taking that reading, which is what its second argument asks for.
TEST_F(GameErrorsTest, ForceReadsTheConnectionBeforeDeciding) {
  Set(false, false);
  {
    // The inner block releases the mutex before the check, so a reading that takes the same lock
    // cannot block on this thread.
    std::lock_guard<std::mutex> lock(provider_->mutex);
    // One Wi-Fi reading has to count as both Wi-Fi and internet, since the check below asks for
    // both.
    provider_->readings = {kWiFiReading};
  }
  EXPECT_TRUE(game_.CheckConnectionOrShowError(Game::kConnectionBoth, true));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GameErrorsTest, NoErrorPopUpInterruptsGameplay) {
  Set(false, true);
  h_.Push({12});
  game_.appModeFlags.gameplay = true;
  // The flag is only an input; UpdateAppMode works out applicationMode from it. The assertion
  // stops the test if that fails, as the silence checked next would then prove nothing.
  game_.UpdateAppMode();
  ASSERT_EQ(game_.applicationMode, Game::kAppModeGameplay);
  // The caller still gets false for the missing Wi-Fi; only the pop-up is held back.
  EXPECT_FALSE(game_.CheckConnectionOrShowError(Game::kConnectionWiFi, false));
  // The internet is up and the first argument is true, which would show the timeout in the menus,
  // so gameplay is what silences it.
  game_.ShowRequestTimeoutError(true, false);
  EXPECT_TRUE(Messages().empty());
  // Forced, the timeout is reported even in gameplay.
  game_.ShowRequestTimeoutError(true, true);
  EXPECT_EQ(Messages(), std::vector<std::string>{"$STR_STANDARD_ERROR|$STR_POPUP_REQUEST_TIMEOUT|4|0|2"});
}

// With the first argument false, the screen on top decides: 3 gives no report and 10 does. With
// true, the timeout is reported over screen 3 as well.
TEST_F(GameErrorsTest, ATimeoutIsReportedOverARequestScreenWithTheInternetOnceAtATime) {
  const std::string timeout = "$STR_STANDARD_ERROR|$STR_POPUP_REQUEST_TIMEOUT|4|0|2";
  Set(true, true);
  h_.Push({3});
  game_.ShowRequestTimeoutError(false, false);
  EXPECT_TRUE(Messages().empty());  // the lobby asks for nothing
  game_.ShowRequestTimeoutError(true, false);
  EXPECT_EQ(Messages(), std::vector<std::string>{timeout});
  h_.Push({10});
  game_.ShowRequestTimeoutError(false, false);
  EXPECT_EQ(Messages(), std::vector<std::string>{timeout});
  Set(false, false);
  game_.ShowRequestTimeoutError(true, false);
  EXPECT_TRUE(Messages().empty());  // without the internet the connection error is what matters

  Set(true, true);
  // This pop-up has the timeout's kind, 4, but another text. While it is held, even a forced call
  // must not add a second one.
  ScreenGroup::Instance()->AddScreen(
      std::make_shared<GS_PopUpMessage>(PopUpMessageDesc(kiv::String("t"), kiv::String("x")), nullptr, 4), 0, 2);
  game_.ShowRequestTimeoutError(true, true);
  EXPECT_EQ(Messages(), std::vector<std::string>{"t|x|4|0|2"});  // only the one held already
}

TEST_F(GameErrorsTest, OnlineScreensCloseFromTheFirstOneUp) {
  // Ids run from bottom to top. 16 is the first online screen, so it closes along with everything
  // above it, whatever those screens are, while 3 and 5 stay.
  h_.Push({3, 5, 16, 7, 12, 9});
  EXPECT_TRUE(game_.CloseOnlineScreens());
  EXPECT_EQ(h_.Closing(0), (std::vector<std::int32_t>{16, 7, 12, 9}));
  // Closing only marks the screens; the next Update takes them off the stack. With none left, the
  // second call returns false.
  h_.Screens().Update(16);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{3, 5}));
  EXPECT_FALSE(game_.CloseOnlineScreens());
}

TEST_F(GameErrorsTest, ReturningToTheLobbyClosesWhatIsAboveIt) {
  // Without a lobby on the stack there is nothing to return to, so the call reports false.
  EXPECT_FALSE(game_.CloseScreensAbove());
  // The lobby is id 3: 17 and 18 above it close, and 1 below it is left alone.
  h_.Push({1, 3, 17, 18});
  EXPECT_TRUE(game_.CloseScreensAbove());
  EXPECT_EQ(h_.Closing(0), (std::vector<std::int32_t>{17, 18}));
  h_.Screens().Update(16);
  EXPECT_EQ(h_.Ids(0), (std::vector<std::int32_t>{1, 3}));
  // A lobby that is only queued has nothing above it yet.
  h_.Screens().QueueScreen(std::make_shared<GameState>(3), 0);
  h_.Push({17});
  // No Update follows before the call, so this newest lobby is still waiting in the queue, and 17
  // must stay open.
  h_.Screens().QueueScreen(std::make_shared<GameState>(3), 0);
  EXPECT_FALSE(game_.CloseScreensAbove());
  EXPECT_TRUE(h_.Closing(0).empty());
}

TEST_F(GameErrorsTest, TheTutorialsCheckClosesTheOnlineScreensAndWarnsOnce) {
  Set(true, true);
  h_.Push({3, 16});
  game_.CheckConnectivityAndWarn();
  EXPECT_TRUE(h_.Closing(0).empty());
  // Both connections are gone, yet the message expected is the internet one and not the combined
  // text, so this check asks for the internet alone.
  Set(false, false);
  game_.CheckConnectivityAndWarn();
  EXPECT_EQ(h_.Closing(0), (std::vector<std::int32_t>{16}));
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoInternet});
  h_.Screens().Update(16);
  game_.CheckConnectivityAndWarn();  // no online screen left: nothing to warn about
  EXPECT_TRUE(Messages().empty());
}

// A level manager that counts its text refreshes.
struct TextsManager : LevelManagerBase {
  // The counter is held by reference and must outlive the manager; the test declares it first for
  // that reason.
  explicit TextsManager(int& refreshes) : refreshes_(refreshes) {}
  void RefreshTexts() override { ++refreshes_; }

 private:
  int& refreshes_;
};

TEST_F(GameErrorsTest, ALanguageChangeReachesTheLevelsManagersAndTheCrmOnce) {
  kiv::LocalizationManager texts;
  // Starting from English makes the first switch a real change, as a switch to the current locale
  // is ignored.
  texts.SetLocale(kiv::locales::kEnglish, false, false);
  CrmConfigMgr crmConfig;
  OnlineJobMgr jobs;
  LanguageUpdater updater;
  InGameBrowserNative native;
  InGameBrowser browser(native);
  int window = 0;
  InGameBrowser::InitParams params;
  params.gameCode = "ZRQN";
  params.gameVersion = "1.0.10";
  params.gameLanguage = "EN";
  params.clientID = "2718:61523:1.0.10:linux:desktop";
  params.baseURL = "https://portal.vantorel.com/";
  params.parentView = &window;
  browser.Init(params);
  int refreshes = 0;
  TextsManager manager(refreshes);
  // The level is built on the game's own services, which is how ChangeLanguage reaches it and the
  // manager added to it.
  GameLevel level(game_.Services().Level(), nullptr, false);
  level.AddManager(&manager);

  game_.ChangeLanguage(kiv::Locale::Parse("pt-BR"));
  EXPECT_EQ(texts.CurrentLocale(), kiv::locales::kBrazilianPortuguese);
  EXPECT_EQ(refreshes, 1);
  // The CRM and the browser use different codes for one locale: pt-BR is "pt" here and "BR" in the
  // browser below.
  EXPECT_EQ(crmConfig.Language(), "pt");
  // Without an online client there is no device to describe: nothing is queued.
  EXPECT_EQ(jobs.QueueCount(), 0u);
  // The browser's language is applied through the main-thread queue, so its index is read only
  // after the queue is drained.
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(InGameBrowserNative::kLanguages[native.LanguageIndex()], std::string("BR"));
  game_.ChangeLanguage(kiv::Locale::Parse("pt_BR"));  // the same locale: nothing happens
  // A marker: if the next call were taken as a change, it would replace this text with "pt" and
  // raise the refresh count to 2.
  crmConfig.SetLanguage("unchanged");
  game_.ChangeLanguage(kiv::Locale::Parse("pt-br"));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(crmConfig.Language(), "unchanged");
  game_.ChangeLanguage(kiv::Locale::Parse("zh-Hant"));
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(crmConfig.Language(), "zt");
  kiv::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(InGameBrowserNative::kLanguages[native.LanguageIndex()], std::string("ZT"));
}

TEST_F(GameErrorsTest, TheOnlineClientsStartAndTheExitReachTheCrm) {
  CrmConfigMgr crmConfig;
  OnlineJobMgr jobs;
  // A leftover result and a started refresh, so that the first call can be seen clearing both.
  crmConfig.lastRefreshResult = std::make_shared<bool>(false);
  crmConfig.refreshStarted = true;
  game_.QueueDeviceInfoUpdate();
  EXPECT_EQ(crmConfig.state, CrmConfigMgr::kIdle);
  EXPECT_FALSE(crmConfig.lastRefreshResult);
  EXPECT_FALSE(crmConfig.refreshStarted);
  crmConfig.lastRefreshResult = std::make_shared<bool>(false);
  crmConfig.refreshStarted = true;
  game_.QueueDeviceInfoUpdate();  // started already: the last result and the refresh stay
  EXPECT_TRUE(crmConfig.lastRefreshResult);
  EXPECT_TRUE(crmConfig.refreshStarted);
  // Both calls queued a job, although only the first reset the CRM state.
  EXPECT_EQ(jobs.QueueCount(), 2u);

  const std::shared_ptr<CrmManager> crm = CrmManager::CreateInstance();
  ASSERT_TRUE(crm);
  std::vector<std::string> crmLog;
  // The sink writes to crmLog by reference. crm was declared earlier and is destroyed after that
  // vector, so the sink has to be removed before the test ends.
  SetCrmEventSink([&crmLog](const std::shared_ptr<vtotv3::Event>& event) {
    crmLog.push_back(event->GetStringParameter(vtotv3::kHasLoggedKey));
    return 1;
  });
  CloudAutoSave cloud;
  testkit::LogCapture log;
  game_.OnInitializeNyraSuccess();
  EXPECT_TRUE(log.Contains("[Game] Game::OnInitializeNyraSuccess"));
  EXPECT_TRUE(cloud.onlineReady);
  EXPECT_TRUE(cloud.refreshWhenOnline);
  // The file must be absent at this point, or finding it after the exit would not show that
  // PrepareForExit wrote it.
  ASSERT_FALSE(std::filesystem::exists(h_.Documents() / "debugsettings"));
  // Drops the events of the start-up, so that a match can only come from the exit.
  crmLog.clear();
  game_.PrepareForExit();
  SetCrmEventSink(nullptr);
  // The search compares whole strings, so the line break that ends the logged text is part of the
  // match.
  EXPECT_NE(std::find(crmLog.begin(), crmLog.end(), "{\"1.Function Name\":\"OnPause\"}\n"), crmLog.end())
      << "the exit pauses the CRM";
  EXPECT_TRUE(std::filesystem::exists(h_.Documents() / "debugsettings"));
}

TEST_F(GameErrorsTest, TheGameInfoReportCarriesTheLanguageCodesAndPortal) {
  kiv::LocalizationManager texts;
  texts.SetLocale(kiv::Locale::Parse("es-419"), false, true);
  std::vector<GameInfoReport> sent;
  // The sender keeps a reference to the local vector and is therefore unset before the test
  // returns.
  SendInfoBridge::SetSender([&sent](const GameInfoReport& r) { sent.push_back(r); });
  MarketingLinks links;
  // The links are not marked as known yet, so the report falls back to the platform's promotion
  // address; once known is set, the second report uses site instead.
  game_.SendGameInfoReport(&links, true);
  links.known = true;
  links.site = "https://site/";
  game_.SendGameInfoReport(&links, false);
  SendInfoBridge::SetSender(nullptr);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(XplBridge::PortalLanguage(), kiv::String("SP"));
  EXPECT_EQ(sent[0].language, "SP");
  EXPECT_EQ(sent[0].version, GetGameVersion());
  EXPECT_EQ(sent[0].gameCode, kPhoneGameCode);
  EXPECT_TRUE(sent[0].resumed);
  EXPECT_EQ(sent[0].gameNumber, std::stoi(kNumericGameCode));
  EXPECT_EQ(sent[0].baseUrl, kiv::PlatformConfig::Instance().promotionBaseUrl);
  EXPECT_FALSE(sent[1].resumed);
  EXPECT_EQ(sent[1].baseUrl, "https://site/");
}

TEST_F(GameErrorsTest, AnActivePopUpPutsTheGameInThePopUpMode) {
  auto popUp = std::make_shared<GS_PopUpMessage>(PopUpMessageDesc(kiv::String("t"), kiv::String("x")), nullptr, 0);
  // The test keeps its own pointer to close the pop-up later. Queueing alone does not activate it:
  // the Update does, and it also brings the game's flag and mode up to date.
  h_.Screens().QueueScreen(popUp, GS_PopUp::kPopUpLayer);
  h_.Screens().Update(16);
  EXPECT_TRUE(game_.appModeFlags.popUp);
  EXPECT_EQ(game_.applicationMode, Game::kAppModeMenuPopUp);
  // Close takes effect at the next Update, which clears the flag and returns the mode to none.
  popUp->Close();
  h_.Screens().Update(16);
  EXPECT_FALSE(game_.appModeFlags.popUp);
  EXPECT_EQ(game_.applicationMode, Game::kAppModeNone);
}

}  // namespace
