/*
 * Turns a level record into a rigid body and keeps the entity and that body in step. Reading the
 * record drops the old body, picks the shape kind and the respawn point, and leaves the rest to
 * BuildBody, which makes the shape first and the body from it. After that either side can lead: a
 * moved entity writes its transform to the body, while an awake body writes its own back with
 * followingBody_ set to stop the echo. World membership follows the update flag through
 * SetUpdateFlag and SetInWorld. The special variant at the end lets the entity lead and derives
 * the body's velocities from its movement.
 */
#include "Entities/CollisionEntity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Entities/RespawnPoint.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/CollisionDef.h"
#include "Physics/CollisionMeshLoader.h"
#include "Physics/PhysicsManager.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/Project.h"

namespace {

// The position in this table is the material id, so the order has to match the Material enum:
// MaterialId returns the index and MaterialName reads by it.
constexpr const char* kMaterialNames[] = {"coll_unspecified", "coll_ground",   "coll_wall",
                                          "coll_character",   "coll_platform", "coll_breakable"};
constexpr float kEpsilon = 1.1920929e-7f;

const char* NameOrEmpty(const kiv::String& text) { return text.IsNull() ? "" : text.CStr(); }

}  // namespace

// A linear search, so "coll_platform" gives 4. Names with the "_flare" ending are not in the table
// and are refused; on false the caller's id is left untouched.
bool CollisionEntity::MaterialId(const kiv::String& name, std::uint32_t& id) {
  if (name.IsNull()) return false;
  for (std::uint32_t i = 0; i < std::size(kMaterialNames); ++i) {
    if (name == kiv::String(kMaterialNames[i])) {
      id = i;
      return true;
    }
  }
  return false;
}

kiv::String CollisionEntity::MaterialName(std::uint32_t id) {
  const std::uint32_t kind = id & 0xFFu;
  std::string name = kind <= kMaterialPlatform ? kMaterialNames[kind] : "coll_invalid_material";
  // Id 257 is kind 1 plus the flare bit and gives "coll_ground_flare".
  if (id & kMaterialFlare) name = kind <= kMaterialPlatform ? name + "_flare" : "_flare";
  return kiv::String(name.c_str());
}

std::uint16_t CollisionEntity::GroupOf(std::uint32_t material) {
  // The flare bit is masked off first, so a flare ground (257) lands in the same group as plain
  // ground (1).
  const std::uint32_t kind = material & 0xFFu;
  return kind == kMaterialGround || kind == kMaterialWall || kind == kMaterialPlatform ? kSolidGroup : kOtherGroup;
}

CollisionEntity::CollisionEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), GameEntity(entityTemplate) {
  physicsOrder = kPhysicsOrder;
}

CollisionEntity::~CollisionEntity() { DestroyBody(); }

void CollisionEntity::DestroyBody() {
  // Without a holder there is no manager to hand the objects back to, and only the pointers are
  // cleared.
  if (PhysicsWorldHolder* holder = physics_.Holder()) {
    // The order matters: SetInWorld needs body_ to take it out of the world, and the body goes
    // before the shape it was created from.
    if (inWorld_) SetInWorld(false);
    holder->GetManager().DestroyRigidBody(body_);
    holder->GetManager().DestroyShape(shape_);
  }
  body_ = nullptr;
  shape_ = nullptr;
  inWorld_ = 0;
}

RespawnPoint* CollisionEntity::GetRespawnPoint() const { return kiv::Cast<RespawnPoint>(respawnPoint_.Get()); }

void CollisionEntity::SyncTransformFromNode() {
  // A record read again replaces the body.
  DestroyBody();
  // Cleared up front, so a record that names no respawn point does not keep the one from an
  // earlier read.
  respawnPoint_ = GameEntityHandle();
  GameEntity::SyncTransformFromNode();

  kiv::String text;
  GetString(kiv::String("CollisionShape"), &text);
  ShapeKind kind;
  if (!text.IsNull() && text == kiv::String("Box")) {
    kind = kShapeBox;
  } else if (!text.IsNull() && text == kiv::String("Mesh")) {
    kind = kShapeMesh;
  } else if (!text.IsNull() && text == kiv::String("ShapeDef")) {
    kind = kShapeDefinition;
  } else {
    // The old body is already gone here, so a wrong shape text leaves the entity without one;
    // GetLocalBounds then falls back to the default box.
    KIV_LOG(kiv::kLogError, "[%s] Wrong 'CollisionShape' parameter -'%s'. Entity name - '%s'", "CollisionEntity",
            NameOrEmpty(text), NameOrEmpty(GetName()));
    return;
  }

  mirel::Path path;
  if (GetPath(kiv::String("RespawnPoint"), &path)) {
    if (mirel::Project* project = mirel::Project::Instance())
      respawnPoint_ = GameEntityHandle::Of(kiv::Cast<RespawnPoint>(project->FindEntity(path)));
  }
  BuildBody(kind);
}

