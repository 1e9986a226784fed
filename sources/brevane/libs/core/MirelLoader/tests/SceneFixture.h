#pragma once
// A fresh scene project with value types and templates made in code, and helpers that read bytes
// written by the scene writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/SceneWriter.h"

// Makes an Entity for every template (as the game's factory does).
class EntityMaker : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& entityTemplate) override { return new Entity(entityTemplate); }
};

class SceneTest : public testing::Test {
 protected:
  std::shared_ptr<ValueType> Type(std::uint32_t kind, std::uint32_t storage = 0) {
    auto type = std::make_shared<ValueType>();
    type->kind = kind;
    type->storage = storage;
    type->name = kiv::String::Format("type%u_%u", kind, storage);
    project.AddValueType(type);
    return type;
  }
  std::shared_ptr<ParamDef> Def(const char* name, std::shared_ptr<ValueType> type) {
    auto def = std::make_shared<ParamDef>();
    def->name = kiv::String(name);
    def->type = std::move(type);
    return def;
  }
  const EntityTemplate& Template(const char* name, std::vector<std::shared_ptr<ParamDef>> params = {}) {
    auto t = std::make_unique<EntityTemplate>();
    t->instanceId = project.NewInstanceId();
    t->name = kiv::String(name);
    t->params = std::move(params);
    return project.AddEntityTemplate(std::move(t));
  }

  // A parameter of the type loaded from block; consumed is how many bytes the load took.
  std::shared_ptr<EntityParam> LoadParam(std::shared_ptr<ValueType> type, const std::string& block,
                                         std::uint32_t* consumed = nullptr, const char* name = "p") {
    auto param = std::make_shared<EntityParam>();
    param->SetDef(Def(name, std::move(type)));
    kiv::MemoryStream stream(block.data(), static_cast<std::uint32_t>(block.size()));
    kiv::scene::CheckedReader reader(stream);
    EXPECT_TRUE(param->Load(reader, project));
    if (consumed) *consumed = stream.Tell();
    return param;
  }

  // Loads a body into entity; answers the bytes consumed.
  std::uint32_t LoadBody(DataEntity& entity, const std::string& body, std::uint32_t size) {
    kiv::MemoryStream stream(body.data(), static_cast<std::uint32_t>(body.size()));
    kiv::scene::CheckedReader reader(stream);
    entity.Load(reader, project, size);
    return stream.Tell();
  }
  std::uint32_t LoadBody(DataEntity& entity, const std::string& body) {
    return LoadBody(entity, body, static_cast<std::uint32_t>(body.size()));
  }

  testkit::LogCapture log;
  mirel::Project project;
  EntityMaker entityMaker;
};
