// The rate-game invitation's decision and answers, the language pop-up's choice and the privacy
// notice's acceptance.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/PopUps/GS_PopUpLanguage.h"
#include "GameStates/PopUps/GS_PopUpPrivacy.h"
#include "GameStates/PopUps/GS_PopUpRateGame.h"
#include "Online/CrmConfigMgr.h"
#include "Online/SettingsStore.h"
#include "Profile/MgrStatistics.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/Widget.h"
#include "testkit/LogCapture.h"
#include "testkit/ScreenHarness.h"
#include "stream/MemoryStream.h"
#include "testkit/WickWriter.h"
#include "mirel/Path.h"
#include "text/LocalizationManager.h"

namespace {

// Stands in for the connection, the clock and the store. The time is a fixed value, so intervals
// such as "3 days later" are exact to the second and do not depend on when the test runs.
class FakeRateServices : public RateGameServices {
 public:
  bool IsConnectionAvailable() override { return connected; }
  std::int64_t Now() override { return now; }
  void OpenStoreReview() override { ++reviews; }
  bool connected = true;
  std::int64_t now = 1'767'225'600;
  int reviews = 0;
};

class RateGameTest : public ::testing::Test {
 protected:
  RateGameTest() {
    GS_PopUpRateGame::SetServices(&services_);
    // A level-end value of 2 counts as a completed level, and 1 does not. Every test starts from
    // the completed state, so this condition does not hide the one being tested.
    statistics_.AddStat(MgrStatistics::kLevelEnd, 2.0f);
  }
  // The services pointer and the online switch are static and outlive the fixture. Without this
  // reset, later tests would reach a destroyed fake or inherit a switch turned off by the
  // configuration cases.
  ~RateGameTest() override {
    GS_PopUpRateGame::SetServices(nullptr);
    GS_PopUpRateGame::SetShouldShowOnline(true);
  }
  // Returns a reference into the profile, so assigning to it changes the record that the pop-up
  // reads.
  PlayerProfile::RateGameRecord& Record() { return profiles_.GetProfile()->rateGame; }

