/*
 * Runs a timed-touch jump as a small state machine over jumpState and waiting. Entry connects to
 * the HUD's action signal and starts the wait; a touch or the exit ends it, sets the outcome and
 * calls Resolve, which reads jumpState and posts either the launch or the missed jump. The success
 * trigger serves only as a position and width to compare the runner with, so it is kept inactive.
 * Clearing waiting before Resolve gives each entry a single outcome.
 */
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpPanel.h"

#include "Entities/Base/Parameters.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/LevelDef.h"
#include "Entities/Marker.h"
#include "Entities/Runner.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "core/Quaternion.h"
#include "mirel/EntityParamReader.h"

const kiv::String GimmickEntityJumpPanel::kUnsuccessfulJumpTargetMarker = "UnsuccessfulJumpTargetMarker";
const kiv::String GimmickEntityJumpPanel::kOnSuccessful = "OnSuccessful";

namespace {

// The turn from the panel's launch frame to the flight's.
constexpr float kLaunchTurn[4] = {0.49999997f, 0.49999997f, 0.49999997f, -0.49999997f};

// The HUD's action signal of the current level, or null when there is no HUD to wait on.
kiv::Signal<>* ActionSignal() {
  GameLevel* level = GameLevel::Current();
  LevelGameModeGui* hud = level ? level->GetGameModeGui() : nullptr;
  return hud ? hud->GetActionSignal() : nullptr;
}

}  // namespace

GimmickEntityJumpPanel::~GimmickEntityJumpPanel() {
  // The action listener captures this, so it is cut before the members go.
  GimmickEntityJumpPanel::DisconnectTriggers();
  scriptBinding.reset();
}

void GimmickEntityJumpPanel::OnCreated() {
  TriggerEntity* source = definition ? definition->trigger : nullptr;
  // Drops the trigger of an earlier creation, so that a repeated one does not leave two attached.
  DropPart(successTrigger);
  if (source) {
    const float* sourcePosition = source->Entity::GetPosition();
    const float* definitionPosition = definition->Entity::GetPosition();
    // The offset from the definition to its trigger, reused as the offset from the panel: a
    // trigger at x 12 on a definition at x 10 gives 2.
    for (int i = 0; i < 3; ++i) successTriggerPosition[i] = sourcePosition[i] - definitionPosition[i];
    float rotation[4];
    kiv::Quaternion::Multiply(definition->Entity::GetRotation(), source->Entity::GetRotation(), rotation);
    successTrigger = new TriggerEntity(source->GetTemplate());
    successTrigger->Create(source);
    // It only marks where a touch succeeds: it pairs with nobody and stays out of the world.
    successTrigger->clientsMask = 0;
    successTrigger->Deactivate();
    AttachPart(*successTrigger, successTriggerPosition, rotation);
  }
  unsuccessfulTargetMarker = nullptr;
  EntityParamReader::ReadRef(*this, unsuccessfulTargetMarker, kUnsuccessfulJumpTargetMarker);
  scriptBinding.reset();
  GameLevel* level = GameLevel::Current();
  // Without a binding a successful jump still launches; only the script call is skipped.
  if (definition && successTrigger && level && level->GetLuaVM()) {
    scriptBinding = std::make_unique<ScriptRunner>(successTrigger, level->GetLuaVM());
    LevelDef::GenerateScriptGlue(*scriptBinding, definition, successTrigger, {});
  }
  GimmickEntity::OnCreated();
  // Done after the gimmick's creation, which makes the first trigger. With the flags left set,
  // later entries could go unreported.
  if (trigger) {
    trigger->fireOnce = 0;
    trigger->fired = 0;
  }
}

bool GimmickEntityJumpPanel::Activate() {
  const bool done = GimmickEntity::Activate();
  // The gimmick's activation can wake the success trigger with the other parts, so it is put back
  // to sleep afterwards.
  if (successTrigger) successTrigger->Deactivate();
  return done;
}

void GimmickEntityJumpPanel::DisconnectTriggers() {
  GimmickEntity::DisconnectTriggers();
  actionConnection.Disconnect();
}

void GimmickEntityJumpPanel::OnTriggerEnter(GameEntity* entity) {
  GimmickEntity::OnTriggerEnter(entity);
  kiv::Signal<>* action = ActionSignal();
  if (action) actionConnection = action->Connect([this] { OnActionTouched(); });
  // A miss is the outcome until a touch proves otherwise.
  jumpState = kUnsuccessful;
  waiting = 1;
  if (Runner* runner = LevelRunner()) runner->RequestAbility(kEnterRequest);
  if (!action) {
    // No HUD: no touch can come.
    waiting = 0;
    Resolve();
  }
}

