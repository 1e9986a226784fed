/*
 * Carries an enemy through its life: creation binds a definition and a model, each transform
 * change places the model again, contact or another caller marks a defeat, and the next update
 * carries it out. The touched, pendingDefeat and dead flags tie these steps together, and Reset
 * clears all three so the object can live again. The ordinary enemy extends the same steps with a
 * private route, an idle sound, a bounce target and a material swap, calling the base version
 * first in each override. Creation has to precede updates, since it supplies the model and route
 * they work on.
 */
#include "Entities/Enemies/BaseEnemyEntity.h"

#include <algorithm>
#include <limits>

#include "Entities/Base/LocationDef.h"
#include "Entities/BaseMovingEntity.h"
#include "Entities/Deco.h"
#include "Entities/Runner.h"
#include "Entities/Enemies/EnemyDef.h"
#include "Entities/Marker.h"
#include "Entities/MgrAnimals.h"
#include "Entities/PathEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/LevelFrameState.h"
#include "Sound/GameSound.h"
#include "Sound/SoundMgr.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityParam.h"
#include "mirel/EntityParamReader.h"
#include "mirel/Project.h"
#include "scene/Camera.h"
#include "scene/Frustum.h"
#include "scene/Model.h"

const kiv::String BaseEnemyEntity::kDeathEffect = "DeathEffect";
const kiv::String BaseEnemyEntity::kEnemyDef = "EnemyDef";
const kiv::String EnemyEntity::kRecordType = "Enemy";

