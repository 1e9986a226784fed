#pragma once
// Constraints between two bodies. The only kind is the hinge.
#include <cstdint>
#include <memory>

class btHingeConstraint;
class btTypedConstraint;
class PhysicsBody;
class PhysicsWorld;

class PhysicsConstraint {
 public:
  enum Kind : std::int32_t { kHinge = 0 };

  PhysicsConstraint(const PhysicsConstraint&) = delete;
  PhysicsConstraint& operator=(const PhysicsConstraint&) = delete;
  virtual ~PhysicsConstraint() = default;
  virtual Kind GetKind() const = 0;

  // The world the constraint is in, or null.
  PhysicsWorld* GetWorld() const { return world_; }
  virtual btTypedConstraint* GetBulletConstraint() const = 0;

 protected:
  PhysicsConstraint(PhysicsBody* a, PhysicsBody* b) : bodyA_(a), bodyB_(b) {}

 private:
  friend class PhysicsWorld;
  PhysicsBody* bodyA_;
  PhysicsBody* bodyB_;
  PhysicsWorld* world_ = nullptr;
};

// A Bullet hinge between the rigid bodies of two bodies. Frames are engine transform matrices of
// 16 floats (three rotation rows, then the translation row); B's frame is the reference. The hinge
// turns freely until SetLimits is called.
class PhysicsHinge final : public PhysicsConstraint {
 public:
  PhysicsHinge(PhysicsBody* a, PhysicsBody* b, const float frameA[16], const float frameB[16]);
  // A hinge still in a world leaves it first.
  ~PhysicsHinge() override;

  Kind GetKind() const override { return kHinge; }
  btTypedConstraint* GetBulletConstraint() const override;
  // Stores the limits and hands Bullet the limit (centre lower + (upper - lower) / 2, half range
  // (upper - lower) / 2) with softness 0.9, bias factor 0.3 and relaxation factor 1.0.
  virtual void SetLimits(float lower, float upper);

  float GetLowerLimit() const { return lower_; }
  float GetUpperLimit() const { return upper_; }
  btHingeConstraint* GetHinge() const { return hinge_.get(); }

 private:
  float lower_ = -3.1415927f;
  float upper_ = 3.1415927f;
  std::unique_ptr<btHingeConstraint> hinge_;
};
