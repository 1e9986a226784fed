// The achievements screen: eleven cards built from one card of the layout, each showing its
// family's claimable level before its open one, the completed state, the progress bar (full at or
// over the goal, and for a goal of 0), the numbers' order in Arabic; a claim that pays the level's
// reward once with reason 12, refreshes every card and reaches the disk with its reward in one
// write; the back key closes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Achievements/AchievementsDB.h"
#include "GameStates/GS_Achievements.h"
#include "Profile/CurrencyManager.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileRoles.h"
#include "ScreenTrackingRecorder.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "stream/MemoryStream.h"
#include "testkit/PopUpLayoutWriter.h"
#include "testkit/ScreenHarness.h"
#include "testkit/TextsWriter.h"

namespace {

// The owned buddies, which the buddies collector (family 7) counts.
class Host : public ProfileAchievementHost {
 public:
  // The profile code reaches its host through one static pointer, so a Host installs itself for as
  // long as it lives and puts null back on destruction; otherwise the next test would call a
  // destroyed object.
  Host() { PlayerProfile::SetAchievementHost(this); }
  ~Host() override { PlayerProfile::SetAchievementHost(nullptr); }
  void ShowAchievementNotification(const Achievement&) override {}
  // Zero whatever the arguments, so of the two counts the host supplies only buddies varies
  // between tests.
  std::int32_t CountOwnedCharacters(std::int32_t, std::int32_t) const override { return 0; }
  std::int32_t CountOwnedBuddies() const override { return buddies; }
  std::int32_t buddies = 0;
};

// Sets up the GUI layout, the texts, the achievement database and a loaded profile before a test
// body runs. A test first arranges progress through Complete() or host_.buddies and only then
// calls Open(), so the cards are filled from that state.
class AchievementsScreenTest : public ::testing::Test {
 protected:
  AchievementsScreenTest() {
    EXPECT_TRUE(h_.LoadGuiFile("achievements", testkit::AchievementsFile(testkit::PopUpLayoutStyle(), "")));
    // Kept in a member because the Arabic test loads the same bytes a second time after its locale
    // switch.
    table_ = testkit::TextsWriter()
                 .Add("STR_ACHIEVEMENTS_COMPLETED", "Completed!")
                 .Add("STR_FORMAT_X_OUT_OF_Y_STRING", "%s of %s")
                 .Bytes();
    h_.Texts().Table().LoadFile(
        std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
    // Every family at three levels; the buddies collector's goals are 5, 0 and 10.
    std::string xml = "<root><Achievements>";
    for (std::int32_t kind = 0; kind < kAchievementKindCount; ++kind) {
      for (int level = 0; level < 3; ++level) {
        // Families other than 7 get the goals 10, 20 and 30. The rewards are 100, 200 and 300 in
        // every family, and the claim tests count on them.
        const int counter = kind == 7 ? (level == 0 ? 5 : level == 1 ? 0 : 10) : 10 * (level + 1);
        // Complete() spells a level's name the same way, definition name, underscore, level;
        // change the two together or the recorded levels no longer match the database.
        xml += std::string("<Achievement Name=\"") + AchievementDefName(kind) + "_" + std::to_string(level) +
               "\" Counter=\"" + std::to_string(counter) + "\" Reward=\"" + std::to_string(100 * (level + 1)) +
               "\" Icon=\"Sprites/ui_achievements/a\" TrackingID=\"1\"/>";
      }
    }
    xml += "</Achievements></root>";
    EXPECT_TRUE(document_.load_string(xml.c_str()));
    database_.LoadXml(document_.child("root"));
    // The ids are handed over after the database is filled and before the profile loads; the claim
    // test repeats this order for its second manager.
    profiles_.GetProfile()->SetAchievementIds(AchievementsDB::ListAllNames());
    profiles_.Load(nullptr);
  }
  PlayerProfile& Profile() { return *profiles_.GetProfile(); }
  // Records a level of a family as completed, claimed or not.
  void Complete(std::int32_t kind, int level, bool claimed) {
    // The record goes straight into the profile's list as a name and a claimed flag, without a
    // notification and without touching unclaimedAchievements. Complete(1, 0, false) leaves level
    // 0 of family 1 finished but still to be claimed.
    Profile().achievements.emplace_back(
        kiv::String((std::string(AchievementDefName(kind)) + "_" + std::to_string(level)).c_str()), claimed);
  }
  // Queueing does not enter the screen by itself; the frames run here do, so the cards exist on
  // return. The returned pointer also keeps the screen object alive after it has been closed.
  std::shared_ptr<GS_Achievements> Open() {
    auto screen = std::make_shared<GS_Achievements>();
    h_.Screens().QueueScreen(screen, 0);
    h_.Frames(4);
    return screen;
  }
  // A missing label gives "-", so the comparison fails with a readable value instead of
  // dereferencing null.
  static std::string Text(const std::shared_ptr<LabelWidget>& label) {
    return label ? std::string(label->GetText().View()) : "-";
  }
  // A missing widget counts as hidden, so expecting false here does not prove that the widget
  // exists.
  template <class W>
  static bool Shown(const std::shared_ptr<W>& widget) {
    return widget && widget->IsVisible();
  }

  // Members are destroyed from the last to the first: host_ clears the static pointer while the
  // profile still exists, and the harness goes after everything that was built on it.
  testkit::ScreenHarness h_;
  std::string table_;
  pugi::xml_document document_;
  AchievementsDB database_;
  ProfileManager profiles_;
  Host host_;
};

TEST_F(AchievementsScreenTest, ElevenCardsShowTheClaimableLevelBeforeTheOpenOneAndTheCompletedState) {
  // Family 0 has every level claimed, so nothing is left to pursue; family 1 has level 0 finished
  // and unclaimed, so its card has something to pay out.
  for (int level = 0; level < 3; ++level) Complete(0, level, true);
  Complete(1, 0, false);
  const std::shared_ptr<GS_Achievements> screen = Open();
  ASSERT_EQ(screen->cards.size(), 11u);
  for (std::int32_t kind = 0; kind < kAchievementKindCount; ++kind)
    EXPECT_NE(h_.Find("gc_item" + std::to_string(kind)), nullptr) << kind;

  // With no open level and no reward waiting, the reward, progress and claim parts all hide, and
  // the glow and sparkles take their place.
  const AchieveSlot& done = *screen->cards.at(0);
  EXPECT_EQ(Text(done.body), "Completed!");
  EXPECT_FALSE(Shown(done.rewardInfo));
  EXPECT_FALSE(Shown(done.progressPanel));
  EXPECT_FALSE(Shown(done.claimPanel));
  EXPECT_TRUE(Shown(done.glow));
  EXPECT_TRUE(Shown(done.sparkles));
  EXPECT_EQ(done.shownIcon, 3) << "the plain icon";
  for (int level = 0; level < 3; ++level) {
    EXPECT_TRUE(Shown(done.levelAchieved[level]));
    EXPECT_FALSE(Shown(done.levelNormal[level]));
  }

  // The card holds two levels at once: claimable is the finished level 0, target the next open
  // level 1. The reward must come from the first, so it reads 100 and not level 1's 200.
  const AchieveSlot& claimable = *screen->cards.at(1);
  ASSERT_NE(claimable.claimable, nullptr);
  EXPECT_EQ(claimable.claimable->level, 0);
  ASSERT_NE(claimable.target, nullptr);
  EXPECT_EQ(claimable.target->level, 1);
  EXPECT_TRUE(Shown(claimable.claimPanel));
  EXPECT_FALSE(Shown(claimable.progressPanel));
  EXPECT_TRUE(Shown(claimable.titleAchieved));
  EXPECT_FALSE(Shown(claimable.titleNormal));
  EXPECT_EQ(Text(claimable.rewardCountLtr), "100") << "level 0's reward";
  EXPECT_EQ(claimable.shownIcon, 1);
  EXPECT_FALSE(Shown(claimable.glow));
  EXPECT_FALSE(Shown(claimable.sparkles));
}

TEST_F(AchievementsScreenTest, TheBarIsFullAtOrOverTheGoalAndForAGoalOfZero) {
  struct Case {
    std::int32_t buddies;
    int completedLevels;
    float share;
    const char* text;
  };
  // The share is the count over the goal, capped at 1: 2 of 5 gives 0.4, while 9 of 5 gives 1.0
  // with the text still saying 9. In the third case level 0 is claimed, so level 1 with its goal
  // of 0 is the target, and the bar is full without a division by zero.
  const Case cases[] = {{2, 0, 0.4f, "2 of 5"}, {9, 0, 1.0f, "9 of 5"}, {0, 1, 1.0f, "0 of 0"}, {0, 0, 0.0f, "0 of 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The profile is shared by all the cases; without clearing it, the level claimed in the third
    // case would still count in the fourth, which expects the goal of 5.
    Profile().achievements.clear();
    for (int level = 0; level < c.completedLevels; ++level) Complete(7, level, true);
    host_.buddies = c.buddies;
    const std::shared_ptr<GS_Achievements> screen = Open();
    const AchieveSlot& card = *screen->cards.at(7);
    EXPECT_TRUE(Shown(card.progressPanel));
    EXPECT_FLOAT_EQ(card.progressShare, c.share);
    EXPECT_EQ(Text(card.progressText), c.text);
    // The bar is two widgets sharing a row by stretch factor. The left one must hold the share of
    // their sum, 40 % for 2 of 5, whatever the sum itself is.
    const float total = card.progressLeft->GetStretchFactor() + card.progressRight->GetStretchFactor();
    EXPECT_FLOAT_EQ(card.progressLeft->GetStretchFactor(), total * c.share);
    // Closes this case's screen and lets it leave before the next case opens another on the same
    // layer.
    screen->Close(kiv::String());
    h_.Frames(4);
  }
}

TEST_F(AchievementsScreenTest, ArabicPutsTheGoalFirstAndShowsTheRightToLeftRow) {
  // The harness loads no number formats, so a switch reports itself incomplete; the locale
  // is set all the same. A switch empties the text table: the texts are loaded again.
  h_.Texts().SetLocale(kiv::Locale::Parse("ar"), false, true);
  ASSERT_EQ(h_.Texts().CurrentLocale(), kiv::Locale::Parse("ar"));
  h_.Texts().Table().LoadFile(
      std::make_shared<kiv::MemoryStream>(table_.data(), static_cast<std::uint32_t>(table_.size())));
  host_.buddies = 2;
  const std::shared_ptr<GS_Achievements> screen = Open();
  const AchieveSlot& card = *screen->cards.at(7);
  // The pattern is still "%s of %s"; the numbers are passed in the opposite order, so 2 owned out
  // of 5 reads "5 of 2".
  EXPECT_EQ(Text(card.progressText), "5 of 2");
  EXPECT_TRUE(Shown(card.rowRtl));
  EXPECT_FALSE(Shown(card.rowLtr));
}

TEST_F(AchievementsScreenTest, AClaimPaysOnceRefreshesEveryCardAndIsSavedWithItsReward) {
  Complete(1, 0, false);
  const std::shared_ptr<GS_Achievements> screen = Open();
  CurrencyManager& currencies = Profile().Currencies();
  // The opening balance and history length are measured, not assumed to be zero, so the checks
  // below compare differences.
  const std::int64_t before = currencies.GetAmount(CurrencyManager::kSoftCurrency);
  const std::size_t history = currencies.GetHistory().size();
  const std::int32_t refreshes = screen->refreshes;
  // Writes out whatever the setup left pending; from here on only the claim can make the profile
  // dirty.
  profiles_.Update();
  ASSERT_FALSE(profiles_.IsProfileDirty());

  AchieveSlot& card = *screen->cards.at(1);
  card.OnClaim();
  card.OnClaim();  // a second tap before anything else: nothing left to claim
  EXPECT_EQ(currencies.GetAmount(CurrencyManager::kSoftCurrency), before + 100);
  ASSERT_EQ(currencies.GetHistory().size(), history + 1);
  EXPECT_EQ(CurrencyManager::ReasonOf(*currencies.GetHistory().back()), AchieveSlot::kClaimReason);
  // With level 0 paid, the card moves on to level 1, which is still open, so the progress bar
  // replaces the claim button.
  EXPECT_EQ(card.claimable, nullptr);
  EXPECT_TRUE(Shown(card.progressPanel));
  // Two taps but one refresh: the second tap finds nothing to claim and returns without
  // refreshing.
  EXPECT_EQ(screen->refreshes, refreshes + 1) << "every card, once per claim";
  EXPECT_EQ(Profile().unclaimedAchievements, 0);

  // The claim and the reward reach the disk in the frame's one write.
  EXPECT_TRUE(profiles_.IsProfileDirty());
  // A single update separates the claim from the reload, so a claimed flag or a reward left for a
  // later write would be missing below.
  profiles_.Update();
  ProfileManager reloaded;
  reloaded.GetProfile()->SetAchievementIds(AchievementsDB::ListAllNames());
  reloaded.Load(nullptr);
  ASSERT_EQ(reloaded.GetProfile()->achievements.size(), 1u);
  EXPECT_TRUE(reloaded.GetProfile()->achievements[0].second);
  EXPECT_EQ(reloaded.GetProfile()->Currencies().GetAmount(CurrencyManager::kSoftCurrency), before + 100);
}

TEST_F(AchievementsScreenTest, TheScreenReportsItselfAndEachClaimedRewardToTheTrackingHub) {
  AppTrackingManager tracking;
  ScreenTrackingRecorder heard(tracking.Hub());
  std::vector<std::string> rewards;
  // The handler holds a reference to rewards, so the vector is declared first and outlives the
  // connection.
  kiv::ScopedConnection income = tracking.Hub().sigRewardIncome.Connect(
      [&rewards](std::int32_t kind, std::int32_t level, const RewardData& reward) {
        rewards.push_back(std::to_string(kind) + " " + std::to_string(level) + ": type " + std::to_string(reward.type) +
                          " x" + std::to_string(reward.amount));
      });
  Complete(1, 0, false);
  // Family 3 has level 0 already paid and level 1 waiting, so its claim must report level 1 and
  // 200, not the first level again.
  Complete(3, 0, true);
  Complete(3, 1, false);
  const std::shared_ptr<GS_Achievements> screen = Open();
  // Take() hands over what was heard since the previous call, so each later expectation lists only
  // new events.
  EXPECT_EQ(heard.Take(), (std::vector<std::string>{"enter 4", "activate 4"}));
  screen->cards.at(3)->OnClaim();
  screen->cards.at(1)->OnClaim();
  screen->cards.at(1)->OnClaim();  // nothing left to claim: no reward
  EXPECT_EQ(rewards, (std::vector<std::string>{"3 1: type 0 x200", "1 0: type 0 x100"}));
  // Covering and uncovering are called directly; only the return is reported, as an activation
  // without a second enter.
  screen->OnDeactivate();
  screen->OnActivate(0);
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"activate 4"});
  EXPECT_TRUE(h_.Back());
  h_.Frames(4);
  EXPECT_EQ(heard.Take(), std::vector<std::string>{"leave 4"});
}

TEST_F(AchievementsScreenTest, TheBackKeyClosesTheScreen) {
  const std::shared_ptr<GS_Achievements> screen = Open();
  ASSERT_EQ(h_.Ids(0), std::vector<std::int32_t>{GS_Achievements::kStateId});
  EXPECT_TRUE(h_.Back());
  h_.Frames(4);
  EXPECT_TRUE(h_.Ids(0).empty());
  // The test still holds the screen here, so its removal from the listeners has to come from
  // leaving the stack, not from its destructor.
  EXPECT_FALSE(profiles_.AchievementListeners().Contains(screen.get()));
}

}  // namespace
