/*
 * Keeps nine camera slots and hands the camera of the highest enabled one to the camera stack.
 * Slots change through SetCameraAtPriority, which switches a level on or off, and
 * SetCameraAtPriorityChecked, which fills it; both compare against GetHighestEnabledLevel before
 * they push. Side-box cameras get their target from the weakly held observed entity, both when
 * they are placed and when the main character changes. Update moves the ghost body to the current
 * view and counts the timed release, which ends in SetCameraAtPriority. The body's calls come as a
 * pair, CreateCameraBody then DestroyCameraBody.
 */
#include "GameModes/CameraMgr.h"

#include <cctype>
#include <cstring>

#include "Cameras/BaseCamera.h"
#include "Cameras/CameraManager.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "mirel/Project.h"

namespace {

// The menu's scene: exactly "menu.bmirel", letter case aside.
bool IsMenuScene(const kiv::String& name) {
  static constexpr char kMenuScene[] = "menu.bmirel";
  if (name.IsNull()) return false;
  const char* text = name.CStr();
  if (std::strlen(text) != sizeof(kMenuScene) - 1) return false;
  for (std::size_t i = 0; i < sizeof(kMenuScene) - 1; ++i) {
    // std::tolower is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    const auto c = static_cast<unsigned char>(text[i]);
    if (std::tolower(c) != kMenuScene[i]) return false;
  }
  return true;
}

}  // namespace

CameraMgr::CameraMgr() { dummyTemplate_.name = kiv::String("DummyCameraEntity"); }

CameraMgr::~CameraMgr() {
  gameplayCameraEntity_ = nullptr;
  observed_.reset();
}

std::int32_t CameraMgr::GetHighestEnabledLevel() const {
  for (std::int32_t level = kLevelCount - 1; level >= 0; --level) {
    if (slots_[static_cast<std::size_t>(level)].enabled) return level;
  }
  return -1;
}

void CameraMgr::SetCameraAtPriority(std::int32_t level, bool enabled, std::int32_t blendMs) {
  if (!IsLevel(level)) return;
  // The top is taken before and after the write, since only a difference moves the view. With
  // levels 0 and 1 enabled, disabling 1 gives 1 before and 0 after, so level 0's camera is pushed
  // with the blend of the disabling call.
  const std::int32_t before = GetHighestEnabledLevel();
  Slot(level).enabled = enabled;
  Slot(level).blend = blendMs;
  const std::int32_t top = GetHighestEnabledLevel();
  // A change below the top, or enabling the level that is already on top, is only recorded.
  if (top == before) return;
  // Nothing enabled any more: the stack keeps showing what it shows.
  if (top >= 0) {
    // An enabled level may hold no camera. Only the reset is skipped then; PushCamera still
    // receives the null.
    BaseCamera* camera = Slot(top).camera;
    if (camera) camera->Reset();
    if (CameraManager* stack = CameraManager::Instance())
      stack->PushCamera(camera, static_cast<std::uint32_t>(blendMs));
  }
  release_.elapsed = 0;
  release_.active = false;
}

void CameraMgr::SetCameraAtPriorityChecked(std::int32_t level, BaseCamera* camera, std::int32_t blendMs) {
  if (!IsLevel(level)) return;
  RetargetSideBoxCamera(camera);
  Slot(level).camera = camera;
  Slot(level).blend = blendMs;
  // A camera placed at level 0 while level 1 is enabled is only stored; it is pushed later, when
  // level 1 is disabled.
  if (Slot(level).enabled && GetHighestEnabledLevel() == level) {
    if (CameraManager* stack = CameraManager::Instance())
      stack->PushCamera(camera, static_cast<std::uint32_t>(blendMs));
  }
}

void CameraMgr::ForgetCamera(const BaseCamera* camera) {
  for (std::int32_t level = 0; camera && level < kLevelCount; ++level)
    if (Slot(level).camera == camera) Slot(level).camera = nullptr;
}

bool CameraMgr::SetScriptCamera(Entity* entity, std::int32_t level, std::int32_t blendMs) {
  CameraEntity* cameraEntity = entity ? kiv::Cast<CameraEntity>(entity) : nullptr;
  BaseCamera* camera = cameraEntity ? cameraEntity->GetCamera() : nullptr;
  if (!camera) return false;
  SetCameraAtPriorityChecked(level, camera, blendMs);
  // True means that a camera was found and handed on. It does not tell whether the level was in
  // range or the camera was pushed.
  return true;
}

void CameraMgr::ArmTimedRelease(std::uint32_t durationMs, std::int32_t blendMs) {
  release_.active = true;
  release_.duration = durationMs;
  release_.blend = blendMs;
}

void CameraMgr::KeepGameplayCameraEntity(CameraGameplayEntity* entity) {
  if (!gameplayCameraEntity_) gameplayCameraEntity_ = entity;
}

