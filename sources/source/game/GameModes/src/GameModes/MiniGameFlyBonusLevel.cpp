/*
 * Turns the run into a timed flight over bonus chunks. OnStart saves the runner's speeds, builds
 * the chunks, freezes the run's countdown, switches cameras and places the runner short of the
 * first chunk. UpdateRunning first steers that approach at a fixed height, then opens the controls
 * and starts the bonus clock, and refreshes distance and timer on each call. OnOutroStart holds
 * the runner's input and the camera, and Finish returns the input. introFlight separates the
 * approach from the flight proper, and countingTime follows it.
 */
#include "GameModes/MiniGameFlyBonusLevel.h"

#include <algorithm>

#include "Characters/AbilitiesMgr.h"
#include "Characters/Ability.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Cameras/BaseCamera.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/CameraEntity.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/MiniGameConfigEntity.h"
#include "Entities/SideBoxCamera.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelGameMode.h"
#include "GameModes/CameraMgr.h"
#include "GameModes/GameModeNormalSP.h"
#include "Profile/MgrStatistics.h"
#include "mirel/Project.h"

namespace {

constexpr std::int32_t kStatScore = 0;
constexpr std::int32_t kStatBonusScore = 1;
constexpr std::int32_t kStatRings = 5;
constexpr std::int32_t kStatBonusLevels = 8;
constexpr std::int32_t kStatFlown = 12;

LevelGameModeGui* Hud() {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetGameModeGui() : nullptr;
}

CameraMgr* Cameras() {
  GameLevel* level = GameLevel::Current();
  return level ? kiv::Cast<CameraMgr>(level->GetCameraObserver()) : nullptr;
}

// The booster manager's stop of every booster for the bonus level.
constexpr std::int32_t kStopBoostersForBonus = 2;

// The entity a configuration's path names in the scene project, or null.
Entity* FindByPath(const mirel::Path& path) {
  if (path.components.Empty()) return nullptr;
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<Entity>(project->FindEntity(path)) : nullptr;
}

// The reset makes AddStat replace the value instead of piling onto it, which matters for the
// distance written on each frame.
void SetStat(MgrStatistics& stats, std::int32_t kind, float value) {
  stats.ResetStat(kind);
  stats.AddStat(kind, value);
}

}  // namespace

// The freeze token is given back here and not in Finish, so the countdown stays frozen until the
// mini-game is deleted. The frozen flag avoids removing a token that was never taken.
MiniGameFlyBonusLevel::~MiniGameFlyBonusLevel() {
  if (frozen) {
    if (GameModeNormalSP* mode = Mode()) mode->RemoveTimerFreeze(freezeToken);
  }
}

