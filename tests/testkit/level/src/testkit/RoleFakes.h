#pragma once
// Fakes of the roles, for tests: the level's boosters, buddies, runner, screens and game time (a
// harness's levels take them through LevelHarness::UseBoosters, UseBuddies, UseRunner, UseScreens
// and UseTime), the HUD and buddies a booster manager is made with, and the run's rules passed
// through to the game's with what a test fakes (LevelHarness::UseMode). Each answers as a game
// without that part would, without the null objects' log line; tests override or read what they
// need. The level's content and run records are stood in for by wrappers around the composed ones
// (LevelHarness::UseContent, UseRecords): a test overrides the calls it steers and the rest reach
// the real service.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Enemies/BossAnimator.h"
#include "Entities/Runner.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/HudControl.h"
#include "GameLevel/LevelAssembly.h"
#include "GameLevel/LevelContent.h"
#include "GameLevel/RunMode.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/RunScreens.h"
#include "Profile/LevelRunInfo.h"
#include "Screens/ScreenManager.h"

namespace testkit {

// Boosters that never run: no booster is active, manual or spawnable, no text names a type, and
// what the level asks of them changes nothing.
class QuietBoosters : public BoosterControl {
 public:
  void Update(std::uint32_t) override {}
  bool HasActiveBooster(std::int32_t) const override { return false; }
  bool IsManualBooster(std::int32_t) const override { return false; }
  std::vector<Icon> SpawnableBoosterIcons() const override { return {}; }
  bool ParseBoosterType(const kiv::String&, std::int32_t&) const override { return false; }
  bool SkillBoosterType(DataEntity&, std::int32_t&) const override { return false; }
  void AddEquippedBooster(std::int32_t, bool) override {}
  void ActivateBooster(std::int32_t, std::int32_t, float) override {}
  void UseSpringCharge() override {}
  void RenewReviveInvincibility(float) override {}
  void StopBoosters(std::int32_t) override {}
  void SetBoostersEnabled(bool) override {}
  void ClearSkill() override {}
};

// The HUD's booster buttons, timer and end fade, recorded instead of shown; a run gets no HUD
// (tests that want one override MakeGameModeGui), and the fade is opaque when fadeOpaque says so.
class RecordingHud : public HudControl {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&, const LevelServices&) override { return nullptr; }
  void RefreshBoosterButtons() override { ++refreshes; }
  void UpdateBoosterButtons(bool allowed) override { buttonsAllowed.push_back(allowed); }
  void BeginEndFade() override { ++endFades; }
  bool IsFadeOpaque() const override { return fadeOpaque; }
  void ShowBossHealth(std::uint32_t health, std::uint32_t lives) override { bossHealth.emplace_back(health, lives); }
  void SetBoosterTimerVisible(bool visible) override { timerVisible = visible; }
  void SetBoosterTimer(const float position[3], float progress) override {
    std::copy(position, position + 3, timerPosition);
    timerProgress = progress;
  }

  int refreshes = 0;
  bool timerVisible = false;
  float timerProgress = -1.0f;
  float timerPosition[3] = {0, 0, 0};
  std::vector<bool> buttonsAllowed;
  int endFades = 0;
  bool fadeOpaque = false;
  // The boss bar's health and lives, in the order shown.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bossHealth;
};

// A HUD whose runs each get a new T (a test's LevelGameModeGui, made without arguments); the latest
// is `made`, whose boss bar is built anew as the game's HUD builds it.
template <class T>
class HudMaking : public RecordingHud {
 public:
  std::unique_ptr<LevelGameModeGui> MakeGameModeGui(LevelGameMode&, const LevelServices&) override {
    auto hud = std::make_unique<T>();
    made = hud.get();
    return hud;
  }
  void ShowBossHealth(std::uint32_t health, std::uint32_t lives) override {
    RecordingHud::ShowBossHealth(health, lives);
    if (made)
      made->RebuildBossLifeBar(static_cast<std::uint8_t>(std::min(health, 255u)),
                               static_cast<std::uint8_t>(std::min(lives, 255u)));
  }

  T* made = nullptr;
};

