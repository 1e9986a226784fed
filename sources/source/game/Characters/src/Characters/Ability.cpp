/*
 * Switches between abilities and keeps the state they share. A controller holds a list of
 * abilities with at most one active, and an Ability is a controller itself, so abilities can nest.
 * When one stops, its follow-up request goes to its owner, which either carries it out or stops in
 * turn and passes it further up.
 */
#include "Characters/Ability.h"

#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Characters/NewAbilityDef.h"
#include "GameLevel/LevelFrameState.h"

void AbilitiesController::InitAll() {
  for (const std::shared_ptr<Ability>& ability : abilities_) ability->Init();
}

void AbilitiesController::UpdateActive() {
  if (active_) active_->Update();
}

void AbilitiesController::CheckActiveTransitions() {
  if (AbilityMove* move = kiv::Cast<AbilityMove>(active_)) move->CheckTransitions();
}

void AbilitiesController::OnAbilityStopped(AbilityRequest request) {
  // Cleared before the request is processed, so the follow-up does not find the stopped ability
  // still active.
  active_ = nullptr;
  if (request.kind != AbilityKind::None) ProcessRequest(request);
}

bool AbilitiesController::ProcessRequest(AbilityRequest /*request*/) { return false; }

bool AbilitiesController::SwitchTo(std::weak_ptr<Ability> ability) {
  const std::shared_ptr<Ability> target = ability.lock();
  if (!target || abilities_.empty()) return false;
  // Stopping with None asks for no successor, so the owner only clears active_. The target must
  // therefore be set after this line.
  if (active_ && active_->IsRunning()) active_->Stop({nullptr, AbilityKind::None});
  active_ = target.get();
  target->Start();
  return true;
}

void AbilitiesController::StopAll() {
  for (const std::shared_ptr<Ability>& ability : abilities_)
    if (ability->IsRunning()) ability->Stop({nullptr, AbilityKind::None});
}

void AbilitiesController::AddAbility(std::weak_ptr<Ability> ability) {
  if (std::shared_ptr<Ability> held = ability.lock()) abilities_.push_back(std::move(held));
}

AbilitySub::AbilitySub(NewAbilityDef* definition, Character* character)
    : character_(character),
      manager_(character && character->abilities ? character->abilities.get() : nullptr),
      definition_(definition) {}

void AbilitySub::Update() {
  OnUpdate();
  // The division drops the remainder: a frame of 16667 microseconds adds 16.
  timeInState_ += LevelFrameState::Instance().frameTimeUs / 1000u;
}

void AbilitySub::Start() {
  running_ = 1;
  timeInState_ = 0;
  StartTrail();
}

void AbilitySub::Stop(AbilityRequest /*request*/) {
  running_ = 0;
  StopTrail();
}

void AbilitySub::StartTrail() {
  if (!definition_ || !definition_->trail || !character_ || !character_->effects) return;
  CharacterEffects::TrailRequest request;
  request.definition = definition_->trail;
  request.releaseDelay = definition_->trailReleaseDelay;
  character_->effects->StartTrail(request);
}

void AbilitySub::StopTrail() {
  if (!definition_ || !definition_->trail || !character_ || !character_->effects) return;
  character_->effects->StopTrail(definition_->trail);
}

Ability::Ability(NewAbilityDef* definition, Character* character, AbilitiesController* owner)
    : AbilitySub(definition, character), owner_(owner) {}

void Ability::Update() {
  AbilitySub::Update();
  UpdateActive();
}

void Ability::Stop(AbilityRequest request) {
  StopAll();
  running_ = 0;
  StopTrail();
  // The owner is told last because it may start the next ability, or this one again, before the
  // call returns.
  if (owner_) owner_->OnAbilityStopped(request);
}

void Ability::CancelJumpArc() {
  if (character_ && character_->motionMode == 1) character_->motionMode = 0;
}

// A nested ability's request is not handled at this level: this ability stops and hands it to its
// own owner.
bool Ability::ProcessRequest(AbilityRequest request) {
  Stop(request);
  return true;
}

// Puts the character's breakable and rotation flags back to their defaults, so an ability that
// needs other values must set them after this call.
void Ability::BeginState() {
  running_ = 1;
  timeInState_ = 0;
  StartTrail();
  if (character_) {
    character_->passThroughBreakablesForward = 0;
    character_->passThroughBreakablesVertical = 0;
    character_->breakBreakablesForward = 1;
    character_->breakBreakablesVertical = 1;
    character_->keepBodyRotation = 0;
  }
  CancelJumpArc();
  if (character_) character_->bounceHeight = 0.0f;
}