bool CollisionEntity::BuildBody(ShapeKind kind) {
  kiv::String materialText;
  GetString(kiv::String("CollisionMaterial"), &materialText);
  std::uint32_t material = 0;
  if (!MaterialId(materialText, material)) {
    KIV_LOG(kiv::kLogError, "[%s] Wrong 'CollisionMaterial' parameter -'%s'. Entity name - '%s'", "CollisionEntity",
            NameOrEmpty(materialText), NameOrEmpty(GetName()));
    return false;
  }
  // Stored before the physics world is asked for, so GetMaterial answers even when no body can be
  // built.
  material_ = material;
  PhysicsWorldHolder* holder = physics_.Bind();
  if (!holder) return false;
  PhysicsManager& manager = holder->GetManager();
  const float* scale = GetScale();

  // The record's scale is the box size itself: a scale of (4, 2, 1) makes a box 4 wide, 2 long and
  // 1 high.
  if (kind == kShapeBox) {
    CollisionDef definition;
    BoxShapeDef box;
    box.width = scale[0];
    box.length = scale[1];
    box.height = scale[2];
    definition.AddShape(box);
    definition.materialId = material;
    shape_ = manager.CreateShape(definition);
  } else if (kind == kShapeDefinition) {
    kiv::String name;
    GetString(kiv::String("ShapeDef"), &name);
    CollisionDefCache* cache = CollisionDefCache::Instance();
    CollisionDef* definition = cache && !name.IsNull() ? cache->Get(name) : nullptr;
    if (!definition) return false;
    definition->materialId = material;
    shape_ = manager.CreateShape(*definition);
    // The definition came from the cache and now carries this entity's material, so it is dropped
    // once the shape exists; otherwise the next user of the name would be handed that material.
    cache->Remove(definition);
  } else {
    kiv::String name;
    GetString(kiv::String("MeshModel"), &name);
    CollisionMeshLoader* loader = CollisionMeshLoader::Instance();
    CollisionMesh* mesh = loader && !name.IsNull() ? loader->Load(name) : nullptr;
    if (!mesh) return false;
    bool overrideGround = false;
    GetBool(kiv::String("OverrideGroundMaterials"), &overrideGround);
    if (overrideGround) {
      const kiv::String newName = MaterialName(material);
      // A snapshot: renaming changes the lists it would walk.
      const std::vector<kiv::String> names = mesh->materialNames;
      const std::vector<std::uint32_t> ids = mesh->materialIds;
      for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i) {
        // The test looks at the kind only, so ids 1 and 257 are both replaced. With
        // "coll_platform" chosen, each becomes "coll_platform" with id 4, and the flare variant
        // loses its flare.
        if ((ids[i] & 0xFFu) == kMaterialGround) mesh->RemapMaterial(names[i], ids[i], newName, material);
      }
    }
    // The scale goes on a copy, so the loader's mesh keeps its own.
    std::unique_ptr<MeshShapeDef> meshShape = mesh->Clone();
    for (int i = 0; i < 3; ++i) meshShape->scale[i] = scale[i];
    CollisionDef definition;
    definition.AddShape(*meshShape);
    definition.materialId = material;
    shape_ = manager.CreateShape(definition);
    // The mesh may carry renamed materials now: the next load reads the file again.
    loader->Unload(mesh);
  }

  body_ = manager.CreateRigidBody(shape_);
  body_->SetCollisionFilter(GroupOf(material), kBodyMask);
  // Every physics object's user data is its owner's Entity part.
  body_->SetUserData(static_cast<Entity*>(this));
  // A mesh body keeps the type it was created with and its "IsDynamic" key is not read. For the
  // other shapes 2 is the dynamic type, which IsDynamic tests for, and 1 the kinematic one.
  if (kind != kShapeMesh) {
    bool dynamic = false;
    GetBool(kiv::String("IsDynamic"), &dynamic);
    if (dynamic) {
      body_->SetBodyType(2);
      float mass = 0.0f, friction = 0.0f;
      // A record without mass or friction leaves the body's own value in place.
      if (GetFloat(kiv::String("Mass"), &mass)) body_->SetMass(mass);
      if (GetFloat(kiv::String("Friction"), &friction)) body_->SetFriction(friction);
    } else {
      body_->SetBodyType(1);
    }
  }
  // The body is placed before it may join the world below, so no step sees it anywhere else.
  body_->SetTransform(GetPosition(), GetRotation());
  // An entity that is on already has its body in the world.
  if (activated && active && (GetFlags() & kFlagUpdate)) SetInWorld(true);
  return true;
}

void CollisionEntity::SetInWorld(bool on) {
  // With no body there is nothing to add or remove; keeping the flag stops SetUpdateFlag from
  // asking again.
  if (!body_) {
    inWorld_ = on ? 1 : 0;
    return;
  }
  PhysicsWorld* world = physics_.World();
  // inWorld_ is not changed here, so a later SetUpdateFlag still sees the difference and tries
  // again.
  if (!world) return;
  physics_.WaitForStep();
  if (on)
    world->AddObject(body_);
  else
    world->RemoveObject(body_);
  inWorld_ = on ? 1 : 0;
}

bool CollisionEntity::Activate() {
  const bool done = GameEntity::Activate();
  if (done) SetUpdateEnabled(true);
  return done;
}