// Buddies that are never there: no ability is active or fires, no clone class, no shield, and the
// level's buddies steps do nothing. Tests override what they need.
class QuietBuddies : public BuddyControl {
 public:
  void PrepareBuddies() override {}
  void UpdateBuddies(std::uint32_t) override {}
  void ActivateTeamBuddies() override {}
  void SetBuddiesFollowing(bool) override {}
  kiv::TypeId BuddyCloneType() const override { return nullptr; }
  bool IsAbilityEffective(std::int32_t) override { return false; }
  bool TryShield(Character&, GameEntity*) override { return false; }
  bool ActiveAbility(std::int32_t, GameEntity*&, bool&, Entity*&) override { return false; }
  void ShowMagnetEffect(GameEntity*, bool) override {}
  bool MagnetRadiusAbility(float&, std::function<void()>&) override { return false; }
  bool EndRunningLastDash() override { return false; }
  BuddyAbility* LengthenBooster(std::int32_t, float&) override { return nullptr; }
  void ReleaseBuddyAbility(BuddyAbility*) override {}
};

// Buddies that lengthen a booster by lengthenSeconds with the ability `lengthening` (null: none
// fires), recording the ability types asked for and the abilities released.
class RecordingBuddies : public QuietBuddies {
 public:
  BuddyAbility* LengthenBooster(std::int32_t abilityType, float& seconds) override {
    asked.push_back(abilityType);
    if (lengthening) seconds = lengthenSeconds;
    return lengthening;
  }
  void ReleaseBuddyAbility(BuddyAbility* ability) override { released.push_back(ability); }

  BuddyAbility* lengthening = nullptr;
  float lengthenSeconds = 0.0f;
  std::vector<std::int32_t> asked;
  std::vector<BuddyAbility*> released;
};

// The level's content, every call passed to another one (the harness's composed content); tests
// override the calls they steer.
class ContentOver : public LevelContent {
 public:
  explicit ContentOver(LevelContent& content) : content_(content) {}
  DataEntity* CreateEntity(const EntityTemplate& entityTemplate) override {
    return content_.CreateEntity(entityTemplate);
  }
  bool Deactivate(Entity* entity) override { return content_.Deactivate(entity); }
  kiv::TypeId ParticleSystemType() const override { return content_.ParticleSystemType(); }
  bool HasLevelDefinition() const override { return content_.HasLevelDefinition(); }
  void ReturnReleased() override { content_.ReturnReleased(); }
  void DestroyAllPools() override { content_.DestroyAllPools(); }
  bool GlobalGravity(float gravity[3]) const override { return content_.GlobalGravity(gravity); }
  bool CullRadius(Entity* entity, float& radius) const override { return content_.CullRadius(entity, radius); }
  bool CullKeepsUpdate(Entity* entity) const override { return content_.CullKeepsUpdate(entity); }
  void UpdateChunkActivity(float trackedX) override { content_.UpdateChunkActivity(trackedX); }
  bool MainCharacterX(float& x) const override { return content_.MainCharacterX(x); }
  void RunLevelScriptInitialize() override { content_.RunLevelScriptInitialize(); }
  void RestoreLevelBackground() override { content_.RestoreLevelBackground(); }
  void ReleaseCollectibleIcons() override { content_.ReleaseCollectibleIcons(); }
  bool RenderBackgroundLayers() override { return content_.RenderBackgroundLayers(); }
  void RenderBackground() override { content_.RenderBackground(); }
  kiv::scene::Camera* ShadowCamera(kiv::video::LightData* light) const override { return content_.ShadowCamera(light); }
  bool LevelDepthOfField(float& focusCenter, float& focusHalf) const override {
    return content_.LevelDepthOfField(focusCenter, focusHalf);
  }
  void AdvancePostEffectStack(std::uint32_t ms) override { content_.AdvancePostEffectStack(ms); }
  bool PostEffectStackTexture(std::shared_ptr<kiv::video::Texture>& texture) const override {
    return content_.PostEffectStackTexture(texture);
  }

 private:
  LevelContent& content_;
};

