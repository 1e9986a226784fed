#pragma once
// PhysicsWorld: one Bullet discrete dynamics world with its collision configuration, dispatcher,
// broadphase and solver, stepped with a fixed step either on the calling thread or as a job on the
// job system's channel 4. It keeps the step listeners, the collision filter and the debug drawer,
// and answers ray casts. One world exists per level.
//
// Threads: everything runs on the game thread except an asynchronous step, which runs the
// listeners, the filter and the contact reports on the worker of channel 4. Between StepAsync and
// the matching WaitStep the game thread leaves the world alone (no changes, no ray casts).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Physics/PhysicsObject.h"
#include "core/RecursiveMutex.h"
#include "thread/Job.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btSequentialImpulseConstraintSolver;
class btOverlappingPairCallback;
struct btCollisionObjectWrapper;
class PhysicsConstraint;
class PhysicsDebugDrawer;
class PhysicsDebugSink;
class PhysicsWorld;

// Implemented by game entities: hears the steps and, when registered with an object, that object's
// contacts. Step lengths are seconds.
class PhysicsListener {
 public:
  virtual ~PhysicsListener() = default;
  virtual void PreStep(float dt) { (void)dt; }
  // Asked for every contact of the object before anyone hears it; one refusal silences it.
  virtual bool AcceptContact(const ContactInfo& contact) {
    (void)contact;
    return true;
  }
  // May change the contact's restitution and friction.
  virtual void OnContact(ContactInfo& contact) { (void)contact; }
  virtual void PostStep(PhysicsWorld* world, float dt) {
    (void)world;
    (void)dt;
  }
};

// Implemented by the level: decides which objects pair up.
class CollisionFilter {
 public:
  virtual ~CollisionFilter() = default;
  // Asked when the broadphase finds a new overlapping pair (it replaces Bullet's group and mask
  // test).
  virtual bool ShouldCollide(PhysicsObject* a, PhysicsObject* b) = 0;
  // Asked before the narrow phase of a pair.
  virtual bool NeedsCollision(PhysicsObject* a, PhysicsObject* b) = 0;
};

// The one step job of a world: shared with the job system, posted once per asynchronous step.
class PhysicsStepJob final : public kiv::thread::Job {
 public:
  explicit PhysicsStepJob(PhysicsWorld* world) : world_(world) {}
  void SetStep(float dt) { dt_.store(dt, std::memory_order_relaxed); }
  // Pre-step listeners, the dynamics step, post-step listeners; the length is not checked.
  bool Execute() override;

 private:
  PhysicsWorld* world_;
  std::atomic<float> dt_{0.0f};
};

class PhysicsWorld {
 public:
  class Dispatcher;
  class OverlapFilter;

  // Gravity (0, -9.8, 0), fixed step 1/60 s, at most 16 substeps; ghosts keep overlap lists.
  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // Objects and constraints still in the world are taken out and forget it.
  virtual ~PhysicsWorld();

  // A body joins as a rigid body, a ghost as a collision object, each with its group and mask.
  virtual void AddObject(PhysicsObject* object);
  virtual void RemoveObject(PhysicsObject* object);
  // A hinge joins with collisions between its two bodies disabled.
  virtual void AddConstraint(PhysicsConstraint* constraint);
  virtual void RemoveConstraint(PhysicsConstraint* constraint);
  virtual void GetGravity(float out[3]) const;
  virtual void SetGravity(const float gravity[3]);
  // One step on this thread: nothing at all for dt <= 0; otherwise the pre-step listeners, Bullet's
  // fixed-step accumulation (at most the maximum substeps of the fixed step; the remainder carries
  // over and motion states are interpolated), the post-step listeners.
  virtual void Step(float dt);
  // The same step as a job on channel 4 (any dt, 0 included). Without a job manager it runs here.
  virtual void StepAsync(float dt);
  // Returns once the posted step has finished.
  virtual void WaitStep();
  virtual float GetFixedTimeStep() const { return fixedTimeStep_; }
  virtual void SetFixedTimeStep(float step) { fixedTimeStep_ = step; }
  virtual std::int32_t GetMaxSubSteps() const { return maxSubSteps_; }
  virtual void SetMaxSubSteps(std::int32_t count) { maxSubSteps_ = count; }
  // Appends the listener to the step listeners (no duplicate check) and, with an object, to that
  // object's contact listeners.
  virtual void AddListener(PhysicsListener* listener, PhysicsObject* object);
  // Removes the first occurrence (during a walk its slot is emptied and the list is compacted
  // after the walk), and from the object's contact listeners.
  virtual void RemoveListener(PhysicsListener* listener, PhysicsObject* object);
  // Installs the filter (and Bullet's process-wide contact-added callback), or removes both.
  // Only one world at a time may have a filter.
  virtual void SetCollisionFilter(CollisionFilter* filter);
  // One drawing pass of every collision object and constraint, when a sink is installed.
  virtual void DebugDraw();
  // Replaces the drawer: a new one on the sink, or none for null.
  virtual void SetDebugDrawer(PhysicsDebugSink* sink);
  // The current sink, or null.
  virtual PhysicsDebugSink* GetDebugDrawer() const;
  // Walks the step listeners; called by the step.
  virtual void NotifyPostStep(float dt);
  virtual void NotifyPreStep(float dt);
  // Closest hit from `from` to `to`. Back faces of triangle meshes are never hit; objects made
  // outside this layer never count. Without a hit the result's object becomes null (the rest is
  // left) and the answer is false.
  virtual bool RayCast(const float from[3], const float to[3], std::uint16_t group, std::uint16_t mask, RayHit& result,
                       RayFilter* filter);

  // Bullet's contact-added callback while a filter is installed: turns contact points of objects
  // with contact listeners into ContactInfo reports (A's listeners first, then B's) and writes the
  // final restitution and friction back into the point.
  static bool ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* first, int part0, int index0,
                                   const btCollisionObjectWrapper* second, int part1, int index1);

  btDiscreteDynamicsWorld* GetDynamicsWorld() const { return dynamicsWorld_.get(); }
  CollisionFilter* GetCollisionFilter() const { return filter_; }
  std::size_t ListenerCount() const { return listeners_.size(); }
  std::int64_t PendingSteps() const { return pendingSteps_.load(std::memory_order_acquire); }

 private:
  friend class PhysicsStepJob;
  void RunStep(float dt);

  std::unique_ptr<btCollisionConfiguration> collisionConfiguration_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamicsWorld_;
  std::unique_ptr<btOverlappingPairCallback> ghostPairCallback_;
  std::unique_ptr<OverlapFilter> overlapFilter_;
  std::unique_ptr<PhysicsDebugDrawer> debugDrawer_;
  CollisionFilter* filter_ = nullptr;

  std::vector<PhysicsListener*> listeners_;
  bool walking_ = false;
  bool dirty_ = false;
  float fixedTimeStep_ = 1.0f / 60.0f;
  std::int32_t maxSubSteps_ = 16;
  std::atomic<std::int64_t> pendingSteps_{0};
  kiv::RecursiveMutex mutex_;
  std::shared_ptr<PhysicsStepJob> stepJob_;
};
