/*
 * Drives a breakable from intact through touched and break requested to broken, finished and back,
 * keeping bodies, model nodes and effects in step with the state. OnCreated gathers the
 * definition, the bones and the node lists, then RestoreIntact builds the intact body. OnTouched
 * asks the runner, Break stores a velocity, and PhysicsUpdate does the work: it calls StartBreak,
 * copies body poses to the bones and, when the time is up, ends the break through Finish. Entries
 * of fragments and fragmentBodies_ with the same index belong together. Changes to bodies wait for
 * a running step or leave a pending flag for a later PhysicsUpdate.
 */
#include "Entities/BreakableEntity.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "Entities/Base/LocationDef.h"
#include "Entities/BreakableDef.h"
#include "Entities/CollisionEntity.h"
#include "Entities/LevelDef.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"
#include "scene/Model.h"
#include "scene/ModelData.h"
#include "scene/Node.h"
#include "video/Driver/Driver.h"

namespace {

const kiv::String kDef = "Def";
const kiv::String kOverrideScript = "OverrideScript";
const kiv::String kMaterials = "Materials";
const kiv::String kOnBreak = "OnBreak";
constexpr std::uint32_t kAttachFlags = 46;
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// Both sides are lowered before the search, so "Wall_hideonbreak" contains "_HideOnBreak". A null
// text counts as empty.
bool ContainsIgnoringCase(const kiv::String& text, const char* part) {
  std::string a = text.IsNull() ? "" : text.CStr(), b = part;
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a.find(b) != std::string::npos;
}

BreakableDef* FindDefinition(const mirel::Path& path) {
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<BreakableDef>(project->FindEntity(path)) : nullptr;
}

// The collision prototype's definition, or null without a prototype or without its body's shape.
const CollisionDef* PrototypeShapes(const BreakableDef* definition) {
  const CollisionEntity* prototype = definition ? definition->collision : nullptr;
  const PhysicsShape* shape = prototype ? prototype->GetShape() : nullptr;
  return shape ? &shape->GetDefinition() : nullptr;
}

// Whether a shape is one of fragment n's: named "Bone<n>" and then anything but a further digit
// (so that fragment 1 does not take the shapes of fragment 10).
bool IsFragmentShape(const ShapeDef& shape, std::string_view prefix) {
  const std::string_view name = shape.name.View();
  if (name.substr(0, prefix.size()) != prefix) return false;
  // The size test comes first because a name equal to the prefix has no character after it to look
  // at. For "Bone1", the names "Bone1" and "Bone1_a" pass and "Bone10" fails.
  return name.size() == prefix.size() || std::isdigit(static_cast<unsigned char>(name[prefix.size()])) == 0;
}

}  // namespace

const kiv::String BreakableEntity::kRecordType("Breakable");
const kiv::String BreakableEntity::kIntactShapes("Total_COL");
const kiv::String BreakableEntity::kBoneName("Bone");

BreakableEntity::BreakableEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), Deco(entityTemplate), breakTimeMs(LevelFrameState::Instance().clockMs) {
  physicsOrder = kPhysicsOrder;
}

BreakableEntity::~BreakableEntity() {
  // The bodies carry this entity as their user data and the world holds pointers to the
  // collectors, so both must be gone before the members are destroyed.
  RemoveIntactBody();
  RemoveFragments();
  if (particleEntity) particleEntity->Unlink();
  particleEntity = nullptr;
}

bool BreakableEntity::Enabled() { return LevelFrameState::Instance().toggles.useBreakables; }

void BreakableEntity::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  if (!Enabled()) return;
  // This has no effect until RestoreIntact has made an intact body, since SetPhysicsActive returns
  // at once without one.
  SetPhysicsActive(false);
  SetRenderEnabled(true);
}

