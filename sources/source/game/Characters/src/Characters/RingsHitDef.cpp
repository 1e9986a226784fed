/*
 * Simulates and draws a short burst of rings with simple motion of its own, using the physics
 * world for nothing but a ray test. Init reads the numbers and OnCreated needs them to build the
 * pool of models, so Init has to come first. Start fills rings with launch velocities, and Update
 * moves them and copies their positions to the models of the same index. The pool is kept between
 * bursts.
 */
#include "Characters/RingsHitDef.h"

#include <algorithm>
#include <cmath>

#include "Characters/MgrCharacterMain.h"
#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Physics/PhysicsObject.h"
#include "Physics/PhysicsWorld.h"
#include "core/Log.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"

namespace {
const kiv::String kModel("Model");
const kiv::String kActiveTime("ActiveTime");
const kiv::String kGravity("Gravity");
const kiv::String kMaxRings("MaxRings");

// Gives the log's %s a valid string when the entity has no name.
const char* NameOf(const DataEntity& entity) { return entity.GetName().IsNull() ? "" : entity.GetName().CStr(); }
}  // namespace

const kiv::String RingsHitDef::kRecordType("HitRings");
std::uint32_t RingsHitDef::ringModelCap = 256;

RingsHitDef::RingsHitDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {}

RingsHitDef::~RingsHitDef() {
  MgrCharacterMain* manager = MgrCharacterMain::Instance();
  // Cleared only if it still points here: a definition created later may have taken the place, and
  // its entry must survive.
  if (manager && manager->ringsHitDef == this) manager->ringsHitDef = nullptr;
  DestroyRingModels();
}

void RingsHitDef::DestroyRingModels() {
  for (Deco* model : ringModels_) model->Destroy();
  ringModels_.clear();
}

void RingsHitDef::Init() {
  GameEntity::Init();
  GetFloat(kActiveTime, &activeTime);
  GetFloat(kGravity, &gravity);
  GetU32(kMaxRings, &maxRings);
}

void RingsHitDef::OnCreated() {
  Deco* record = nullptr;
  const std::shared_ptr<EntityParam> list = FindParam(kModel);
  if (!list || list->GetCount() == 0) {
    KIV_LOG(kiv::kLogError, "[RingsHitDef] There is no '%s' param in '%s'", kModel.CStr(), NameOf(*this));
  } else if (list->GetCount() > 1) {
    KIV_LOG(kiv::kLogError, "[RingsHitDef] '%s' has multiple objects in '%s'. For now supported only one",
            kModel.CStr(), NameOf(*this));
  } else {
    const mirel::Path* path = list->GetPathAt(0);
    mirel::Project* project = mirel::Project::Instance();
    DataEntity* entity = path && project ? project->FindEntity(*path) : nullptr;
    record = kiv::Cast<Deco>(entity);
    if (!record) {
      KIV_LOG(kiv::kLogError, "[RingsHitDef] '%s' of '%s' names no decoration; the burst shows no rings", kModel.CStr(),
              NameOf(*this));
    }
  }
  // Runs even when no record was found, so a repeated creation neither doubles the pool nor keeps
  // old models.
  DestroyRingModels();
  if (record) {
    std::uint32_t count = maxRings;
    if (count > ringModelCap) {
      KIV_LOG(kiv::kLogError, "[RingsHitDef] '%s' asks for %u rings; %u are made", NameOf(*this), count, ringModelCap);
      count = ringModelCap;
    }
    ringModels_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto* model = new Deco(record->GetTemplate());
      model->Create(record);
      ringModels_.push_back(model);
    }
  }
  // Registered with an empty pool too; a burst then runs its time without showing anything.
  if (MgrCharacterMain* manager = MgrCharacterMain::Instance()) manager->ringsHitDef = this;
  GameEntity::OnCreated();
}

void RingsHitDef::Start(const float position[3], std::uint32_t count) {
  const std::uint32_t n = std::min(count, maxRings);
  rings.clear();
  rings.reserve(n);
  float angle = kStartAngle;
  float speed = kSpeed;
  for (std::uint32_t i = 0; i < n; ++i) {
    Ring ring;
    for (int k = 0; k < 3; ++k) ring.position[k] = position[k];
    ring.velocity[0] = std::cos(angle) * speed;
    // Both rings of a pair share one angle. At the start angle the cosine is about -0.195, so ring
    // 0 gets x speed -1.95 and ring 1 gets +1.95, both rising at about 9.81.
    if (i % 2 == 1) ring.velocity[0] = -ring.velocity[0];
    ring.velocity[2] = std::sin(angle) * speed;
    rings.push_back(ring);
    // Tested against maxRings, not n: with maxRings 8, ring 4 is the last fast one and ring 5
    // starts the slow fan, while a burst of 3 stays fast throughout. The reset takes precedence
    // over the pair step below.
    if (i == maxRings / 2) {
      angle = kStartAngle;
      speed = kSlowSpeed;
    } else if (i % 2 == 1) {
      angle += kAngleStep;
    }
  }
}

void RingsHitDef::Update() {
  const float dt = LevelFrameState::Instance().unscaledFrameTimeS;
  elapsed += dt;
  if (elapsed > activeTime) {
    playing = 0;
    Deactivate();
    return;
  }
  GameLevel* level = GameLevel::Current();
  PhysicsWorld* world = level ? level->GetPhysics().GetWorld() : nullptr;
  for (Ring& ring : rings) {
    // Gravity comes before the ray and the move, so both use the same velocity and the ray covers
    // the path this frame would take.
    ring.velocity[2] -= gravity * dt;
    if (!ring.bounced && world) {
      const float to[3] = {ring.position[0] + ring.velocity[0] * dt, ring.position[1] + ring.velocity[1] * dt,
                           ring.position[2] + ring.velocity[2] * dt};
      RayHit hit;
      if (world->RayCast(ring.position, to, kRayGroup, kRayMask, hit, nullptr)) {
        // A ring falling at 6 now rises at 6, straight up, from where it stands and not from the
        // hit point. With bounced set no more rays are cast for it, so it later falls past the
        // ground.
        ring.velocity[2] = -ring.velocity[2];
        ring.velocity[0] = 0.0f;
        ring.velocity[1] = 0.0f;
        ring.bounced = 1;
      }
    }
    for (int k = 0; k < 3; ++k) ring.position[k] += ring.velocity[k] * dt;
  }
  // The counts can differ: with maxRings 300 and a cap of 256, rings beyond the pool move unseen.
  const std::size_t shown = std::min(rings.size(), ringModels_.size());
  for (std::size_t i = 0; i < shown; ++i) {
    ringModels_[i]->Entity::SetPosition(rings[i].position);
    ringModels_[i]->Update();
  }
}

void RingsHitDef::Render() {
  if (!playing) return;
  for (Deco* model : ringModels_) model->Render();
}
