// The mini-games on a level with a main character: a mini-game's life with and without its intro
// and outro fades, its time limit and the HUD timer, its music, the manager's pending
// configurations (a boss mission's boss held back while the script forbids triggering; a mini-game
// ended without an outro making way for the next), the configuration record, and the fly bonus
// level's set-up through its intro fade with no time counted during its intro flight.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "testkit/AbilityRecorder.h"
#include "Buddies/BuddyService.h"
#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "GameLevel/MissionBossDef.h"
#include "Entities/LevelDef.h"
#include "Entities/MiniGameConfigEntity.h"
#include "GameLevel/GameLevel.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/SideBoxCamera.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGameBase.h"
#include "GameModes/MiniGameBossLevel.h"
#include "GameModes/MiniGameFlyBonusLevel.h"
#include "GameModes/MiniGamesManager.h"
#include "Goals/MgrGoals.h"
#include "Profile/MissionManager.h"
#include "Script/LuaVM.h"
#include "Sound/MusicChannel.h"
#include "testkit/RoleFakes.h"

namespace {

using characters_test::CharacterLevel;
using level_test::Record;

// Keeps what the game tells the HUD, in call order. Timer, booster timer, boss bar and HUD
// visibility each have a vector of their own, while the widget switches go as names into the
// shared calls list, so one comparison checks both which switches came and in what order. A test
// clears a vector before the phase it checks, so that earlier calls don't count.
class TimerHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  void ShowTimer(bool shown) override { timerShown.push_back(shown); }
  void SetHudVisible(bool visible, bool) override { hudShown.push_back(visible); }
  // The bytes are stored as ints, so an expected entry is a plain pair such as {2, 3}: two left of
  // three.
  void RebuildBossLifeBar(std::uint8_t remaining, std::uint8_t lives) override {
    bossBar.emplace_back(remaining, lives);
  }
  void CancelEndFade() override { calls.emplace_back("CancelEndFade"); }
  void ShowBoosterButtons(bool show) override { calls.push_back(show ? "BoosterButtons" : "NoBoosterButtons"); }
  void SetGoalBarsVisible(bool show) override { calls.push_back(show ? "GoalBars" : "NoGoalBars"); }
  void EnterFlyBonusLevel() override { calls.emplace_back("EnterFlyBonusLevel"); }
  void SetSkillWidgetsVisible(bool show) override { calls.push_back(show ? "Skill" : "NoSkill"); }
  void EnterBonusDistanceMode() override { calls.emplace_back("BonusDistance"); }
  void SetBoosterTimerVisible(bool show) override { boosterTimerShown.push_back(show); }
  std::vector<bool> timerShown;
  std::vector<bool> boosterTimerShown;
  std::vector<std::pair<int, int>> bossBar;
  std::vector<std::string> calls;
  std::vector<bool> hudShown;
};

// A mini-game that records what its life calls.
class RecordingMiniGame : public MiniGameBase {
  DECLARE_TYPE_IDENTITY(RecordingMiniGame, "RecordingMiniGame", MiniGameBase)
 public:
  RecordingMiniGame(const MiniGameConfigEntity& config, std::vector<std::string>& calls)
      : MiniGameBase(config), calls_(calls) {}
  // Setup, OnIntroDone and OnOutroStart record and do nothing else. OnStart and Finish run the
  // base version first, so their names appear after the base has done its part.
  void Setup() override { calls_.push_back("Setup"); }
  void OnStart() override {
    MiniGameBase::OnStart();
    calls_.push_back("OnStart");
  }
  void OnIntroDone() override { calls_.push_back("OnIntroDone"); }
  void OnOutroStart() override { calls_.push_back("OnOutroStart"); }
  void Finish() override {
    MiniGameBase::Finish();
    calls_.push_back("Finish");
  }
  void UpdateRunning(std::uint32_t) override { ++runningUpdates; }
  int runningUpdates = 0;

 private:
  // Belongs to the caller and must outlive the mini-game. Since the record lies outside the
  // object, it can still be read once the manager has deleted the mini-game.
  std::vector<std::string>& calls_;
};

// A character level whose boosters, HUD and buddies are replaced by recording versions. A test
// calls Start first, because Manager(), Config() and the game mode are reached through objects of
// the loaded level or the started run.
class MiniGamesTest : public CharacterLevel {
 protected:
  // The boosters the level reaches, their stops recorded.
  class Boosters : public testkit::QuietBoosters {
   public:
    void StopBoosters(std::int32_t mode) override { stops.push_back(mode); }
    std::vector<std::int32_t> stops;
  };