void BreakableEntity::OnCreated() {
  if (!Enabled() || (GetFlags() & kFlagLibrary) != 0) return;

  // The location's definition wins; "Def" is read when the location gives none. The definition may
  // still be null afterwards, which is why the code below and the other methods test it.
  definition = kiv::Cast<BreakableDef>(FindLocationDefinition(*this));
  if (!definition) {
    mirel::Path path;
    GetPath(kDef, &path);
    if (path.components.Empty()) {
      KIV_LOG(kiv::kLogError, "[%s] Reference to breakable def is empty. Enemy - '%s'", "BreakableEntity",
              NameOf(*this));
    } else {
      definition = FindDefinition(path);
    }
  }
  bool flag = false;
  if (GetBool(kOverrideScript, &flag)) overrideScript = flag ? 1 : 0;

  if (definition && !definition->modelName.IsNull() && definition->modelName.Length() > 0)
    UseModel(definition->modelName);
  kiv::scene::Model* model = GetModel();
  if (model) {
    model->updateMode = 2;
    if (definition) {
      std::vector<MaterialEntry> read;
      EntityParamReader::ReadList(*definition, read, kMaterials, definition->useMultiMaterials != 0);
      std::vector<MaterialEntry> entries;
      for (auto& [key, material] : read) {
        // Several entries go to the meshes named after their materials.
        if (material) entries.emplace_back(definition->useMultiMaterials ? material->GetName() : key, material);
      }
      SetMaterials(std::move(entries));
      if (!definition->texAnimationName.IsNull() && definition->texAnimationName.Length() > 0)
        SetTexAnimation(definition->texAnimationName);
    }

    // Fragment bones, by number; then the nodes shown or hidden at the break.
    fragments.clear();
    // The lists are emptied before they are filled, so running the creation again does not enter a
    // node twice.
    showOnBreak.clear();
    hideOnBreak.clear();
    const std::size_t count = model->NodeCount();
    // Records the node's pose as it is now. RestoreIntact writes these values back to the fragment
    // bones, so they must be taken before a break has moved a bone.
    const auto pose = [model](std::int32_t index) {
      NodePose record;
      record.node = model->GetNode(index);
      record.index = index;
      std::copy_n(record.node->GetPosition(), 3, record.position);
      std::copy_n(record.node->rotation, 4, record.rotation);
      return record;
    };
    // The node count bounds the search, as a model cannot have more numbered bones than nodes. An
    // index of 0 or below is passed over, so node 0 never becomes a fragment.
    for (std::size_t n = 0; n < count; ++n) {
      const std::string name = std::string(kBoneName.CStr()) + std::to_string(n);
      const std::int32_t index = model->data ? model->data->FindNode(kiv::String(name.c_str())) : -1;
      if (index > 0 && model->GetNode(index)) fragments.push_back(pose(index));
    }
    for (std::size_t i = 0; model->data && i < count && i < model->data->nodes.size(); ++i) {
      const kiv::String& name = model->data->nodes[i].name;
      const auto index = static_cast<std::int32_t>(i);
      if (!model->GetNode(index)) continue;
      if (ContainsIgnoringCase(name, "_HideOnBreak")) hideOnBreak.push_back(pose(index));
      if (ContainsIgnoringCase(name, "_ShowOnBreak")) showOnBreak.push_back(pose(index));
    }
  }

  // Needs the definition and the fragment list filled above. It also sets the starting state and
  // copies the speed factors that Break multiplies by.
  RestoreIntact();

  GameLevel* level = GameLevel::Current();
  scripts = std::make_unique<ScriptRunner>(this, level ? level->GetLuaVM() : nullptr);
  LevelDef::GenerateScriptGlue(*scripts, this, this, {});

  if (definition && definition->usePostFx) {
    postFxMaterial = definition->postFxMaterial;
    effectDurationMs = definition->effectDurationMs;
    applySpeed = definition->applySpeed;
  }

  // Each breakable gets its own particle entity, made from the template of the definition's one,
  // so that breaking one does not start the effect of another. An entity left from an earlier
  // creation is unlinked first.
  if (ParticleSystemEntity* effect = definition ? definition->OnBreakParticleSystem() : nullptr) {
    if (particleEntity) particleEntity->Unlink();
    particleEntity = new ParticleSystemEntity(effect->GetTemplate());
    particleEntity->Create(effect);
    particleEntity->AttachToNode(this, kiv::String(), kAttachFlags);
    particleEntity->SetPosition(definition->onBreakParticleOffset, 1);
  }

  Deco::OnCreated();
}

