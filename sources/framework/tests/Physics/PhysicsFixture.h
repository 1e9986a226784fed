#pragma once
// Shared pieces of the physics tests: shape definitions built in code, and a scene fixture with a
// manager and its world that clears the filter and destroys everything afterwards.
//
// Bullet's contact-added callback is one process-wide value. CTest runs every test case in a
// process of its own, and the fixture removes the filter it installed, so no two worlds ever share
// the callback.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"

namespace physics_test {

inline std::unique_ptr<BoxShapeDef> Box(float w, float l, float h, Point3 at = {0, 0, 0}) {
  auto box = std::make_unique<BoxShapeDef>();
  box->width = w, box->length = l, box->height = h;
  for (int i = 0; i < 3; ++i) box->position[i] = at[static_cast<std::size_t>(i)];
  return box;
}

inline std::unique_ptr<SphereShapeDef> Sphere(float radius) {
  auto sphere = std::make_unique<SphereShapeDef>();
  sphere->radius = radius;
  return sphere;
}

inline CollisionDef DefOf(const ShapeDef& shape, std::uint32_t material = 0) {
  CollisionDef def;
  def.AddShape(shape);
  def.materialId = material;
  return def;
}

// A flat square of two triangles at height 0 (x and z from -half to half), facing +y.
inline std::unique_ptr<MeshShapeDef> Ground(float half) {
  auto mesh = std::make_unique<MeshShapeDef>();
  mesh->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  mesh->indices = {0, 2, 1, 0, 3, 2};
  return mesh;
}

// Counts the steps and contacts a listener hears, and can refuse or rewrite contacts.
class RecordingListener : public PhysicsListener {
 public:
  void PreStep(float dt) override {
    ++preSteps;
    lastDt = dt;
  }
  void PostStep(PhysicsWorld* world, float) override {
    ++postSteps;
    lastWorld = world;
  }
  bool AcceptContact(const ContactInfo& contact) override {
    ++asked;
    lastAsked = contact;
    return accept;
  }
  void OnContact(ContactInfo& contact) override {
    ++heard;
    seenRestitution = contact.restitution;
    last = contact;
    if (setRestitution >= 0) contact.restitution = setRestitution;
  }

  int preSteps = 0, postSteps = 0, asked = 0, heard = 0;
  float lastDt = 0;
  PhysicsWorld* lastWorld = nullptr;
  bool accept = true;
  float setRestitution = -1;  // written into the contact when not negative
  float seenRestitution = -1;
  ContactInfo lastAsked;
  ContactInfo last;
};

// A filter that pairs what Bullet's group and mask rule would pair, and counts its questions.
class GroupMaskFilter : public CollisionFilter {
 public:
  bool ShouldCollide(PhysicsObject* a, PhysicsObject* b) override {
    ++shouldCollide;
    return (a->GetCollisionGroup() & b->GetCollisionMask()) != 0 &&
           (a->GetCollisionMask() & b->GetCollisionGroup()) != 0;
  }
  bool NeedsCollision(PhysicsObject*, PhysicsObject*) override {
    ++needsCollision;
    return needs;
  }
  int shouldCollide = 0, needsCollision = 0;
  bool needs = true;
};

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() : world_(manager_.GetWorld()) {}
  ~PhysicsScene() override {
    world_->SetCollisionFilter(nullptr);
    manager_.DestroyAll();
    manager_.DestroyWorld();
  }

  PhysicsShape* Shape(const ShapeDef& shape, std::uint32_t material = 0) {
    return manager_.CreateShape(DefOf(shape, material));
  }
  // A body of the given type and mass at the position, in the world.
  PhysicsBody* Body(PhysicsShape* shape, std::int32_t type, float mass, Point3 at) {
    PhysicsBody* body = manager_.CreateRigidBody(shape);
    body->SetBodyType(type);
    body->SetMass(mass);
    const float rotation[4] = {0, 0, 0, 1};
    body->SetTransform(at.data(), rotation);
    world_->AddObject(body);
    return body;
  }
  PhysicsBody* StaticBox(float w, float l, float h, Point3 at) {
    return Body(Shape(*Box(w, l, h)), PhysicsBody::kStatic, 0, at);
  }
  PhysicsBody* DynamicSphere(float radius, Point3 at, float mass = 1) {
    return Body(Shape(*Sphere(radius)), PhysicsBody::kDynamic, mass, at);
  }
  void Run(int steps, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < steps; ++i) world_->Step(dt);
  }
  static Point3 PositionOf(const PhysicsObject* object) {
    Point3 p;
    object->GetPosition(p.data());
    return p;
  }

  PhysicsManager manager_;
  PhysicsWorld* world_;
};

}  // namespace physics_test
