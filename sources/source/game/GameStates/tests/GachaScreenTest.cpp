// The gacha screen on the harness's stack and GUI, built from the layout the writer makes: the
// free draw against the driven server clock, and buttons that only sound.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/GS_Gacha.h"
#include "Profile/CurrencyManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "text/LocalizationManager.h"
#include "text/TextFormats.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"

namespace {

// Drives the gacha screen frame by frame and compares its free button and countdown with the
// cooldown stored in the profile. The fixture loads the layout and a duration format; Open()
// stores the cooldown and then shows the screen. From then on a test changes the profile value or
// the harness clock and must run a frame before looking, because the widgets follow on the next
// update. The last test calls the button handlers directly and checks that neither the balance nor
// the cooldown moves.
class GachaScreenTest : public ::testing::Test {
 protected:
  GachaScreenTest() {
    EXPECT_TRUE(h_.LoadGuiFile("gacha", testkit::GachaFile(testkit::PopUpLayoutStyle())));
    // A duration format for the current locale, chosen again so that it applies.
    kiv::TextFormats& formats = h_.Texts().Formats();
    rapidjson::Document langs;
    // The format record is filed under the code of whichever locale is current, so that
    // SelectLocale() below finds it.
    const std::string code(h_.Texts().CurrentLocale().FileName().View());
    langs.Parse(("[{\"code\": \"" + code + "\", \"interval\": \"%H:%M:%S\"}]").c_str());
    formats.AddRecords(langs);
    formats.SelectLocale();
  }

  // The cooldown is stored before the screen exists, so its first update already sees it. Zero
  // means no cooldown.
  std::shared_ptr<GS_Gacha> Open(std::int64_t cooldownEnd) {
    profiles_.GetProfile()->freeGachaCooldownTime = cooldownEnd;
    auto gacha = std::make_shared<GS_Gacha>();
    h_.Screens().QueueScreen(gacha, 0);
    h_.Frame();
    h_.Frame();
    return gacha;
  }
  // All three conditions must hold together. A false result does not say which one failed, so the
  // tests of the countdown state check the widgets one by one.
  static bool FreeShown(const GS_Gacha& gacha) {
    return gacha.btnFree->IsVisible() && gacha.btnFree->IsEnabled() && !gacha.countdownArea->IsVisible();
  }
  // The expected text comes from the same formatter the screen uses, so the tests do not fix its
  // exact form.
  std::string Duration(std::uint32_t seconds) {
    return std::string(h_.Texts().Formats().FormatDuration(seconds).View());
  }

  testkit::ScreenHarness h_;
  ProfileManager profiles_;
};

TEST_F(GachaScreenTest, TheFreeDrawFollowsTheStoredCooldownOnTheServerClock) {
  constexpr std::int64_t kServer = 1'800'000'000;
  // No cooldown: the free button, synchronised or not.
  auto gacha = Open(0);
  ASSERT_NE(gacha->btnFree, nullptr);
  ASSERT_NE(gacha->countdownText, nullptr);
  EXPECT_TRUE(FreeShown(*gacha));
  h_.SetServerTime(kServer);
  h_.Frame();
  EXPECT_TRUE(FreeShown(*gacha));

  // An hour ahead of the synchronised server time.
  profiles_.GetProfile()->freeGachaCooldownTime = kServer + 3600;
  h_.Frame();
  EXPECT_FALSE(gacha->btnFree->IsVisible());
  EXPECT_FALSE(gacha->btnFree->IsEnabled());
  EXPECT_TRUE(gacha->countdownArea->IsVisible());
  // Without a duration format both sides of the next comparison could be empty and still match.
  ASSERT_FALSE(Duration(3600).empty());
  EXPECT_EQ(std::string(gacha->countdownText->GetText().View()), Duration(3600));
  // One second after the end it is free again.
  h_.AdvanceClock(3601'000);
  // The clock is driven in milliseconds: 3601'000 is 3601 seconds, one more than the 3600 that
  // were left.
  h_.Frame();
  EXPECT_TRUE(FreeShown(*gacha));
}

TEST_F(GachaScreenTest, AnUnsynchronisedClockShowsTheWholeStoredValue) {
  // No server time is set here, so nothing is subtracted and the countdown shows all 5000 seconds,
  // 1 hour 23 minutes 20 seconds.
  const auto gacha = Open(5000);
  EXPECT_FALSE(gacha->btnFree->IsVisible());
  EXPECT_TRUE(gacha->countdownArea->IsVisible());
  EXPECT_EQ(std::string(gacha->countdownText->GetText().View()), Duration(5000));
}

TEST_F(GachaScreenTest, EveryButtonOnlyPlaysTheSelectSound) {
  const auto gacha = Open(0);
  const std::int32_t balance = CurrencyManager::Instance()->GetAmount(CurrencyManager::kSoftCurrency);
  const auto handlers = {&GS_Gacha::OnTierGood,      &GS_Gacha::OnTierGoodInfo, &GS_Gacha::OnTierGreat,
                         &GS_Gacha::OnTierGreatInfo, &GS_Gacha::OnTierSuper,    &GS_Gacha::OnTierSuperInfo,
                         &GS_Gacha::OnFree,          &GS_Gacha::OnBonus};
  // Counting starts from the emitters that already exist; each handler must then add exactly one.
  std::int32_t expected = h_.Emitters("sfx_ui_select");
  for (const auto handler : handlers) {
    ((*gacha).*handler)();
    EXPECT_EQ(h_.Emitters("sfx_ui_select"), ++expected);
  }
  // The free draw and the bonus are among the handlers called, yet nothing is paid and no new
  // cooldown starts.
  EXPECT_EQ(CurrencyManager::Instance()->GetAmount(CurrencyManager::kSoftCurrency), balance);
  EXPECT_EQ(profiles_.GetProfile()->freeGachaCooldownTime, 0);
  // Back closes it.
  ASSERT_NE(gacha->btnBack, nullptr);
  EXPECT_TRUE(h_.Back());
  // No frame has run since the back key, so the screen is still on its way out and is listed as
  // closing.
  EXPECT_EQ(h_.Closing(0), std::vector<std::int32_t>{GS_Gacha::kStateId});
}

}  // namespace
