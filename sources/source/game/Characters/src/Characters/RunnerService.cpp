/*
 * Answers questions about the main character and turns the wishes of level objects into ability
 * requests. Most calls start from Main, MainAbility or MainAbilities, which look the character up
 * afresh through MgrCharacterMain, so a missing character ends in false, null, kNone or no action.
 * Requests with data share one path: fill the Parameters record of the target ability, then move
 * it into AbilitiesMgr::RequestAbility together with an AbilityEvent. IsDying, RequestBreak and
 * BreakerSpeeds work instead on the character passed to them.
 */
#include "Characters/RunnerService.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/BossActorAnimator.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Base/Parameters.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Deco.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/PathEntity.h"
#include "core/Log.h"

namespace {

// The manager keeps ownership; the pointer is for use within the call and should not be stored.
Character* Main() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  return manager ? manager->character.get() : nullptr;
}

// Null covers four cases alike: no manager, no character, no ability controller, or no active
// ability.
Ability* MainAbility() {
  Character* character = Main();
  return character && character->abilities ? character->abilities->GetActiveAbility() : nullptr;
}

// The main character's ability controller, to post a request to; null without one.
AbilitiesMgr* MainAbilities() {
  Character* character = Main();
  return character ? character->abilities.get() : nullptr;
}

}  // namespace

GameEntity* RunnerService::MainCharacter() const { return Main(); }

// False leaves x as it was, so a caller must test the result before using the value. The other
// readers with an output parameter follow the same rule.
bool RunnerService::X(float& x) const {
  const Character* character = Main();
  if (!character) return false;
  x = character->Entity::GetPosition()[0];
  return true;
}

bool RunnerService::Position(float position[3]) const {
  const Character* character = Main();
  if (!character) return false;
  const float* at = character->Entity::GetPosition();
  std::copy(at, at + 3, position);
  return true;
}

bool RunnerService::Speed(float& speed) const {
  const Character* character = Main();
  if (!character) return false;
  const float* v = character->velocity;
  // The length over all three axes, so falling counts too: a velocity of (3, 0, -4) gives 5.
  // ForwardSpeed reports the signed x part alone.
  speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return true;
}

bool RunnerService::Velocity(float velocity[3]) const {
  const Character* character = Main();
  if (!character) return false;
  std::copy(character->velocity, character->velocity + 3, velocity);
  return true;
}

// The main character always collides; it runs while its running ability is the active one.
bool RunnerService::ForwardSpeed(float& forwardSpeed, bool& running) const {
  Character* character = Main();
  if (!character) return false;
  forwardSpeed = character->velocity[0];
  // The controller is tested first, as a character without one still has a forward speed to report
  // and simply counts as not running.
  running = character->abilities && kiv::Cast<AbilityRun>(character->abilities->GetActiveAbility()) != nullptr;
  return true;
}

bool RunnerService::JumpTargetOffset(float offset[3]) const {
  Character* character = Main();
  if (!character) return false;
  character->GetJumpTargetOffset(offset);
  return true;
}

// IsKindOf also accepts derived classes, so an ability derived from AbilityRun reports kRun. An
// active ability outside the three families gives kOther, which keeps it apart from kNone, where
// nothing is active.
Runner::State RunnerService::CurrentState() const {
  Ability* ability = MainAbility();
  if (!ability) return State::kNone;
  if (ability->IsKindOf(AbilityRun::StaticTypeId())) return State::kRun;
  if (ability->IsKindOf(AbilityStumble::StaticTypeId())) return State::kStumble;
  if (ability->IsKindOf(AbilityDie::StaticTypeId())) return State::kDie;
  return State::kOther;
}

void RunnerService::PlaceAtStart() {
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->PlaceAtLevelStart();
}

void RunnerService::SetChunkWow(bool wow) {
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->SetInWowChunk(wow);
}

void RunnerService::SetChunkHasBreakables(bool breakables) {
  if (Character* character = Main()) character->breakablesInChunk = breakables ? 1 : 0;
}

void RunnerService::SetEnemiesInChunk(bool expected) {
  if (Character* character = Main()) character->enemiesInChunk = expected ? 1 : 0;
}

