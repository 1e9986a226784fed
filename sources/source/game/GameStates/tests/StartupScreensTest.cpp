// The start-up screens on the game's screen stack: the free-space screen with exactly the limit
// opens the not-enough-space message and the start goes on once it is closed; the language
// selection settles the language from the saved one or the device's, saves it, and opens the
// language pop-up only for a language it does not support.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_LanguageSelectionScreen.h"
#include "GameStates/PopUps/GS_PopUpLanguage.h"
#include "GameStates/PopUps/GS_PopUpMessage.h"
#include "GameStates/StartupScreens.h"
#include "Online/SettingsStore.h"
#include "core/PlatformConfig.h"
#include "ScreenTrackingRecorder.h"
#include "testkit/ScreenHarness.h"

namespace {

TEST(StartupScreensTest, ExactlyTenMebibytesOpensTheMessageAndClosingItGoesOn) {
  for (const std::uint64_t free : {GS_Splash::kMinFreeSpace, GS_Splash::kMinFreeSpace + 1}) {
    SCOPED_TRACE(free);
    testkit::ScreenHarness h;
    h.Folders().freeSpace = free;
    auto next = std::make_shared<GameState>(42);
    auto splash = std::make_shared<GS_Splash>();
    auto loader = std::make_shared<GS_SplashLoader>(std::vector<ScreenPtr>{splash, next}, [] { return true; });
    h.Screens().QueueScreen(loader, 0);
    h.Frames(6);
    if (free > GS_Splash::kMinFreeSpace) {
      EXPECT_TRUE(h.PopUps().empty());
      EXPECT_EQ(h.Ids(0), (std::vector<std::int32_t>{GS_SplashLoader::kStateId, 42}));
      continue;
    }
    const auto popUps = h.PopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0].priority, GS_Splash::kPopUpPriority);
    EXPECT_EQ(popUps[0].screen->groupKind, GS_PopUpNotEnoughSpace::kKind);
    EXPECT_EQ(popUps[0].screen, splash->PopUp());
    // Nothing is queued while the start-up screen is open.
    h.Frames(3);
    EXPECT_EQ(h.Ids(0), (std::vector<std::int32_t>{GS_SplashLoader::kStateId, GS_Splash::kStateId}));
    splash->PopUp()->Close();
    h.Frames(3);
    EXPECT_EQ(h.Ids(0), (std::vector<std::int32_t>{GS_SplashLoader::kStateId, 42}));
  }
}

TEST(LanguageSelectionTest, TheSavedOrTheDevicesLanguageIsSettledAndSaved) {
  struct Case {
    const char* saved;     // "" none
    const char* language;  // the host's locale ("": the C locale, which speaks English)
    const char* country;
    const char* stored;  // the locale file name written under "Localization"
    bool popUp;
  };
  for (const Case& c :
       {Case{"", "fr", "FR", "fr", false}, Case{"de", "en", "US", "de", false}, Case{"", "es", "MX", "la", false},
        Case{"", "es", "ES", "es", false}, Case{"", "zh", "TW", "zh_hant", false}, Case{"", "zh", "", "zh", false},
        Case{"", "ja", "JP", "--", true}, Case{"", "in", "ID", "id", true}, Case{"xx", "pt", "BR", "pt", false},
        Case{"", "", "", "en", false}}) {
    SCOPED_TRACE(std::string(c.saved) + " " + c.language + "_" + c.country);
    testkit::ScreenHarness h;
    kiv::PlatformConfig::Instance().localeLanguage = c.language;
    kiv::PlatformConfig::Instance().localeCountry = c.country;
    SettingsStore settings;
    if (*c.saved) settings.Settings().Set(kiv::String("Localization"), RecordDB::Record::String(c.saved));
    auto screen = std::make_shared<GS_LanguageSelectionScreen>();
    int closed = 0;
    screen->closedSignal.Connect([&closed] { ++closed; });
    h.Screens().QueueScreen(screen, 0);
    h.Frames(2);

    EXPECT_EQ(std::string(screen->chosen.FileName().View()), c.stored);
    EXPECT_EQ(settings.Settings().Find(kiv::String("Localization")).text, c.stored);
    settings.Settings().Clear();
    EXPECT_TRUE(settings.LoadSettings()) << "saved to its file";
    EXPECT_EQ(settings.Settings().Find(kiv::String("Localization")).text, c.stored);
    if (!c.popUp) {
      EXPECT_TRUE(h.PopUps().empty());
      EXPECT_EQ(closed, 1);
      EXPECT_TRUE(h.Ids(0).empty()) << "the screen closed in its first entry";
      continue;
    }
    const auto popUps = h.PopUps();
    ASSERT_EQ(popUps.size(), 1u);
    EXPECT_EQ(popUps[0].priority, GS_LanguageSelectionScreen::kPopUpPriority);
    EXPECT_EQ(popUps[0].screen, screen->PopUp());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(h.Ids(0), std::vector<std::int32_t>{GS_LanguageSelectionScreen::kStateId});
    // The player chooses: closing the pop-up closes the screen.
    screen->PopUp()->SelectLanguage(kiv::String("it"));
    screen->PopUp()->OnAccept();
    h.Frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(h.Ids(0).empty());
    EXPECT_EQ(settings.Settings().Find(kiv::String("Localization")).text, "it");
  }
}

TEST(LanguageSelectionTest, TheScreenTellsTheTrackingHubOfItsEntryActivationAndExit) {
  testkit::ScreenHarness h;
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  SettingsStore settings;
  settings.Settings().Set(kiv::String("Localization"), RecordDB::Record::String("de"));
  h.Screens().QueueScreen(std::make_shared<GS_LanguageSelectionScreen>(), 0);
  h.Frames(2);
  ASSERT_TRUE(h.Ids(0).empty()) << "a saved language closes the screen in its first entry";
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter 13", "activate 13", "leave 13"}));
}

}  // namespace