bool CollisionEntity::Deactivate() {
  if (!activated) return false;
  SetActiveState(false, true);
  activated = 0;
  SetUpdateEnabled(false);
  return true;
}

void CollisionEntity::SetUpdateFlag(bool on) {
  GameEntity::SetUpdateFlag(on);
  // Acts on a difference only, so repeated calls neither add the body twice nor wait for a step
  // needlessly.
  if ((inWorld_ != 0) != on) SetInWorld(on);
}

const Aabb& CollisionEntity::GetLocalBounds() const {
  return shape_ ? shape_->GetDefinition().bounds : GameEntity::GetLocalBounds();
}

bool CollisionEntity::IsDynamic() const { return body_ && body_->GetBodyType() == 2; }

void CollisionEntity::TransformChangedHook(std::uint32_t flags) {
  GameEntity::TransformChangedHook(flags);
  // Without this test the move made by UpdateFromBody would be written back to the body, and
  // SyncBodyTransform would wake a dynamic body each time, so it could not come to rest.
  if (!followingBody_) SyncBodyTransform();
}

void CollisionEntity::SyncBodyTransform() {
  if (!body_) return;
  // A body outside the world is not part of a step, so only one inside has to wait.
  if (inWorld_) physics_.WaitForStep();
  if (IsDynamic()) body_->SetAwake(true);
  body_->SetTransform(GetPosition(), GetRotation());
}

void CollisionEntity::UpdateFromBody() {
  // A sleeping body has not moved, so the entity keeps its transform.
  if (!body_ || !body_->IsAwake()) return;
  float position[3], rotation[4];
  body_->GetPosition(position);
  body_->GetRotation(rotation);
  followingBody_ = 1;
  if (GetAttachTarget()) {
    float localPosition[3], localRotation[4];
    WorldToNodeLocal(position, localPosition);
    WorldToNodeLocalRotation(rotation, localRotation);
    SetPositionRotation(localPosition, localRotation);
  } else {
    SetPositionRotation(position, rotation);
  }
  followingBody_ = 0;
}

SpecialCollisionEntity::SpecialCollisionEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), CollisionEntity(entityTemplate) {}

void SpecialCollisionEntity::OnCreated() {
  std::uint32_t shape = 0;
  GetU32(kiv::String("CollisionShape"), &shape);
  // BuildBody has set the filter from the material; this replaces it, and only when a body exists.
  if (BuildBody(shape == 1 ? kShapeDefinition : kShapeBox)) body_->SetCollisionFilter(kSpecialGroup, kSpecialMask);
  GameEntity::OnCreated();
  const float* position = GetPosition();
  const float* rotation = GetRotation();
  // Seeds the remembered transform. Starting from the default origin, an entity at x = 50 would
  // get 50 / 0.016 = 3125 units per second in a first frame of 16 ms.
  std::copy(position, position + 3, lastPosition);
  std::copy(rotation, rotation + 4, lastRotation);
}

void SpecialCollisionEntity::UpdateFromBody() {
  const float dt = static_cast<float>(LevelFrameState::Instance().frameTimeMs) / 1000.0f;
  const float* position = GetPosition();
  const float* rotation = GetRotation();
  if (body_ && std::fabs(dt) > kEpsilon) {
    // Moving 0.5 in a frame of 20 ms gives 25 units per second.
    const float linear[3] = {(position[0] - lastPosition[0]) / dt, (position[1] - lastPosition[1]) / dt,
                             (position[2] - lastPosition[2]) / dt};
    body_->SetLinearVelocity(linear);

    float d = lastRotation[0] * rotation[0] + lastRotation[1] * rotation[1] + lastRotation[2] * rotation[2] +
              lastRotation[3] * rotation[3];
    // Rounding can push the dot product just past 1, where acos returns NaN and the square root
    // below would take a negative number.
    d = std::fmax(-1.0f, std::fmin(1.0f, d));
    // d is the cosine of half the turn: for 90 degrees it is 0.7071, the angle 1.5708, and over
    // 0.02 s the speed is 78.5 radians per second.
    const float angle = 2.0f * std::acos(d) / dt;
    const float s = std::sqrt(1.0f - d * d);
    const float conjugate[4] = {-lastRotation[0], -lastRotation[1], -lastRotation[2], lastRotation[3]};
    float delta[4];
    kiv::Quaternion::Multiply(conjugate, rotation, delta);
    float axis[3] = {delta[0], delta[1], delta[2]};
    // The vector part of delta is the axis times the sine of the half angle, so dividing by s
    // gives a unit axis. For almost no turn the division is skipped, and the near-zero vector
    // gives a near-zero velocity.
    if (s >= kEpsilon) {
      for (float& a : axis) a /= s;
    }
    const float angular[3] = {axis[0] * angle, axis[1] * angle, axis[2] * angle};
    body_->SetAngularVelocity(angular);
  }
  // Done in frames of length 0 too, so the next velocity covers only the movement since this call.
  std::copy(position, position + 3, lastPosition);
  std::copy(rotation, rotation + 4, lastRotation);
}