  FakeRateServices services_;
  ProfileManager profiles_;
  MgrStatistics statistics_{true};
};

TEST_F(RateGameTest, ShouldShowFollowsTheRecordTheLastRunTheConnectionAndTheOnlineSwitch) {
  constexpr std::int64_t kDay = 86400, kHour = 3600;
  struct Case {
    const char* name;
    std::uint32_t mark, runs, prompts;
    std::int64_t sinceLast;  // seconds before now; -1: never
    bool shows;
  };
  // The first prompt needs a mission mark of 5. Later ones need five runs and three full days: 2
  // days 23 hours is 255600 seconds, short of the 259200 required. With five prompts already made,
  // even 30 days and nine runs do not bring another.
  for (const Case& c :
       {Case{"first prompt, mark 4", 4, 0, 0, -1, false}, Case{"first prompt, mark 5", 5, 0, 0, -1, true},
        Case{"2 days 23 hours later", 5, 5, 1, 2 * kDay + 23 * kHour, false},
        Case{"3 days later", 5, 5, 1, 3 * kDay, true}, Case{"four runs only", 5, 4, 1, 3 * kDay, false},
        Case{"never stamped", 5, 5, 2, -1, true}, Case{"five prompts", 9, 9, 5, 30 * kDay, false}}) {
    SCOPED_TRACE(c.name);
    Record() = PlayerProfile::RateGameRecord();
    Record().missionMark = c.mark;
    Record().runsSincePrompt = c.runs;
    Record().promptCount = c.prompts;
    // A value of -1 becomes a time stamp of 0. For any other case the stamp is counted back from
    // the fake clock.
    Record().lastPromptTime = c.sinceLast < 0 ? 0 : services_.now - c.sinceLast;
    EXPECT_EQ(GS_PopUpRateGame::ShouldShow(), c.shows);
  }
  // The other conditions, each alone failing on a record that would show.
  Record() = PlayerProfile::RateGameRecord();
  Record().missionMark = 5;
  // The fresh record has to show first. Each refusal below is then caused by the one condition
  // that was changed, and each condition is put back before the next.
  ASSERT_TRUE(GS_PopUpRateGame::ShouldShow());
  services_.connected = false;
  EXPECT_FALSE(GS_PopUpRateGame::ShouldShow()) << "no connection";
  services_.connected = true;
  // The statistic is cleared before the new value is added, so the constructor's 2 does not mix
  // with the 1 under test.
  statistics_.ResetStat(MgrStatistics::kLevelEnd);
  statistics_.AddStat(MgrStatistics::kLevelEnd, 1.0f);
  EXPECT_FALSE(GS_PopUpRateGame::ShouldShow()) << "the last level was not completed";
  statistics_.ResetStat(MgrStatistics::kLevelEnd);
  statistics_.AddStat(MgrStatistics::kLevelEnd, 2.0f);
  Record().rateState = 0;
  EXPECT_FALSE(GS_PopUpRateGame::ShouldShow()) << "rated already";
  Record().rateState = 1;

  // The online configuration's switch (wired as the game wires it): taken as an integer, 1 allows.
  CrmConfigMgr::Environment environment;
  // The configuration manager does not know the pop-up. It reports the switch through this
  // callback, which sets the same static flag that ShouldShow reads.
  environment.setRateGameAllowed = [](bool allowed) { GS_PopUpRateGame::SetShouldShowOnline(allowed); };
  CrmConfigMgr config(environment);
  struct Switch {
    const char* value;
    bool shows;
  };
  // The unquoted values are converted to an integer, so true and 1.5 both end up as 1 and allow
  // the pop-up. The quoted "1" is a string and does not allow it, although reading the
  // configuration still succeeds.
  for (const Switch& s :
       {Switch{"0", false}, Switch{"1", true}, Switch{"true", true}, Switch{"1.5", true}, Switch{"\"1\"", false}}) {
    SCOPED_TRACE(s.value);
    ASSERT_TRUE(config.ReadConfiguration(std::string(R"({"game": {"rate_game_popup": )") + s.value + "}}"));
    EXPECT_EQ(GS_PopUpRateGame::ShouldShow(), s.shows);
  }
}

TEST_F(RateGameTest, TheAnswersAndEveryPromptCounted) {
  struct Case {
    const char* name;
    std::uint32_t promptsBefore;
    void (GS_PopUpRateGame::*answer)();
    std::int32_t rateState;
    int reviews;
  };
  // The current prompt is included in the count. With 4 before, "later" makes it the fifth and the
  // state becomes 2; with 3 before, it is the fourth and the state is 1. Declining gives 2 even at
  // the first prompt, and rating gives 0 with one store review.
  for (const Case& c :
       {Case{"later at the fifth prompt", 4, &GS_PopUpRateGame::OnLater, 2, 0},
        Case{"later at the fourth prompt", 3, &GS_PopUpRateGame::OnLater, 1, 0},
        Case{"back is later", 4, &GS_PopUpRateGame::OnBack, 2, 0}, Case{"never", 0, &GS_PopUpRateGame::OnDecline, 2, 0},
        Case{"rate", 1, &GS_PopUpRateGame::OnAccept, 0, 1}}) {
    SCOPED_TRACE(c.name);
    Record() = PlayerProfile::RateGameRecord();
    Record().promptCount = c.promptsBefore;
    Record().runsSincePrompt = 7;
    services_.reviews = 0;
    GS_PopUpRateGame popUp;
    EXPECT_EQ(popUp.groupKind, GS_PopUpRateGame::kPopUpKind);
    (popUp.*c.answer)();
    EXPECT_TRUE(popUp.Closed());
    // No screen stack runs here, so the exit is called by hand. The record is checked only after
    // both the answer and the exit, when the count, the runs and the time stamp must all be
    // updated.
    popUp.OnExit();
    EXPECT_EQ(Record().rateState, c.rateState);
    EXPECT_EQ(services_.reviews, c.reviews);
    EXPECT_EQ(Record().promptCount, c.promptsBefore + 1);
    EXPECT_EQ(Record().runsSincePrompt, 0u);
    EXPECT_EQ(Record().lastPromptTime, services_.now);
  }
  // After the rate answer the invitation never comes again.
  Record().missionMark = 50;
  Record().runsSincePrompt = 50;
  Record().lastPromptTime = 0;
  EXPECT_FALSE(GS_PopUpRateGame::ShouldShow());
}

TEST(RateGameShowTest, WithoutAStoreReviewThePopUpOpensOnThePopUpLayer) {
  testkit::ScreenHarness h;
  GS_PopUpRateGame::Show();
  const auto popUps = h.PopUps();
  // The size is asserted before the first element is read, so a pop-up that fails to open ends the
  // test instead of reading past the list.
  ASSERT_EQ(popUps.size(), 1u);
  EXPECT_EQ(popUps[0].priority, GS_PopUpRateGame::kPriority);
  EXPECT_EQ(popUps[0].screen->groupKind, GS_PopUpRateGame::kPopUpKind);
}

TEST(LanguagePopUpTest, ItOpensOnEnglishPreviewsEachTapAndStoresTheChoice) {
  testkit::ScreenHarness h;
  SettingsStore settings;
  // The template of the language items.
  testkit::WickNode language("HorizontalContainer", "language");
  // The pop-up finds its items by language code, so the template gets one button per code, taken
  // from the pop-up's own list. A language added there is covered here without further changes.
  for (const char* code : GS_PopUpLanguage::kLanguages)
    language.children.push_back(testkit::WickNode("Button", code).Bytes());
  const std::string file = testkit::WickFile({language.Bytes()}, "options");
  mirel::Path path;
  path.Parse("options", 7);
  ASSERT_TRUE(h.Gui().loader.LoadFile(
      path, std::make_shared<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size()))));
  // French is set first so that the switch to English below can only come from entering the
  // pop-up.
  h.Texts().SetLocale(kiv::Locale::Parse("fr"), true, false);

  GS_PopUpLanguage popUp;
  int chosen = 0;
  popUp.languageChosen.Connect([&chosen] { ++chosen; });
  popUp.OnEnter(0);  // no message scene here: the language items are bound all the same
  EXPECT_EQ(popUp.selected, kiv::String("en"));
  EXPECT_EQ(h.Texts().CurrentLocale().FileName(), kiv::String("en"));
  // Stops at a missing item, because the loop further down dereferences each of them.
  for (const auto& item : popUp.items) ASSERT_NE(item, nullptr);

  // A tap changes the running locale at once and disables the chosen language's button, leaving
  // the others enabled. Nothing is stored and the signal stays silent until the choice is
  // accepted.
  popUp.SelectLanguage(kiv::String("zh_hant"));
  EXPECT_EQ(h.Texts().CurrentLocale().FileName(), kiv::String("zh_hant"));
  for (std::size_t i = 0; i < GS_PopUpLanguage::kLanguages.size(); ++i)
    EXPECT_EQ(popUp.items[i]->IsEnabled(), std::string(GS_PopUpLanguage::kLanguages[i]) != "zh_hant")
        << GS_PopUpLanguage::kLanguages[i];
  EXPECT_EQ(chosen, 0);
  EXPECT_FALSE(settings.Settings().Exists(kiv::String("Localization"))) << "only the accept button stores";

  EventRecord back;
  back.type = GS_PopUp::kBackEvent;
  // The event is reported as handled even though it has no effect, so the key does not travel on
  // to whatever lies beneath.
  EXPECT_TRUE(popUp.HandleEvent(back));
  EXPECT_FALSE(popUp.Closed()) << "the back key cannot dismiss it";

  popUp.OnAccept();
  EXPECT_TRUE(popUp.Closed());
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(settings.Settings().Find(kiv::String("Localization")).text, "zh_hant");
}

TEST(PrivacyPopUpTest, AcceptingSetsTheProfilesFlagAndTheLinksLeaveItOpen) {
  ProfileManager profiles;
  ASSERT_FALSE(profiles.GetProfile()->privacyAccepted);
  GS_PopUpPrivacy popUp;
  testkit::LogCapture log;
  // The four link handlers share one log line, so the count of 4 proves that each of them was
  // called and gave up in the same way. None may set the flag or close the notice.
  for (void (GS_PopUpPrivacy::*link)() : {&GS_PopUpPrivacy::OnPrivacyPolicy, &GS_PopUpPrivacy::OnTermsOfUse,
                                          &GS_PopUpPrivacy::OnLicense, &GS_PopUpPrivacy::OnCookies})
    (popUp.*link)();
  // No in-game browser in this test: each link says so and the notice stays.
  EXPECT_EQ(log.Count("[GS_PopUpPrivacy] no in-game browser: the page does not open"), 4u);
  EXPECT_FALSE(popUp.Closed());
  EXPECT_FALSE(profiles.GetProfile()->privacyAccepted);
  popUp.OnAccept();
  EXPECT_TRUE(profiles.GetProfile()->privacyAccepted);
  EXPECT_TRUE(popUp.Closed());
}

}  // namespace