// A broken breakable must pass through Finish, which takes the fragments away and, seeing
// restoreAfterFinish, calls RestoreIntact. Other states go straight to RestoreIntact. While a step
// runs, a flag is left instead, and PhysicsUpdate does the same work once the step is over.
// Without a definition the GameEntity reset is all that happens.
void BreakableEntity::Reset(std::uint8_t argument) {
  GameEntity::Reset(argument);
  if (!Enabled() || !definition) return;
  const bool stepping = physics_.IsStepping();
  if (state == kBroken) {
    restoreAfterFinish = 1;
    if (stepping)
      pendingFinish = 1;
    else
      Finish();
  } else if (stepping) {
    pendingRestore = 1;
  } else {
    RestoreIntact();
  }
}

void BreakableEntity::SetUpdateFlag(bool on) {
  // The old bit must be read before GameEntity::SetUpdateFlag overwrites it, or a change could not
  // be told from a repeated call.
  const bool current = (GetFlags() & kFlagUpdate) != 0;
  if (on != current && !broken) SetPhysicsActive(on);
  GameEntity::SetUpdateFlag(on);
}

const Aabb& BreakableEntity::GetLocalBounds() const {
  if (intactBody_) {
    // The box is rebuilt in a mutable member because the method returns a reference. The corners
    // come from the "Total_COL" shapes and are set in RestoreIntact.
    bounds_ = Aabb(boundsMin[0], boundsMin[1], boundsMin[2], boundsMax[0], boundsMax[1], boundsMax[2]);
    return bounds_;
  }
  if (GetModel()) return Deco::GetLocalBounds();
  return GameEntity::GetLocalBounds();
}

void BreakableEntity::TransformChangedHook(std::uint32_t flags) {
  Deco::TransformChangedHook(flags);
  // The body may not be moved under a running step, hence the wait. After a break intactBody_ is
  // null, so moving the entity then does not touch the fragments' bodies.
  if (intactBody_ && physics_.Holder()) {
    physics_.WaitForStep();
    intactBody_->SetTransform(GetPosition(), GetRotation());
  }
}

bool BreakableEntity::IsBlinkHidden(std::uint32_t frameNumber) const {
  if (state != kBroken || !broken || !definition) return false;
  const std::int64_t elapsed = std::max<std::int64_t>(0, LevelFrameState::Instance().clockMs - breakTimeMs);
  // Bit 1 of the frame number gives the rhythm. With a fragments duration of 2000 ms, nothing is
  // hidden at 2000; from 2001 on, frames 4 and 5 are drawn and frames 6 and 7 are left out.
  return elapsed > static_cast<std::int64_t>(definition->fragmentsDurationMs) && (frameNumber & 2u) != 0;
}

void BreakableEntity::Render() {
  const kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (IsBlinkHidden(driver ? driver->GetFrameNumber() : 0)) return;
  Deco::Render();
}

void BreakableEntity::OnTouched(GameEntity& runner) {
  if (state != kIntact) return;
  // The state changes before the request, so further ray hits return at the test above and the
  // runner is not asked again until RestoreIntact sets kIntact.
  state = kTouched;
  GameLevel* level = GameLevel::Current();
  if (!level || level->Runner().IsDying(runner)) return;
  level->Runner().RequestBreak(runner, std::make_unique<BreakableParameters>(this));
}

