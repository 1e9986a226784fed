// The main-character manager: the revive offer's price, kind, texts and count; the stuck and fall
// checks; touches while input is off; and its signals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "testkit/AbilityRecorder.h"
#include "Characters/AbilitiesMgr.h"
#include "GameLevel/LevelFrameState.h"
#include "core/PlatformConfig.h"
#include "mirel/RecordDB.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/RoleFakes.h"
#include "testkit/TextsWriter.h"
#include "text/LocalizationManager.h"

namespace characters_test {
namespace {

// The manager is driven alone: its update and its calls are made directly, while recorders stand
// at its edges. Offers land in screens_, declined revives and camera stops in mode_, and requests
// to the abilities in recorder_. Its results can thus be read without a running course.
class MgrCharacterMainTest : public CharacterLevel {
 protected:
  // The run's rules the level reaches, with the declined revives and the side camera's stops
  // recorded.
  class Mode : public testkit::PassThroughMode {
   public:
    using PassThroughMode::PassThroughMode;
    // Notes the kind and then passes the call on, so the wrapped mode still does its own work.
    void DeclineRevive(std::int32_t kind) override {
      declined.push_back(kind);
      PassThroughMode::DeclineRevive(kind);
    }
    void StopSideCameraFollow() override {
      ++cameraStops;
      PassThroughMode::StopSideCameraFollow();
    }
    std::vector<std::int32_t> declined;
    int cameraStops = 0;
  };

  // The platform configuration is one object for the whole process, and a test below changes its
  // prices. The copy taken here is put back by the destructor, so no other test sees the change.
  MgrCharacterMainTest() : savedConfig_(kiv::PlatformConfig::Instance()) {
    harness_.UseScreens(screens_);
    harness_.UseMode(mode_);
  }
  ~MgrCharacterMainTest() override {
    // The level is destroyed while screens_ and mode_, which it was given, are still alive.
    if (harness_.HasLevel()) harness_.DestroyLevel();
    kiv::PlatformConfig::Instance() = savedConfig_;
  }

  // Offers of these kinds in a row, as (kind, price) with the revive count after each.
  struct Shown {
    std::int32_t kind, price;
    std::uint32_t count;
    // Lets whole lists of offers be compared in one EXPECT_EQ.
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> Offer(std::initializer_list<std::int32_t> kinds) {
    std::vector<Shown> out;
    for (std::int32_t kind : kinds) {
      // The size is compared before and after, so an offer that fails to open, or opens twice, is
      // reported at once. EXPECT is used because ASSERT cannot return from a function that has a
      // result.
      const std::size_t before = offers_.size();
      Manager().ShowRevivePopup(kind);
      EXPECT_EQ(offers_.size(), before + 1);
      // The count is read after the call and so includes what this offer added to it.
      out.push_back({offers_.back().kind, offers_.back().price, Manager().reviveCount});
    }
    return out;
  }
  // One frame of the manager's update of the given seconds.
  void Tick(float seconds) {
    LevelFrameState& frame = harness_.FrameState();
    frame.frameTimeS = seconds;
    // The same span is written in three units, and all must agree. Milliseconds are cut to whole
    // numbers and microseconds follow from them: 0.016 s gives 16 and 16000.
    frame.frameTimeMs = static_cast<std::uint32_t>(seconds * 1000);
    frame.frameTimeUs = frame.frameTimeMs * 1000;
    Manager().Update(frame.frameTimeMs);
  }
  // Loads the level and puts a recorder in place of the runner's abilities.
  bool Load(bool withRecord = true, float lowerBoundary = -5.0f) {
    // Hides the base's Load and adds the recorder. Without a manager or a character recorder_
    // stays null, and Pending must not be called then.
    const bool loaded = CharacterLevel::Load(withRecord, lowerBoundary);
    if (loaded && MgrCharacterMain::Instance() && Manager().character) recorder_ = AbilityRecorder::Install(Runner());
    return loaded;
  }
  // Returns a copy, so a list taken earlier does not change when later ticks add events or a test
  // clears them.
  std::vector<std::int32_t> Pending() { return recorder_->events; }

  std::shared_ptr<AbilityRecorder> recorder_;