void CameraMgr::Update(std::uint32_t ms) {
  ++updates;
  PlaceBodyAtView();
  if (!release_.active) return;
  release_.elapsed += ms;
  // The comparison is strict: with a duration of 1000 and frames of 500 ms the release fires at
  // 1500, in the third frame.
  if (release_.elapsed > release_.duration) {
    // Cleared here because SetCameraAtPriority returns early when the top stays the same, as with
    // level 8 enabled above level 1. The release would otherwise fire again in every update.
    release_.active = false;
    SetCameraAtPriority(kSequenceLevel, false, release_.blend);
  }
}

bool CameraMgr::GetTrackedTargetX(float& x) const {
  const std::int32_t top = GetHighestEnabledLevel();
  if (top < 0) return false;
  BaseCamera* camera = slots_[static_cast<std::size_t>(top)].camera;
  SideBoxCamera* sideBox = camera ? kiv::Cast<SideBoxCamera>(camera) : nullptr;
  std::shared_ptr<SideCameraTarget> target = sideBox ? sideBox->GetTarget() : nullptr;
  if (!target) return false;
  float position[3];
  target->GetPosition(position);
  x = position[0];
  return true;
}

std::shared_ptr<SideCameraTarget> CameraMgr::GetObserverTarget() const {
  std::shared_ptr<Entity> entity = observed_.lock();
  SideCameraTarget* target = entity ? kiv::Cast<SideCameraTarget>(entity.get()) : nullptr;
  if (!target) return nullptr;
  // The aliasing constructor points at the target part but shares the entity's count, so a holder
  // of the result keeps the whole entity alive.
  return std::shared_ptr<SideCameraTarget>(entity, target);
}

void CameraMgr::RetargetSideBoxCamera(BaseCamera* camera) const {
  SideBoxCamera* sideBox = camera ? kiv::Cast<SideBoxCamera>(camera) : nullptr;
  if (sideBox) sideBox->SetTarget(GetObserverTarget());
}

void CameraMgr::OnMainCharacterChanged(const std::shared_ptr<Entity>& entity) {
  const GameLevel* level = GameLevel::Current();
  if (level && IsMenuScene(level->GetSceneFileName())) return;
  // This comes before the loop over the slots: it empties those that hold the entity's camera, so
  // the loop does not retarget a camera that is going away.
  if (!entity && gameplayCameraEntity_) DeleteGameplayCameraEntity();
  observed_ = entity;
  for (const PrioritySlot& slot : slots_) RetargetSideBoxCamera(slot.camera);
}

void CameraMgr::DeleteGameplayCameraEntity() {
  CameraGameplayEntity* entity = gameplayCameraEntity_;
  gameplayCameraEntity_ = nullptr;
  // The levels must not keep the camera that goes with the entity.
  if (const BaseCamera* camera = entity->GetCamera()) {
    for (PrioritySlot& slot : slots_) {
      if (slot.camera == camera) slot.camera = nullptr;
    }
  }
  // The scene's folder owns the entity until it is taken out of it.
  if (mirel::Project* project = mirel::Project::Instance()) project->UnregisterEntity(entity);
  entity->Unlink();
}

void CameraMgr::PlaceBodyAtView() {
  const CameraManager* stack = CameraManager::Instance();
  float position[3], rotation[4];
  // When the stack has no current view the body stays where it was last put.
  if (body_ && stack && stack->GetCurrentView(position, rotation)) body_->SetTransform(position, rotation);
}

void CameraMgr::CreateCameraBody() {
  // The dummy is tested too, because it is made before the physics holder is looked up. After a
  // call that found no holder, DestroyCameraBody must run before another call can build the body.
  if (body_ || dummy_) return;
  dummy_ = std::make_unique<DummyCameraEntity>(dummyTemplate_);
  PhysicsWorldHolder* holder = PhysicsWorldHolder::Instance();
  if (!holder) return;
  PhysicsManager& manager = holder->GetManager();
  CollisionDef definition;
  SphereShapeDef sphere;
  sphere.radius = kBodyRadius;
  definition.AddShape(sphere);
  shape_ = manager.CreateShape(definition);
  body_ = manager.CreateGhost(shape_);
  body_->SetCollisionFilter(kBodyGroup, kBodyMask);
  // Every physics object's user data is its owner's Entity part.
  body_->SetUserData(static_cast<Entity*>(dummy_.get()));
  // Placed before it joins the world, so that it enters at the current view when there is one.
  PlaceBodyAtView();
  if (PhysicsWorld* world = holder->GetWorld()) {
    world->AddObject(body_);
    bodyInWorld_ = true;
  }
}

void CameraMgr::DestroyCameraBody() {
  PhysicsWorldHolder* holder = PhysicsWorldHolder::Instance();
  if (holder) {
    // Taken down in the reverse order of creation: out of the world, then the ghost, then the
    // shape it was made from. The dummy goes last because the body's user data points to it.
    if (body_) {
      if (bodyInWorld_ && holder->GetWorld()) holder->GetWorld()->RemoveObject(body_);
      holder->GetManager().DestroyGhost(body_);
    }
    if (shape_) holder->GetManager().DestroyShape(shape_);
  }
  bodyInWorld_ = false;
  body_ = nullptr;
  shape_ = nullptr;
  dummy_.reset();
}
