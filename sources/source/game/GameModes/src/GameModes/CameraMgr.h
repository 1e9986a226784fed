#pragma once
// CameraMgr: the level's camera priority manager, which decides which camera the level's camera
// stack shows. Nine priority levels (0 to 8) each hold at most one camera and an enabled flag; the
// highest enabled level owns the view, and a change of the highest enabled level pushes that level's
// camera with the blend given to the change. The callers use level 0 for the gameplay camera, 1
// for the sequence camera of the level scripts and 8 for the menu camera.
//
// It also keeps every side-box camera among its levels following the main character (the observed
// entity, held weakly), switches the sequence camera off after a time the level script sets (the
// timed release), and carries a small ghost body, owned by a dummy camera entity, that follows the
// camera stack's current view so that triggers reacting to the current camera react to it.
//
// It observes the camera stack and follows the level as one of its listeners. Cameras are not
// owned; the gameplay camera entity is deleted only when the main character goes away.
#include <array>
#include <cstdint>
#include <memory>

#include "Entities/DummyCameraEntity.h"
#include "Entities/SideCameraTarget.h"
#include "GameLevel/LevelCameraObserver.h"
#include "mirel/EntityTemplate.h"

class BaseCamera;
class CameraGameplayEntity;
class Entity;
class PhysicsGhost;
class PhysicsShape;

class CameraMgr : public LevelCameraObserver {
  DECLARE_TYPE_IDENTITY(CameraMgr, "CameraMgrObserver", CameraMgrObserver)
 public:
  static constexpr std::int32_t kLevelCount = 9;
  static constexpr std::int32_t kGameplayLevel = 0;
  static constexpr std::int32_t kSequenceLevel = 1;
  static constexpr std::int32_t kMenuLevel = 8;
  // The camera body: a sphere of this radius, in this collision group with this mask.
  static constexpr float kBodyRadius = 0.5f;
  static constexpr std::uint16_t kBodyGroup = 4;
  static constexpr std::uint16_t kBodyMask = 2;

  struct PrioritySlot {
    bool enabled = false;
    std::int32_t blend = 0;        // ms
    BaseCamera* camera = nullptr;  // not owned
  };

  CameraMgr();
  // Forgets the gameplay camera entity without deleting it and drops the observed entity.
  ~CameraMgr() override;
  CameraMgr(const CameraMgr&) = delete;
  CameraMgr& operator=(const CameraMgr&) = delete;

  // Enables or disables a level; when the highest enabled level changes, its camera is reset and
  // pushed with this blend (not the one stored for that level) and the timed release is cancelled.
  void SetCameraAtPriority(std::int32_t level, bool enabled, std::int32_t blendMs);
  // Puts a camera at a level (a side-box camera first follows the observed entity) and pushes it at
  // once, without a reset, when the level is the enabled top.
  void SetCameraAtPriorityChecked(std::int32_t level, BaseCamera* camera, std::int32_t blendMs);
  // A camera about to be freed: every level that holds it holds none.
  void ForgetCamera(const BaseCamera* camera);
  // What the level scripts call to place a camera entity's camera at a level: false (nothing
  // changed) when the entity is null, is no camera entity or carries no camera.
  bool SetScriptCamera(Entity* entity, std::int32_t level, std::int32_t blendMs);
  // The level script's timed release: level 1 is switched off with the blend once the time counted
  // by Update exceeds the duration. The time already counted is kept.
  void ArmTimedRelease(std::uint32_t durationMs, std::int32_t blendMs);

  // The body follows the current view; a timed release counts the time and fires once it is over.
  void Update(std::uint32_t ms) override;
  // The x of the top level's side-box camera's target while it lives.
  bool GetTrackedTargetX(float& x) const override;
  void CreateCameraBody() override;
  void DestroyCameraBody() override;

  // The observed entity's side-camera target part, sharing the entity's ownership; null when the
  // entity is gone or is no side-camera target.
  std::shared_ptr<SideCameraTarget> GetObserverTarget() const;
  // The level announces its main character (null: it goes away). Nothing in the menu's scene.
  void OnMainCharacterChanged(const std::shared_ptr<Entity>& entity) override;

  // From 8 down to 0, the first enabled level; -1 when none is.
  std::int32_t GetHighestEnabledLevel() const;
  const PrioritySlot& GetSlot(std::int32_t level) const { return slots_[static_cast<std::size_t>(level)]; }

  CameraGameplayEntity* GetGameplayCameraEntity() const { return gameplayCameraEntity_; }
  // Keeps the entity as the gameplay camera entity when none is kept yet.
  void KeepGameplayCameraEntity(CameraGameplayEntity* entity);

  DummyCameraEntity* GetDummyCamera() const { return dummy_.get(); }
  PhysicsGhost* GetCameraBody() const { return body_; }
  bool IsBodyInWorld() const { return bodyInWorld_; }

  struct TimedRelease {
    std::uint32_t elapsed = 0;   // ms counted while active; cleared when the view switches
    std::uint32_t duration = 0;  // ms
    std::int32_t blend = 0;      // ms
    bool active = false;
  };
  const TimedRelease& GetTimedRelease() const { return release_; }

  // Frames updated (the level calls Update only in frames with a non-zero time).
  std::uint32_t updates = 0;

 private:
  static bool IsLevel(std::int32_t level) { return level >= 0 && level < kLevelCount; }
  PrioritySlot& Slot(std::int32_t level) { return slots_[static_cast<std::size_t>(level)]; }
  // The side-box camera follows the observed entity's side-camera target (when there is one).
  void RetargetSideBoxCamera(BaseCamera* camera) const;
  // Deletes the gameplay camera entity: out of the scene's registries and of the level, and out of
  // every level that holds its camera.
  void DeleteGameplayCameraEntity();
  void PlaceBodyAtView();

  CameraGameplayEntity* gameplayCameraEntity_ = nullptr;
  EntityTemplate dummyTemplate_;
  std::unique_ptr<DummyCameraEntity> dummy_;
  PhysicsGhost* body_ = nullptr;
  PhysicsShape* shape_ = nullptr;
  bool bodyInWorld_ = false;
  std::weak_ptr<Entity> observed_;
  std::array<PrioritySlot, kLevelCount> slots_{};
  TimedRelease release_;
};