// Sets the running ability's delay back to the definition's full value in any running mode, but
// answers true in dash mode alone. If another ability is active nothing is set. Without a
// definition the delay stays as it is and the mode still decides the answer.
bool RunnerService::ArmRunCountdown() {
  auto* run = kiv::Cast<AbilityRun>(MainAbility());
  if (!run) return false;
  if (const NewAbilityDef* definition = run->GetDefinition())
    run->dashDelay = static_cast<std::int32_t>(definition->dashDelay);
  return run->mode == AbilityRun::kDash;
}

// False without a character, so callers cannot tell "not invincible" from "nobody there".
bool RunnerService::IsImmune() const {
  const AbilitiesMgr* abilities = MainAbilities();
  return abilities && abilities->IsInvincible();
}

// The payload belongs to this call and is destroyed on return; only its producer pointer travels
// on in the new record.
void RunnerService::RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) {
  AbilitiesMgr* abilities = MainAbilities();
  if (!abilities) return;
  // The record names the enemy (for the buddies' shield); the bounce takes its launch from the
  // enemy's payload once it reads one, until then it hops.
  auto record = std::make_unique<AbilityBounce::Parameters>();
  if (payload) record->enemy = payload->producer;
  // Kind 2 alone is a hit; any other value counts as an enemy contact. The record is posted even
  // without a payload, with its enemy field left at the default.
  abilities->RequestAbility(kind == 2 ? AbilityEvent::Hit : AbilityEvent::EnemyContact, std::move(record));
}

// The boss pauses while the runner is dead and goes on when it is revived.
void RunnerService::ConnectLife(std::function<void()> died, std::function<void()> revived,
                                kiv::ScopedConnectionList& into) {
  // Without a manager both callbacks are dropped and nothing is connected later, so the manager
  // must exist before a boss asks for this.
  MgrCharacterMain* characters = MgrCharacterMain::Instance();
  if (!characters) return;
  // The connections live in the caller's list, which therefore sets how long the callbacks can be
  // called. Each call adds another pair, so connecting twice into one list would run the callbacks
  // twice.
  into += characters->died->Connect(std::move(died));
  into += characters->revived->Connect(std::move(revived));
}

// A boss plays its state set over its model; a set the state-set data lacks leaves it with its
// timed states.
std::unique_ptr<BossAnimator> RunnerService::MakeBossAnimator(BossEnemyEntity& boss, const kiv::String& stateSet,
                                                              const kiv::String& initialState) {
  // No name means no state set is wanted, so null is returned without the error line that an
  // unknown name gets below.
  if (stateSet.IsEmpty()) return nullptr;
  Deco* model = boss.GetModel();
  auto animator = std::make_unique<BossActorAnimator>(model ? model->GetModel() : nullptr, stateSet, initialState);
  // The set can be checked only after construction, because the constructor is what receives its
  // name. On failure the unique_ptr destroys the half-useful animator as the function returns.
  if (!animator->GetAnimator().CurrentSet()) {
    KIV_LOG(kiv::kLogError, "[BossEnemyEntity] No animation state set '%s'; the boss keeps timed states",
            stateSet.CStr());
    return nullptr;
  }
  return animator;
}

// The number is cast without a range check, so id must already be a value of AbilityEvent. The
// same holds for the other requests that take an id.
void RunnerService::RequestAbility(std::int32_t id) {
  if (AbilitiesMgr* abilities = MainAbilities()) abilities->RequestAbility(static_cast<AbilityEvent>(id));
}

// Copies what it needs out of ride, because the record is handed to the controller while ride
// stays with the caller.
void RunnerService::RequestPathRide(std::int32_t id, const PathRide& ride) {
  AbilitiesMgr* abilities = MainAbilities();
  if (!abilities) return;
  auto record = std::make_unique<AbilitySpline::Parameters>();
  record->path = ride.path;
  record->speedFactor = ride.speedMultiplier;
  // The order is end before start: byte 0 is the state after the ride and byte 1 the one at its
  // beginning. Swapping them would still compile.
  record->endState = ride.entryBytes[0];
  record->startState = ride.entryBytes[1];
  // An entry speed is optional. When there is none, both useOwnSpeed and speed keep the record's
  // defaults, so a given speed of 0 remains different from no speed.
  if (ride.entrySpeed) {
    record->useOwnSpeed = true;
    record->speed = *ride.entrySpeed;
  }
  record->magnetStart = ride.magnetPathStart;
  record->magnet = kiv::Cast<MagnetDef>(ride.magnet);
  // A gimmick's second trigger continues the ride its first one started.
  record->chained = ride.triggerIndex == 1;
  abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
}