  kiv::PlatformConfig savedConfig_;
  testkit::RecordingScreens screens_;
  // A short name for the list inside screens_; it must stay declared after screens_, to which it
  // is bound.
  std::vector<ReviveOffer>& offers_ = screens_.offers;
  // Wraps the mode the harness has at this point. The constructor body then installs the wrapper,
  // so calls run through Mode to the mode that was there before.
  Mode mode_{harness_.Services().Mode()};
};

TEST_F(MgrCharacterMainTest, LaterRevivesKeepTheLastPriceAndATimeOutWithADeathCostsTwo) {
  ASSERT_TRUE(Load());
  // Far more than any price below, so the balance never turns an offer into the one for missing
  // rings.
  SetRings(currencies_, 10000);
  config_.revivePrices = {100, 200};
  // The count picks the price: 0 gives 100 and 1 gives 200. At 2 the list has no further entry,
  // and the last one, 200, serves again.
  EXPECT_EQ(Offer({0, 0, 0}), (std::vector<Shown>{{0, 100, 1}, {0, 200, 2}, {0, 200, 3}}));
  EXPECT_EQ(offers_.back().priority, MgrCharacterMain::kRevivePriority);
  EXPECT_EQ(offers_.back().layer, 2);
  EXPECT_EQ(offers_.back().title, "$STR_POPUP_RESPAWN_TITLE");
  EXPECT_EQ(offers_.back().body, "$STR_POPUP_RESPAWN_BODY");

  Manager().reviveCount = 0;
  config_.revivePrices = {100, 200, 300};
  // Kind 2 pays for two revives in one offer: 100 + 200 = 300, and the count goes from 0 to 2.
  EXPECT_EQ(Offer({2}), (std::vector<Shown>{{2, 300, 2}}));
  EXPECT_EQ(offers_.back().title, "$STR_POPUP_NO_TIME_TITLE");
}

TEST_F(MgrCharacterMainTest, AShortBalanceOffersTheMissingAmountThroughTheCheckedFormatter) {
  ASSERT_TRUE(Load());
  kiv::LocalizationManager texts;
  // Two texts take the missing amount as %s and one takes seconds as %d. The last one holds %n, a
  // conversion the formatter refuses.
  const std::string table = testkit::TextsWriter()
                                .Add("STR_REVIVE_NO_RINGS", "%s")
                                .Add("STR_REVIVE_NO_RINGS_TIME", "%s more rings")
                                .Add("STR_POPUP_NO_TIME_BODY", "%d seconds")
                                .Add("STR_POPUP_RESPAWN_NO_TIME_BODY", "%n %s")  // refused: shown as it stands
                                .Bytes();
  texts.Table().LoadFile(std::make_shared<kiv::MemoryStream>(table.data(), static_cast<std::uint32_t>(table.size())));
  config_.revivePrices = {100, 200};
  config_.secondsTimeReseted = 15;
  SetRings(currencies_, 80);
  struct Case {
    std::int32_t kind;
    std::int32_t shownKind, price;
    std::string body;
    std::uint32_t count;
  };
  // With 80 rings the first price lacks 100 - 80 = 20 and the double one 300 - 80 = 220. The offer
  // changes its kind, 0 to 3 and 1 or 2 to 4. Nothing is counted for the unpaid revive, but kind 2
  // still adds one.
  for (const Case& c :
       {Case{0, 3, 100, "20", 0}, Case{1, 4, 100, "20 more rings", 0}, Case{2, 4, 300, "220 more rings", 1}}) {
    // The count chooses the price, so it goes back to zero for each case.
    Manager().reviveCount = 0;
    const std::vector<Shown> shown = Offer({c.kind});
    EXPECT_EQ(shown[0], (Shown{c.shownKind, c.price, c.count})) << c.kind;
    EXPECT_EQ(offers_.back().body, c.body) << c.kind;
    EXPECT_EQ(offers_.back().title, "$STR_POPUP_NOT_ENOUGH_CURRENCY_TITLE");
    EXPECT_EQ(offers_.back().priority, MgrCharacterMain::kNotEnoughPriority);
  }
  SetRings(currencies_, 1000);
  Manager().reviveCount = 0;
  Offer({1, 2});
  // Kind 1 was offered first and so is the last entry but one; its 15 comes from
  // secondsTimeReseted.
  EXPECT_EQ(offers_[offers_.size() - 2].body, "15 seconds");
  EXPECT_EQ(offers_.back().body, "%n %s");
}

TEST_F(MgrCharacterMainTest, WithoutOnlinePricesTheSettingsListServesAndWithoutEitherNoReviveIsOffered) {
  ASSERT_TRUE(Load());
  SetRings(currencies_, 10000);
  // This test leaves config_.revivePrices alone, so the list of the platform configuration is the
  // one that serves.
  kiv::PlatformConfig::Instance().defaultRevivePricesInRings = {50, 70};
  EXPECT_EQ(Offer({0, 0}), (std::vector<Shown>{{0, 50, 1}, {0, 70, 2}}));

  kiv::PlatformConfig::Instance().defaultRevivePricesInRings.clear();
  // A reference, so the declines made further down show up in it.
  const std::vector<std::int32_t>& declined = mode_.declined;
  EXPECT_TRUE(declined.empty()) << "offers that could be paid: nothing declined";
  testkit::LogCapture log;
  Manager().ShowRevivePopup(1);
  Manager().ShowRevivePopup(0);
  EXPECT_EQ(offers_.size(), 2u);  // nothing opened
  EXPECT_EQ(declined, (std::vector<std::int32_t>{1, 0}));
  EXPECT_EQ(log.Count("no revive prices configured"), 2u);
  // Still 2 from the two paid offers: a declined revive is not counted.
  EXPECT_EQ(Manager().reviveCount, 2u);
}

TEST_F(MgrCharacterMainTest, StandingStillOnFlatGroundForFourFramesAndAQuarterSecondIsStuck) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  runner.onGround = 1;
  runner.lastMove[0] = 0.0002f;
  // Three frames make 0.6 s, well past the quarter second. What still holds the event back is the
  // number of frames, so both conditions are needed.
  for (int frame = 0; frame < 3; ++frame) Tick(0.2f);
  EXPECT_TRUE(Pending().empty()) << "three frames are not yet stuck";
  Tick(0.2f);
  EXPECT_EQ(Pending(), (std::vector<std::int32_t>{12}));
  // The counter starts over with the event, so a runner that stays stuck has to collect its frames
  // again.
  EXPECT_EQ(Manager().stuckFrames, 0);

