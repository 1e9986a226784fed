/*
 * Carries out what is asked of the character's abilities: a posted request, event or touch either
 * acts at once on the posting thread or waits in a queue until the next drain. An event goes to
 * the active ability first; if that does not consume it, ProcessEvent chooses a reaction, usually
 * a request for an ability kind. ProcessAbilityRequest then copies the parameters into the target
 * ability and switches to it. One lock covers all of this, and a thread that already holds it
 * queues its posts, so a transition is never entered in the middle of another. A request owns its
 * parameter object until processing deletes it or passes it on.
 */
#include "Characters/AbilitiesMgr.h"

#include <algorithm>

#include "Characters/AbilityDashPower.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityIdle.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityMultiJump.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/MgrCharacterMain.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/BuddyControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Profile/MgrStatistics.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"

namespace {

// Indices of run statistics. A hit reads the count in 0, resets 0 and 5 and adds 1 to 16; 15 only
// decides whether the bonus effect may start.
constexpr std::int32_t kStatRings = 0;
constexpr std::int32_t kStatRingsCollected = 5;
constexpr std::int32_t kStatBonus = 15;
constexpr std::int32_t kStatHits = 16;
// The buddy ability "KeepRingsWhenDamaged".
constexpr std::int32_t kBuddyKeepRings = 16;

// Truncates the statistic to a whole count: 2.9 gives 2, and a zero, a negative value or a missing
// statistics object gives 0. The test comes before the cast because converting a float of -1 or
// less to an unsigned type is undefined.
std::uint32_t GetStatCount(std::int32_t kind) {
  const MgrStatistics* stats = MgrStatistics::Instance();
  const float value = stats ? stats->GetStat(kind) : 0.0f;
  return value > 0.0f ? static_cast<std::uint32_t>(value) : 0u;
}

void PlaySound(const char* name) {
  if (SoundMgr* sound = SoundMgr::Instance()) sound->PlaySound(kiv::String(name), nullptr, 0.0f);
}

// Without a character manager the answer is false, so hits, falls and deaths take their normal
// course.
bool InWowChunk() {
  const MgrCharacterMain* manager = MgrCharacterMain::Instance();
  return manager && manager->IsInWowChunk();
}

// Searches in the order the abilities were added, so of two abilities that match the type the
// earlier one is returned.
template <class T>
std::shared_ptr<Ability> FirstOf(const std::vector<std::shared_ptr<Ability>>& abilities) {
  for (const std::shared_ptr<Ability>& ability : abilities)
    if (kiv::IsKindOf<T>(ability.get())) return ability;
  return nullptr;
}

template <class T>
std::shared_ptr<Ability> Make(NewAbilityDef* definition, Character& character, AbilitiesController* owner) {
  return std::make_shared<T>(definition, &character, owner);
}

}  // namespace

