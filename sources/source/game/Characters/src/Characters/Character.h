#pragma once
// The main character: the runner the player controls, one per level, made by the main-character
// manager from the level's record "MainCharacterDef" and the current character's definition.
//
//   CharacterEntity      a game entity that is updated, drawn and casts a shadow; it owns the visual
//                        and the ability controller.
//   CollidableCharacter  adds the kinematic body (a physics ghost of group 16 and mask 319 whose
//                        shape comes from the collision definition the definition names) and the
//                        motion state the physics step reads and writes; it is what a side-view
//                        camera follows and it predicts its x one frame ahead.
//   Character            adds the collector role (magnets pull collectibles towards it), the effect
//                        holder and the definition.
//
// The character counts no rings, lives or hits: those are run statistics and the ability
// controller's rules. Level space: x runs forward, z is up.
#include <cstdint>
#include <memory>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/Collectibles/Collector.h"
#include "Entities/LevelPhysicsLink.h"
#include "Entities/SideCameraTarget.h"
#include "Math/Aabb.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/PhysicsClient.h"
#include "mirel/ShadowCastable.h"

class AbilitiesMgr;
class CharacterDef;
class CharacterEffects;
class CharacterVisual;
class PhysicsGhost;
class PhysicsShape;
struct EnemyBoxHit;
struct RayHit;

class CharacterEntity : public GameEntity, public BaseUpdatable, public BaseRenderable, public ShadowCastable {
  DECLARE_TYPE_IDENTITY(CharacterEntity, "CharacterEntity", GameEntity, BaseUpdatable, BaseRenderable, ShadowCastable)
 public:
  // The centre lies this far above the origin while centerOffsetEnabled is set.
  static constexpr float kCenterHeight = 0.6f;

  ~CharacterEntity() override;

  // The visual and its start (the entity's initialisation comes first).
  void SyncTransformFromNode() override;
  // The reported rotation: the entity rotation pre-multiplied by a quarter turn about z.
  void GetTargetRotation(float out[4]) const override;
  // A node of the visual's model (false when it has none of that name); without a name the
  // entity's own position and rotation.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;

  using Entity::Update;
  // The draws of the level's lists.
  void Render() override { RenderVisual(); }
  // The level's shadow pass: the visual's model (and tail) in the shadow material.
  void AddToShadowPass() override { RenderVisualShadow(); }
  bool IsShadowVisible() const override { return IsRenderEnabled(); }
  virtual void RenderVisual();
  virtual void RenderVisualShadow();
  const std::shared_ptr<CharacterVisual>& GetVisual() const { return visual; }
  // (0, 0, 0.6) while centerOffsetEnabled, else (0, 0, 0).
  void GetCenterOffset(float out[3]) const;

  std::shared_ptr<AbilitiesMgr> abilities;
  std::shared_ptr<CharacterVisual> visual;
  std::uint8_t centerOffsetEnabled = 1;

 protected:
  explicit CharacterEntity(const EntityTemplate& entityTemplate);
  virtual std::shared_ptr<CharacterVisual> CreateVisual() = 0;
};