void GimmickEntityJumpPanel::OnActionTouched() {
  // A touch after the outcome is settled is ignored, so one entry cannot post two jumps.
  if (!waiting) return;
  waiting = 0;
  jumpState = kUnsuccessful;
  float runner[3];
  const Runner* level = LevelRunner();
  if (successTrigger && level && level->Position(runner)) {
    const float x = successTrigger->Entity::GetPosition()[0];
    const float w = successTrigger->Entity::GetScale()[0];
    // Only x counts, and the bounds are excluded: with x 10 and scale 1.5 the runner must be
    // between 8.5 and 11.5, and exactly 8.5 is a miss.
    if (x - w < runner[0] && runner[0] < x + w) jumpState = kSuccessful;
  }
  Resolve();
}

void GimmickEntityJumpPanel::OnTriggerExit(GameEntity* entity) {
  GimmickEntity::OnTriggerExit(entity);
  DisconnectTriggers();
  // After a touch waiting is already 0, so the exit only returns the panel to idle. jumpState is
  // cleared last because Resolve reads it.
  if (waiting) {
    jumpState = kUnsuccessful;
    waiting = 0;
    Resolve();
  }
  jumpState = kIdle;
}

void GimmickEntityJumpPanel::Resolve() {
  DisconnectTriggers();
  GameLevel* level = GameLevel::Current();
  const float* position = Entity::GetPosition();
  if (jumpState == kSuccessful) {
    if (scriptBinding) scriptBinding->CallFunction(kOnSuccessful);
    const auto* record = KindRecord<GimmickDefSpecificationJumpPanel>();
    Runner::Launch launch;
    float height[3] = {0, 0, 0};
    if (level) level->Runner().JumpTargetOffset(height);
    const float up[3] = {0, 0, Entity::GetScale()[2]};
    float half[3];
    kiv::Quaternion::Rotate(Entity::GetRotation(), up, half);
    // The last term adds half the panel's z scale along its turned z axis. Unrotated, with panel z
    // 5, trigger offset 1, runner offset 2 and scale 2, the target z is 5 + 1 + 2 + 1 = 9.
    for (int i = 0; i < 3; ++i) launch.target[i] = position[i] + successTriggerPosition[i] + height[i] + 0.5f * half[i];
    float turned[4];
    // Without a record the launch's initial orientation stands in for the launch rotation. The
    // product goes to a separate array, as launch.orientation may be an input here and is the
    // output of the next step.
    kiv::Quaternion::Multiply(Entity::GetRotation(), record ? record->launchRotation : launch.orientation, turned);
    kiv::Quaternion::Multiply(turned, kLaunchTurn, launch.orientation);
    if (record) {
      launch.flyLength = record->flyLength;
      launch.flyDuration = record->flyDuration;
      launch.fallHeight = record->fallHeight;
      launch.fallHorizontalSpeedMultiplier = record->fallHorizontalSpeedMultiplier;
    }
    launch.jumpKind = kJumpKind;
    // A buddy's magnet goes with the jump: the panel's own kind first; only without one, the kind
    // shared with the cannon.
    static constexpr std::int32_t kBuddyTypes[2] = {5, 7};
    for (const std::int32_t type : kBuddyTypes) {
      GameEntity* ability = nullptr;
      Entity* effect = nullptr;
      bool effectActive = false;
      if (!level || !level->Buddies().ActiveAbility(type, ability, effectActive, effect)) continue;
      if (effectActive) {
        launch.magnetBuddyAbility = ability;
        launch.magnetBuddyEffect = effect;
      }
      // Reached for the first active ability, even if its effect is idle: an active kind 5 without
      // an effect keeps kind 7 from being asked.
      break;
    }
    if (level) level->Runner().RequestLaunch(kJumpRequest, launch);
  } else if (jumpState == kUnsuccessful && unsuccessfulTargetMarker) {
    float runner[3] = {0, 0, 0};
    if (level) level->Runner().Position(runner);
    float marker[3];
    NodePosition(*unsuccessfulTargetMarker, marker);
    auto record = std::make_unique<Parameters>();
    // The way from the runner to the panel plus the marker's position: panel 10, runner 8 and
    // marker 3 give 5.
    for (int i = 0; i < 3; ++i) record->offset[i] = position[i] - runner[i] + marker[i];
    record->flag = 1;
    if (level) level->Runner().RequestBounce(kMissRequest, std::move(record));
  }
  // Plays for either outcome, also when a miss without a marker has posted nothing.
  RestartModelAnimation();
}