// Takes the lock unless this thread holds it already: a post from code the manager runs under its
// lock (an ability's stop, a listener, a script) must not wait for itself.
class AbilitiesMgr::Guard {
 public:
  // The holder check needs no lock: only this thread could have stored this thread's id, so any
  // other value means the mutex is not held here and must be waited for.
  explicit Guard(AbilitiesMgr& manager) : manager_(manager) {
    nested_ = manager.lockHolder_.load(std::memory_order_acquire) == std::this_thread::get_id();
    if (nested_) return;
    manager.mutex_.lock();
    manager.lockHolder_.store(std::this_thread::get_id(), std::memory_order_release);
  }
  ~Guard() {
    // The outer Guard further up this thread's stack still needs the lock, so only that one may
    // release it.
    if (nested_) return;
    // The id is cleared before the unlock. In the other order the next holder could store its id
    // and have it wiped, and its own nested post would then wait for itself.
    manager_.lockHolder_.store(std::thread::id(), std::memory_order_release);
    manager_.mutex_.unlock();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  // True when a transition, a drain or an update is already in progress further up this thread's
  // stack.
  bool Nested() const { return nested_; }

 private:
  AbilitiesMgr& manager_;
  bool nested_ = false;
};

AbilitiesMgr::~AbilitiesMgr() {
  // The queue entries hold plain owning pointers, so destroying the deques alone would leak the
  // parameter objects.
  for (AbilityRequest& request : requests_) delete request.parameters;
  for (AbilityEventRequest& request : events_) delete request.parameters;
}

// The list order matters, because GetAbility finds SuperAbility by position. A definition that
// yields no ability takes no place in the list: if the second of three yields none, the third ends
// up at index 1.
void AbilitiesMgr::CreateAbilities() {
  const CharacterDef* definition = owner_.GetDefinition();
  if (!definition) return;
  for (const auto& [abilityDef, role] : definition->abilities) {
    (void)role;
    // AddAbility takes a weak pointer. The temporary shared pointer lives until the end of this
    // statement, which is long enough for AddAbility to lock it and keep its own reference.
    AddAbility(CreateAbilityStates(abilityDef));
  }
  // Runs after the loop, so the whole list is in place when the first Init is called.
  InitAll();
}

// The new ability gets this manager as its owner, which is where its Stop sends the follow-up
// request. The caller must still hand the result to AddAbility, or nothing keeps it alive.
std::shared_ptr<Ability> AbilitiesMgr::CreateAbilityStates(NewAbilityDef* definition) {
  if (!definition) return nullptr;
  // Types whose abilities are not made yet yield none, like an unknown type.
  if (definition->IsType("Run")) return Make<AbilityRun>(definition, owner_, this);
  if (definition->IsType("JumpPanelRun")) return Make<AbilityJumpPanelRun>(definition, owner_, this);
  if (definition->IsType("Fall")) return Make<AbilityFall>(definition, owner_, this);
  if (definition->IsType("Jump")) return Make<AbilityJump>(definition, owner_, this);
  if (definition->IsType("MultiJump")) return Make<AbilityMultiJump>(definition, owner_, this);
  if (definition->IsType("DashPower")) return Make<AbilityDashPower>(definition, owner_, this);
  if (definition->IsType("Idle")) return Make<AbilityIdle>(definition, owner_, this);
  if (definition->IsType("IdleAerial")) return Make<AbilityIdleAerial>(definition, owner_, this);
  if (definition->IsType("Stumble")) return Make<AbilityStumble>(definition, owner_, this);
  if (definition->IsType("StumbleJump")) return Make<AbilityStumbleJump>(definition, owner_, this);
  if (definition->IsType("StumbleJumpPanel")) return Make<AbilityStumbleJumpPanel>(definition, owner_, this);
  if (definition->IsType("Die")) return Make<AbilityDie>(definition, owner_, this);
  if (definition->IsType("ReviveFlight")) return Make<AbilityReviveFlight>(definition, owner_, this);
  if (definition->IsType("Spline")) return Make<AbilitySpline>(definition, owner_, this);
  if (definition->IsType("DashRing")) return Make<AbilityDashRing>(definition, owner_, this);
  if (definition->IsType("DashRingRainbow")) return Make<AbilityDashRingRainbow>(definition, owner_, this);
  if (definition->IsType("TerrainGimmickRun")) return Make<AbilityTerrainGimmickRun>(definition, owner_, this);
  if (definition->IsType("Rail")) return Make<AbilityRail>(definition, owner_, this);
  if (definition->IsType("Bounce")) return Make<AbilityBounce>(definition, owner_, this);
  if (definition->IsType("Spring")) return Make<AbilitySpring>(definition, owner_, this);
  if (definition->IsType("Fly")) return Make<AbilityFly>(definition, owner_, this);
  if (definition->IsType("Win")) return Make<AbilityWin>(definition, owner_, this);
  if (definition->IsType("MiniGameFly")) return Make<AbilityMiniGameFly>(definition, owner_, this);
  if (definition->IsType("Cannon")) return Make<AbilityCannon>(definition, owner_, this);
  return nullptr;
}

bool AbilitiesMgr::PhysicsStepRunning() const {
  const GameLevel* level = GameLevel::Current();
  return level && level->IsPhysicsStepRunning();
}

// A queued request returns true before it is known whether its target exists, so true can mean
// accepted rather than carried out. Waiting entries also force queueing, because a new request
// would otherwise overtake them.
bool AbilitiesMgr::RequestAbilityKind(AbilityRequest request) {
  Guard guard(*this);
  if (guard.Nested() || PhysicsStepRunning() || !requests_.empty() || !events_.empty()) {
    requests_.push_back(request);
    return true;
  }
  const bool result = ProcessAbilityRequest(request);
  // Whatever the abilities posted during the switch was queued as nested, so it is carried out
  // here before the lock is released.
  DrainRequestsAndEvents();
  return result;
}

// With forceQueue the event waits for the next drain even if nothing prevents it from running now.
// As with requests, true for a queued event does not mean that it was handled.
bool AbilitiesMgr::RequestAbility(AbilityEventRequest request, bool forceQueue) {
  Guard guard(*this);
  if (forceQueue || guard.Nested() || PhysicsStepRunning() || !requests_.empty() || !events_.empty()) {
    events_.push_back(request);
    return true;
  }
  const bool result = ProcessEvent(request);
  DrainRequestsAndEvents();
  return result;
}

// Ownership leaves the unique_ptr here. From now on the plain pointer in the request is freed by
// the event's processing, or by the destructor if the event is still queued then.
bool AbilitiesMgr::RequestAbility(AbilityEvent event, std::unique_ptr<AbilityParameters> parameters, bool forceQueue) {
  return RequestAbility(AbilityEventRequest{parameters.release(), event}, forceQueue);
}

// Only waiting touches hold a new touch back. It may act ahead of waiting requests and events,
// which matches ProcessQueues, where touches also go first; the drain afterwards then carries out
// those waiting entries.
void AbilitiesMgr::PostInput(std::uint8_t pressed) {
  Guard guard(*this);
  if (guard.Nested() || PhysicsStepRunning() || !inputs_.empty()) {
    inputs_.push_back(pressed);
    return;
  }
  if (active_) pressed ? active_->OnPress() : active_->OnRelease();
  DrainRequestsAndEvents();
}

void AbilitiesMgr::ProcessQueues() {
  Guard guard(*this);
  // Indexed: a touch handler may append another.
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    // active_ is read afresh for each touch, because a handler may stop the ability and leave none
    // active.
    if (active_) inputs_[i] ? active_->OnPress() : active_->OnRelease();
  }
  inputs_.clear();
  DrainRequestsAndEvents();
  // Comes after the drain, so the check is made on the ability that the queues left active and not
  // on one they have just replaced.
  if (AbilityMove* move = kiv::Cast<AbilityMove>(active_)) move->CheckTransitions();
}

