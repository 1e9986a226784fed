/*
 * Keeps a box body in step with a model that others move. The body is built along with the
 * decoration's parameters and follows every transform change. It joins or leaves the world at once
 * unless a physics step is running; then a pending flag is left for Update to settle. inWorld_
 * tells what has really happened, the pending flags what is still owed, and code that changes one
 * must keep the other in line.
 */
#include "Buddies/BuddyClone.h"

#include "Buddies/BuddyAbility.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/ActorAnimator.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"

namespace {
// The clone's body: the character's group, and a mask that meets the level's triggers.
constexpr std::uint16_t kBodyGroup = 16;
constexpr std::uint16_t kBodyMask = 2;
const kiv::String kCastState("abilityCastSuccessful");
}  // namespace

BuddyClone::BuddyClone(const EntityTemplate& entityTemplate) : Entity(entityTemplate), Deco(entityTemplate) {}

// Entity is a virtual base, so this class has to initialise it itself, with the same template that
// Deco gets. A buddy without a model lends its own template instead.
BuddyClone::BuddyClone(BuddyEntity& source)
    : Entity(source.GetModel() ? source.GetModel()->GetTemplate() : source.GetTemplate()),
      Deco(source.GetModel() ? source.GetModel()->GetTemplate() : source.GetTemplate()),
      source_(&source) {
  magnetTimer = 0;
  if (Deco* model = source.GetModel()) Create(model);
}

BuddyClone::~BuddyClone() {
  if (PhysicsWorldHolder* holder = physics_.Holder()) {
    // Nothing may be taken apart during a step, so this waits instead of deferring: no later
    // update will come. The body goes before the shape it was made from.
    physics_.WaitForStep();
    if (inWorld_ && body_) holder->GetWorld()->RemoveObject(body_);
    if (body_) holder->GetManager().DestroyRigidBody(body_);
    if (shape_) holder->GetManager().DestroyShape(shape_);
  }
  body_ = nullptr;
  shape_ = nullptr;
  // Leaves the manager with no pointer to a destroyed clone.
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->RemoveCollector(this);
  animator_.reset();
}

void BuddyClone::SyncTransformFromNode() {
  Deco::SyncTransformFromNode();
  ringsOnly = 1;
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->AddCollector(this);
  BuildBody();
}

void BuddyClone::BuildBody() {
  PhysicsWorldHolder* holder = physics_.Bind();
  // One body per clone, however often the parameters are read. A failure further down leaves body_
  // null, which the other methods check for.
  if (!holder || body_) return;
  BoxShapeDef box;
  box.width = 2.0f;
  box.length = 2.0f;
  box.height = 2.0f;
  const float* scale = Entity::GetScale();
  for (int i = 0; i < 3; ++i) box.scale[i] = scale[i];
  CollisionDef definition;
  definition.AddShape(box);
  shape_ = holder->GetManager().CreateShape(definition);
  if (!shape_) return;
  body_ = holder->GetManager().CreateRigidBody(shape_);
  if (!body_) return;
  body_->SetCollisionFilter(kBodyGroup, kBodyMask);
  // With several bases, the Entity part may lie at another address than the clone itself, so
  // whoever reads the user data must take it as an Entity pointer.
  body_->SetUserData(static_cast<Entity*>(this));
  body_->SetBodyType(1);
  body_->SetTransform(Entity::GetPosition(), Entity::GetRotation());
  RequestAdd();
}

void BuddyClone::RequestAdd() {
  if (!body_ || inWorld_) return;
  if (physics_.IsStepping()) {
    addPending_ = true;
    return;
  }
  if (PhysicsWorld* world = physics_.World()) {
    world->AddObject(body_);
    inWorld_ = true;
  }
}

void BuddyClone::RemoveBodyFromWorld() {
  // Dropped first, so a body still waiting to join never does. It isn't in the world yet, so
  // nothing else is left to do.
  addPending_ = false;
  if (!body_ || !inWorld_) return;
  if (physics_.IsStepping()) {
    removePending_ = true;
    return;
  }
  if (PhysicsWorld* world = physics_.World()) world->RemoveObject(body_);
  inWorld_ = false;
}

void BuddyClone::OnCreated() {
  const BuddyAbility* ability = source_ ? source_->GetAbility() : nullptr;
  if (ability && !ability->GetAnimationStateSet().IsEmpty()) {
    animator_ = std::make_unique<ActorAnimator>();
    const std::string name = std::string(GetName().View()) + "_" + std::string(ability->GetName().View());
    animator_->Init(GetModel(), ability->GetAnimationStateSet(), kCastState, name.c_str());
    animator_->SetFloatVariable(0, 2.0f);
  }
  Deco::OnCreated();
}

void BuddyClone::Update() {
  Deco::Update();
  if (animator_) {
    // Unscaled time keeps the animation at normal speed when the game is slowed down.
    const float unscaledMs = LevelFrameState::Instance().unscaledFrameTimeS * 1000.0f;
    animator_->Update(static_cast<std::uint32_t>(unscaledMs));
  }
  if (!removePending_ && !addPending_) return;
  PhysicsWorld* world = physics_.World();
  // While a step is running the flags are left standing and tried again at the next update.
  if (!world || !body_ || physics_.IsStepping()) return;
  // A pending removal is settled before a pending add; both flags are cleared afterwards.
  if (removePending_) {
    if (inWorld_) world->RemoveObject(body_);
    inWorld_ = false;
  } else if (!inWorld_) {
    world->AddObject(body_);
    inWorld_ = true;
  }
  removePending_ = false;
  addPending_ = false;
}

void BuddyClone::TransformChangedHook(std::uint32_t flags) {
  Deco::TransformChangedHook(flags);
  if (body_ && physics_.Holder()) body_->SetTransform(Entity::GetPosition(), Entity::GetRotation());
}

void BuddyClone::PredictPosition(float seconds, float out[3]) const {
  const float* position = Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i] + velocity[i] * seconds;
}

void BuddyClone::GetPosition(float out[3]) const {
  const float* position = Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

void BuddyClone::GetVelocity(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = 0.0f;
}

float BuddyClone::PredictX() const {
  // Looks one frame ahead with the scaled frame time.
  float out[3];
  PredictPosition(LevelFrameState::Instance().frameTimeS, out);
  return out[0];
}