// Run records, every call passed to other ones (the harness's composed records); tests override
// the calls they steer.
class RecordsOver : public RunRecords {
 public:
  explicit RecordsOver(RunRecords& records) : records_(records) {}
  void ResetRunRecords() override { records_.ResetRunRecords(); }
  void ResetRunInfo() override { records_.ResetRunInfo(); }
  const LevelDefinition* CurrentLevelDefinition() const override { return records_.CurrentLevelDefinition(); }
  std::shared_ptr<const ChunkSequence> FindSequence(const kiv::String& name) const override {
    return records_.FindSequence(name);
  }
  bool AllMissionsCompleted() const override { return records_.AllMissionsCompleted(); }
  bool CurrentZoneIndex(std::int32_t& zone) const override { return records_.CurrentZoneIndex(zone); }
  float RunStatistic(std::int32_t kind) const override { return records_.RunStatistic(kind); }
  void AddStat(std::int32_t kind, float amount) override { records_.AddStat(kind, amount); }
  void SetRunStatistic(std::int32_t kind, float value) override { records_.SetRunStatistic(kind, value); }
  void EarnCurrency(std::int32_t currency, std::int32_t amount, std::int32_t reason) override {
    records_.EarnCurrency(currency, amount, reason);
  }
  void AddSpecialRings(std::uint32_t score) override { records_.AddSpecialRings(score); }
  void AddBoosterReward(std::int32_t boosterType) override { records_.AddBoosterReward(boosterType); }

 private:
  RunRecords& records_;
};

// Run records that read the player's progress from other records (the harness's composed ones) and
// keep what the run is credited with: the statistics (RunStatistic reads them back), every addition
// in order, the currency earned, the special rings, the booster rewards and the resets.
class RecordingRunRecords : public RecordsOver {
 public:
  using RecordsOver::RecordsOver;
  void ResetRunRecords() override { ++recordResets; }
  void ResetRunInfo() override { ++infoResets; }
  float RunStatistic(std::int32_t kind) const override {
    const auto found = stats.find(kind);
    return found == stats.end() ? 0.0f : found->second;
  }
  void AddStat(std::int32_t kind, float amount) override {
    added.emplace_back(kind, amount);
    stats[kind] += amount;
  }
  void SetRunStatistic(std::int32_t kind, float value) override { stats[kind] = value; }
  void EarnCurrency(std::int32_t currency, std::int32_t amount, std::int32_t reason) override {
    earnings.emplace_back(currency, amount, reason);
  }
  void AddSpecialRings(std::uint32_t score) override { specialRings += score; }
  void AddBoosterReward(std::int32_t boosterType) override { boosterRewards.push_back(boosterType); }

  std::map<std::int32_t, float> stats;
  std::vector<std::pair<std::int32_t, float>> added;
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> earnings;
  std::uint32_t specialRings = 0;
  std::vector<std::int32_t> boosterRewards;
  int recordResets = 0;
  int infoResets = 0;
};

// The game's screens, recorded instead of made: the revive offers, the result screens' tap flags,
// the tutorial's closing pop-ups, the pause menus' result holders, the reward notices, the
// tutorial's calls (as text) and the gift pop-ups. The makers make no screen (tests that want one
// override them); a pop-up is open while openScreens lists its (kind, layer).
class RecordingScreens : public RunScreens {
 public:
  void OpenRevivePopUp(const ReviveOffer& offer) override { offers.push_back(offer); }
  std::shared_ptr<ScreenBase> MakeResultScreen(bool tapped) override {
    resultTaps.push_back(tapped);
    return nullptr;
  }
  std::shared_ptr<ScreenBase> MakeTutorialBasicFlowPopUp() override {
    ++tutorialBasicFlowPopUps;
    return nullptr;
  }
  std::shared_ptr<ScreenBase> MakePauseMenu(std::shared_ptr<std::int32_t> result) override {
    pauseResults.push_back(std::move(result));
    return nullptr;
  }
  std::shared_ptr<ScreenBase> MakeCharacterReveal(std::int32_t characterId) override {
    reveals.push_back(characterId);
    return nullptr;
  }
  std::shared_ptr<ScreenBase> MakeRewardList(const std::vector<RewardData>& rewards) override {
    rewardLists.push_back(rewards);
    return nullptr;
  }
  void ShowTutorialPopUp(const kiv::String& id) override { tutorial.push_back("pop-up " + std::string(id.View())); }
  void ShowBoosterTutorialPopUp(const kiv::String& id, std::uint32_t count, float value) override {
    tutorial.push_back("booster pop-up " + std::string(id.View()) + " " + std::to_string(count) + " " +
                       std::to_string(value));
  }
  void HideTutorialPopUp() override { tutorial.push_back("hide"); }
  void ShowTapHint() override { tutorial.push_back("tap hint"); }
  void StartGimmickChapter(const kiv::String& name) override {
    tutorial.push_back("chapter " + std::string(name.View()));
  }
  bool IsPopUpOpen(std::int32_t kind, std::int32_t layer) const override {
    return std::find(openScreens.begin(), openScreens.end(), std::make_pair(kind, layer)) != openScreens.end();
  }
  // A plain screen stands for the pop-up; it closes at once unless holdPopUps (then
  // ClosePopUps closes every one so far).
  std::shared_ptr<ScreenBase> MakeGiftPopUp(const std::shared_ptr<CCGift>& gift, bool isProgressReset) override {
    gifts.push_back(gift);
    resetPopUps += isProgressReset ? 1 : 0;
    return std::make_shared<ScreenBase>();
  }
  kiv::ScopedConnection ConnectPopUpClosed(const std::shared_ptr<ScreenBase>&, std::function<void()> handler) override {
    if (!holdPopUps) {
      handler();
      return {};
    }
    return closed_.Connect(std::move(handler));
  }
  void ClosePopUps() { closed_.Emit(); }