// Events run until none is left before new requests are looked at again. With requests A and B and
// event E queued, where E posts request C and event F, the order is A, B, E, F, C.
void AbilitiesMgr::DrainRequestsAndEvents() {
  while (!requests_.empty() || !events_.empty()) {
    while (!requests_.empty()) {
      const AbilityRequest request = requests_.front();
      requests_.pop_front();
      ProcessAbilityRequest(request);
    }
    while (!events_.empty()) {
      const AbilityEventRequest request = events_.front();
      events_.pop_front();
      ProcessEvent(request);
    }
  }
}

// Looks the ability up by its class, SuperAbility excepted. Kinds that name no ability, such as
// Continue and None, give null, and so does a kind this character has no ability for.
std::shared_ptr<Ability> AbilitiesMgr::GetAbility(AbilityKind kind) const {
  switch (kind) {
    case AbilityKind::Run:
      return FirstOf<AbilityRun>(abilities_);
    case AbilityKind::JumpPanelRun:
      return FirstOf<AbilityJumpPanelRun>(abilities_);
    case AbilityKind::Fall:
      return FirstOf<AbilityFall>(abilities_);
    case AbilityKind::Jump:
      return FirstOf<AbilityJump>(abilities_);
    case AbilityKind::Bounce:
      return FirstOf<AbilityBounce>(abilities_);
    case AbilityKind::Stumble:
      return FirstOf<AbilityStumble>(abilities_);
    case AbilityKind::StumbleJump:
      return FirstOf<AbilityStumbleJump>(abilities_);
    case AbilityKind::StumbleJumpPanel:
      return FirstOf<AbilityStumbleJumpPanel>(abilities_);
    case AbilityKind::Die:
      return FirstOf<AbilityDie>(abilities_);
    case AbilityKind::SuperAbility:
      // The second ability in the character's list, whatever its type; a list with fewer than two
      // gives none.
      return abilities_.size() >= 2 ? abilities_[1] : nullptr;
    case AbilityKind::Cannon:
      return FirstOf<AbilityCannon>(abilities_);
    case AbilityKind::DashRing:
      return FirstOf<AbilityDashRing>(abilities_);
    case AbilityKind::DashRingRainbow:
      return FirstOf<AbilityDashRingRainbow>(abilities_);
    case AbilityKind::TerrainGimmickRun:
      return FirstOf<AbilityTerrainGimmickRun>(abilities_);
    case AbilityKind::Rail:
      return FirstOf<AbilityRail>(abilities_);
    case AbilityKind::Spring:
      return FirstOf<AbilitySpring>(abilities_);
    case AbilityKind::ReviveFlight:
      return FirstOf<AbilityReviveFlight>(abilities_);
    case AbilityKind::MiniGameFly:
      return FirstOf<AbilityMiniGameFly>(abilities_);
    case AbilityKind::Idle:
      return FirstOf<AbilityIdle>(abilities_);
    case AbilityKind::IdleAerial:
      return FirstOf<AbilityIdleAerial>(abilities_);
    case AbilityKind::Win:
      return FirstOf<AbilityWin>(abilities_);
    default:
      return nullptr;
  }
}