namespace {

const kiv::String kBouncingType = "BouncingType";
const kiv::String kNextEnemyRef = "NextEnemyRef";
const kiv::String kBounceTargetMarker = "BounceTargetMarker";
const kiv::String kIdleSound = "IdleSound";

const char* NameOf(const Entity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }

// Gives null when there is no project; the caller then goes on without a definition.
BaseEnemyDef* FindDefinition(const mirel::Path& path) {
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<BaseEnemyDef>(project->FindEntity(path)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// BaseEnemyEntity

BaseEnemyEntity::BaseEnemyEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate),
      CompoundEntity(entityTemplate),
      defeatedSignal(std::make_shared<kiv::Signal<std::uint32_t>>()) {}

BaseEnemyEntity::~BaseEnemyEntity() { effects.Clear(); }

void BaseEnemyEntity::OnCreated() {
  // The zone's definition replaces one that is already set. The record's own reference is looked
  // up only when neither the zone nor CopyFrom has supplied a definition.
  if (BaseEnemyDef* zoneDefinition = kiv::Cast<BaseEnemyDef>(FindLocationDefinition(*this)))
    definition = zoneDefinition;
  if (!definition && HasParamValue(kEnemyDef, 0)) {
    mirel::Path path;
    if (!GetPath(kEnemyDef, &path) || path.components.Empty()) {
      KIV_LOG(kiv::kLogError, "[%s] Reference to enemy def is empty. Enemy - '%s'", "BaseEnemyEntity", NameOf(*this));
    } else {
      definition = FindDefinition(path);
    }
  }
  Deco* modelTemplate = definition ? definition->modelTemplate : nullptr;
  if (!modelTemplate && !model) {
    // Nothing to show and nothing to copy: the enemy stays out of the game.
    KIV_LOG(kiv::kLogError, "[%s] Enemy '%s' has no definition with a model; it is skipped", "BaseEnemyEntity",
            NameOf(*this));
  } else {
    // An enemy made by CopyFrom arrives with its model, and so does one created a second time.
    // Cloning again would replace the pointer and leave two models.
    if (!model) {
      model = new Deco(modelTemplate->GetTemplate());
      model->Create(modelTemplate);
    }
    if (kiv::scene::Model* shown = model->GetModel()) shown->updateMode = 0;
    // The parent check keeps a repeated creation from adding the same child twice.
    if (model->parent != this) AddChild(model);
    PlaceModel();
  }
  if (definition) {
    localBox = Aabb(definition->volumeMin[0], definition->volumeMin[1], definition->volumeMin[2],
                    definition->volumeMax[0], definition->volumeMax[1], definition->volumeMax[2]);
    // Cleared first so that a repeated creation does not read the definition's effects on top of
    // the earlier ones.
    effects.Clear();
    BaseEnemyDef::ReadEventEffects(*definition, this, effects);
  }
  GameEntity::OnCreated();
}

void BaseEnemyEntity::Reset(std::uint8_t argument) {
  CompoundEntity::Reset(argument);
  // This has to look at the dead flag before the next line clears it, or the death effect would
  // play on into the new life.
  if (dead) effects.StopEffect(kDeathEffect);
  dead = 0;
  touched = 0;
  // A defeat marked just before the enemy went back to its pool belongs to its last life.
  pendingDefeat = 0;
}

bool BaseEnemyEntity::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) {
  if (model) return model->GetNodeTransform(nodeName, outPosition, outRotation);
  return GameEntity::GetNodeTransform(nodeName, outPosition, outRotation);
}

void BaseEnemyEntity::TransformChangedHook(std::uint32_t flags) {
  CompoundEntity::TransformChangedHook(flags);
  PlaceModel();
}

void BaseEnemyEntity::Update() {
  if (!pendingDefeat) return;
  // The mark is cleared before the defeat runs, so one mark gives one defeat, and a mark set by a
  // slot of the defeated signal is kept for the following update.
  pendingDefeat = 0;
  Defeat();
}

void BaseEnemyEntity::CopyFrom(BaseEnemyEntity* prototype) {
  if (!prototype) return;
  InitFromRecord(prototype);
  definition = prototype->definition;
  // A model this enemy already has is kept; only an enemy without one gets a copy.
  if (prototype->model && !model) {
    model = new Deco(prototype->model->GetTemplate());
    model->InitFromRecord(prototype->model);
  }
}

// The copy comes first because OnCreated relies on it: with the definition and model in place it
// skips the lookup and the cloning, and only parents, places and sets up what is there. The
// model's own creation follows once it is a child.
void BaseEnemyEntity::CreateFromPrototype(BaseEnemyEntity* prototype) {
  CopyFrom(prototype);
  SyncTransformFromNode();
  if (model) model->SyncTransformFromNode();
  OnCreated();
  if (model) model->OnCreated();
}

void BaseEnemyEntity::PlaceModel() {
  if (!model || !definition || !definition->modelTemplate) return;
  const Deco& shape = *definition->modelTemplate;
  const float* position = Entity::GetPosition();
  const float* rotation = Entity::GetRotation();
  const float* scale = Entity::GetScale();
  const float* ownPosition = shape.Entity::GetPosition();
  const float* ownScale = shape.Entity::GetScale();
  // The template's position is added as it stands, neither turned nor scaled by the enemy. An
  // enemy at (10, 0, 0) with a template at (0, 1, 0) shows its model at (10, 1, 0) whatever its
  // rotation.
  const float at[3] = {position[0] + ownPosition[0], position[1] + ownPosition[1], position[2] + ownPosition[2]};
  float turned[4];
  kiv::Quaternion::Multiply(rotation, shape.Entity::GetRotation(), turned);
  const float scaled[3] = {scale[0] * ownScale[0], scale[1] * ownScale[1], scale[2] * ownScale[2]};
  model->SetTransform(at, turned, scaled, 0);
}

void BaseEnemyEntity::OnRunnerContact() {
  if (touched) return;
  touched = 1;
  Runner* level = LevelRunner();
  std::uint8_t kind = kContact;
  if (definition && definition->invincible) {
    kind = kContactInvincible;
  } else {
    GameEntity* runner = level ? level->MainCharacter() : nullptr;
    // Without a level the state counts as kNone, which marks the defeat. In the run state the
    // countdown is armed on each handled contact, even for an immune runner, and either answer is
    // enough. Stumbling or dying leaves the enemy undefeated, though the contact is still reported
    // below.
    switch (level ? level->CurrentState() : Runner::State::kNone) {
      case Runner::State::kRun: {
        const bool dash = level->ArmRunCountdown();
        if (dash || level->IsImmune()) MarkDefeated(runner);
        break;
      }
      case Runner::State::kStumble:
      case Runner::State::kDie:
        break;
      case Runner::State::kNone:
      case Runner::State::kOther:
        MarkDefeated(runner);
        break;
    }
  }
  // Built after the marking above, because the payload names this enemy as producer only while no
  // defeat is pending.
  std::unique_ptr<Parameters> payload = CreateContactParameters();
  if (level) level->RequestContact(std::move(payload), kind);
}

// The source is not used here; marking twice before an update still gives one defeat.
void BaseEnemyEntity::MarkDefeated(GameEntity*) { pendingDefeat = 1; }

// The dead flag is set first so that a later Reset knows to stop the effect. The signal goes out
// last, when the enemy is already out of range control and inactive, so its slots see the finished
// state.
void BaseEnemyEntity::Defeat() {
  dead = 1;
  effects.PlayEffect(kDeathEffect);
  rangeControlled = 0;
  if (activated) SetActiveState(true, false);
  SetActive(false, true);
  defeatedSignal->Emit(GetInstanceId());
}

std::unique_ptr<Parameters> BaseEnemyEntity::CreateContactParameters() {
  auto payload = std::make_unique<Parameters>();
  payload->producer = (dead || pendingDefeat) ? nullptr : this;
  return payload;
}

void BaseEnemyEntity::GetWorldCollisionBoxes(std::vector<Aabb>& out) const {
  BaseMovingEntity::GetSweepBoxes(*this, out);
}

// ---------------------------------------------------------------------------------------------
// EnemyEntity

EnemyEntity::EnemyEntity(const EntityTemplate& entityTemplate)
    : Entity(entityTemplate), BaseEnemyEntity(entityTemplate) {}

EnemyEntity::~EnemyEntity() { ReleaseMovementPath(); }

void EnemyEntity::ReleaseMovementPath() {
  if (!movementPath) return;
  // The member is cleared before the unlink, so nothing reached from that call finds the old route
  // through this enemy.
  PathEntity* path = movementPath;
  movementPath = nullptr;
  path->Unlink();
}

void EnemyEntity::OnCreated() {
  // The base creation already calls the PlaceModel override. On a first creation there is no route
  // yet, which is why the route is placed separately once it has been copied.
  BaseEnemyEntity::OnCreated();
  enemyDefinition = kiv::Cast<EnemyDef>(definition);
  kiv::String bouncing;
  if (HasParamValue(kBouncingType, 0)) GetString(kBouncingType, &bouncing);
  if (!bouncing.IsNull() && kiv::StringEqualsNoCase(bouncing, "Enemy")) {
    bouncingType = kBounceEnemy;
    mirel::Path next;
    if (HasParamValue(kNextEnemyRef, 0) && GetPath(kNextEnemyRef, &next) && !next.components.Empty())
      nextEnemy = std::make_unique<mirel::Path>(std::move(next));
  } else if (!bouncing.IsNull() && kiv::StringEqualsNoCase(bouncing, "Marker")) {
    bouncingType = kBounceMarker;
    EntityParamReader::ReadRef(*this, bounceTarget, kBounceTargetMarker);
  }
  if (enemyDefinition && enemyDefinition->movementPath) {
    // A repeated creation gives up its earlier route here before the pointer is overwritten.
    ReleaseMovementPath();
    movementPath = new PathEntity(enemyDefinition->movementPath->GetTemplate());
    movementPath->Create(enemyDefinition->movementPath);
    PlacePathAtEnemy();
  }
  kiv::String sound;
  if (HasParamValue(kIdleSound, 0)) GetString(kIdleSound, &sound);
  idleSoundName = (sound.IsNull() || kiv::StringEqualsNoCase(sound, "none")) ? kiv::String() : sound;
}

void EnemyEntity::PlacePathAtEnemy() {
  Path* path = movementPath ? movementPath->GetPath() : nullptr;
  // A route needs two points to have a segment; with fewer it stays where it is.
  if (!path || path->PointCount() < 2) return;
  float length = 0.0f;
  // Asking for the largest float runs to the end of the route, and the length reported back is
  // halved for the second call, which finds the midpoint.
  path->Advance(0, 0.0f, std::numeric_limits<float>::max(), &length);
  pathMidpoint = path->Advance(0, 0.0f, length * 0.5f);
  const float* a = path->Point(pathMidpoint.segment);
  // The clamp keeps the index valid when the position falls on the last point.
  const float* b = path->Point(std::min(pathMidpoint.segment + 1, path->PointCount() - 1));
  const float t = pathMidpoint.fraction;
  const float* enemy = Entity::GetPosition();
  const float* own = movementPath->Entity::GetPosition();
  float moved[3];
  // Shifts the route by the gap between enemy and midpoint. With the route at x 3, its midpoint at
  // x 8 and the enemy at x 20, the route moves to x 15 and the midpoint lands on 20. Placing it
  // again then changes nothing.
  for (int i = 0; i < 3; ++i) moved[i] = own[i] + enemy[i] - (a[i] + (b[i] - a[i]) * t);
  static_cast<Entity*>(movementPath)->SetPosition(moved, 0);
  movementPath->SyncTransformFromNode();
}

void EnemyEntity::PlaceModel() {
  BaseEnemyEntity::PlaceModel();
  if (movementPath) PlacePathAtEnemy();
}

void EnemyEntity::Reset(std::uint8_t argument) {
  BaseEnemyEntity::Reset(argument);
  // An enemy that is still activated keeps its converted look through the reset.
  if (!activated) SetConverted(false);
  // A new life starts its drift afresh.
  modelPositionKnown = 0;
  if (movementPath) PlacePathAtEnemy();
}

void EnemyEntity::Update() {
  // A pending defeat is carried out before any movement or sound of this frame.
  BaseEnemyEntity::Update();
  Path* path = movementPath ? movementPath->GetPath() : nullptr;
  if (path && model && path->PointCount() >= 2) {
    float next[3];
    const Runner* level = LevelRunner();
    const bool dying = level && level->CurrentState() == Runner::State::kDie;
    if (dying) {
      // The model drifts on by its last step; one that never moved stays where it is.
      const float* from = modelPositionKnown ? lastModelPosition : model->Entity::GetPosition();
      for (int i = 0; i < 3; ++i) next[i] = from[i] + (modelPositionKnown ? lastModelStep[i] : 0.0f);
    } else {
      GameLevel* level = GameLevel::Current();
      const float referenceX = level ? level->GetTrackedX() : 0.0f;
      const float ratio = enemyDefinition ? enemyDefinition->movementRatio : 1.0f;
      // Measured from the midpoint, negative while the tracked x is short of the enemy. With ratio
      // 0.5, tracked x 90 and the enemy at 100, the distance is -5, five units back along the
      // route; at 100 it is 0 and the model is at the enemy.
      const float distance = ratio * (referenceX - Entity::GetPosition()[0]);
      const PathPosition reached = path->Advance(pathMidpoint.segment, pathMidpoint.fraction, distance);
      const float* a = path->Point(reached.segment);
      const float* b = path->Point(std::min(reached.segment + 1, path->PointCount() - 1));
      for (int i = 0; i < 3; ++i) next[i] = a[i] + (b[i] - a[i]) * reached.fraction;
    }
    static_cast<Entity*>(model)->SetPosition(next, 0);
    // A step needs two positions, so the first frame of a life only records where the model is.
    // While the runner dies the difference equals the step just added, which keeps the drift even.
    if (modelPositionKnown) {
      for (int i = 0; i < 3; ++i) lastModelStep[i] = next[i] - lastModelPosition[i];
    } else {
      modelPositionKnown = 1;
    }
    std::copy(next, next + 3, lastModelPosition);
  }
  if ((GetFlags() & kFlagRender) && idleSoundName.Length() > 0) {
    GameLevel* level = GameLevel::Current();
    if (!level) return;
    kiv::scene::Camera& camera = level->GetMainCamera();
    // The frustum test below depends on the matrices, so pending camera changes are applied first.
    if (camera.NeedsUpdate()) camera.UpdateMatrices();
    const Aabb box = GetWorldBounds();
    const float corners[6] = {box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]};
    const bool inside = camera.GetFrustum().IntersectsBox(corners) == kiv::scene::FrustumTest::Inside;
    // The sound starts only on the change to fully inside. A box that is partly in view counts as
    // outside, so leaving in part and returning plays it again.
    if (inside && !fullyInView) {
      if (SoundMgr* sounds = SoundMgr::Instance())
        idleSoundHandle = GameSound::Play(*sounds, idleSoundName, nullptr, 0.0f);
    }
    fullyInView = inside ? 1 : 0;
  }
}

