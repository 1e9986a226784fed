#pragma once
// The objects that live in a physics world: rigid bodies (static, kinematic or dynamic) and ghosts
// (trigger volumes without contact response that list what overlaps them), with the records the
// game learns contacts and ray hits through.
//
// Positions, directions and velocities are three floats; rotations are engine quaternions
// (x, y, z, w). Bullet turns the other way round: a rotation handed to it is conjugated (x, y, z
// negated) and a rotation read from it is conjugated back.
#include <LinearMath/btTransform.h>

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;
class btDefaultMotionState;
class btGhostObject;
class btRigidBody;
class PhysicsListener;
class PhysicsObject;
class PhysicsShape;
class PhysicsWorld;

// What a contact listener hears about one contact point, seen from `self`.
struct ContactInfo {
  PhysicsObject* self = nullptr;
  PhysicsObject* other = nullptr;
  float pointOnSelf[3] = {0, 0, 0};   // world space
  float pointOnOther[3] = {0, 0, 0};  // world space
  float normal[3] = {0, 0, 0};        // world space, from other towards self
  std::uint32_t materialSelf = 0;
  std::uint32_t materialOther = 0;
  float restitution = 0;  // combined values of the point; a listener may change them
  float friction = 0;
};

// The closest hit of a ray cast.
struct RayHit {
  PhysicsObject* object = nullptr;  // null when nothing was hit
  float point[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  std::uint32_t materialId = 0;
  float distance = 0;  // from the ray's start
};

// Chooses what a ray may hit.
class RayFilter {
 public:
  virtual ~RayFilter() = default;
  // Whether the candidate (null for an object made outside this layer) is tested at all.
  virtual bool ShouldTest(std::uint16_t group, std::uint16_t mask, PhysicsObject* candidate) = 0;
  // Whether a hit on the object, with the material id at the hit, counts.
  virtual bool AcceptHit(PhysicsObject* object, std::uint32_t materialId) = 0;
};

// The record a Bullet object's user pointer points at: its owner, then the owner's contact
// listeners.
struct PhysicsOwnerRecord {
  PhysicsObject* object = nullptr;
  std::vector<PhysicsListener*> contactListeners;
};

class PhysicsObject {
 public:
  enum Kind : std::int32_t { kBody = 0, kGhost = 1 };

  PhysicsObject(const PhysicsObject&) = delete;
  PhysicsObject& operator=(const PhysicsObject&) = delete;
  // Bodies and ghosts still in a world leave it first.
  virtual ~PhysicsObject();

  virtual Kind GetKind() const = 0;
  // A body reads its motion state (between substeps the interpolated transform); a ghost its world
  // transform.
  virtual void GetPosition(float out[3]) const;
  virtual void GetRotation(float out[4]) const;
  // Stores new values; an object in a world leaves it and comes back so that the broadphase sees
  // them. Unchanged values cost nothing.
  virtual void SetCollisionFilter(std::uint16_t group, std::uint16_t mask);
  virtual std::uint16_t GetCollisionGroup() const { return group_; }
  virtual std::uint16_t GetCollisionMask() const { return mask_; }
  virtual PhysicsShape* GetShape() const { return shape_; }
  virtual void SetTransform(const float position[3], const float rotation[4]) = 0;
  virtual void SetPosition(const float position[3]) = 0;
  virtual void SetRotation(const float rotation[4]) = 0;

  // The Bullet object (rigid body or ghost object).
  virtual btCollisionObject* GetCollisionObject() const = 0;

  // The creator's pointer (the owning game entity); never read by the physics layer.
  void* GetUserData() const { return userData_; }
  void SetUserData(void* data) { userData_ = data; }
  // The world the object is in, or null.
  PhysicsWorld* GetWorld() const { return world_; }
  const std::vector<PhysicsListener*>& GetContactListeners() const { return record_.contactListeners; }

  // The owner of a Bullet object, or null for an object made outside this layer.
  static PhysicsObject* OwnerOf(const btCollisionObject* object);
  static const PhysicsOwnerRecord* RecordOf(const btCollisionObject* object);

 protected:
  explicit PhysicsObject(PhysicsShape* shape);
  // Points the Bullet object's user pointer at the owner record.
  void AttachRecord(btCollisionObject& object);
  // The transform a body or ghost reads back, and the one it is given.
  virtual btTransform ReadTransform() const = 0;

 private:
  friend class PhysicsWorld;
  // The first listener sets Bullet's custom-material-callback flag, which makes Bullet report the
  // object's contacts; the last one to go clears it.
  void AddContactListener(PhysicsListener* listener);
  void RemoveContactListener(PhysicsListener* listener);

