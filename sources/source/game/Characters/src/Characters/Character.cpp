/*
 * Runs the player character as layers: an entity with a visual, a physics ghost placed at it, and
 * effects and abilities on top. SyncTransformFromNode builds these from the base class up, so each
 * layer finds the one below ready. After that Update drives the visual, abilities and effects,
 * while adding or removing the body is only recorded and carried out later by
 * ApplyPendingBodyChange. The transform hook carries the entity's transform into the body and
 * refreshes the world box centre.
 */
#include "Characters/Character.h"

#include <algorithm>
#include <cmath>

#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharacterEffects.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "Entities/Enemies/MgrEnemies.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsShape.h"
#include "Physics/PhysicsWorld.h"
#include "core/Quaternion.h"
#include "scene/Model.h"

namespace {

// The quarter turn about z between the run direction and the model's facing.
constexpr float kReportTurn[4] = {0.0f, 0.0f, 0.70710677f, 0.70710677f};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CharacterEntity

CharacterEntity::CharacterEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {}

CharacterEntity::~CharacterEntity() = default;

void CharacterEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  // CreateVisual is pure virtual at this level, so this cannot move into the constructor, where
  // the derived override is not reachable yet.
  visual = CreateVisual();
  if (visual) visual->Start();
}

void CharacterEntity::GetTargetRotation(float out[4]) const {
  // An unturned entity (0, 0, 0, 1) reports (0, 0, 0.7071, 0.7071), a 90 degree turn.
  kiv::Quaternion::Multiply(kReportTurn, GetRotation(), out);
}

bool CharacterEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  if (nodeName.IsEmpty()) {
    for (int i = 0; i < 3; ++i) outPosition[i] = GetPosition()[i];
    for (int i = 0; i < 4; ++i) outRotation[i] = GetRotation()[i];
    return true;
  }
  // The visual's model carries the named nodes; without a model there are none.
  const std::shared_ptr<kiv::scene::Model> model = visual ? visual->GetModel() : nullptr;
  kiv::scene::Node* node = model ? model->FindNode(nodeName) : nullptr;
  if (!node) return false;
  // Brings the world matrix up to date before it is read; its elements 12 to 14 hold the
  // translation. On the false return above the outputs stay untouched.
  node->UpdateWorld();
  std::copy_n(node->worldMatrix + 12, 3, outPosition);
  std::copy_n(node->worldRotation, 4, outRotation);
  return true;
}

void CharacterEntity::RenderVisual() {
  if (visual) visual->Render();
}

void CharacterEntity::RenderVisualShadow() {
  if (visual) visual->RenderShadow();
}