void RunnerService::RequestLaunch(std::int32_t id, const Launch& launch) {
  AbilitiesMgr* abilities = MainAbilities();
  if (!abilities) return;
  auto record = std::make_unique<AbilitySpring::Parameters>();
  // The target has three components and the orientation four; the record's arrays must be at least
  // that long, as std::copy checks no bounds.
  std::copy(launch.target, launch.target + 3, record->position);
  std::copy(launch.orientation, launch.orientation + 4, record->rotation);
  record->flyLength = launch.flyLength;
  record->flyDuration = launch.flyDuration;
  record->fallHeight = launch.fallHeight;
  record->fallHorizontalSpeedMultiplier = launch.fallHorizontalSpeedMultiplier;
  record->magnet = kiv::Cast<MagnetDef>(launch.magnetBuddyEffect);
  record->buddyAbility = launch.magnetBuddyAbility;
  record->mode = launch.jumpKind;
  abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
}

// The missed jump bounces to the offset the panel measured.
void RunnerService::RequestBounce(std::int32_t id, std::unique_ptr<Parameters> missed) {
  AbilitiesMgr* abilities = MainAbilities();
  if (!abilities) return;
  auto record = std::make_unique<AbilityBounce::Parameters>();
  // Without a measurement the request still goes out with the record's default offset. With one,
  // the values are copied because missed is destroyed when this function returns.
  if (missed) {
    std::copy(missed->offset, missed->offset + 3, record->offset);
    record->clearArcOnCancel = missed->flag;
  }
  abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
}

// The numbers pass through unchanged, so they must come in the units AbilityCannon expects; only
// the magnet is converted, by a checked cast to MagnetDef.
void RunnerService::RequestCannon(std::int32_t id, const Cannon& launch) {
  AbilitiesMgr* abilities = MainAbilities();
  if (!abilities) return;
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
  abilities->RequestAbility(static_cast<AbilityEvent>(id), std::move(record));
}

// A breakable the character's ray touched asks its abilities whether it breaks (kind 1); they
// break it with the character's forward and sideways speeds.
bool RunnerService::IsDying(GameEntity& character) const {
  auto* touching = kiv::Cast<Character>(&character);
  const Ability* active = touching && touching->abilities ? touching->abilities->GetActiveAbility() : nullptr;
  // An entity that is not a Character, or one with no active ability, counts as not dying.
  return active && active->IsKindOf(AbilityDie::StaticTypeId());
}

void RunnerService::RequestBreak(GameEntity& character, std::unique_ptr<BreakableParameters> payload) {
  auto* touching = kiv::Cast<Character>(&character);
  // Casting first lets any entity be passed in; one that is no Character, has no controller or
  // comes without a payload is ignored.
  if (!touching || !touching->abilities || !payload) return;
  // Goes to the controller of the character that touched the breakable, which need not be looked
  // up through the manager. Only the breakable reference is taken from the payload before it is
  // destroyed.
  touching->abilities->RequestAbility(AbilityEvent::ObstacleContact,
                                      std::make_unique<ObstacleContactParameters>(payload->breakable));
}

bool RunnerService::BreakerSpeeds(GameEntity& breaker, float& forward, float& sideways) const {
  // Asks for CollidableCharacter, not Character as the two methods above do, since velocity is all
  // that is needed.
  auto* character = kiv::Cast<CollidableCharacter>(&breaker);
  if (!character) return false;
  // Signed values: a velocity of (12, -3, 0) gives forward 12 and sideways -3, and the vertical
  // part is not reported.
  forward = character->velocity[0];
  sideways = character->velocity[1];
  return true;
}