// Clears the caller's pointer as well, so a later Destroy on the same variable deletes nothing.
// ProcessEvent relies on this when a case has already freed the object before the common cleanup.
void AbilitiesMgr::Destroy(AbilityParameters*& parameters) {
  delete parameters;
  parameters = nullptr;
}

// Takes over request.parameters on every path: the object is deleted here or handed on with the
// request to Stop. The result is true when the request was carried out or deliberately swallowed,
// and false when the character lacks the ability.
bool AbilitiesMgr::ProcessAbilityRequest(AbilityRequest request) {
  const std::shared_ptr<Ability> target = GetAbility(request.kind);
  // The restart goes round once. Ability::Stop clears the running flag before it reports to the
  // owner, so when the same request comes back in it skips this branch and reaches the switch
  // below.
  if (target && target->IsRunning()) {
    // The stop hands the request to the owner, which starts the target afresh with the parameters.
    target->Stop(request);
    return true;
  }
  AbilityParameters* parameters = request.parameters;
  switch (request.kind) {
    case AbilityKind::Continue: {
      delete parameters;  // a Continue carries none; nothing is kept of a stray one
      // Continue has no ability of its own. On the ground it becomes a Run with continued set to
      // 1, which the Run case below copies into the ability; in the air it becomes a Fall.
      if (owner_.IsOnGround()) {
        auto* run = new AbilityRun::Parameters();
        run->continued = 1;
        return ProcessAbilityRequest({run, AbilityKind::Run});
      }
      return ProcessAbilityRequest({nullptr, AbilityKind::Fall});
    }
    case AbilityKind::Run:
      // Here and in the cases below, a parameter object of another type is ignored and the target
      // keeps its settings. The static_cast depends on GetAbility having found the target by
      // exactly this type.
      if (auto* run = kiv::Cast<AbilityRun::Parameters>(parameters); run && target)
        static_cast<AbilityRun*>(target.get())->continued = run->continued;
      break;
    case AbilityKind::Bounce:
    case AbilityKind::StumbleJumpPanel:
      if (auto* bounce = kiv::Cast<AbilityBounce::Parameters>(parameters); bounce && target)
        AbilityBounce::SetParameters(kiv::Cast<AbilityBounce>(target.get()), *bounce);
      break;
    case AbilityKind::Die:
      // Death is swallowed in a wow chunk: the current ability keeps running, yet the caller is
      // told that the request was handled.
      if (InWowChunk()) {
        Destroy(parameters);
        return true;
      }
      if (auto* die = kiv::Cast<AbilityDie::Parameters>(parameters); die && target)
        static_cast<AbilityDie*>(target.get())->parameters = *die;
      break;
    case AbilityKind::Cannon:
      if (auto* cannon = kiv::Cast<AbilityCannon::Parameters>(parameters); cannon && target)
        static_cast<AbilityCannon*>(target.get())->SetParameters(*cannon);
      break;
    case AbilityKind::Spring:
      if (auto* spring = kiv::Cast<AbilitySpring::Parameters>(parameters); spring && target)
        static_cast<AbilitySpring*>(target.get())->SetParameters(*spring);
      break;
    // The four path kinds share one parameter type and one setup, so each of their ability classes
    // must derive from AbilitySpline for the cast to hold.
    case AbilityKind::DashRing:
    case AbilityKind::DashRingRainbow:
    case AbilityKind::TerrainGimmickRun:
    case AbilityKind::Rail:
      if (auto* path = kiv::Cast<AbilitySpline::Parameters>(parameters); path && target)
        static_cast<AbilitySpline*>(target.get())->Setup(*path, false);
      break;
    case AbilityKind::ReviveFlight:
      if (auto* flight = kiv::Cast<AbilityReviveFlight::Parameters>(parameters); flight && target)
        static_cast<AbilityReviveFlight*>(target.get())->SetParameters(*flight);
      break;
    default:
      break;
  }
  // The setters copied what they need; a request without a target is dropped with its parameters.
  Destroy(parameters);
  // Nothing has been stopped up to this point, so a character without the requested ability simply
  // goes on with its current one.
  if (!target) return false;
  return SwitchTo(target);
}

