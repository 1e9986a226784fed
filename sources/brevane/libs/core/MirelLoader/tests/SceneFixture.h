#pragma once
// A fresh scene project with value types and templates made in code, and helpers that read bytes
// written by the scene writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/EntityParam.h"
#include "mirel/Movie.h"
#include "mirel/Prefab.h"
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
    project_.AddValueType(type);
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
    t->instanceId = project_.NewInstanceId();
    t->name = kiv::String(name);
    t->params = std::move(params);
    return project_.AddEntityTemplate(std::move(t));
  }

  // A parameter of the type loaded from block; consumed is how many bytes the load took.
  std::shared_ptr<EntityParam> LoadParam(std::shared_ptr<ValueType> type, const std::string& block,
                                         std::uint32_t* consumed = nullptr, const char* name = "p") {
    auto param = std::make_shared<EntityParam>();
    param->SetDef(Def(name, std::move(type)));
    kiv::MemoryStream stream(block.data(), static_cast<std::uint32_t>(block.size()));
    kiv::scene::CheckedReader reader(stream);
    EXPECT_TRUE(param->Load(reader, project_));
    if (consumed) *consumed = stream.Tell();
    return param;
  }

  // Loads a body into entity; answers the bytes consumed.
  std::uint32_t LoadBody(DataEntity& entity, const std::string& body, std::uint32_t size) {
    kiv::MemoryStream stream(body.data(), static_cast<std::uint32_t>(body.size()));
    kiv::scene::CheckedReader reader(stream);
    entity.Load(reader, project_, size);
    return stream.Tell();
  }
  std::uint32_t LoadBody(DataEntity& entity, const std::string& body) {
    return LoadBody(entity, body, static_cast<std::uint32_t>(body.size()));
  }

  testkit::LogCapture log_;
  mirel::Project project_;
  EntityMaker entityMaker_;
};

// Records the instance id of every entity of the classes below when it is destroyed.
struct Destroyed {
  std::multiset<std::uint32_t> ids;
};

template <class Base>
class Counted : public Base {
 public:
  Counted(const EntityTemplate& entityTemplate, Destroyed& log) : Base(entityTemplate), log_(log) {}
  ~Counted() override { log_.ids.insert(this->GetInstanceId()); }
  void ClearParams() override {
    ++clears;
    Base::ClearParams();
  }
  int clears = 0;

 private:
  Destroyed& log_;
};

template <>
class Counted<Prefab> : public Prefab {
 public:
  Counted(const EntityTemplate& entityTemplate, Destroyed& log)
      : Entity(entityTemplate), Prefab(entityTemplate), log_(log) {}
  ~Counted() override { log_.ids.insert(GetInstanceId()); }
  void ClearParams() override {
    ++clears;
    Prefab::ClearParams();
  }
  int clears = 0;

 private:
  Destroyed& log_;
};

// The factory of the file tests: a Prefab for "prefab", a plain record with bit 6 (as the
// project's own factory makes them) for "plain", nothing for "refused" and an Entity for every
// other template. Everything it makes reports its destruction.
class TestFactory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& t) override {
    const std::string name = t.name.CStr();
    if (name == "refused") return nullptr;
    ++made;
    if (name == "prefab") return new Counted<Prefab>(t, destroyed);
    if (name == "plain") {
      auto* record = new Counted<DataEntity>(t, destroyed);
      record->SetStateBit6(true);
      return record;
    }
    return new Counted<Entity>(t, destroyed);
  }
  int made = 0;
  Destroyed destroyed;
};

// Value types and templates of the file tests, in library order:
//   value types: 0 "float" (a float number), 1 "entities" (embedded entities), 2 "path"
//   templates: "lamp" (Power: float), "prefab", "plain" (Power: float), "refused",
//              "holder" (Items: entities, Targets: path)
inline testkit::TemplateLibraryWriter TestLibrary() {
  testkit::TemplateLibraryWriter library;
  library.AddValueType(kKindNumber, "float", kStorageFloat)
      .AddValueType(kKindEntity, "entities")
      .AddValueType(kKindPath, "path")
      .AddTemplate("lamp", {{"Power", 0}})
      .AddTemplate("prefab")
      .AddTemplate("plain", {{"Power", 0}})
      .AddTemplate("refused")
      .AddTemplate("holder", {{"Items", 1}, {"Targets", 2}});
  return library;
}

// The body of a "lamp" (or "plain") named name with its Power; of a template without parameters
// when power is not given.
inline std::string LampBody(const std::string& name, std::optional<float> power = std::nullopt) {
  testkit::SceneBody body;
  body.name = name;
  if (power) body.params = {testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, *power).bytes};
  return testkit::WriteEntityBody(body);
}

