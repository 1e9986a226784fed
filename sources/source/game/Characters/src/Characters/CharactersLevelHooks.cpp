#include "Characters/CharactersLevelHooks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/BossActorAnimator.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Characters/RingsHitDef.h"
#include "Entities/Base/Parameters.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Deco.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/Enemies/EnemiesHooks.h"
#include "Entities/PathEntity.h"
#include "Entities/Gimmicks/GimmicksHooks.h"
#include "GameLevel/LevelHooks.h"
#include "core/Log.h"

namespace {

Character* MainCharacter() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  return manager ? manager->character.get() : nullptr;
}

Ability* RunnerAbility() {
  Character* character = MainCharacter();
  return character && character->abilities ? character->abilities->GetActiveAbility() : nullptr;
}

// What an enemy's contact asks of the main character.
void InstallEnemyContact() {
  EnemiesHooks& enemies = EnemiesHooks::Instance();
  enemies.mainCharacter = []() -> GameEntity* { return MainCharacter(); };
  enemies.runnerAbility = [] {
    Ability* ability = RunnerAbility();
    if (!ability) return EnemiesHooks::RunnerAbility::kNone;
    if (ability->IsKindOf(AbilityRun::StaticTypeId())) return EnemiesHooks::RunnerAbility::kRun;
    if (ability->IsKindOf(AbilityStumble::StaticTypeId())) return EnemiesHooks::RunnerAbility::kStumble;
    if (ability->IsKindOf(AbilityDie::StaticTypeId())) return EnemiesHooks::RunnerAbility::kDie;
    return EnemiesHooks::RunnerAbility::kOther;
  };
  enemies.armRunCountdown = [] {
    auto* run = kiv::Cast<AbilityRun>(RunnerAbility());
    if (!run) return false;
    if (const NewAbilityDef* definition = run->GetDefinition())
      run->dashDelay = static_cast<std::int32_t>(definition->dashDelay);
    return run->mode == AbilityRun::kDash;
  };
  enemies.runnerImmune = [] {
    Character* character = MainCharacter();
    return character && character->abilities && character->abilities->IsInvincible();
  };
  // A boss plays its state set over its model; a set the state-set data lacks leaves it with its
  // timed states.
  enemies.makeBossAnimator = [](BossEnemyEntity& boss, const kiv::String& stateSet,
                                const kiv::String& initialState) -> std::unique_ptr<BossAnimator> {
    if (stateSet.IsEmpty()) return nullptr;
    Deco* model = boss.GetModel();
    auto animator = std::make_unique<BossActorAnimator>(model ? model->GetModel() : nullptr, stateSet, initialState);
    if (!animator->GetAnimator().CurrentSet()) {
      KIV_LOG(kiv::kLogError, "[BossEnemyEntity] No animation state set '%s'; the boss keeps timed states",
              stateSet.CStr());
      return nullptr;
    }
    return animator;
  };
  // The boss pauses while the runner is dead and goes on when it is revived.
  enemies.connectRunnerLife = [](std::function<void()> died, std::function<void()> revived,
                                 kiv::ScopedConnectionList& into) {
    MgrCharacterMain* characters = MgrCharacterMain::Instance();
    if (!characters) return;
    into += characters->died->Connect(std::move(died));
    into += characters->revived->Connect(std::move(revived));
  };
  enemies.requestContact = [](std::unique_ptr<Parameters> payload, std::uint8_t kind) {
    Character* character = MainCharacter();
    if (!character || !character->abilities) return;
    // The record names the enemy (for the buddies' shield); the bounce takes its launch from the
    // enemy's payload once it reads one, until then it hops.
    auto record = std::make_unique<AbilityBounce::Parameters>();
    if (payload) record->enemy = payload->producer;
    character->abilities->RequestAbility(kind == 2 ? AbilityEvent::Hit : AbilityEvent::EnemyContact, std::move(record));
  };
}