  std::vector<ReviveOffer> offers;
  std::vector<bool> resultTaps;
  int tutorialBasicFlowPopUps = 0;
  std::vector<std::shared_ptr<std::int32_t>> pauseResults;
  std::vector<std::int32_t> reveals;
  std::vector<std::vector<RewardData>> rewardLists;
  std::vector<std::string> tutorial;
  std::vector<std::pair<std::int32_t, std::int32_t>> openScreens;
  std::vector<std::shared_ptr<CCGift>> gifts;
  int resetPopUps = 0;
  bool holdPopUps = false;

 private:
  kiv::Signal<> closed_;
};

// The game's time, recorded: its speed is `scale`; a ramp is taken only when forced or while the
// game accepts changes (recorded as target and start, a start other than 0 taken at once), as the
// game does. The scripts' speed calls, the cinematic flags, the sounds, the overlay pauses and the
// save resets are recorded; the reset gift flag is taken once. The levels the loading screen hands
// it are held until the next reset of the classes.
class RecordingTime : public GameTime {
 public:
  float TimeScale() const override { return scale; }
  void SetTimeScale(std::int32_t, bool force, float target, float start) override {
    if (!accepts && !force) return;
    ramps.emplace_back(target, start);
    if (start != 0.0f) scale = start;
  }
  bool AcceptsTimeScale() const override { return accepts; }
  void SetAcceptsTimeScale(bool value) override { accepts = value; }
  void PlaySound(const kiv::String& name) override { sounds.emplace_back(name.View()); }
  bool IsTimeSpeedChanging() const override { return speedChanging; }
  void SetSlowMotionScale(float value) override { slowMotionScales.push_back(value); }
  void StopSlowMotion(std::int32_t transitionMs) override { slowMotionStops.push_back(transitionMs); }
  void TimeOverride(float value, std::uint32_t durationMs) override { overrides.emplace_back(value, durationMs); }
  void SetCinematic(bool on) override { cinematic.push_back(on); }
  void SetOverlayPause() override { ++overlayPauses; }
  void RequestSaveReset() override { ++saveResets; }
  bool TakeResetGiftFlag() override { return std::exchange(resetGiftFlag, false); }
  bool ResetClasses() override {
    ++resets;
    held.reset();
    return true;
  }
  void HoldLevel(std::unique_ptr<GameLevel> level) override { held = std::move(level); }

  float scale = 1.0f;
  bool accepts = true;
  std::vector<std::pair<float, float>> ramps;  // (target, start)
  std::vector<std::string> sounds;
  bool speedChanging = false;
  std::vector<float> slowMotionScales;
  std::vector<std::int32_t> slowMotionStops;
  std::vector<std::pair<float, std::uint32_t>> overrides;
  std::vector<bool> cinematic;
  int overlayPauses = 0;
  int saveResets = 0;
  bool resetGiftFlag = false;
  int resets = 0;
  std::unique_ptr<GameLevel> held;
};