  void* userData_ = nullptr;
  PhysicsOwnerRecord record_;
  std::uint16_t group_ = 0xFFFF;
  std::uint16_t mask_ = 0xFFFF;
  PhysicsShape* shape_;
  PhysicsWorld* world_ = nullptr;
};

// A Bullet rigid body. A new body has body type dynamic but mass 0, so Bullet treats it as static
// (inverse mass 0: no force, impulse or gravity moves it) until SetMass gives it a mass; owners set
// type and mass before adding it to a world.
class PhysicsBody final : public PhysicsObject {
 public:
  enum BodyType : std::int32_t { kStatic = 0, kKinematic = 1, kDynamic = 2 };

  explicit PhysicsBody(PhysicsShape* shape);
  ~PhysicsBody() override;

  Kind GetKind() const override { return kBody; }
  void SetTransform(const float position[3], const float rotation[4]) override;
  void SetPosition(const float position[3]) override;
  void SetRotation(const float rotation[4]) override;
  btCollisionObject* GetCollisionObject() const override;

  // The local offset used by SetTransformWithOffset; the identity until it is set.
  virtual void SetOffset(const float position[3], const float rotation[4]);
  // The transform combined with the local offset (the offset applied first, in the body's frame)
  // becomes the body's transform.
  virtual void SetTransformWithOffset(const float position[3], const float rotation[4]);
  virtual void SetLinearVelocity(const float velocity[3]);
  virtual void SetAngularVelocity(const float velocity[3]);
  // Each clamped to [0, 1].
  virtual void SetDamping(float linear, float angular);
  // Also scales the per-axis inverse mass.
  virtual void SetLinearFactor(const float factor[3]);
  virtual void SetAngularFactor(const float factor[3]);
  virtual void SetFriction(float friction);
  virtual void SetRestitution(float restitution);
  // Mass and the shape's local inertia at that mass.
  virtual void SetMass(float mass);
  virtual void SetBodyType(std::int32_t type);
  virtual void SetSleepingAllowed(bool allowed);
  // Only a dynamic body that is neither kept awake nor out of the simulation: active, or wanting
  // to sleep.
  virtual void SetAwake(bool awake);
  virtual void GetLinearVelocity(float out[3]) const;
  virtual void GetAngularVelocity(float out[3]) const;
  virtual float GetLinearDamping() const;
  virtual float GetAngularDamping() const;
  virtual void GetLinearFactor(float out[3]) const;
  virtual void GetAngularFactor(float out[3]) const;
  virtual float GetFriction() const;
  virtual float GetRestitution() const;
  // 0 while the inverse mass is 0.
  virtual float GetMass() const;
  virtual std::int32_t GetBodyType() const { return bodyType_; }
  virtual bool IsSleepingAllowed() const { return sleepingAllowed_; }
  // True unless Bullet put the body to sleep.
  virtual bool IsAwake() const;
  // At the centre (every component of the relative position within the float epsilon of 0) only the
  // linear velocity changes; elsewhere Bullet's impulse at a point (linear and angular).
  virtual void ApplyImpulse(const float impulse[3], const float relativePosition[3]);
  virtual void ApplyCentralForce(const float force[3]);

  btRigidBody* GetRigidBody() const { return body_.get(); }

 protected:
  btTransform ReadTransform() const override;

 private:
  void Place(const btTransform& transform);

  std::unique_ptr<btDefaultMotionState> motionState_;
  std::unique_ptr<btRigidBody> body_;
  std::int32_t bodyType_ = kDynamic;
  bool sleepingAllowed_ = true;
  btTransform offset_ = btTransform::getIdentity();
};

// A Bullet ghost object without contact response: it lists the objects whose broadphase boxes
// overlap it (a box test, not an exact contact) and that the collision filter paired with it.
class PhysicsGhost final : public PhysicsObject {
 public:
  explicit PhysicsGhost(PhysicsShape* shape);
  ~PhysicsGhost() override;

  Kind GetKind() const override { return kGhost; }
  void SetTransform(const float position[3], const float rotation[4]) override;
  void SetPosition(const float position[3]) override;
  void SetRotation(const float rotation[4]) override;
  btCollisionObject* GetCollisionObject() const override;

  // The owners of the overlapping objects in the ghost's order (null for objects made outside
  // this layer).
  virtual std::vector<PhysicsObject*> GetOverlappingObjects() const;
  // The owner of that entry; null for an index outside the list.
  virtual PhysicsObject* GetOverlappingObject(std::int32_t index) const;
  virtual std::int32_t GetOverlappingCount() const;

 protected:
  btTransform ReadTransform() const override;

 private:
  std::unique_ptr<btGhostObject> ghost_;
};