void MiniGameFlyBonusLevel::OnStart() {
  MiniGameBase::OnStart();
  Character* character = MainCharacter();
  if (character) {
    // Saved before the runner is given the flight speed below, which falls back to this value.
    savedForwardSpeed = character->velocity[0];
    savedVerticalSpeed = character->velocity[2];
  }
  GameModeNormalSP* mode = Mode();
  if (mode) mode->timerEnabled = false;
  CameraMgr* cameras = Cameras();
  // Read before the sequence camera is switched off further down; that switch is made only if the
  // camera was on.
  sequenceCameraWasEnabled = cameras && cameras->GetSlot(1).enabled;

  // The bonus chunks, built ahead of the runner; the activity window leaves them alone during the
  // intro flight.
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const MiniGameConfigEntity& config = GetConfig();
  // Stays null when no bonus chunk is loaded; the placement, the height limits and the start of
  // the intro flight are then left out.
  ChunkGridNode* first = nullptr;
  if (chunks) {
    float at[3] = {0, 0, 0};
    if (character) std::copy(character->Entity::GetPosition(), character->Entity::GetPosition() + 3, at);
    // The spawn point is an offset from the runner, or from the origin when there is no character.
    // With the runner at x 200 and an offset of 100, the track starts at x 300.
    for (int k = 0; k < 3; ++k) at[k] += config.spawnPoint[k];
    chunks->StartBonusTrack(at);
    chunks->activityUpdates = 0;
    if (!chunks->CurrentTrack().loaded.empty()) first = chunks->CurrentTrack().loaded.front();
  }

  if (MgrStatistics* stats = MgrStatistics::Instance()) {
    SetStat(*stats, kStatBonusLevels, 0.0f);
    stats->AddStat(kStatBonusLevels, 1.0f);
    stats->AddStat(kStatBonusScore, stats->GetStat(kStatScore));
    SetStat(*stats, kStatRings, 0.0f);
  }
  if (mode) {
    freezeToken = mode->AddTimerFreeze();
    frozen = true;
  }
  if (LevelGameModeGui* hud = Hud()) {
    hud->SetHudVisible(false, true);
    hud->CancelEndFade();
  }
  if (character) character->TriggerPendingSpringBoost();
  // The bonus level flies without the boosters and without the level's post effect.
  if (GameLevel* level = GameLevel::Current()) {
    level->Boosters().StopBoosters(kStopBoostersForBonus);
    savedPostFx = level->GetPostFXMaterial();
    if (savedPostFx) level->SetPostFX(nullptr);
  }

  if (cameras && sequenceCameraWasEnabled) cameras->SetCameraAtPriority(CameraMgr::kSequenceLevel, false, 0);
  // Stays null when the path names no camera rig or its camera is of another kind. The gameplay
  // camera is then left as it is, and the later holds are skipped.
  sideBoxCamera = nullptr;
  if (auto* rig = kiv::Cast<CameraEntity>(FindByPath(config.camera))) {
    BaseCamera* camera = rig->GetCamera();
    sideBoxCamera = camera ? kiv::Cast<SideBoxCamera>(camera) : nullptr;
  }
  if (cameras && sideBoxCamera) cameras->SetCameraAtPriorityChecked(CameraMgr::kGameplayLevel, sideBoxCamera, 0);

  const float speed = config.useCustomSpeed ? config.customSpeed : savedForwardSpeed;
  if (first) {
    const float* chunkAt = first->Entity::GetPosition();
    // Half the chunk's height above its position: at height 10, with 5 nodes of size 4, the flight
    // height is 10 + 4 * 5 * 0.5 = 20.
    flightHeight = chunkAt[2] + first->size[1] * first->nodes[1] * 0.5f;
    targetX = chunkAt[0];
    // Set back by the distance flown during the intro, whose duration is in milliseconds. For a
    // chunk at x 300, 2000 ms and a speed of 15, the start is 300 - 2000 * 15 / 1000 = 270.
    startPoint[0] = chunkAt[0] - config.characterIntroFlightDuration * speed / 1000.0f;
    startPoint[1] = chunkAt[1];
    startPoint[2] = flightHeight;
    if (character) {
      static_cast<Entity*>(character)->SetPosition(startPoint, 1);
      character->velocity[0] = speed;
      character->clampHeight = 1;
      // Both bounds are distances from the flight height, not absolute heights: at 20, with an
      // upper bound of 6 and a lower of 4, the runner stays between 16 and 26.
      character->maxHeight = flightHeight + config.upperBound;
      character->minHeight = flightHeight - config.lowerBound;
    }
    introFlight = true;
  }
  // The camera holds still while the runner flies into view.
  if (sideBoxCamera) {
    // The snap must follow the move to the start point; otherwise the held view would be the one
    // around the runner's old place.
    sideBoxCamera->SnapToTarget();
    sideBoxCamera->holdHorizontal = true;
    sideBoxCamera->holdAll = true;
  }
  if (character && character->abilities) character->abilities->RequestAbility(AbilityEvent::EnterMiniGameFly);
  if (GameLevel* level = GameLevel::Current()) level->Buddies().SetBuddiesFollowing(false);
  // The approach must not use up the time limit, so the clock waits until UpdateRunning sees the
  // runner arrive.
  countingTime = false;
  if (auto* background = kiv::Cast<BackgroundEntity>(FindByPath(config.background))) {
    if (BackgroundManager* backgrounds = BackgroundManager::Instance()) backgrounds->SetActiveBackground(background);
  }
  if (character && chunks) {
    const ChunkGridNode* current = chunks->GetCurrentChunk();
    character->breakablesInChunk = current && current->hasBreakables ? 1 : 0;
  }
  if (LevelGameModeGui* hud = Hud()) {
    hud->ShowBoosterButtons(false);
    hud->EnterFlyBonusLevel();
  }
}