// Stores the request and the velocity without touching a body, so it can be called while a step
// runs. Speeds of 6 and 8 with factors 0.5 and 0.25 give (3, 4, 2.5): the upward part is the
// horizontal speed, 10, times the vertical factor. Without a level or breaker speeds the velocity
// is zero and the fragments just drop.
void BreakableEntity::Break(GameEntity& breaker) {
  state = kBreakRequested;
  float a = 0.0f, b = 0.0f;
  const GameLevel* level = GameLevel::Current();
  if (!level || !level->Runner().BreakerSpeeds(breaker, a, b)) a = b = 0.0f;
  const float h = fragmentSpeedFactors[0], v = fragmentSpeedFactors[1];
  breakVelocity[0] = a * h;
  breakVelocity[1] = b * h;
  breakVelocity[2] = std::sqrt(a * a + b * b) * v;
}

void BreakableEntity::PhysicsUpdate() {
  if (!Enabled()) return;
  // StartBreak leaves the state at kBroken, so the block below already poses the new fragments in
  // this same call.
  if (state == kBreakRequested) StartBreak();
  if (state == kBroken) {
    for (std::size_t n = 0; n < fragmentBodies_.size() && n < fragments.size(); ++n) {
      FragmentBody& fragment = fragmentBodies_[n];
      if (!fragment.body) continue;
      // A sleeping body has not moved, so its bone keeps the pose written last.
      if (fragment.body->IsAwake()) {
        float position[3], rotation[4];
        fragment.body->GetPosition(position);
        fragment.body->GetRotation(rotation);
        fragments[n].node->SetPositionRotation(position, rotation);
        // With a single fragment the whole entity travels with it, so its position is where the
        // piece lies.
        if (fragments.size() == 1) SetPositionRotation(position, rotation);
      }
      // Nobody reads the contacts: the world clears them before the next step.
      if (fragment.collector) fragment.collector->consumed = true;
    }
    // Time is measured on the level clock and clamped at 0 in case the clock stands before the
    // break. Durations of 2000 and 1000 ms end the break at the first update later than 3000 ms.
    // The sum is taken in 64 bits so that two large 32-bit durations cannot wrap. Without a
    // definition the total is 0.
    const std::int64_t elapsed = std::max<std::int64_t>(0, LevelFrameState::Instance().clockMs - breakTimeMs);
    const std::int64_t total = definition ? static_cast<std::int64_t>(definition->fragmentsDurationMs) +
                                                static_cast<std::int64_t>(definition->blinkingDurationMs)
                                          : 0;
    if (elapsed > total) FinishOrPostpone();
  }
  // The postponed work adds and destroys bodies, so the flags stay set until an update finds no
  // step running. Each flag is cleared before its work, which then runs once.
  if (physics_.IsStepping()) return;
  if (pendingFinish) {
    pendingFinish = 0;
    Finish();
  }
  if (pendingRestore) {
    pendingRestore = 0;
    RestoreIntact();
  }
}

void BreakableEntity::FinishOrPostpone() {
  if (physics_.IsStepping())
    pendingFinish = 1;
  else
    Finish();
}

