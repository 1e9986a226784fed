#pragma once
// The ability state machine's common parts: the kinds a request names, the events posted to the main
// character, the requests with their parameter objects, the controller that holds and switches
// abilities, and the abilities' base classes.
//
// An ability is one movement state of the main character (running, falling, a dash-ring ride...).
// Abilities may hold sub-abilities; a sub-ability that ends hands its follow-up request up through
// its parent until it reaches the character's AbilitiesMgr.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TypeIdentity.h"

class AbilitiesMgr;
class Character;
class NewAbilityDef;

// The ability a request names. Kind 11 is positional: the second ability of the character's list.
enum class AbilityKind : std::int32_t {
  None = 0,
  Continue = 1,
  Run = 2,
  JumpPanelRun = 3,
  Fall = 4,
  Jump = 5,
  Bounce = 6,
  Stumble = 7,
  StumbleJump = 8,
  StumbleJumpPanel = 9,
  Die = 10,
  SuperAbility = 11,
  Cannon = 12,
  DashRing = 13,
  DashRingRainbow = 14,
  TerrainGimmickRun = 15,
  Rail = 16,
  Spring = 17,
  ReviveFlight = 18,
  MiniGameFly = 19,
  Idle = 20,
  IdleAerial = 21,
  Win = 22,
};

// The gameplay events posted to the main character; the active ability sees each first.
enum class AbilityEvent : std::int32_t {
  ReviveFlight = 0,
  ObstacleContact = 1,
  Hit = 2,
  EnemyContact = 3,
  JumpPanel = 4,
  Spring = 5,
  StumbleJumpPanel = 6,
  Cannon = 7,
  DashRing = 8,
  TerrainGimmickRun = 9,
  DashRingRainbow = 10,
  JumpSpring = 11,
  Crushed = 12,
  FellOut = 13,
  GroundContact = 14,
  EnterIdle = 15,
  EnterIdleAerial = 16,
  EnterMiniGameFly = 17,
  ReviveFlightAlt = 18,
  Defeated = 19,
  Rail = 20,
  LevelWon = 21,
  FallIfAirborne = 23,
};

// The optional payload of a request. The request owns it; it is destroyed once the request is
// handled or dropped.
class AbilityParameters {
  DECLARE_ROOT_TYPE_IDENTITY(AbilityParameters, "Parameters")
 public:
  virtual ~AbilityParameters() = default;
};

struct AbilityRequest {
  AbilityParameters* parameters = nullptr;
  AbilityKind kind = AbilityKind::None;
};

struct AbilityEventRequest {
  AbilityParameters* parameters = nullptr;
  AbilityEvent event = AbilityEvent::ReviveFlight;
};

class AbilitySub;
class Ability;

// Holds abilities in creation order and knows the active one.
class AbilitiesController {
  DECLARE_ROOT_TYPE_IDENTITY(AbilitiesController, "AbilitiesController")
 public:
  virtual void InitAll();
  virtual void UpdateActive();
  virtual void CheckActiveTransitions();
  // The active ability has stopped; a request other than None is processed next.
  virtual void OnAbilityStopped(AbilityRequest request);
  virtual bool ProcessRequest(AbilityRequest request);
  // Stops the running active ability and starts the given one; false when there is nothing to start.
  virtual bool SwitchTo(std::weak_ptr<Ability> ability);
  virtual void StopAll();
  virtual void AddAbility(std::weak_ptr<Ability> ability);

  const std::vector<std::shared_ptr<Ability>>& Abilities() const { return abilities_; }
  Ability* GetActive() const { return active_; }

 protected:
  AbilitiesController() = default;
  ~AbilitiesController() = default;

  std::vector<std::shared_ptr<Ability>> abilities_;
  Ability* active_ = nullptr;
};

// The base of every ability.
class AbilitySub {
  DECLARE_ROOT_TYPE_IDENTITY(AbilitySub, "AbilitySub")
 public:
  AbilitySub(NewAbilityDef* definition, Character* character);
  virtual ~AbilitySub() = default;
  AbilitySub(const AbilitySub&) = delete;
  AbilitySub& operator=(const AbilitySub&) = delete;

  virtual void Init() {}
  // OnUpdate, then the time in state grows by the scaled frame time.
  virtual void Update();
  virtual void Start();
  virtual void Stop(AbilityRequest request);
  virtual void OnPress() {}
  virtual void OnRelease() {}
  // True when the ability consumed the event. One that passes the parameter object on to a request
  // clears it in the event request.
  virtual bool HandleEvent(AbilityEventRequest& /*request*/) { return false; }
  virtual void StartTrail();
  virtual void OnUpdate() {}
  virtual void StopTrail();

  bool IsRunning() const { return running_ != 0; }
  std::uint32_t TimeInState() const { return timeInState_; }
  NewAbilityDef* GetDefinition() const { return definition_; }
  Character* GetCharacter() const { return character_; }
  AbilitiesMgr* GetManager() const { return manager_; }

 protected:
  Character* character_;
  AbilitiesMgr* manager_;
  NewAbilityDef* definition_;
  std::uint8_t running_ = 0;
  std::uint32_t timeInState_ = 0;
};

// An ability with sub-abilities of its own and an owning controller.
class Ability : public AbilitySub, public AbilitiesController {
  DECLARE_TYPE_IDENTITY(Ability, "Ability", AbilitySub, AbilitiesController)
 public:
  Ability(NewAbilityDef* definition, Character* character, AbilitiesController* owner);

  void Init() override { InitAll(); }
  void Update() override;
  // Sub-abilities stopped, running cleared, trail stopped, then the owner hears of it.
  void Stop(AbilityRequest request) override;
  virtual void Finish(AbilityRequest request) { Stop(request); }
  // Back from the ballistic arc to normal motion.
  virtual void CancelJumpArc();
  // A request raised by a sub-ability stops this ability with it, so it travels up to the manager.
  bool ProcessRequest(AbilityRequest request) override;

  // The common start of the concrete abilities.
  void BeginState();
  AbilitiesController* GetOwner() const { return owner_; }

 protected:
  AbilitiesController* owner_;
};

// An ability that checks its transitions once per physics step.
class AbilityMove : public Ability {
  DECLARE_TYPE_IDENTITY(AbilityMove, "AbilityMove", Ability)
 public:
  using Ability::Ability;
  virtual void CheckTransitions() { CheckActiveTransitions(); }
};