void CharacterEntity::GetCenterOffset(float out[3]) const {
  out[0] = 0.0f;
  out[1] = 0.0f;
  out[2] = centerOffsetEnabled ? kCenterHeight : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// CollidableCharacter

CollidableCharacter::CollidableCharacter(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CharacterEntity(entityTemplate) {
  physicsOrder = kPhysicsOrder;
}

CollidableCharacter::~CollidableCharacter() { DestroyBody(); }

void CollidableCharacter::SyncTransformFromNode() {
  CharacterEntity::SyncTransformFromNode();
  placedOnGround = 0;
  BuildBody();
  SetPhysicsEnabled(true);
}

void CollidableCharacter::BuildBody() {
  PhysicsWorldHolder* holder = physics_.Bind();
  CollisionDefCache* cache = CollisionDefCache::Instance();
  // An existing body ends the call here, so a repeated sync does not make a second one.
  if (!holder || !cache || body) return;
  CollisionDef* definition = cache->Get(GetShapeDefName());
  // A missing definition is the cache's to report; the character then has no body.
  if (!definition) return;
  PhysicsManager& manager = holder->GetManager();
  collisionShape = manager.CreateShape(*definition);
  cache->Remove(definition);
  body = manager.CreateGhost(collisionShape);
  body->SetCollisionFilter(kBodyGroup, kBodyMask);
  // Every physics object's user data is its owner's Entity part.
  body->SetUserData(static_cast<Entity*>(this));
  body->SetTransform(GetPosition(), GetRotation());
  // Called by hand so that worldBoxCenter is set before the first move.
  TransformChangedHook(0);
}

void CollidableCharacter::DestroyBody() {
  PhysicsWorldHolder* holder = physics_.Holder();
  if (holder) {
    // A level that is already gone took its objects along.
    physics_.WaitForStep();
    if (body && bodyInWorld && holder->GetWorld()) holder->GetWorld()->RemoveObject(body);
    // The ghost was made around the shape, so it leaves the world first, then is destroyed, and
    // the shape goes last.
    if (body) holder->GetManager().DestroyGhost(body);
    if (collisionShape) holder->GetManager().DestroyShape(collisionShape);
  }
  // Cleared even when the holder is gone, so no pointer to a destroyed object stays behind and a
  // second call destroys nothing twice.
  body = nullptr;
  collisionShape = nullptr;
  bodyInWorld = 0;
  pendingBodyChange = -1;
}

void CollidableCharacter::TransformChangedHook(std::uint32_t flags) {
  CharacterEntity::TransformChangedHook(flags);
  if (!body) return;
  // With the flag off the body keeps its own transform, and the box centre below still follows the
  // body, not the entity.
  if (syncBodyOnTransform) body->SetTransform(GetPosition(), GetRotation());
  float position[3];
  float rotation[4];
  body->GetPosition(position);
  body->GetRotation(rotation);
  Aabb box = Aabb::Unit();
  if (collisionShape) box = collisionShape->GetDefinition().bounds;
  float centre[3];
  box.Centre(centre);
  float turned[3];
  // The box centre is an offset from the body origin, so it turns with the body before being
  // added. A centre of (0, 0, 0.5) on a body at height 2 gives 2.5 upright and 1.5 upside down.
  kiv::Quaternion::Rotate(rotation, centre, turned);
  for (int i = 0; i < 3; ++i) worldBoxCenter[i] = position[i] + turned[i];
}

void CollidableCharacter::ApplyPendingBodyChange() {
  if (pendingBodyChange < 0) return;
  const std::int32_t change = pendingBodyChange;
  // Taken before the checks below, so a request that meets no body or world is dropped, not
  // retried.
  pendingBodyChange = -1;
  PhysicsWorld* world = physics_.World();
  if (!body || !world) return;
  // Asking for the state the body is already in changes nothing, which keeps AddObject and
  // RemoveObject paired here.
  if (change == kAddBody && !bodyInWorld) {
    world->AddObject(body);
    bodyInWorld = 1;
  } else if (change == kRemoveBody && bodyInWorld) {
    world->RemoveObject(body);
    bodyInWorld = 0;
  }
}

float CollidableCharacter::GetLastMoveLength() const {
  return std::sqrt(lastMove[0] * lastMove[0] + lastMove[1] * lastMove[1] + lastMove[2] * lastMove[2]);
}

void CollidableCharacter::GetPosition(float out[3]) const {
  const float* position = Entity::GetPosition();
  for (int i = 0; i < 3; ++i) out[i] = position[i];
}

void CollidableCharacter::GetVelocity(float out[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = velocity[i];
}

float CollidableCharacter::PredictX() const {
  return Entity::GetPosition()[0] + LevelFrameState::Instance().frameTimeS * velocity[0];
}

// ---------------------------------------------------------------------------------------------
// Character

Character::Character(const EntityTemplate& record, CharacterDef* characterDefinition)
    : Entity(record), CollidableCharacter(record), definition(characterDefinition) {
  // These two values are copied once, so the definition must be filled in before the character is
  // made; shape name, mass and base rotation are read from it at each call.
  if (definition) {
    groundNearDistance = definition->groundNearDistance;
    castGroup = definition->shadowCastGroup;
  }
}

Character::~Character() {
  effects.reset();
  if (MgrCollectibles* collectibles = MgrCollectibles::Instance()) collectibles->RemoveCollector(this);
  if (magnetEffect) {
    GameEntity* effect = magnetEffect;
    // Cleared before Unlink, so code reached from that call finds no effect here.
    magnetEffect = nullptr;
    effect->Unlink();
  }
}

void Character::SyncTransformFromNode() {
  CollidableCharacter::SyncTransformFromNode();
  // The abilities reach the effect holder from their start on.
  effects = std::make_shared<CharacterEffects>(*this);
  abilities = std::make_shared<AbilitiesMgr>(*this);
  // Runs after the member is set, so abilities made here can reach their controller through the
  // character.
  abilities->CreateAbilities();
}

std::shared_ptr<CharacterVisual> Character::CreateVisual() { return std::make_shared<CharacterVisual>(*this); }

void Character::Update() {
  // Whole milliseconds only: a frame of 16667 us passes 16 and the rest is dropped.
  if (visual) visual->Update(LevelFrameState::Instance().frameTimeUs / 1000u);
  if (abilities) abilities->Update();
  if (effects) effects->UpdateTrails();
  if (clampHeight) {
    float position[3] = {GetPosition()[0], GetPosition()[1], GetPosition()[2]};
    if (position[2] > maxHeight) position[2] = maxHeight;
    if (position[2] < minHeight) position[2] = minHeight;
    // Written back without notifying; the transform handling below runs once.
    StorePosition(position, 0);
  }
  OnTransformChanged(0);
}

kiv::String Character::GetShapeDefName() const { return definition ? definition->shapeDef : kiv::String(); }

float Character::GetMass() const { return definition ? definition->mass : 0.0f; }

void Character::GetBaseRotation(float out[4]) const {
  static constexpr float kIdentity[4] = {0, 0, 0, 1};
  const float* rotation = definition ? definition->GetRotation() : kIdentity;
  for (int i = 0; i < 4; ++i) out[i] = rotation[i];
}

float Character::GetAirAccelerationFactor() const { return definition ? definition->airAccelerationFactor : 0.0f; }

void Character::GetPosition(float lookAheadSeconds, float out[3]) {
  float offset[3];
  GetCenterOffset(offset);
  float turned[3];
  kiv::Quaternion::Rotate(GetRotation(), offset, turned);
  const float* position = Entity::GetPosition();
  // Only x is predicted. At x 10 with speed 12 and 0.25 s ahead the result is 13, and an upright
  // character adds 0.6 to z while the centre offset is on.
  out[0] = position[0] + velocity[0] * lookAheadSeconds + turned[0];
  out[1] = position[1] + turned[1];
  out[2] = position[2] + turned[2];
}

void Character::RequestContinue() {
  if (abilities) abilities->RequestContinue();
}

void Character::TriggerPendingSpringBoost() {
  if (!springBoostPending) return;
  // Cleared first, so one pending boost is spent once, even when no level is current.
  springBoostPending = 0;
  GameLevel* level = GameLevel::Current();
  if (!level) return;
  level->Boosters().UseSpringCharge();
  // The revive's invincibility is renewed for the revive flight's invincibility time.
  float seconds = 0.0f;
  const std::shared_ptr<Ability> revive = abilities ? abilities->GetAbility(AbilityKind::ReviveFlight) : nullptr;
  if (revive && kiv::IsKindOf<AbilityReviveFlight>(revive.get()) && revive->GetDefinition())
    seconds = revive->GetDefinition()->reviveFlightInvincibilityTime;
  level->Boosters().RenewReviveInvincibility(seconds);
}