// An Entity that writes down what is done to it: "T<x>" for each transform set (x rounded), "Pon" /
// "Poff" when its animation binding's playing flag is announced, "C<name>" for a changed parameter.
class Recording : public Entity {
 public:
  Recording(const EntityTemplate& t, std::vector<std::string>& events) : Entity(t), events_(events) {}
  void SetTransform(const float position[3], const float rotation[4], const float scale[3],
                    std::uint32_t flags) override {
    Entity::SetTransform(position, rotation, scale, flags);
    events_.push_back("T" + std::to_string(std::lround(position[0])));
  }
  void OnAnimationPlayingChanged() override {
    const AnimationBinding* binding = GetAnimation();
    events_.push_back(binding && binding->playing ? "Pon" : "Poff");
  }
  void OnParamChanged(const kiv::String& name) override { events_.push_back(std::string("C") + name.CStr()); }

 private:
  std::vector<std::string>& events_;
};

// A plain record with bit 6 for "plain" (as the project's own factory makes them), a Recording for
// every other template.
class RecordingFactory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& t) override {
    if (t.name == kiv::String("plain")) {
      auto* record = new DataEntity(t);
      record->SetStateBit6(true);
      return record;
    }
    return new Recording(t, events);
  }
  std::vector<std::string> events;
};

// An entity body with an animation binding, so the playing flag has somewhere to go.
inline std::string AnimatedBody(const std::string& name, float x = 0) {
  testkit::SceneBody body;
  body.name = name;
  body.position[0] = x;
  body.animation = "idle";
  body.endFrame = 10;
  return testkit::WriteEntityBody(body);
}

// A scene project whose entities are Recordings (plain records for "plain"), loaded from files the
// scene writer makes.
class RecordingSceneTest : public testing::Test {
 protected:
  // Loads the test library and a scene "level" with root, and runs both passes (which initialise
  // the movies); what the entities recorded until then is dropped.
  void LoadScene(const testkit::SceneFolder& root) {
    ASSERT_TRUE(project_.LoadLibrary(Stream(TestLibrary().Bytes()), &factory_, 1));
    ASSERT_TRUE(project_.LoadScene(Stream(testkit::WriteSceneFile("level", root)), &factory_));
    std::uint32_t cursor = 0;
    ASSERT_TRUE(project_.InitEntities(cursor, 0));
    cursor = 0;
    ASSERT_TRUE(project_.PostInitEntities(cursor, 0));
    factory_.events.clear();
  }
  // A stream over a copy of bytes that lives as long as the test.
  kiv::MemoryStream& Stream(const std::string& bytes) {
    streams_.push_back(std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return *streams_.back();
  }
  // What the entities recorded since the last call.
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    out.swap(factory_.events);
    return out;
  }
  Entity* Runner() { return kiv::Cast<Entity>(project_.FindRootEntity("runner")); }
  // What the level's scripts do to start a movie.
  static void Start(Movie& movie) {
    movie.clock.loopCount = 0;
    movie.clock.ended = 0;
    movie.clock.currentTime = 0;
    movie.SetTime(0, false);
    movie.clock.previousTime = -1;
    if (!movie.clock.playing) {
      movie.clock.playing = 1;
      movie.SetPlaying(true);
    }
  }

  testkit::LogCapture log_;
  RecordingFactory factory_;
  mirel::Project project_;

 private:
  std::vector<std::unique_ptr<kiv::MemoryStream>> streams_;
};

class SceneFileTest : public testing::Test {
 protected:
  bool LoadLibrary(const std::string& bytes, std::uint32_t mask = 0xFFFFFFFFu) {
    kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return project_.LoadLibrary(stream, &factory_, mask);
  }
  bool LoadScene(const std::string& bytes) {
    kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return project_.LoadScene(stream, &factory_);
  }
  bool LoadScene(const std::string& sceneName, const testkit::SceneFolder& root) {
    return LoadScene(testkit::WriteSceneFile(sceneName, root));
  }
  // The entity an absolute or relative path text names.
  DataEntity* Find(const std::string& text) {
    mirel::Path path;
    path.Parse(text.c_str(), static_cast<std::uint32_t>(text.size()));
    return project_.FindEntity(path);
  }
  float Power(const DataEntity* entity) {
    float power = -1;
    if (entity) entity->GetFloat("Power", &power);
    return power;
  }
  // Runs both passes to the end without a budget.
  void InitAll() {
    std::uint32_t cursor = 0;
    EXPECT_TRUE(project_.InitEntities(cursor, 0));
    cursor = 0;
    EXPECT_TRUE(project_.PostInitEntities(cursor, 0));
  }

  testkit::LogCapture log_;
  // Before the project, which deletes what the factory made when it goes.
  TestFactory factory_;
  mirel::Project project_;
};