// Run rules without game modes: no game mode, camera manager, mini-game or boss; what the level
// tells them changes nothing; the pause menu may open (a level without any of it).
class QuietMode : public RunMode {
 public:
  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override { return nullptr; }
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel&) override { return nullptr; }
  bool MiniGameAllowsDepthOfField() const override { return true; }
  bool RunEndPending() const override { return false; }
  void DeclineRevive(std::int32_t) override {}
  std::int32_t AddTimerFreeze() override { return 0; }
  void RemoveTimerFreeze(std::int32_t) override {}
  void ResetRunGenerator() override {}
  void ActivateGameplayCamera() override {}
  bool GameModeSlotEnabled() const override { return true; }
  std::int32_t GoalsMode() const override { return 0; }
  bool IsLevelCameraEnabled(std::int32_t) const override { return false; }
  void SetLevelCamera(std::int32_t, bool, std::int32_t) override {}
  void StopSideCameraFollow() override {}
  void ResetSideCameraFollow() override {}
  bool MiniGameState(std::int32_t&) const override { return false; }
  bool MiniGameRunning() const override { return false; }
  bool FlyBonusLevelRunning() const override { return false; }
  void StartFlyBonusLevel() override {}
  void HideMiniGameFade() override {}
  BossEnemyEntity* CurrentBoss() const override { return nullptr; }
  bool BossHealth(std::uint32_t&, std::uint32_t&) const override { return false; }
  void BossDying() override {}
  void BossDefeated() override {}
};

// The run's rules of the game (the mode it wraps, e.g. a harness's Services().Mode()), passed
// through call by call; a test overrides what it fakes or records and the rest stays the game's.
class PassThroughMode : public RunMode {
 public:
  explicit PassThroughMode(RunMode& game) : game_(game) {}

  std::unique_ptr<LevelCameraObserver> MakeCameraObserver() override { return game_.MakeCameraObserver(); }
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) override { return game_.MakeGameMode(level); }
  bool MiniGameAllowsDepthOfField() const override { return game_.MiniGameAllowsDepthOfField(); }
  bool RunEndPending() const override { return game_.RunEndPending(); }
  void DeclineRevive(std::int32_t kind) override { game_.DeclineRevive(kind); }
  std::int32_t AddTimerFreeze() override { return game_.AddTimerFreeze(); }
  void RemoveTimerFreeze(std::int32_t token) override { game_.RemoveTimerFreeze(token); }
  void ResetRunGenerator() override { game_.ResetRunGenerator(); }
  void ActivateGameplayCamera() override { game_.ActivateGameplayCamera(); }
  bool GameModeSlotEnabled() const override { return game_.GameModeSlotEnabled(); }
  std::int32_t GoalsMode() const override { return game_.GoalsMode(); }
  bool IsLevelCameraEnabled(std::int32_t level) const override { return game_.IsLevelCameraEnabled(level); }
  void SetLevelCamera(std::int32_t level, bool enabled, std::int32_t blendMs) override {
    game_.SetLevelCamera(level, enabled, blendMs);
  }
  void StopSideCameraFollow() override { game_.StopSideCameraFollow(); }
  void ResetSideCameraFollow() override { game_.ResetSideCameraFollow(); }
  bool MiniGameState(std::int32_t& state) const override { return game_.MiniGameState(state); }
  bool MiniGameRunning() const override { return game_.MiniGameRunning(); }
  bool FlyBonusLevelRunning() const override { return game_.FlyBonusLevelRunning(); }
  void StartFlyBonusLevel() override { game_.StartFlyBonusLevel(); }
  void HideMiniGameFade() override { game_.HideMiniGameFade(); }
  BossEnemyEntity* CurrentBoss() const override { return game_.CurrentBoss(); }
  bool BossHealth(std::uint32_t& full, std::uint32_t& left) const override { return game_.BossHealth(full, left); }
  void BossDying() override { game_.BossDying(); }
  void BossDefeated() override { game_.BossDefeated(); }

 protected:
  RunMode& game_;
};

// The game's run rules but for the game mode of each run: `make` makes it (a maker answering null:
// the run has none; no maker: no run has one).
class GameModeMaking : public PassThroughMode {
 public:
  using Maker = std::function<std::unique_ptr<LevelGameMode>(GameLevel& level)>;
  GameModeMaking(RunMode& game, Maker make) : PassThroughMode(game), make_(std::move(make)) {}
  std::unique_ptr<LevelGameMode> MakeGameMode(GameLevel& level) override { return make_ ? make_(level) : nullptr; }