void BreakableEntity::StartBreak() {
  // A break of a broken breakable: the earlier fragments go first.
  RemoveFragments();
  broken = 1;
  breakTimeMs = LevelFrameState::Instance().clockMs;
  RemoveIntactBody();
  SetNodesVisible(false);
  // Sized like fragments, so that index n means the same bone in both lists. A fragment without
  // shapes keeps an entry with a null body.
  fragmentBodies_.resize(fragments.size());
  for (std::size_t n = 0; n < fragments.size(); ++n) {
    MakeFragmentBody(n, fragmentBodies_[n]);
    FragmentBody& fragment = fragmentBodies_[n];
    // Without a body the bone stays linked to its parent and goes on moving with the model.
    if (!fragment.body) continue;
    // Flung in the break's direction turned by a random angle about z.
    const std::int64_t r = kiv::GameRandom::Instance().Next() & 0x7FFFFFFF;
    // The mask above makes r non-negative, so the remainder is a whole degree from 0 to 359. Each
    // fragment draws its own angle and the pieces spread around the breakable.
    const float theta = static_cast<float>(r % 360) * kDegreesToRadians;
    // A quaternion in x, y, z, w order, which takes half the angle. Turning about z changes the
    // horizontal direction and leaves the upward speed and the horizontal speed as they were.
    const float turn[4] = {0, 0, std::sin(theta / 2), std::cos(theta / 2)};
    float velocity[3];
    kiv::Quaternion::Rotate(turn, breakVelocity, velocity);
    const float scale = definition ? definition->transferLinVelocity : 0.0f;
    for (float& component : velocity) component *= scale;
    fragment.body->SetLinearVelocity(velocity);
    if (PhysicsWorld* world = physics_.World()) {
      physics_.WaitForStep();
      world->AddObject(fragment.body);
      world->AddListener(fragment.collector.get(), fragment.body);
      // Tells RemoveFragments that bodies and listeners have to be taken out of the world before
      // they are destroyed. It stays 0 when there is no world to add to.
      fragmentsInWorld_ = 1;
    }
    fragment.body->SetAwake(true);
    // The bone leaves the model's animation and its parent: the body's world pose becomes its own.
    kiv::scene::Node* node = fragments[n].node;
    node->flags |= kiv::scene::Node::kFlagGameDriven;
    node->LinkTo(nullptr);
  }
  if (scripts && definition) {
    if (overrideScript)
      scripts->CallFunction(kOnBreak);
    else if (definition->scripts)
      definition->scripts->CallFunction(kOnBreak);
  }
  if (particleEntity) particleEntity->Activate();
  if (definition && !definition->breakSound.IsNull() && definition->breakSound.Length() > 0) {
    if (SoundMgr* sounds = SoundMgr::Instance()) GameSound::Play(*sounds, definition->breakSound, nullptr, 0.0f);
  }
  // Set last: the "OnBreak" script runs while state is still kBreakRequested, although broken is
  // already 1 and the fragments exist.
  state = kBroken;
}

// Builds body n from the prototype's shapes for that bone. An early return leaves the body null,
// which StartBreak, PhysicsUpdate and RemoveFragments each test for.
void BreakableEntity::MakeFragmentBody(std::size_t n, FragmentBody& out) {
  const CollisionDef* prototype = PrototypeShapes(definition);
  PhysicsWorldHolder* holder = physics_.Holder() ? physics_.Holder() : physics_.Bind();
  if (!prototype || !holder) return;
  // The fragment's shapes are cloned once, straight into the bone's rest frame.
  const std::string prefix = std::string(kBoneName.CStr()) + std::to_string(n);
  const NodePose& bone = fragments[n];
  float inverse[4];
  // The conjugate undoes a rotation only for a unit quaternion, so the bone's rest rotation must
  // be normalized.
  kiv::Quaternion::Conjugate(bone.rotation, inverse);
  CollisionDef local;
  local.materialId = prototype->materialId;
  for (const std::unique_ptr<ShapeDef>& shape : prototype->shapes) {
    if (!IsFragmentShape(*shape, prefix)) continue;
    std::unique_ptr<ShapeDef> moved = shape->Clone();
    // Shape and bone are given in the same frame; the difference, turned back by the bone's
    // rotation, is the shape's place relative to the bone. An unrotated bone at (1, 0, 2) and a
    // shape at (1.5, 0, 2) give (0.5, 0, 0), so a body placed at the bone has its shape where the
    // prototype has it.
    const float offset[3] = {shape->position[0] - bone.position[0], shape->position[1] - bone.position[1],
                             shape->position[2] - bone.position[2]};
    kiv::Quaternion::Rotate(inverse, offset, moved->position);
    kiv::Quaternion::Multiply(inverse, shape->rotation, moved->rotation);
    local.shapes.push_back(std::move(moved));
  }
  if (local.shapes.empty()) {
    KIV_LOG(kiv::kLogDebug, "[%s] Fragment %d of '%s' has no shapes; it gets no body", "BreakableEntity",
            static_cast<int>(n), NameOf(*this));
    return;
  }
  // The bounds must be computed after the last shape is added and before the shape is created from
  // this definition.
  local.UpdateBounds();
  PhysicsManager& manager = holder->GetManager();
  out.shape = manager.CreateShape(local);
  out.body = manager.CreateRigidBody(out.shape);
  out.body->SetBodyType(PhysicsBody::kDynamic);
  out.body->SetCollisionFilter(kBodyGroup, kFragmentMask);
  out.body->SetMass(definition->fragmentsMass);
  out.body->SetFriction(definition->fragmentsFriction);
  // Every physics object's user data is its owner's Entity part.
  out.body->SetUserData(static_cast<Entity*>(this));
  const float* at = GetPosition();
  const float position[3] = {at[0] + bone.position[0], at[1] + bone.position[1], at[2] + bone.position[2]};
  float rotation[4];
  kiv::Quaternion::Multiply(bone.rotation, GetRotation(), rotation);
  out.body->SetTransform(position, rotation);
  out.collector = std::make_unique<TriggerBase::ContactCollector>();
}

