#pragma once
// A loaded level made of physics records for the trigger and collision tests: each template is
// declared once with its parameters, records give values by parameter name (the rest absent), and
// the level loads through testkit's LevelHarness with its real Bullet world and pair filter. Bodies
// the tests move about (a runner, a camera, a buddy clone) are made in the level's world with the
// owners the pair filter knows.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Characters/Character.h"
#include "GameLevel/GameLevel.h"
#include "Physics/PhysicsManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

namespace physics_test {

using H = testkit::LevelHarness;

// The values of one record, by parameter name.
struct Values {
  std::map<std::string, std::string> blocks;
  Values& Text(const std::string& name, const std::string& value) {
    blocks[name] = testkit::SceneWriter().Header(1).Text(value).bytes;
    return *this;
  }
  Values& Float(const std::string& name, float value) {
    blocks[name] = testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, value).bytes;
    return *this;
  }
  Values& Bool(const std::string& name, bool value) {
    blocks[name] = testkit::SceneWriter().Header(1).Number(testkit::kStorageInt8, value ? 1 : 0).bytes;
    return *this;
  }
  Values& Int(const std::string& name, int value) {
    blocks[name] = testkit::SceneWriter().Header(1).Number(testkit::kStorageInt32, value).bytes;
    return *this;
  }
  Values& Path(const std::string& name, const std::string& path) {
    blocks[name] = testkit::SceneWriter().Header(1).Path(path).bytes;
    return *this;
  }
  Values& Floats(const std::string& name, const std::vector<float>& values) {
    blocks[name] = testkit::SceneWriter().Header(1).Floats(values).bytes;
    return *this;
  }
};

// Where a record stands.
struct Placement {
  float position[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float rotation[4] = {0, 0, 0, 1};
};

// The templates of the physics records, with every parameter the tests give.
inline std::map<std::string, std::vector<std::pair<std::string, std::uint32_t>>> PhysicsTemplates() {
  std::vector<std::pair<std::string, std::uint32_t>> material = {{"CollisionMaterial", H::kInt},
                                                                 {"FrictionChassis", H::kFloat},
                                                                 {"FrictionWheels", H::kFloat},
                                                                 {"VibrationStrengthPrct", H::kFloat},
                                                                 {"VibrationStartSpeedPrct", H::kFloat},
                                                                 {"SpeedMax0", H::kFloat},
                                                                 {"SpeedMax1", H::kFloat},
                                                                 {"SpeedMax2", H::kFloat}};
  for (const char* prefix : {"TyreParticle", "DriftParticle", "ChassisGroundParticle"})
    for (int level = 0; level < 3; ++level)
      for (int emitter = 0; emitter < 2; ++emitter)
        material.emplace_back(std::string(prefix) + "V" + std::to_string(level) + "E" + std::to_string(emitter),
                              H::kText);
  for (const char* name : {"BurnoutParticleE0", "BurnoutParticleE1"}) material.emplace_back(name, H::kText);
  material.insert(material.end(), {{"SpeedMaxBurnout", H::kFloat},
                                   {"RollingSound", H::kText},
                                   {"DriftSound", H::kText},
                                   {"RollingSoundSpeedModulation", H::kFloat},
                                   {"TireMarksColor", H::kFloats},
                                   {"DirtPerSecond", H::kFloat}});
  return {
      {"trigger",
       {{"Shape", H::kText},
        {"ShapeDefName", H::kText},
        {"TriggerClients", H::kText},
        {"OnEnter", H::kScript},
        {"OnExit", H::kScript}}},
      {"AmbientSound",
       {{"Shape", H::kText},
        {"ShapeDefName", H::kText},
        {"AmbientSound", H::kText},
        {"FadeIn", H::kInt},
        {"FadeOut", H::kInt}}},
      {"Collision",
       {{"CollisionShape", H::kText},
        {"RespawnPoint", H::kPath},
        {"CollisionMaterial", H::kText},
        {"ShapeDef", H::kText},
        {"MeshModel", H::kText},
        {"OverrideGroundMaterials", H::kByte},
        {"IsDynamic", H::kByte},
        {"Mass", H::kFloat},
        {"Friction", H::kFloat}}},
      {"SpecialCollision",
       {{"CollisionShape", H::kInt},
        {"CollisionMaterial", H::kText},
        {"ShapeDef", H::kText},
        {"IsDynamic", H::kByte},
        {"Mass", H::kFloat},
        {"Friction", H::kFloat}}},
      {"RespawnPoint", {}},
      {"PhysicsMaterialDef", material},
  };
}

// The template of the test's main characters.
inline EntityTemplate CharacterTemplate() {
  EntityTemplate entityTemplate;
  entityTemplate.name = kiv::String("MainCharacterDef");
  return entityTemplate;
}

class PhysicsLevel : public testing::Test {
 protected:
  ~PhysicsLevel() override {
    // Bodies the test made go before the level's world does.
    for (auto& [body, shape] : bodies_) {
      if (harness_.HasLevel()) {
        PhysicsManager& manager = harness_.Level().GetPhysics().GetManager();
        if (PhysicsWorld* world = body->GetWorld()) world->RemoveObject(body);
        manager.DestroyRigidBody(body);
        manager.DestroyShape(shape);
      }
    }
  }