void EnemyEntity::Defeat() {
  BaseEnemyEntity::Defeat();
  if (GameLevel* level = GameLevel::Current()) level->Records().AddStat(14, 1.0f);
  const bool invincible = definition && definition->invincible;
  // The statistic above counts invincible enemies too; only the animal is withheld.
  if (invincible || LevelFrameState::Instance().suppressAnimalRelease) return;
  if (MgrAnimals* animals = MgrAnimals::Instance()) animals->ReleaseAnimal(Entity::GetPosition());
}

std::unique_ptr<Parameters> EnemyEntity::CreateContactParameters() {
  std::unique_ptr<Parameters> payload = BaseEnemyEntity::CreateContactParameters();
  if (bouncingType != kBounceMarker || !bounceTarget) return payload;
  const Runner* level = LevelRunner();
  GameEntity* runner = level ? level->MainCharacter() : nullptr;
  const float origin[3] = {0, 0, 0};
  const float* runnerAt = runner ? runner->Entity::GetPosition() : origin;
  const float* own = Entity::GetPosition();
  float turned[3];
  kiv::Quaternion::Rotate(Entity::GetRotation(), bounceTarget->Entity::GetPosition(), turned);
  // Adding this offset to the runner's position gives the enemy's position plus the turned target.
  // With the enemy at x 50, the runner at 48 and a turned target of 6, the offset is 8 and leads
  // to 56. Without a runner the origin stands in.
  for (int i = 0; i < 3; ++i) payload->offset[i] = own[i] - runnerAt[i] + turned[i];
  return payload;
}

void EnemyEntity::SetConverted(bool on) {
  if (!model) return;
  if (on) {
    if (!enemyDefinition || enemyDefinition->convertedMaterials.empty()) return;
    MaterialEntity* material = enemyDefinition->convertedMaterials.front().second;
    // Kept only once, so switching on twice does not overwrite the original materials with the
    // converted ones.
    if (!savedMaterials) savedMaterials = model->GetMaterials();
    model->SetAllMaterials(material);
    return;
  }
  if (!savedMaterials) return;
  model->SetMaterials(std::move(*savedMaterials));
  // A moved-from optional still counts as filled; without the reset the next conversion would not
  // keep the materials.
  savedMaterials.reset();
}