void BreakableEntity::RestoreIntact() {
  for (NodePose& fragment : fragments) {
    // The link to the parent comes back before the pose, because the recorded pose was read while
    // the bone still hung on that parent.
    fragment.node->ReattachParent();
    fragment.node->SetPositionRotation(fragment.position, fragment.rotation);
  }
  SetNodesVisible(true);
  // The old bodies are destroyed before new ones are made; otherwise the assignments below would
  // overwrite the last pointers to them.
  RemoveIntactBody();
  RemoveFragments();

  if (const CollisionDef* prototype = PrototypeShapes(definition)) {
    std::shared_ptr<CollisionDef> intact = prototype->ExtractByPrefix(kIntactShapes);
    PhysicsWorldHolder* holder = physics_.Bind();
    // Without "Total_COL" shapes or a physics world holder the breakable stands with no body. It
    // still becomes kIntact, and GetLocalBounds falls back to the model's box.
    if (intact && !intact->shapes.empty() && holder) {
      std::copy_n(intact->bounds.min, 3, boundsMin);
      std::copy_n(intact->bounds.max, 3, boundsMax);
      PhysicsManager& manager = holder->GetManager();
      intactShape_ = manager.CreateShape(*intact);
      intactBody_ = manager.CreateRigidBody(intactShape_);
      intactBody_->SetBodyType(PhysicsBody::kDynamic);
      intactBody_->SetCollisionFilter(kBodyGroup, kIntactMask);
      intactBody_->SetFriction(definition->friction);
      intactBody_->SetMass(definition->mass);
      // The cast picks the Entity part, whose address can differ from that of this object because
      // the class has several bases. Code that reads the user data back must convert it to Entity
      // first.
      intactBody_->SetUserData(static_cast<Entity*>(this));
      intactBody_->SetTransform(GetPosition(), GetRotation());
      intactBody_->SetSleepingAllowed(true);
      if (PhysicsWorld* world = holder->GetWorld()) {
        physics_.WaitForStep();
        world->AddObject(intactBody_);
        intactInWorld_ = 1;
      }
    }
  }

  state = kIntact;
  broken = 0;
  std::fill_n(breakVelocity, 3, 0.0f);
  if (definition) {
    // Taken afresh from the definition at every restore, so a factor changed on this one breakable
    // lasts until its next restore.
    fragmentSpeedFactors[0] = definition->fragmentSpeedHorizontalFactor;
    fragmentSpeedFactors[1] = definition->fragmentSpeedVerticalFactor;
  }
}

