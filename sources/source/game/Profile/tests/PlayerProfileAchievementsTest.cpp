// The profile's achievement operations: a completion recorded, announced and told once; claims;
// progress by kind; purchases; and the default nick names against a reference of their formula.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Profile/Achievement.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/MgrStatistics.h"
#include "Profile/OnlinePlayerData.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "Profile/ProfileRoles.h"
#include "stream/MemoryStream.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"

namespace {

// Plays the game's side of the profile: it keeps the names it is asked to announce and answers
// ownership questions with fixed arithmetic, so a test needs no real characters or buddies.
class FakeHost final : public ProfileAchievementHost {
 public:
  void ShowAchievementNotification(const Achievement& achievement) override {
    shown.emplace_back(achievement.name.CStr());
  }
  // Packs both arguments into the answer, so the result shows which range was asked for: first 6
  // with count 3 gives 63.
  std::int32_t CountOwnedCharacters(std::int32_t first, std::int32_t count) const override {
    return first * 10 + count;
  }
  std::int32_t CountOwnedBuddies() const override { return 7; }
  std::vector<std::string> shown;
};

// One object joins three separate lists, so each callback keeps its own tally and a test can tell
// which list was told and how often.
struct Listeners : ProfileChangeListener, AchievementListener, AchievementCountListener {
  void OnProfileDataChanged() override { ++changes; }
  void OnAchievementCompleted(const Achievement& achievement) override {
    completed.emplace_back(achievement.name.CStr());
  }
  void OnAchievementCountChanged() override { ++counts; }
  int changes = 0;
  int counts = 0;
  std::vector<std::string> completed;
};

// A reward of 0 matters here: the profile then stores the completion as claimed at once. The
// target comes back as the second half of GetAchievementProgress.
Achievement Make(const char* name, std::int32_t kind, std::int32_t level, std::uint32_t reward,
                 std::uint32_t target = 10) {
  Achievement a;
  a.name = kiv::String(name);
  a.kind = kind;
  a.level = level;
  a.reward = reward;
  a.counterTarget = target;
  return a;
}

class PlayerProfileAchievementsTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so their addresses can be handed out. The host is set
  // through a static call and so is not bound to this fixture's profile.
  PlayerProfileAchievementsTest() {
    PlayerProfile::SetAchievementHost(&host_);
    profile_.ChangeListeners().Add(&listeners_);
    profiles_.AchievementListeners().Add(&listeners_);
    profiles_.AchievementCountListeners().Add(&listeners_);
  }
  // This body runs before the members are destroyed. listeners_ goes before profiles_, so the
  // lists must let go of it here, and the static host must be cleared or it would point into a
  // dead fixture for the next test.
  ~PlayerProfileAchievementsTest() override {
    profile_.ChangeListeners().Remove(&listeners_);
    profiles_.AchievementListeners().Remove(&listeners_);
    profiles_.AchievementCountListeners().Remove(&listeners_);
    PlayerProfile::SetAchievementHost(nullptr);
  }

  FakeHost host_;
  ProfileManager profiles_;
  // Bound from profiles_, so it has to stay declared after it; members are initialised in
  // declaration order.
  PlayerProfile& profile_ = *profiles_.GetProfile();
  Listeners listeners_;
  AppTrackingManager tracking_;
};

// The same completion arrives twice. Recording, announcing and the completion and count listeners
// happen on the first call, while the change listeners and the tracking signal fire on both.
TEST_F(PlayerProfileAchievementsTest, ACompletionIsRecordedAnnouncedAndToldOnceThenOnlyNotifies) {
  std::vector<std::pair<std::int32_t, std::int32_t>> tracked;
  // The slot captures tracked by reference, so the connection is declared after the vector and is
  // destroyed before it.
  kiv::ScopedConnection connection = tracking_.Hub().sigAchievementProgress.Connect(
      [&](std::int32_t kind, std::int32_t level) { tracked.emplace_back(kind, level); });
  const Achievement runner = Make("MARATHONER_1", 0, 1, 50);
  profile_.OnAchievementProgress(runner);
  profile_.OnAchievementProgress(runner);
  EXPECT_EQ(host_.shown, std::vector<std::string>{"MARATHONER_1"});
  EXPECT_EQ(listeners_.completed, std::vector<std::string>{"MARATHONER_1"});
  EXPECT_EQ(listeners_.counts, 1);
  EXPECT_EQ(listeners_.changes, 2) << "the second call only notifies";
  EXPECT_EQ(tracked.size(), 2u);
  ASSERT_EQ(profile_.achievements.size(), 1u);
  // The pair's second half is the claimed flag; the reward of 50 leaves it false, which makes the
  // unclaimed count 1.
  EXPECT_FALSE(profile_.achievements[0].second) << "a reward waits to be claimed";
  EXPECT_EQ(profile_.unclaimedAchievements, 1);
  EXPECT_EQ(profile_.completedAchievements, 1);
}

// Kind 4 at level 0 is left out of the notification but still recorded and told to the completion
// listener. Both rewards are 0, so both entries start claimed and nothing is left to claim.
TEST_F(PlayerProfileAchievementsTest, DreamTeamAtLevelZeroIsRecordedUnannouncedAndNoRewardIsClaimedAtOnce) {
  profile_.OnAchievementProgress(Make("DREAM_TEAM_0", 4, 0, 0));
  profile_.OnAchievementProgress(Make("DREAM_TEAM_1", 4, 1, 0));
  EXPECT_EQ(host_.shown, std::vector<std::string>{"DREAM_TEAM_1"});
  EXPECT_EQ(listeners_.completed, (std::vector<std::string>{"DREAM_TEAM_0", "DREAM_TEAM_1"}));
  ASSERT_EQ(profile_.achievements.size(), 2u);
  EXPECT_TRUE(profile_.achievements[0].second);
  EXPECT_TRUE(profile_.achievements[1].second);
  EXPECT_EQ(profile_.unclaimedAchievements, 0);
}