 private:
  Maker make_;
};

// A runner without a main character: every question answers as if there were none, and every
// request is dropped. Tests override what their fake runner answers or records.
class NoRunner : public Runner {
 public:
  GameEntity* MainCharacter() const override { return nullptr; }
  bool X(float&) const override { return false; }
  bool Position(float[3]) const override { return false; }
  bool Speed(float&) const override { return false; }
  bool Velocity(float[3]) const override { return false; }
  bool ForwardSpeed(float&, bool&) const override { return false; }
  bool JumpTargetOffset(float[3]) const override { return false; }
  State CurrentState() const override { return State::kNone; }
  void PlaceAtStart() override {}
  void SetChunkWow(bool) override {}
  void SetChunkHasBreakables(bool) override {}
  void SetEnemiesInChunk(bool) override {}
  bool ArmRunCountdown() override { return false; }
  bool IsImmune() const override { return false; }
  void RequestContact(std::unique_ptr<Parameters>, std::uint8_t) override {}
  void ConnectLife(std::function<void()>, std::function<void()>, kiv::ScopedConnectionList&) override {}
  std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity&, const kiv::String&, const kiv::String&) override {
    return nullptr;
  }
  void RequestAbility(std::int32_t) override {}
  void RequestPathRide(std::int32_t, const PathRide&) override {}
  void RequestLaunch(std::int32_t, const Launch&) override {}
  void RequestBounce(std::int32_t, std::unique_ptr<Parameters>) override {}
  void RequestCannon(std::int32_t, const Cannon&) override {}
  bool IsDying(GameEntity&) const override { return false; }
  void RequestBreak(GameEntity&, std::unique_ptr<BreakableParameters>) override {}
  bool BreakerSpeeds(GameEntity&, float&, float&) const override { return false; }
};

// A runner that only has an x (the point the chunk streaming, the collectibles and the enemies
// follow): the value of the float it is made with, read at each question.
class RunnerAtX : public NoRunner {
 public:
  explicit RunnerAtX(const float& x) : x_(x) {}
  bool X(float& at) const override {
    if (!present) return false;
    at = x_;
    return true;
  }

  // Whether there is a main character to answer for.
  bool present = true;

 private:
  const float& x_;
};

// The roles of a level a test makes by hand: every role quiet (content, assembly and run records are
// their null objects), but for the boosters, HUD and run rules the test hands in, and the runner and
// buddies when it hands them (else a runner without a main character and quiet buddies).
class BareRoles {
 public:
  LevelServices With(BoosterControl& boosters, HudControl& hud, RunMode& mode, Runner* runner = nullptr,
                     BuddyControl* buddies = nullptr) {
    return LevelServices{boosters,
                         hud,
                         content_,
                         assembly_,
                         records_,
                         screens_,
                         time_,
                         mode,
                         buddies ? *buddies : buddies_,
                         runner ? *runner : runner_};
  }

 private:
  NullLevelContent content_;
  NullLevelAssembly assembly_;
  NullRunRecords records_;
  RecordingScreens screens_;
  RecordingTime time_;
  QuietBuddies buddies_;
  NoRunner runner_;
};

// A bare level for tests of entities and managers made without a harness that reach the level's
// roles: the runner and buddies given (quiet buddies when none), quiet boosters and run rules, a
// recording HUD, and the rest of BareRoles. It is the current level from its construction to its
// destruction.
class BareLevel {
 public:
  explicit BareLevel(Runner& runner, BuddyControl* buddies = nullptr)
      : level_(std::make_unique<GameLevel>(roles_.With(boosters_, hud_, mode_, &runner, buddies), nullptr, true)) {}
  BareLevel(Runner& runner, BuddyControl& buddies) : BareLevel(runner, &buddies) {}

  GameLevel& Level() { return *level_; }

 private:
  BareRoles roles_;
  QuietBoosters boosters_;
  RecordingHud hud_;
  QuietMode mode_;
  std::unique_ptr<GameLevel> level_;
};

}  // namespace testkit