void MiniGameFlyBonusLevel::UpdateRunning(std::uint32_t) {
  Character* character = MainCharacter();
  if (introFlight && character) {
    const float* at = character->Entity::GetPosition();
    // Until the target is reached, only the height and vertical speed are overridden; the forward
    // position is left to the runner's own speed. Reaching targetX exactly counts as arrival.
    if (at[0] < targetX) {
      const float held[3] = {at[0], at[1], flightHeight};
      static_cast<Entity*>(character)->SetPosition(held, 1);
      character->velocity[2] = 0.0f;
    } else {
      // Clearing the flag makes the handover below happen once, after which the runner's height is
      // no longer forced.
      introFlight = false;
      if (sideBoxCamera) sideBoxCamera->holdHorizontal = false;
      if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->inputEnabled = 1;
      if (LevelGameModeGui* hud = Hud()) {
        hud->SetHudVisible(true, false);
        hud->SetGoalBarsVisible(false);
        hud->SetSkillWidgetsVisible(false);
        hud->EnterBonusDistanceMode();
      }
      // From the next update on, the base class adds frame time and the limit can be reached.
      countingTime = true;
      // Lifts the stop set in OnStart, so the chunks' activity window works again for the flight.
      if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->activityUpdates = 1;
    }
  }
  if (character) {
    // The distance is measured from the start point, so it includes the approach: from 270, a
    // position of 345 gives 75. A runner behind the start counts as 0.
    if (MgrStatistics* stats = MgrStatistics::Instance())
      SetStat(*stats, kStatFlown, std::max(character->Entity::GetPosition()[0] - startPoint[0], 0.0f));
  }
  if (LevelGameModeGui* hud = Hud()) {
    // The base class adds the frame's time before this call, so the running time can pass the
    // limit. At 1008 of 1000 the unsigned subtraction would wrap to a huge number; the test shows
    // 0 instead.
    const std::uint32_t left = timeLimitMs > runningTimeMs ? timeLimitMs - runningTimeMs : 0u;
    hud->SetTimer(static_cast<std::int32_t>(left), false);
  }
}

// Frames of the outro still reach UpdateRunning, so the runner's vertical speed and input are
// stopped here to keep the flight level under the fade.
void MiniGameFlyBonusLevel::OnOutroStart() {
  if (Character* character = MainCharacter()) character->velocity[2] = 0.0f;
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->inputEnabled = 0;
  if (sideBoxCamera) {
    sideBoxCamera->holdHorizontal = true;
    sideBoxCamera->holdAll = true;
  }
  if (LevelGameModeGui* hud = Hud()) {
    hud->SetGoalBarsVisible(true);
    hud->SetSkillWidgetsVisible(true);
    hud->SetHudVisible(false, false);
  }
}

// The base class restores the HUD timers first; then the runner is asked for its win ability and
// the input switched off for the outro comes back.
void MiniGameFlyBonusLevel::Finish() {
  MiniGameBase::Finish();
  Character* character = MainCharacter();
  if (character && character->abilities) character->abilities->RequestAbility(AbilityEvent::LevelWon);
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->inputEnabled = 1;
}