// Destroys the bodies and switches the entity off. When Reset has set restoreAfterFinish, the
// state goes from kBroken over kFinished to kIntact within this one call, and range control,
// cleared before the switch-off, is turned on again at the end.
void BreakableEntity::Finish() {
  state = kFinished;
  RemoveIntactBody();
  RemoveFragments();
  rangeControlled = 0;
  if (activated) SetActiveState(true, false);
  SetActive(false, true);
  if (particleEntity) particleEntity->Deactivate();
  if (restoreAfterFinish) {
    restoreAfterFinish = 0;
    RestoreIntact();
    rangeControlled = 1;
  }
}

void BreakableEntity::SetPhysicsActive(bool on) {
  if (!Enabled() || !intactBody_) return;
  PhysicsWorld* world = physics_.World();
  if (!world) return;
  if (on) {
    // intactInWorld_ guards both directions: a repeated call neither adds the body twice nor
    // removes one that is not in the world.
    if (!intactInWorld_) {
      physics_.WaitForStep();
      // It joins at rest where the breakable stands: what it fell or was pushed while out of the
      // world (a pooled copy, a chunk not yet under it) is not carried in.
      static constexpr float kRest[3] = {0, 0, 0};
      intactBody_->SetTransform(GetPosition(), GetRotation());
      intactBody_->SetLinearVelocity(kRest);
      intactBody_->SetAngularVelocity(kRest);
      world->AddObject(intactBody_);
      intactInWorld_ = 1;
    }
    return;
  }
  if (intactInWorld_) {
    physics_.WaitForStep();
    world->RemoveObject(intactBody_);
    intactInWorld_ = 0;
  }
  if (broken) {
    RemoveFragments();
    rangeControlled = 0;
    if (activated) SetActiveState(true, false);
    SetActive(false, true);
  }
}

void BreakableEntity::RemoveIntactBody() {
  PhysicsWorldHolder* holder = physics_.Holder();
  if (holder && (intactBody_ || intactShape_)) {
    // The step must be over before the body goes. Then the order is world, body, shape, since the
    // body is built on the shape. The pointers are cleared below, so calling this again does
    // nothing more.
    physics_.WaitForStep();
    if (intactInWorld_ && holder->GetWorld()) holder->GetWorld()->RemoveObject(intactBody_);
    holder->GetManager().DestroyRigidBody(intactBody_);
    holder->GetManager().DestroyShape(intactShape_);
  }
  // Without the holder they went with the level's physics.
  intactBody_ = nullptr;
  intactShape_ = nullptr;
  intactInWorld_ = 0;
}

void BreakableEntity::RemoveFragments() {
  PhysicsWorldHolder* holder = physics_.Holder();
  if (holder) {
    physics_.WaitForStep();
    PhysicsWorld* world = holder->GetWorld();
    for (FragmentBody& fragment : fragmentBodies_) {
      if (!fragment.body) continue;
      if (fragmentsInWorld_ && world) {
        // The world was given a raw pointer to the collector, so the listener leaves before
        // fragmentBodies_.clear() destroys it. Body and shape follow in the same order as for the
        // intact body.
        world->RemoveListener(fragment.collector.get(), fragment.body);
        world->RemoveObject(fragment.body);
      }
      holder->GetManager().DestroyRigidBody(fragment.body);
      holder->GetManager().DestroyShape(fragment.shape);
    }
  }
  fragmentBodies_.clear();
  fragmentsInWorld_ = 0;
}

void BreakableEntity::SetNodesVisible(bool intact) {
  kiv::scene::Model* model = GetModel();
  if (!model) return;
  const auto show = [model](const std::vector<NodePose>& nodes, bool visible) {
    for (const NodePose& node : nodes) {
      for (kiv::scene::ModelMesh& mesh : model->meshes) {
        // Visibility belongs to meshes, not nodes, so each mesh that hangs on a listed node is
        // switched; a node may have several or none.
        if (mesh.nodeIndex == node.index) mesh.visible = visible ? 1 : 0;
      }
    }
  };
  // The two lists get opposite values. A node whose name carries both marks is in both lists and
  // ends up with the value of the second call.
  show(hideOnBreak, intact);
  show(showOnBreak, !intact);
}