class CollidableCharacter : public CharacterEntity,
                            public PhysicsClient,
                            public SideCameraTarget,
                            public PositionXPredictor {
  DECLARE_TYPE_IDENTITY(CollidableCharacter, "CollidableCharacter", CharacterEntity, PhysicsClient, SideCameraTarget,
                        PositionXPredictor)
 public:
  static constexpr std::uint16_t kBodyGroup = 16;
  static constexpr std::uint16_t kBodyMask = 0x13F;
  // The character's place among the level's physics clients (higher first).
  static constexpr std::int32_t kPhysicsOrder = 1000;
  enum PendingBodyChange : std::uint8_t { kAddBody = 0, kRemoveBody = 1 };

  // Removes the body from the world when it is there; the physics manager destroys the body and
  // the shape.
  ~CollidableCharacter() override;

  // The visual (CharacterEntity), then the body: the collision definition named by GetShapeDefName
  // from the collision-definition cache, its shape and a ghost around it, placed at the entity;
  // SetPhysicsEnabled(true).
  void SyncTransformFromNode() override;
  // The transform-changed hook: while syncBodyOnTransform is set the entity transform goes into
  // the body; the body's box centre is refreshed.
  void TransformChangedHook(std::uint32_t flags) override;

  // The level's physics clients are stepped through PhysicsStep.
  void OnPhysicsUpdate() override { PhysicsStep(); }
  // One physics step of the scaled frame time (nothing for a step of about 0 s): the pending body
  // change, gravity into the velocity, the ability controller's queues, MoveAndCollide from the body
  // position with the base rotation, lastMove, the landing probe, and the entity takes the body's
  // transform.
  virtual void PhysicsStep();
  // Moves position (and tilts rotation on slopes) by one step of dt seconds: the arc velocity, the
  // enemy sweep, the forward rays against walls and slopes, the ground rays with the snap to the
  // ground, the first ground contact and the ground states; the result goes into the body.
  void MoveAndCollide(float position[3], float rotation[4], float dt);
  // Starts a ballistic arc whose apex lies height above the body's current height.
  void StartJump(float height);
  // Starts a ballistic arc that continues the current vertical velocity; answers the body height.
  float StartArcFromVelocity();
  // While an arc is followed: the vertical velocity that brings the body to the arc's height at the
  // end of a step of dt seconds, and how far that step passes the apex (apexOvershoot).
  void ApplyArcVelocity(float dt);
  // The height of the arc at arc time e: arcBaseZ at 0, the apex at -arcTimeOffset.
  float ArcHeightAt(float e) const;
  // Records a pending change: enabled adds the body to the world, disabled removes it; the last call
  // before a step wins.
  void SetPhysicsEnabled(bool enabled) { pendingBodyChange = enabled ? kAddBody : kRemoveBody; }
  // The distance the last physics step moved the character.
  float GetLastMoveLength() const;

  // SideCameraTarget: the entity position, the velocity, on the ground, and on a one-way platform.
  void GetPosition(float out[3]) const override;
  using Entity::GetPosition;
  void GetVelocity(float out[3]) const override;
  bool IsOnGround() const override { return onGround != 0; }
  bool HasSecondContact() const override { return onPlatform != 0; }
  bool IsColliding() const override { return collisionEnabled != 0; }
  // PositionXPredictor: x + scaled frame seconds x velocity x.
  float PredictX() const override;

  bool IsTouchingBreakableFromBelow() const { return breakableAbove != 0; }
  bool IsCollisionEnabled() const { return collisionEnabled != 0; }
  virtual kiv::String GetShapeDefName() const = 0;
  virtual float GetMass() const = 0;
  virtual void GetBaseRotation(float out[4]) const = 0;
  virtual float GetAirAccelerationFactor() const = 0;

  // The world's gravity; (0, 0, -9.8) while the character is in no world.
  void GetWorldGravity(float out[3]) const;
  // The body's position (the entity's while there is no body).
  void GetBodyPosition(float out[3]) const;
  // The box of the body's collision shape in the character's frame; (-1, -1, -1)-(1, 1, 1) without
  // a shape.
  Aabb GetBodyBox() const;

  PhysicsGhost* GetBody() const { return body; }
  bool IsBodyInWorld() const { return bodyInWorld != 0; }

  PhysicsShape* collisionShape = nullptr;
  PhysicsGhost* body = nullptr;
  std::uint8_t syncBodyOnTransform = 1;
  float worldBoxCenter[3] = {0, 0, 0};
  std::uint8_t collisionEnabled = 1;
  std::uint8_t breakablesInChunk = 0;
  std::uint8_t enemiesInChunk = 0;
  std::uint8_t gravityEnabled = 1;
  float apexOvershoot = 0.0f;
  float velocity[3] = {0, 0, 0};
  float lastMove[3] = {0, 0, 0};
  std::int32_t slopeState = 0;  // 0 no slope, 1 downhill, 2 uphill
  std::uint8_t leaveGroundPending = 0;
  std::uint8_t onPlatform = 0;
  std::uint8_t breakableAbove = 0;
  std::uint8_t onGround = 1;
  float slopeSpeedFactor = 1.0f;
  std::uint8_t placedOnGround = 0;
  std::int32_t motionMode = 0;
  float arcHeight = 0.0f, arcBaseZ = 0.0f, arcElapsed = 0.0f, arcTimeOffset = 0.0f, arcGravity = 0.0f;
  float bounceHeight = 0.0f;
  std::uint8_t snapLimited = 1;
  float groundPush = 1.0f;
  std::uint8_t passThroughBreakablesForward = 0, passThroughBreakablesVertical = 0;
  std::uint8_t breakBreakablesForward = 0, breakBreakablesVertical = 0;
  std::int32_t lastForwardHitKind = 0, lastGroundHitKind = 0;
  float slopeLift = 0.0f, slopeTangent = 0.0f;
  std::uint8_t keepBodyRotation = 0;
  std::uint8_t bodyInWorld = 0;
  std::int32_t pendingBodyChange = -1;  // kAddBody, kRemoveBody, or -1 for none
  float groundNearDistance = 0.0f;
  std::uint8_t landingProbeArmed = 0;
  std::uint8_t forcedMovePending = 0;
  float forcedMove[3] = {0, 0, 0};
  float lastStepMove[3] = {0, 0, 0};

 protected:
  explicit CollidableCharacter(const EntityTemplate& entityTemplate);
  // The level physics the body was made in.
  LevelPhysicsLink physics_;
  // The enemy sweep's answer, kept from step to step.
  std::vector<EnemyBoxHit> enemyHits_;

 private:
  // One ray probe: the plain ray, and the check and recast rays used while the chunk holds
  // breakables (see CharacterMotion.cpp).
  struct RayProbe {
    float from[3], to[3];
    float checkFrom[3], checkTo[3];
    float recastFrom[3], recastTo[3];
    bool vertical = false;
    bool lookBack = false;  // a vertical ray moving up or in an arc looks for a breakable backwards
  };

  void BuildBody();
  void ApplyPendingBodyChange();
  void DestroyBody();
  bool CastRay(const float from[3], const float to[3], std::uint16_t mask, RayHit& hit) const;
  bool CastProbe(const RayProbe& probe, RayHit& hit);
  // Touching a breakable while the direction's break flag is set.
  void TouchBreakable(const RayHit& hit);
  // Steps of MoveAndCollide: the enemy sweep (true when a bounce has finished the step), the forward
  // rays, and the ground rays with the ground states (false when the step ends without writing the
  // body: before the first ground contact).
  bool SweepEnemies(float position[3], float rotation[4], float dt, float d[3]);
  void MoveForward(float position[3], const float d[3]);
  bool MoveVertical(float position[3], float rotation[4], const float d[3]);
  void LandingProbe();
};