// The local pointer tracks who owns the parameter object: the helper clears it when a request
// takes the object over, so the Destroy at the end frees it only if nobody did.
bool AbilitiesMgr::ProcessEvent(AbilityEventRequest request) {
  AbilityParameters* parameters = nullptr;
  // Passes the parameter object on: the request that carries it destroys it.
  const auto with = [&](AbilityKind kind) {
    AbilityParameters* passed = parameters;
    parameters = nullptr;
    return ProcessAbilityRequest({passed, kind});
  };
  bool result = false;
  // A consuming ability that passes the object on clears it in the request it was given.
  const bool consumed = active_ && active_->HandleEvent(request);
  // Must be read after HandleEvent. A copy taken earlier could point to an object that the active
  // ability has passed on and that has been deleted since.
  parameters = request.parameters;
  if (consumed) {
    Destroy(parameters);
    return true;
  }
  switch (request.event) {
    case AbilityEvent::ReviveFlight:
    case AbilityEvent::ReviveFlightAlt:
      result = with(AbilityKind::ReviveFlight);
      break;
    case AbilityEvent::ObstacleContact:
      // The order decides the outcome: an invincible character breaks the obstacle and the buddies
      // are not asked, then a buddy shield may absorb the contact, and only when both fail does
      // the character die.
      if (IsInvincible()) {
        BreakObstacle(owner_, parameters);
        result = true;
      } else if (TryBuddiesShield(owner_, parameters)) {
        result = true;
      } else {
        result = ProcessAbilityRequest({new AbilityDie::Parameters(1, 1, 0), AbilityKind::Die});
      }
      break;
    case AbilityEvent::Hit:
      // A shield that answers true ends the expression, so TakeHit and all its consequences are
      // skipped.
      result = TryBuddiesShield(owner_, parameters) || TakeHit(true);
      break;
    case AbilityEvent::EnemyContact:
      result = with(AbilityKind::Bounce);
      break;
    case AbilityEvent::JumpPanel:
      result = with(AbilityKind::JumpPanelRun);
      break;
    case AbilityEvent::Spring:
    case AbilityEvent::JumpSpring:
      result = with(AbilityKind::Spring);
      break;
    case AbilityEvent::StumbleJumpPanel:
      result = with(AbilityKind::StumbleJumpPanel);
      break;
    case AbilityEvent::Cannon:
      result = with(AbilityKind::Cannon);
      break;
    case AbilityEvent::EnterIdle:
      result = with(AbilityKind::Idle);
      break;
    case AbilityEvent::EnterIdleAerial:
      result = with(AbilityKind::IdleAerial);
      break;
    case AbilityEvent::EnterMiniGameFly:
      result = with(AbilityKind::MiniGameFly);
      break;
    case AbilityEvent::LevelWon:
      result = with(AbilityKind::Win);
      break;
    case AbilityEvent::DashRing:
    case AbilityEvent::TerrainGimmickRun:
    case AbilityEvent::DashRingRainbow:
    case AbilityEvent::Rail: {
      const auto* path = kiv::Cast<AbilitySpline::Parameters>(parameters);
      // An object of another type is refused: the result stays false and the common cleanup frees
      // the object.
      if (!path) break;
      if (path->chained) {
        // The running spline ability queued this ride itself.
        result = true;
        break;
      }
      const AbilityKind kind = request.event == AbilityEvent::DashRing          ? AbilityKind::DashRing
                               : request.event == AbilityEvent::DashRingRainbow ? AbilityKind::DashRingRainbow
                               : request.event == AbilityEvent::Rail            ? AbilityKind::Rail
                                                                                : AbilityKind::TerrainGimmickRun;
      result = with(kind);
      break;
    }
    case AbilityEvent::Crushed:
      // A stumble in progress saves the character from being crushed, as does a wow chunk. The
      // event counts as handled in every case, even when the Die request finds no ability.
      if (!InWowChunk()) {
        const std::shared_ptr<Ability> stumble = GetAbility(AbilityKind::Stumble);
        if (!stumble || !stumble->IsRunning())
          ProcessAbilityRequest({new AbilityDie::Parameters(1, 1, 0), AbilityKind::Die});
      }
      result = true;
      break;
    case AbilityEvent::FellOut:
      // In a wow chunk falling out leads to a revive flight instead of death. It is sent as a new
      // event with its own parameters, so the active ability gets a chance to consume that one
      // too.
      if (InWowChunk()) {
        Destroy(parameters);
        result = ProcessEvent({new AbilityReviveFlight::Parameters(), AbilityEvent::ReviveFlight});
      } else {
        PlaySound("mc_fall");
        result = ProcessAbilityRequest({new AbilityDie::Parameters(0, 0, 1), AbilityKind::Die});
      }
      break;
    // No transition follows from this event here; an ability that wants to react must do so in its
    // HandleEvent.
    case AbilityEvent::GroundContact:
      result = true;
      break;
    case AbilityEvent::Defeated:
      result = ProcessAbilityRequest({new AbilityDie::Parameters(1, 1, 0), AbilityKind::Die});
      break;
    case AbilityEvent::FallIfAirborne:
      // The ground is tested when the event is processed, not when it was posted, so a character
      // that landed while the event waited keeps its ability.
      result = owner_.IsOnGround() ? true : with(AbilityKind::Fall);
      break;
    default:
      break;
  }
  Destroy(parameters);
  return result;
}