  void Add(const std::string& templateName, const std::string& name, const Values& values,
           const Placement& placement = Placement()) {
    const auto& params = templates_.at(templateName);
    testkit::SceneBody body;
    body.name = name;
    std::copy(placement.position, placement.position + 3, body.position);
    std::copy(placement.scale, placement.scale + 3, body.scale);
    std::copy(placement.rotation, placement.rotation + 4, body.rotation);
    for (const auto& [param, type] : params) {
      (void)type;
      auto found = values.blocks.find(param);
      body.params.push_back(found == values.blocks.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    scene_.AddEntity(templateName, testkit::WriteEntityBody(body));
  }

  bool Load() {
    testkit::TemplateLibraryWriter library = H::Library();
    for (const auto& [name, params] : templates_) library.AddTemplate(name, params);
    H::AddLevelDef(scene_);
    if (!harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", scene_))) return false;
    const float gravity[3] = {0, 0, -9.8f};
    World().SetGravity(gravity);
    return true;
  }

  GameLevel& Level() { return harness_.Level(); }
  PhysicsWorld& World() { return *Level().GetPhysics().GetWorld(); }
  PhysicsManager& Manager() { return Level().GetPhysics().GetManager(); }

  // A kinematic box body of half size 0.5 in the world at the position, owned by the entity, with
  // the main character's group and mask.
  PhysicsBody* MakeBody(Entity* owner, float x, float y, float z, std::uint16_t group = 16, std::uint16_t mask = 319) {
    CollisionDef definition;
    BoxShapeDef box;
    box.width = box.length = box.height = 1.0f;
    definition.AddShape(box);
    PhysicsShape* shape = Manager().CreateShape(definition);
    PhysicsBody* body = Manager().CreateRigidBody(shape);
    body->SetBodyType(PhysicsBody::kKinematic);
    body->SetCollisionFilter(group, mask);
    body->SetUserData(owner);
    const float position[3] = {x, y, z};
    const float rotation[4] = {0, 0, 0, 1};
    body->SetTransform(position, rotation);
    World().AddObject(body);
    bodies_.emplace_back(body, shape);
    return body;
  }
  // Takes a body the test made out of the world and destroys it.
  void DropBody(PhysicsBody* body) {
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it) {
      if (it->first != body) continue;
      if (PhysicsWorld* world = body->GetWorld()) world->RemoveObject(body);
      Manager().DestroyRigidBody(body);
      Manager().DestroyShape(it->second);
      bodies_.erase(it);
      return;
    }
  }
  // Moves a body the test made, after a running asynchronous step (the world does not change
  // during one).
  static void MoveBody(PhysicsBody* body, float x, float y, float z) {
    if (PhysicsWorld* world = body->GetWorld(); world && world->PendingSteps() > 0) world->WaitStep();
    const float position[3] = {x, y, z};
    body->SetPosition(position);
  }
  std::string LogText() {
    std::string text;
    for (const std::string& line : log_.Lines()) text += line + "\n";
    return text;
  }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  testkit::SceneFolder scene_{"level"};
  std::map<std::string, std::vector<std::pair<std::string, std::uint32_t>>> templates_ = PhysicsTemplates();
  std::vector<std::pair<PhysicsBody*, PhysicsShape*>> bodies_;
};

}  // namespace physics_test