// A breakable the character's ray touched asks its abilities whether it breaks (kind 1); they
// break it with the character's forward and sideways speeds.
void InstallBreakableContact() {
  BreakablesHooks& breakables = BreakablesHooks::Instance();
  breakables.runnerDying = [](GameEntity& runner) {
    auto* character = kiv::Cast<Character>(&runner);
    const Ability* active = character && character->abilities ? character->abilities->GetActiveAbility() : nullptr;
    return active && active->IsKindOf(AbilityDie::StaticTypeId());
  };
  breakables.requestBreak = [](GameEntity& runner, std::unique_ptr<BreakableParameters> payload) {
    auto* character = kiv::Cast<Character>(&runner);
    if (!character || !character->abilities || !payload) return;
    character->abilities->RequestAbility(AbilityEvent::ObstacleContact,
                                         std::make_unique<ObstacleContactParameters>(payload->breakable));
  };
  breakables.breakerSpeeds = [](GameEntity& breaker, float& a, float& b) {
    auto* character = kiv::Cast<CollidableCharacter>(&breaker);
    if (!character) return false;
    a = character->velocity[0];
    b = character->velocity[1];
    return true;
  };
}

// What the gimmicks post to the main character's ability controller.
void InstallGimmickRequests() {
  GimmicksHooks& gimmicks = GimmicksHooks::Instance();
  gimmicks.requestAbility = [](std::int32_t id) {
    Character* character = MainCharacter();
    if (character && character->abilities) character->abilities->RequestAbility(static_cast<AbilityEvent>(id));
  };
  gimmicks.requestLaunch = [](std::int32_t id, const GimmicksHooks::Launch& launch) {
    Character* character = MainCharacter();
    if (!character || !character->abilities) return;
    auto record = std::make_unique<AbilitySpring::Parameters>();
    std::copy(launch.target, launch.target + 3, record->position);
    std::copy(launch.orientation, launch.orientation + 4, record->rotation);
    record->flyLength = launch.flyLength;
    record->flyDuration = launch.flyDuration;
    record->fallHeight = launch.fallHeight;
    record->fallHorizontalSpeedMultiplier = launch.fallHorizontalSpeedMultiplier;
    record->magnet = kiv::Cast<MagnetDef>(launch.magnetBuddyEffect);
    record->buddyAbility = launch.magnetBuddyAbility;
    record->mode = launch.jumpKind;
    character->abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
  };
  // The missed jump bounces to the offset the panel measured.
  gimmicks.requestBounce = [](std::int32_t id, std::unique_ptr<Parameters> missed) {
    Character* character = MainCharacter();
    if (!character || !character->abilities) return;
    auto record = std::make_unique<AbilityBounce::Parameters>();
    if (missed) {
      std::copy(missed->offset, missed->offset + 3, record->offset);
      record->clearArcOnCancel = missed->flag;
    }
    character->abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
  };
  gimmicks.requestPathRide = [](std::int32_t id, const GimmicksHooks::PathRide& ride) {
    Character* character = MainCharacter();
    if (!character || !character->abilities) return;
    auto record = std::make_unique<AbilitySpline::Parameters>();
    record->path = ride.path;
    record->speedFactor = ride.speedMultiplier;
    record->endState = ride.entryBytes[0];
    record->startState = ride.entryBytes[1];
    if (ride.entrySpeed) {
      record->useOwnSpeed = true;
      record->speed = *ride.entrySpeed;
    }
    record->magnetStart = ride.magnetPathStart;
    record->magnet = kiv::Cast<MagnetDef>(ride.magnet);
    // A gimmick's second trigger continues the ride its first one started.
    record->chained = ride.triggerIndex == 1;
    character->abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
  };
  gimmicks.requestCannon = [](std::int32_t id, const GimmicksHooks::Cannon& launch) {
    Character* character = MainCharacter();
    if (!character || !character->abilities) return;
    auto record = std::make_unique<AbilityCannon::Parameters>();
    record->cannon = launch.cannon;
    record->outOfControlTime = launch.outOfControlTime;
    record->jumpLength = launch.jumpLength;
    record->jumpInDuration = launch.jumpInDuration;
    record->jumpInHeight = launch.jumpInHeight;
    record->rotationPeriod = launch.rotationPeriod;
    record->rotationStart = launch.rotationStart;
    record->rotationEnd = launch.rotationEnd;
    record->magnet = kiv::Cast<MagnetDef>(launch.magnetBuddyEffect);
    record->buddyAbility = launch.magnetBuddyAbility;
    record->shootSound = launch.shootSound;
    character->abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
  };
  // The main character always collides; it runs while its running ability is the active one.
  gimmicks.runnerSpeed = [](float& forwardSpeed, bool& running) {
    Character* character = MainCharacter();
    if (!character) return false;
    forwardSpeed = character->velocity[0];
    running = character->abilities && kiv::Cast<AbilityRun>(character->abilities->GetActiveAbility()) != nullptr;
    return true;
  };
  gimmicks.runnerPosition = [](float position[3]) {
    Character* character = MainCharacter();
    if (!character) return false;
    const float* at = character->Entity::GetPosition();
    std::copy(at, at + 3, position);
    return true;
  };
  gimmicks.jumpTargetOffset = [](float offset[3]) {
    Character* character = MainCharacter();
    if (!character) return false;
    character->GetJumpTargetOffset(offset);
    return true;
  };
}