// The manager holds the character shared; the character keeps a weak reference to itself
// (weak_from_this), from which the parts that must not keep it alive take theirs.
class Character final : public CollidableCharacter, public Collector, public std::enable_shared_from_this<Character> {
  DECLARE_TYPE_IDENTITY(Character, "Character", CollidableCharacter, Collector)
 public:
  // record: the level's "MainCharacterDef"; definition: the current character's, not owned.
  Character(const EntityTemplate& record, CharacterDef* definition);
  // The effect holder goes first, the collector's effect entity is unlinked.
  ~Character() override;

  // CollidableCharacter's layers, then the ability controller with its abilities and the effect
  // holder.
  void SyncTransformFromNode() override;
  // The per-frame update: visual, abilities, effects, the height clamp, the transform handling.
  void Update() override;
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }

  kiv::String GetShapeDefName() const override;
  float GetMass() const override;
  void GetBaseRotation(float out[4]) const override;
  float GetAirAccelerationFactor() const override;
  // The point collectibles are pulled to, t seconds ahead: position + (velocity x × t, 0, 0) + the
  // centre offset turned by the entity rotation.
  void GetPosition(float lookAheadSeconds, float out[3]) override;
  using CollidableCharacter::GetPosition;
  // The abilities go on: running when grounded, falling otherwise.
  void RequestContinue();
  // Called by the launching abilities: consumes the spring boost a revive flight left (a spring
  // charge, and the revive's invincibility started anew).
  void TriggerPendingSpringBoost();
  // Where launching gimmicks aim above their landing: (0, 0, 0.6) while raisedJumpTarget is set,
  // else (0, 0, 0).
  void GetJumpTargetOffset(float out[3]) const {
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = raisedJumpTarget ? kRaisedJumpTarget : 0.0f;
  }

  CharacterDef* GetDefinition() const { return definition; }
  const std::shared_ptr<CharacterEffects>& GetEffects() const { return effects; }

  std::shared_ptr<CharacterEffects> effects;
  CharacterDef* definition;
  std::uint8_t clampHeight = 0;
  float maxHeight = 0.0f;
  float minHeight = 0.0f;
  std::uint8_t idle = 0;
  std::uint8_t springBoostPending = 0;
  std::uint8_t raisedJumpTarget = 0;
  static constexpr float kRaisedJumpTarget = 0.6f;

 protected:
  std::shared_ptr<CharacterVisual> CreateVisual() override;
};