// A claim succeeds for a recorded completion and returns false for a name that has none, leaving
// the count as it was.
TEST_F(PlayerProfileAchievementsTest, ClaimsRecountTheUnclaimedWithoutNotifying) {
  EXPECT_FALSE(profile_.SetAchievementClaimed(kiv::String("NONE"), true));
  EXPECT_EQ(profile_.unclaimedAchievements, 0);
  profile_.OnAchievementProgress(Make("SUPERSTAR_0", 10, 0, 5));
  profile_.OnAchievementProgress(Make("SUPERSTAR_1", 10, 1, 5));
  EXPECT_EQ(profile_.unclaimedAchievements, 2);
  // Taken after the two completions, which notify by themselves, so the later comparison covers
  // the claims alone.
  const int changes = listeners_.changes;
  EXPECT_TRUE(profile_.SetAchievementClaimed(kiv::String("SUPERSTAR_1"), true));
  EXPECT_EQ(profile_.unclaimedAchievements, 1);
  EXPECT_FALSE(profile_.SetAchievementClaimed(kiv::String("SUPERSTAR_2"), true));
  EXPECT_EQ(profile_.unclaimedAchievements, 1);
  EXPECT_EQ(listeners_.changes, changes);
}

TEST_F(PlayerProfileAchievementsTest, ProgressComesFromTheTotalsOrTheOwnedCountsByKind) {
  MgrStatistics stats;
  const std::uint32_t totals[] = {100, 11, 12, 33, 44, 55, 66};
  for (std::int32_t i = 0; i < MgrStatistics::kTotalCount; ++i) stats.AddToTotal(i, totals[i]);
  // Each pair is progress and target. Kinds 0 to 3 match totals 0, 3, 1 and 2; kinds 4 to 6 match
  // the host's answer for firsts 0, 3 and 6 with count 3; kind 7 is the buddy count; kinds 8 to 10
  // match totals 4 to 6; kind 11 gives 0.
  const std::pair<std::int32_t, std::int32_t> expected[] = {{100, 9}, {33, 9}, {11, 9}, {12, 9}, {3, 9},  {33, 9},
                                                            {63, 9},  {7, 9},  {44, 9}, {55, 9}, {66, 9}, {0, 9}};
  for (std::int32_t kind = 0; kind < 12; ++kind)
    EXPECT_EQ(profile_.GetAchievementProgress(Make("A", kind, 0, 0, 9)), expected[kind]) << kind;
}

TEST_F(PlayerProfileAchievementsTest, PurchasesKeepDuplicatesAndNotify) {
  profile_.AddIapItemPurchased(kiv::String("gems_1"));
  profile_.AddIapItemPurchased(kiv::String("gems_1"));
  EXPECT_EQ(profile_.iapItemsPurchased.size(), 2u);
  EXPECT_EQ(listeners_.changes, 2);
}

// The formula written out again: a 64-bit xorshift whose right shifts are arithmetic.
std::int32_t ReferenceNickNumber(std::int32_t seed) {
  // A negative seed is sign-extended to 64 bits, and the signed type keeps the right shifts
  // arithmetic. The left shift goes through unsigned so that it cannot overflow a signed value.
  std::int64_t x = seed, y = 0x32378FC7, z = 0xD55F8767, w = 0x104AA1AD;
  std::int64_t n = 0;
  do {
    const std::int64_t t = x ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << 11);
    n = (w >> 19) ^ (t >> 8) ^ w ^ t;
    x = y;
    y = z;
    z = w;
    w = n;
  } while ((n & 0x7FFFFFFF) == 0x7FFFFFFF);
  // The remainder is 0 to 8998, so the number is 1000 to 9998. Seed 0 makes t zero and n
  // 0x104AA3A4; shifted right by 2 that is 68331753, whose remainder 2346 gives 3346.
  return static_cast<std::int32_t>(((n & 0x7FFFFFFF) >> 2) % 8999) + 1000;
}

TEST(PlayerProfileNickNames, DefaultNickNamesFollowTheFormula) {
  kiv::LocalizationManager texts;
  // The text template comes from this table, so the expected names begin with "Driver".
  const std::string table = testkit::TextsWriter().Add("STR_INGAME_DRIVER", "Driver %d").Bytes();
  texts.Table().LoadFile(std::make_shared<kiv::MemoryStream>(table.data(), static_cast<std::uint32_t>(table.size())));
  // The extremes and the negative seeds exercise the sign extension and the arithmetic shifts,
  // where a 32-bit or unsigned version would differ.
  for (const std::int32_t seed : {0, 1, -1, 42, 123456789, INT32_MIN, INT32_MAX, -987654321}) {
    const std::string expected = "Driver " + std::to_string(ReferenceNickNumber(seed));
    EXPECT_EQ(std::string(PlayerProfile::MakeDefaultNickName(seed).View()), expected) << seed;
    EXPECT_EQ(PlayerProfile::MakeDefaultNickName(seed), PlayerProfile::MakeDefaultNickName(seed)) << seed;
  }
  OnlinePlayerData record;
  // An empty name is replaced by a default one. Its number is not known here, so the check covers
  // the prefix alone; both calls raise changeCount, hence 2 at the end.
  OnlinePlayerData::SetNickName(record, kiv::String());
  EXPECT_EQ(std::string(record.nickName.View()).rfind("Driver ", 0), 0u);
  OnlinePlayerData::SetNickName(record, kiv::String("Vexil"));
  EXPECT_EQ(record.nickName, kiv::String("Vexil"));
  EXPECT_EQ(record.changeCount, 2u);
}

}  // namespace