template <class T>
DataEntity* Make(const EntityTemplate& entityTemplate) {
  Entity* entity = new T(entityTemplate);
  return entity;
}

}  // namespace

void InstallCharactersLevelHooks() {
  LevelHooks& hooks = LevelHooks::Instance();
  hooks.mainCharacterX = [](float& x) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (!manager || !manager->character) return false;
    x = manager->character->Entity::GetPosition()[0];
    return true;
  };
  hooks.mainCharacterPosition = [](float position[3]) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (!manager || !manager->character) return false;
    const float* at = manager->character->Entity::GetPosition();
    for (int i = 0; i < 3; ++i) position[i] = at[i];
    return true;
  };
  hooks.mainCharacterSpeed = [](float& speed) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (!manager || !manager->character) return false;
    const float* v = manager->character->velocity;
    speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return true;
  };
  hooks.mainCharacterVelocity = [](float velocity[3]) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (!manager || !manager->character) return false;
    for (int i = 0; i < 3; ++i) velocity[i] = manager->character->velocity[i];
    return true;
  };
  hooks.placeMainCharacterAtStart = [] {
    if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->PlaceAtLevelStart();
  };
  hooks.setChunkWow = [](bool wow) {
    if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->SetInWowChunk(wow);
  };
  hooks.setChunkHasBreakables = [](bool breakables) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (manager && manager->character) manager->character->breakablesInChunk = breakables ? 1 : 0;
  };
  EnemiesHooks::Instance().setEnemiesInChunk = [](bool expected) {
    MgrCharacterMain* manager = MgrCharacterMain::Instance();
    if (manager && manager->character) manager->character->enemiesInChunk = expected ? 1 : 0;
  };
  InstallEnemyContact();
  InstallGimmickRequests();
  InstallBreakableContact();
  // A dying runner collects nothing: its current ability is the death.
  CollectiblesHooks::Instance().mainCharacterDying = [] {
    const Ability* ability = RunnerAbility();
    return ability && ability->IsKindOf(AbilityDie::StaticTypeId());
  };
  GameEntityFactory::InstallRecordType("MainCharacterDef", &Make<CharacterDef>);
  GameEntityFactory::InstallRecordType("AbilityDef", &Make<NewAbilityDef>);
  GameEntityFactory::InstallRecordType("HitRings", &Make<RingsHitDef>);
}