  // The game's buddies, whose following is recorded once a test says so.
  class Buddies : public BuddyService {
   public:
    // The call still reaches the real service, so recording changes nothing in the buddies'
    // behaviour. Recording is off at first, which keeps calls made during loading and the run's
    // start out of the list.
    void SetBuddiesFollowing(bool on) override {
      if (recording) following.push_back(on);
      BuddyService::SetBuddiesFollowing(on);
    }
    bool recording = false;
    std::vector<bool> following;
  };

  // The replacements are handed over here, before Start loads the level, so that the level is
  // built with them.
  MiniGamesTest() {
    harness_.UseBoosters(boosters_);
    harness_.UseHud(huds_);
    harness_.UseBuddies(buddies_);
  }
  // The level with the configurations listed by its definition, the run started.
  void Start(std::int32_t missionType, const std::vector<Record>& configs,
             std::shared_ptr<const ChunkSequence> bonus = nullptr) {
    LevelDefinition definition;
    definition.levelType = missionType;
    definition.bonusSequence = std::move(bonus);
    // The definition is set before loading, with its bonus sequence already in it. Its list of
    // mini-games can't be filled yet, as the configuration entities don't exist.
    missions_.SetCurrentLevelDefinition(definition);
    for (const Record& config : configs) level_.Add(config);
    ASSERT_TRUE(Load());
    // The entities can be found by name once the level is loaded, so the definition's list is
    // filled here, in the order of configs. Anything that read the list during loading found it
    // without them, which is why the boss mission test calls Init a second time.
    for (const Record& config : configs)
      LevelDef::Instance()->miniGames.push_back(harness_.Find<MiniGameConfigEntity>(config.name.c_str()));
    // Installed before the run starts, so events from the start of the run would show up too. The
    // fly bonus test relies on the list still being empty after Start.
    recorder_ = characters_test::AbilityRecorder::Install(Runner());
    harness_.Level().StartRun();
    ASSERT_NE(GameModeNormalSP::Instance(), nullptr);
    GameModeNormalSP::Instance()->Start();
  }
  MiniGamesManager& Manager() { return *MiniGamesManager::Instance(); }
  // The lookup result is dereferenced unchecked, so the name must be that of a record added to the
  // level before it was loaded.
  MiniGameConfigEntity& Config(const char* name) { return *harness_.Find<MiniGameConfigEntity>(name); }
  // DoString returns 0 on success, so this is true when the text compiled and ran without an
  // error.
  bool Script(const std::string& text) { return harness_.Level().GetLuaVM()->DoString(kiv::String(text.c_str())) == 0; }

  MissionManager missions_;
  MusicChannel music_;
  testkit::HudMaking<TimerHud> huds_;
  // A reference to the pointer inside huds_, not a copy of it. It therefore shows the HUD that is
  // made later, after this fixture has been constructed.
  TimerHud*& hud_ = huds_.made;
  std::shared_ptr<characters_test::AbilityRecorder> recorder_;
  std::vector<std::string> calls_;
  Boosters boosters_;
  Buddies buddies_;
};