void AbilitiesMgr::Update() {
  // Under the lock: a post from another thread between two physics steps acts at once on that
  // thread, and must not run an ability while its frame update runs.
  Guard guard(*this);
  const float seconds = LevelFrameState::Instance().frameTimeS;
  // Untimed entries stay until they are removed by id. A timed entry goes only when its time drops
  // below zero: 1.0 s at 0.25 s per frame stands at exactly 0 after four frames and is erased on
  // the fifth.
  for (auto it = invincibility_.begin(); it != invincibility_.end();) {
    if (it->second.timed) {
      it->second.remainingSeconds -= seconds;
      if (it->second.remainingSeconds < 0.0f) {
        it = invincibility_.erase(it);
        continue;
      }
    }
    ++it;
  }
  // Runs after the timers, so the ability already sees invincibility that ended this frame as
  // gone.
  UpdateActive();
  // What the update posted (on this thread, so queued) is carried out now, as it would be unlocked.
  if (!guard.Nested()) DrainRequestsAndEvents();
}

// The new id is one above the highest present: with 1 and 3 in the map it is 4, and an empty map
// starts again at 1. The number of an erased entry can be given out again, so an id is valid only
// while its entry exists.
std::uint32_t AbilitiesMgr::AddInvincibility(InvincibilityEntry entry) {
  const std::uint32_t id = invincibility_.empty() ? 1u : invincibility_.rbegin()->first + 1u;
  invincibility_[id] = entry;
  return id;
}