  struct Case {
    const char* what;
    std::int32_t slope;
    std::uint8_t idle, ground;
    float move;
  };
  // Each case breaks one condition of being stuck and keeps the others. A move of 0.01 counts as
  // moving, while the 0.0002 used above does not.
  for (const Case& c : {Case{"slope", 1, 0, 1, 0}, Case{"idle", 0, 1, 1, 0}, Case{"in the air", 0, 0, 0, 0},
                        Case{"moving", 0, 0, 1, 0.01f}}) {
    recorder_->events.clear();
    runner.slopeState = c.slope;
    runner.idle = c.idle;
    runner.onGround = c.ground;
    runner.lastMove[0] = c.move;
    // Ten frames of 0.2 s are more than twice what a stuck runner needs, so silence here is not a
    // matter of waiting longer.
    for (int frame = 0; frame < 10; ++frame) Tick(0.2f);
    EXPECT_TRUE(Pending().empty()) << c.what;
  }
}

TEST_F(MgrCharacterMainTest, BelowTheLowerBoundaryTheFallIsAskedForEveryFrameButNotWhileIdle) {
  ASSERT_TRUE(Load(true, -5.0f));
  Character& runner = Runner();
  runner.lastMove[0] = 1;  // running: no stuck check
  const float below[3] = {2, 0, -6};
  runner.SetPosition(below);
  Tick(0.016f);
  Tick(0.016f);
  Tick(0.016f);
  EXPECT_EQ(Pending(), (std::vector<std::int32_t>{13, 13, 13}));
  EXPECT_EQ(stats_.GetStat(10), 2.0f);  // the run position
  recorder_->events.clear();
  runner.idle = 1;
  Tick(0.016f);
  EXPECT_TRUE(Pending().empty());
  runner.idle = 0;
  // Half a unit above the boundary of -5: low, but not yet a fall.
  const float above[3] = {2, 0, -4.5f};
  runner.SetPosition(above);
  Tick(0.016f);
  EXPECT_TRUE(Pending().empty());
  // Once the run has a result the manager leaves the runner alone.
  runner.SetPosition(below);
  stats_.AddStat(18, 1);
  Tick(0.016f);
  EXPECT_TRUE(Pending().empty());
}

// The runner's position past the three seconds' start offset is the run's distance in metres, which
// the HUD's metres and the distance goals read.
TEST_F(MgrCharacterMainTest, TheRunnersPositionBecomesTheMetresRun) {
  ASSERT_TRUE(Load());
  Character& runner = Runner();
  runner.lastMove[0] = 1;
  Tick(0.016f);
  EXPECT_EQ(stats_.GetStat(9), 0.0f) << "no chunk: no start offset";
  EXPECT_EQ(stats_.GetStat(11), 2.0f);
  for (const float x : {40.0f, 250.5f}) {
    const float at[3] = {x, 0, 1};
    runner.SetPosition(at);
    Tick(0.016f);
    // The comparison is exact because nothing is subtracted without a start offset. The 250.5
    // shows that the metres are not rounded.
    EXPECT_EQ(stats_.GetStat(11), x);
  }
}

// A roster whose current character the level cannot make (no definition in its library) runs the
// default character, with a line, rather than no runner at all.
TEST_F(MgrCharacterMainTest, ACharacterWithoutADefinitionRunsAsTheDefaultOne) {
  RecordDB stored;
  stored.Set(kiv::String("MainCharStored"), RecordDB::Record::Int32(4));
  // The roster has to name character 4 before Load, because the runner is made during loading.
  roster_.LoadFromProfile(stored);
  ASSERT_EQ(roster_.GetCurrentCharacterId(), 4);
  testkit::LogCapture log;
  ASSERT_TRUE(Load());
  ASSERT_NE(Manager().character, nullptr);
  EXPECT_EQ(Runner().GetDefinition(), CharactersManager::GetCharacterDef(CharactersManager::kVexil));
  EXPECT_EQ(log.Count("[MgrCharacterMain] no definition of character 4 in 'lMainCharacters': 'Vexil' runs"), 1u);
}

TEST_F(MgrCharacterMainTest, TouchesReachTheAbilitiesOnlyWhileInputIsOn) {
  ASSERT_TRUE(Load());
  const AbilityRecorder& abilities = *recorder_;
  Manager().ForwardPress();
  EXPECT_TRUE(abilities.pressed);
  Manager().inputEnabled = 0;
  Manager().ForwardRelease();
  // The release was dropped, so the abilities still take the finger to be down. It takes a release
  // with input on again to end the press.
  EXPECT_TRUE(abilities.pressed);
  Manager().inputEnabled = 1;
  Manager().ForwardRelease();
  EXPECT_FALSE(abilities.pressed);
  Manager().inputEnabled = 0;
  Manager().ForwardPress();
  EXPECT_FALSE(abilities.pressed);
}

TEST_F(MgrCharacterMainTest, SuspendingControlStopsTheCameraAndInputAndAnnouncesTheReviveOnce) {
  ASSERT_TRUE(Load());
  int died = 0, started = 0, revived = 0;
  const int& cameraStops = mode_.cameraStops;
  auto a = Manager().died->Connect([&] { ++died; });
  auto b = Manager().reviveStarted->Connect([&] { ++started; });
  auto c = Manager().revived->Connect([&] { ++revived; });
  Manager().SuspendControl();
  EXPECT_EQ(Manager().inputEnabled, 0);
  EXPECT_EQ(cameraStops, 1);
  EXPECT_EQ(started, 1);
  // Suspending control emits reviveStarted and neither of the other two signals.
  EXPECT_EQ(died, 0);
  EXPECT_EQ(revived, 0);
  // Emitted by hand, the other two signals reach their own handlers, and the count of started
  // stays at 1.
  Manager().died->Emit();
  Manager().revived->Emit();
  EXPECT_EQ(died, 1);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(revived, 1);
}

}  // namespace
}  // namespace characters_test