TEST_F(MiniGamesTest, TheConfigurationReadsItsRecordWithPackedColoursAndNoneAsNoMusic) {
  // The three records cover the choice of type: "fly" in lower case, "Boss", and no type at all.
  // Other tests write "Fly", which is taken as the same type.
  Start(LevelDefinition::kFinite,
        {Record("MiniGameConfig", "fly")
             .Text("MiniGameType", "fly")
             .Floats("SpawnPoint", {1, 2, 3})
             .Float("TimeLimit", 5000)
             .Bool("UseIntroTransition", true)
             .Floats("IntroFadeColor", {1, 0.5f, 0, 2})
             .Float("IntroFadeDuration", 300)
             .Text("TitleText", "GO")
             .Text("Music", "NONE"),
         Record("BossMiniGameConfig", "boss").Text("MiniGameType", "Boss").Path("BossEnemy", "b"),
         Record("MiniGameConfig", "plain").Text("Music", "song")});
  const MiniGameConfigEntity& fly = Config("fly");
  EXPECT_EQ(fly.isBoss, 0);
  EXPECT_EQ(std::vector<float>(fly.spawnPoint, fly.spawnPoint + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_FLOAT_EQ(fly.timeLimit, 5000);
  EXPECT_EQ(fly.useIntroTransition, 1);
  // The bytes from the top down are alpha, red, green and blue. Red 1 gives 0xFF, green 0.5 x 255
  // = 127.5 is cut to 0x7F, blue 0 gives 0x00, and alpha 2 would be 510 but stops at 0xFF.
  EXPECT_EQ(fly.introFadeColor, 0xFFFF7F00u) << "alpha clamped to 255, channels x 255";
  EXPECT_STREQ(fly.titleText.CStr(), "GO");
  // The text "NONE" is turned into a null string when the record is read, so later code can ask
  // for missing music with IsNull instead of comparing text.
  EXPECT_TRUE(fly.music.IsNull());
  const MiniGameConfigEntity& boss = Config("boss");
  EXPECT_EQ(boss.isBoss, 1);
  // The record type BossMiniGameConfig makes the derived class. The const is cast away just for
  // the call to Cast; nothing is changed through the pointer.
  ASSERT_NE(kiv::Cast<BossMiniGameConfigEntity>(const_cast<MiniGameConfigEntity*>(&boss)), nullptr);
  // This record has no MiniGameType, so a missing type counts as a boss level too, even though the
  // record is a plain MiniGameConfig.
  EXPECT_EQ(Config("plain").isBoss, 1) << "any type but Fly is a boss level";
  EXPECT_STREQ(Config("plain").music.CStr(), "song");
  // The lower clamp: red -1 becomes 0 rather than wrapping round. Blue 0.2 x 255 = 51 is 0x33, and
  // alpha 0.5 is cut to 0x7F.
  EXPECT_EQ(MiniGameConfigEntity::PackColor(std::vector<float>{-1, 0, 0.2f, 0.5f}.data()), 0x7F000033u);
}

TEST_F(MiniGamesTest, WithoutAnIntroAMiniGameRunsAtOnceAndWithOneItsStartAndIntroEndFollowTheFade) {
  Start(LevelDefinition::kFinite, {Record("MiniGameConfig", "bare").Bool("UseTitleText", true).Text("TitleText", "T"),
                                   Record("MiniGameConfig", "faded")
                                       .Bool("UseIntroTransition", true)
                                       .Float("IntroFadeDuration", 100)
                                       .Floats("IntroFadeColor", {0, 0, 0, 1})});
  // Both rows begin with Setup. Without the fade, OnStart is skipped and the intro counts as done
  // within Begin; with it, OnStart comes at once and OnIntroDone has to wait for the fade.
  const struct {
    const char* config;
    std::int32_t stateAfterBegin;
    std::vector<std::string> callsAfterBegin;
  } rows[] = {
      {"bare", MiniGameBase::kRunning, {"Setup", "OnIntroDone"}},
      {"faded", MiniGameBase::kIntro, {"Setup", "OnStart"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.config);
    calls_.clear();
    auto game = std::make_unique<RecordingMiniGame>(Config(row.config), calls_);
    // The manager takes ownership in SetActive, so the plain pointer is kept for the checks. It is
    // valid until the manager drops the mini-game.
    RecordingMiniGame* raw = game.get();
    Manager().SetActive(std::move(game));
    raw->Begin();
    EXPECT_EQ(raw->state, row.stateAfterBegin);
    EXPECT_EQ(calls_, row.callsAfterBegin);
    if (row.stateAfterBegin == MiniGameBase::kRunning) {
      EXPECT_EQ(Manager().titleDurationMs, 0u) << "no title duration set";
      // The first update already counts in full: 16 ms in, 16 ms of running time.
      Manager().Update(16);
      EXPECT_EQ(raw->runningTimeMs, 16u);
    } else {
      // The fade runs its time, then the intro is done (once).
      for (int i = 0; i < 6; ++i) Manager().Update(20);
      // Six updates of 20 ms make 120 ms, which outlasts the fade of 100 ms.
      EXPECT_EQ(calls_.back(), "OnIntroDone");
      // One more update after the fade shows that the end of the intro isn't reported again.
      Manager().Update(20);
      EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "OnIntroDone"), 1);
      EXPECT_EQ(raw->state, MiniGameBase::kRunning);
    }
    // Deletes the row's mini-game, so raw must not be used after this and the next row starts with
    // none active.
    Manager().SetActive(nullptr);
  }
}

// A mini-game's start hides the booster timer over the runner with the run's timer; its end shows
// it again.
TEST_F(MiniGamesTest, AMiniGameHidesTheBoosterTimerAtItsStartAndShowsItAtItsEnd) {
  Start(LevelDefinition::kFinite, {Record("MiniGameConfig", "faded")
                                       .Bool("UseIntroTransition", true)
                                       .Float("IntroFadeDuration", 100)
                                       .Floats("IntroFadeColor", {0, 0, 0, 1})});
  auto game = std::make_unique<RecordingMiniGame>(Config("faded"), calls_);
  RecordingMiniGame* raw = game.get();
  Manager().SetActive(std::move(game));
  // Drops what was reported before Begin, so the check below sees Begin's own call alone.
  hud_->timerShown.clear();
  raw->Begin();
  EXPECT_EQ(hud_->boosterTimerShown, std::vector<bool>{false});
  EXPECT_EQ(hud_->timerShown, std::vector<bool>{false});
  // Seven updates of 20 ms make 140 ms, enough to get past the 100 ms fade and into the running
  // state.
  for (int i = 0; i < 7; ++i) Manager().Update(20);
  ASSERT_EQ(raw->state, MiniGameBase::kRunning);
  EXPECT_EQ(hud_->boosterTimerShown, std::vector<bool>{false}) << "hidden while it runs";
  // The record asks for no outro, so the booster timer is back as soon as End returns, with no
  // update in between.
  raw->End();
  EXPECT_EQ(hud_->boosterTimerShown, (std::vector<bool>{false, true}));
  Manager().SetActive(nullptr);
}

TEST_F(MiniGamesTest, ATimeLimitOfZeroHidesTheTimerAndNeverEndsByTimeAndAnEndedMiniGameMakesWayForTheNext) {
  Start(LevelDefinition::kFinite, {Record("MiniGameConfig", "endless").Text("MiniGameType", "Fly"),
                                   Record("MiniGameConfig", "timed").Float("TimeLimit", 100)});
  hud_->timerShown.clear();
  {
    // The record gives no TimeLimit, which reads as 0. The constructor itself hides the timer in
    // that case, before Begin is called.
    RecordingMiniGame endless(Config("endless"), calls_);
    EXPECT_EQ(hud_->timerShown, std::vector<bool>{false}) << "mc_timer hidden";
    endless.Begin();
    // Updated directly, without the manager, for 100 x 100 ms = 10 seconds. With a limit of 0 that
    // must not end it.
    for (int i = 0; i < 100; ++i) endless.Update(100);
    EXPECT_EQ(endless.state, MiniGameBase::kRunning);
  }
  hud_->timerShown.clear();
  auto timed = std::make_unique<RecordingMiniGame>(Config("timed"), calls_);
  // With a limit above 0 the constructor leaves the timer alone.
  EXPECT_TRUE(hud_->timerShown.empty());
  RecordingMiniGame* raw = timed.get();
  Manager().SetActive(std::move(timed));
  raw->Begin();
  // Set while another mini-game is active, so it has to wait until that one is done and deleted.
  Manager().pending = &Config("endless");
  for (int i = 0; i < 6; ++i) Manager().Update(20);
  // Six updates of 20 ms offer 120 ms, but five of them fill the limit of 100 and the count stays
  // there.
  EXPECT_EQ(raw->runningTimeMs, 100u);
  EXPECT_EQ(raw->state, MiniGameBase::kDone) << "ended at the limit, without an outro";
  EXPECT_EQ(calls_.back(), "Finish");
  // The next update, with no fade running, deletes it and starts the pending one.
  Manager().Update(20);
  // The mini-game behind raw is gone by now, so the checks go through GetActive. The new one is a
  // fly bonus level because the "endless" record has the type "Fly".
  ASSERT_NE(Manager().GetActive(), nullptr);
  EXPECT_TRUE(kiv::IsKindOf<MiniGameFlyBonusLevel>(Manager().GetActive()));
  EXPECT_EQ(Manager().pending, nullptr);
}

TEST_F(MiniGamesTest, AMiniGamesMusicPlaysAtItsBeginningAndAgainAtItsEndAndNonePlaysNothing) {
  Start(LevelDefinition::kFinite, {Record("MiniGameConfig", "song").Text("Music", "boss_music"),
                                   Record("MiniGameConfig", "quiet").Text("Music", "NONE")});
  // Gives the channel a track first, so that a mini-game without music can be seen to leave it
  // playing.
  music_.PushTrack(kiv::String("level_music"), false, 0.0f);
  {
    RecordingMiniGame quiet(Config("quiet"), calls_);
    quiet.Begin();
    quiet.End();
    EXPECT_STREQ(music_.GetCurrentTrack().CStr(), "level_music");
  }
  RecordingMiniGame song(Config("song"), calls_);
  song.Begin();
  EXPECT_STREQ(music_.GetCurrentTrack().CStr(), "boss_music");
  // A count of 1 shows that the track was replaced, not stacked on top of the level's.
  EXPECT_EQ(music_.GetTrackCount(), 1u) << "the mini-game's music replaces the level's";
  // Puts the level's music back while the mini-game is running, so that End has something to
  // replace.
  music_.PushTrack(kiv::String("level_music"), false, 0.0f);
  song.End();
  EXPECT_STREQ(music_.GetCurrentTrack().CStr(), "boss_music") << "its own music again, not the level's";
}

TEST_F(MiniGamesTest, ABossMissionsBossWaitsWhileTheScriptForbidsTriggering) {
  Start(LevelDefinition::kBoss, {Record("BossMiniGameConfig", "BossLevelConfig")});
  // The level's start again, now that the definition lists the configuration.
  Manager().Init();
  // Init alone makes the boss configuration pending; the test selects nothing itself.
  EXPECT_EQ(Manager().pending, &Config("BossLevelConfig"));
  ASSERT_TRUE(Script("AllowMiniGamesTriggering(false)"));
  // Several frames pass to show that the configuration is kept while triggering is forbidden,
  // neither started nor dropped.
  harness_.Frames(3);
  EXPECT_EQ(Manager().GetActive(), nullptr);
  EXPECT_EQ(Manager().pending, &Config("BossLevelConfig"));
  ASSERT_TRUE(Script("AllowMiniGamesTriggering(true)"));
  // A single frame is enough once triggering is allowed: the mini-game becomes active and pending
  // is cleared in the same frame.
  harness_.Frames(1);
  ASSERT_NE(Manager().GetActive(), nullptr);
  EXPECT_TRUE(kiv::IsKindOf<MiniGameBossLevel>(Manager().GetActive()));
  EXPECT_EQ(Manager().pending, nullptr);
  // Its configuration names no boss: it runs without one (an error line) and the script ends it.
  ASSERT_TRUE(Script("BonusLevel_Complete()"));
  harness_.Frames(1);
  EXPECT_EQ(Manager().GetActive(), nullptr);
}

TEST_F(MiniGamesTest, TheHudsBossBarShowsTheBossHealthLeftOfTheMissionsEachTimeItChanges) {
  Start(LevelDefinition::kBoss, {});
  ASSERT_NE(hud_, nullptr);
  EntityTemplate bossTemplate;
  bossTemplate.name = kiv::String("boss");
  // The boss is built by hand from a bare template, not loaded with the level, and still reports
  // to the HUD.
  BossEnemyEntity boss(bossTemplate);
  auto configuration = std::make_shared<MissionBossDef>();
  configuration->health = 3;
  boss.SetConfig(configuration);
  boss.TakeHit(nullptr);
  boss.TakeHit(nullptr);
  boss.TakeHit(nullptr);
  boss.TakeHit(nullptr);  // ignored at health 0
  // Health 3 gives four entries: the full bar when the configuration is set, then one for each of
  // the three hits that count. The fourth hit adds no entry.
  const std::vector<std::pair<int, int>> expected = {{3, 3}, {2, 3}, {1, 3}, {0, 3}};
  EXPECT_EQ(hud_->bossBar, expected);
}

TEST_F(MiniGamesTest, TheFlyBonusLevelSetsUpOnlyThroughItsIntroFadeAndCountsNoTimeInItsIntroFlight) {
  // The grid's name matches the one in the bonus sequence passed to Start; that is how the bonus
  // track finds its chunk.
  level_.Add(Record("NodeGrid", "bonus")
                 .Floats("Size", {10, 4})
                 .Floats("Nodes", {3, 2})
                 .Floats("AttachIn", {0, 0})
                 .Floats("AttachOut", {3, 0}));
  const Record withIntro = Record("MiniGameConfig", "FlyBonusLevelConfig")
                               .Text("MiniGameType", "Fly")
                               .Float("TimeLimit", 10000)
                               .Bool("UseIntroTransition", true)
                               .Float("IntroFadeDuration", 50)
                               .Float("CharacterIntroFlightDuration", 1000)
                               .Bool("UseCustomSpeed", true)
                               .Float("CustomSpeed", 10)
                               .Float("UpperBound", 3)
                               .Float("LowerBound", 2);
  const Record withoutIntro = Record("MiniGameConfig", "noIntro").Text("MiniGameType", "Fly").Float("TimeLimit", 10000);
  Start(LevelDefinition::kFinite, {withIntro, withoutIntro},
        std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("bonus")}));
  GameModeNormalSP& mode = *GameModeNormalSP::Instance();

  // Without its intro fade nothing of the set-up happens.
  {
    // Lives in its own block and is never given to the manager, so it is gone before the real
    // bonus level starts. The timer stays enabled and no ability event is sent, since both belong
    // to the set-up.
    MiniGameFlyBonusLevel bare(Config("noIntro"));
    bare.Begin();
    EXPECT_EQ(bare.state, MiniGameBase::kRunning);
    EXPECT_TRUE(mode.timerEnabled);
    EXPECT_TRUE(recorder_->events.empty());
  }

  Manager().SelectFlyBonusLevel();
  harness_.Frames(1);
  auto* fly = kiv::Cast<MiniGameFlyBonusLevel>(Manager().GetActive());
  ASSERT_NE(fly, nullptr);
  // One frame after the selection the set-up checked below is already complete, although the fade
  // is still running.
  EXPECT_EQ(fly->state, MiniGameBase::kIntro);
  EXPECT_FALSE(mode.timerEnabled);
  EXPECT_FALSE(mode.freezeTokens.empty());
  EXPECT_EQ(recorder_->events, std::vector<std::int32_t>{17}) << "EnterMiniGameFly";
  EXPECT_EQ(MgrGridNodeChunks::Instance()->GetCurrentTrackIndex(), 1u) << "the bonus track";
  ASSERT_TRUE(fly->introFlight);
  // The distance of 10 is the custom speed of 10 held for the intro flight of 1000 ms: 10 x 1 s.
  // The runner thus reaches targetX when the flight time is over.
  EXPECT_FLOAT_EQ(fly->startPoint[0], fly->targetX - 10.0f);
  EXPECT_EQ(Runner().clampHeight, 1);
  // Both bounds are positive distances from the flight height: UpperBound 3 is added and
  // LowerBound 2 is subtracted.
  EXPECT_FLOAT_EQ(Runner().maxHeight, fly->flightHeight + 3);
  EXPECT_FLOAT_EQ(Runner().minHeight, fly->flightHeight - 2);

  // The intro flight: held at the flight height, no time counted.
  harness_.Frames(20);
  // The fade and the intro flight end separately. The state is already running once the fade is
  // over, but introFlight stays set until the runner has passed targetX, and the clock waits for
  // that.
  EXPECT_EQ(fly->state, MiniGameBase::kRunning);
  EXPECT_TRUE(fly->introFlight);
  EXPECT_EQ(fly->runningTimeMs, 0u);
  EXPECT_FLOAT_EQ(Runner().Entity::GetPosition()[2], fly->flightHeight);
  // Past the first bonus chunk the runner has the controls and the time counts.
  const float past[3] = {fly->targetX + 1, 0, fly->flightHeight};
  // Moves the runner one unit beyond targetX instead of flying there. The height stays at the
  // flight height, so the height limits don't come into play.
  static_cast<Entity*>(&Runner())->SetPosition(past, 1);
  harness_.Frames(1);
  EXPECT_FALSE(fly->introFlight);
  EXPECT_EQ(MgrCharacterMain::Instance()->inputEnabled, 1);
  harness_.Frames(3);
  // Checks just that time has begun to count, as the exact amount depends on how long the harness
  // makes a frame.
  EXPECT_GT(fly->runningTimeMs, 0u);
}