bool AbilitiesMgr::TakeHit(bool withStumble) {
  // Read before the statistics are reset, because this count chooses between defeat and scattering
  // and later tells ScatterRings how many rings to throw.
  const std::uint32_t rings = GetStatCount(kStatRings);
  // The ring shield: a team buddy's "KeepRingsWhenDamaged" that fires keeps the rings.
  GameLevel* level = GameLevel::Current();
  // With no rings the buddies are not asked at all, so the ring shield cannot prevent a defeat.
  const bool ringShield = rings != 0 && level && level->Buddies().IsAbilityEffective(kBuddyKeepRings);
  // The hit counts as handled but leaves no trace: no sound, effect, statistic or ring loss.
  if (IsInvincible() || InWowChunk()) return true;
  PlaySound("mc_hit");
  if (const CharacterDef* definition = owner_.GetDefinition(); definition && owner_.effects) {
    ParticleSystemEntity* effect = ringShield ? definition->keepRingsEffect : definition->damagedEffect;
    const bool useDummy = ringShield ? definition->keepRingsUseDummy : definition->damagedUseDummy;
    const float* offset = ringShield ? definition->keepRingsOffset : definition->damagedOffset;
    if (effect) owner_.effects->AttachEffect(effect, offset, useDummy ? definition->fxDummy : kiv::String());
  }
  MgrStatistics* stats = MgrStatistics::Instance();
  if (stats) stats->AddStat(kStatHits, 1.0f);
  // Granted before the outcome is chosen, so the stumble that may follow is covered and further
  // hits during this second end at the check above.
  AddInvincibility({true, 1.0f});
  if (rings == 0)
    KIV_LOG(kiv::kLogInfo, "[AbilitiesMgr] hit with no rings at x %.1f", owner_.Entity::GetPosition()[0]);
  else if (ringShield)
    KIV_LOG(kiv::kLogInfo, "[AbilitiesMgr] hit at x %.1f: a buddy keeps the %u rings", owner_.Entity::GetPosition()[0],
            rings);
  else
    KIV_LOG(kiv::kLogInfo, "[AbilitiesMgr] hit at x %.1f: %u rings lost", owner_.Entity::GetPosition()[0], rings);
  // Sent as an event rather than directly as a Die request, so the active ability can still
  // consume it.
  if (rings == 0) return ProcessEvent({nullptr, AbilityEvent::Defeated});
  // The shield saves the rings but not the footing: the stumble still happens when the caller
  // asked for one.
  if (ringShield) return withStumble ? ProcessAbilityRequest({nullptr, AbilityKind::Stumble}) : true;
  if (stats) {
    for (const std::int32_t kind : {kStatRings, kStatRingsCollected}) {
      stats->ResetStat(kind);
      stats->AddStat(kind, 0.0f);
    }
  }
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->ScatterRings(rings);
  if (withStumble) return ProcessAbilityRequest({nullptr, AbilityKind::Stumble});
  return true;
}

// Does nothing unless the truncated count is at least 1, so a statistic of 0.5 starts no effect.
void AbilitiesMgr::StartBonusEffect() {
  if (GetStatCount(kStatBonus) == 0) return;
  const CharacterDef* definition = owner_.GetDefinition();
  if (!definition || !definition->bonusModeEffect || !owner_.effects) return;
  const kiv::String node = definition->bonusModeUseDummy ? definition->fxDummy : kiv::String();
  owner_.effects->AttachEffect(definition->bonusModeEffect, definition->bonusModeOffset, node);
}

// Does not look at the statistic, so the effect can still be taken off once the count is back at
// zero. It acts on the definition's effect entity directly and needs no effects object on the
// character.
void AbilitiesMgr::StopBonusEffect() {
  const CharacterDef* definition = owner_.GetDefinition();
  if (!definition || !definition->bonusModeEffect) return;
  definition->bonusModeEffect->Deactivate();
  definition->bonusModeEffect->AttachToNode(nullptr, kiv::String(), CharacterEffects::kAttachFlags);
}