TEST_F(MiniGamesTest, TheFlyBonusLevelSwitchesCameraBoostersBuddiesBackgroundAndHudForItsFlight) {
  level_.Add(Record("NodeGrid", "bonus")
                 .Floats("Size", {10, 4})
                 .Floats("Nodes", {3, 2})
                 .Floats("AttachIn", {0, 0})
                 .Floats("AttachOut", {3, 0}));
  level_.Add(Record("CameraGameplay", "bonusCamera"));
  level_.Add(Record("Background", "sky"));
  // Camera and Background refer by name to the two records added above. The outro fade is switched
  // on because the last part of the test looks at the level during its outro.
  const Record config = Record("MiniGameConfig", "FlyBonusLevelConfig")
                            .Text("MiniGameType", "Fly")
                            .Path("Camera", "bonusCamera")
                            .Path("Background", "sky")
                            .Float("TimeLimit", 10000)
                            .Bool("UseIntroTransition", true)
                            .Float("IntroFadeDuration", 50)
                            .Bool("UseOutroTransition", true)
                            .Float("OutroFadeDuration", 50)
                            .Float("CharacterIntroFlightDuration", 1000)
                            .Bool("UseCustomSpeed", true)
                            .Float("CustomSpeed", 10);
  Start(LevelDefinition::kFinite, {config}, std::make_shared<const ChunkSequence>(ChunkSequence{kiv::String("bonus")}));
  // References to the live lists, so each later check sees what has been added since.
  const std::vector<std::int32_t>& boosterStops = boosters_.stops;
  const std::vector<bool>& following = buddies_.following;
  // Switched on after Start, so the list holds what the bonus level does and not what the run's
  // start did.
  buddies_.recording = true;
  auto* cameras = kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  ASSERT_NE(cameras, nullptr);
  // The sequence camera is enabled first, so that the bonus level can be seen to turn it off.
  cameras->SetCameraAtPriority(CameraMgr::kSequenceLevel, true, 0);

  Manager().SelectFlyBonusLevel();
  harness_.Frames(1);
  auto* fly = kiv::Cast<MiniGameFlyBonusLevel>(Manager().GetActive());
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(boosterStops, std::vector<std::int32_t>{2});
  EXPECT_EQ(following, std::vector<bool>{false});
  EXPECT_EQ(harness_.Level().GetPostFXMaterial(), nullptr);
  EXPECT_EQ(fly->savedPostFx, nullptr) << "no post effect to keep";
  // The rig's side-box camera at the gameplay level, the sequence camera off; it holds still.
  SideBoxCamera* camera = fly->sideBoxCamera;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(cameras->GetSlot(CameraMgr::kGameplayLevel).camera, camera);
  EXPECT_FALSE(cameras->GetSlot(CameraMgr::kSequenceLevel).enabled);
  EXPECT_TRUE(camera->holdHorizontal);
  EXPECT_TRUE(camera->holdAll);
  ASSERT_NE(BackgroundManager::Instance(), nullptr);
  EXPECT_EQ(BackgroundManager::Instance()->GetActiveBackground(), harness_.Find<BackgroundEntity>("sky"));
  // The whole list is compared, so an extra HUD call or a changed order fails too.
  EXPECT_EQ(hud_->calls, (std::vector<std::string>{"CancelEndFade", "NoBoosterButtons", "EnterFlyBonusLevel"}));
  hud_->calls.clear();

  // Past the first bonus chunk: the camera follows along, the HUD's run widgets make way.
  harness_.Frames(5);
  const float past[3] = {fly->targetX + 1, 0, fly->flightHeight};
  static_cast<Entity*>(&Runner())->SetPosition(past, 1);
  harness_.Frames(1);
  ASSERT_FALSE(fly->introFlight);
  // The end of the intro flight releases holdHorizontal alone; holdAll stays set throughout the
  // test.
  EXPECT_FALSE(camera->holdHorizontal);
  EXPECT_TRUE(camera->holdAll);
  EXPECT_EQ(hud_->calls, (std::vector<std::string>{"NoGoalBars", "NoSkill", "BonusDistance"}));
  hud_->calls.clear();

  // The outro: the camera holds again and the widgets come back.
  fly->End();
  // No frame runs between End and these checks, so End itself must set the hold and bring the
  // widgets back. The booster buttons are not among the calls at this point.
  EXPECT_TRUE(camera->holdHorizontal);
  EXPECT_TRUE(camera->holdAll);
  EXPECT_EQ(hud_->calls, (std::vector<std::string>{"GoalBars", "Skill"}));
}

}  // namespace
