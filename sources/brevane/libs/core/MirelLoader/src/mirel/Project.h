#pragma once
// The scene project: the one owner of what the scene database has loaded. It holds the template
// library's value types and entity templates with their name indexes, the entity factory through
// which entities are made for templates, the registry through which entities are found, and the
// instance-id counter that every entity, template and node takes its id from.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "core/StringMap.h"
#include "mirel/EntityTemplate.h"
#include "mirel/Path.h"
#include "mirel/Registry.h"

class DataEntity;

// Makes the entity for an entity template: fully constructed, holding the template, with a fresh
// instance id. Null makes the reader skip the record.
class EntityFactory {
 public:
  virtual ~EntityFactory() = default;
  virtual DataEntity* Create(const EntityTemplate& entityTemplate) = 0;
};

// The project's own factory: a plain DataEntity, registered (bit 6) with the project.
class DefaultEntityFactory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& entityTemplate) override;
};

namespace mirel {

class Project {
 public:
  // The constructor makes this the project every part of the scene database reaches; the
  // destructor clears that again.
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // The current project, or null.
  static Project* Instance();

  // A new instance id: the counter plus one, stored back. The first id is 1; 0 names nothing. Ids
  // are never given back.
  std::uint32_t NewInstanceId() { return ++idCounter_; }
  std::uint32_t GetLastInstanceId() const { return idCounter_; }

  // The template library as its reader enters it: each value type and template is appended and
  // indexed by name (a name that occurs twice keeps the later one).
  void AddValueType(std::shared_ptr<ValueType> type);
  EntityTemplate& AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate);
  // Empty when there is none of that name.
  std::shared_ptr<ValueType> FindValueType(const kiv::String& name);
  const EntityTemplate* FindEntityTemplate(const kiv::String& name);

  // The factory of the current load; null restores the project's own.
  void SetEntityFactory(EntityFactory* factory) { factory_ = factory ? factory : &defaultFactory_; }
  EntityFactory& GetEntityFactory() { return *factory_; }

  Registry<DataEntity>& Entities() { return entities_; }

  // Lookups; each returns null when nothing is found and never logs.
  // A root entity: the newest entity registered by that name.
  DataEntity* FindRootEntity(const kiv::String& name) const;
  // The entity a path names. A relative path starts at the root entity named by its first
  // component and goes on into embedded entities. An absolute path names a scene or library root
  // first; none is loaded in this project yet, so it finds nothing.
  DataEntity* FindEntity(const Path& path) const;

 private:
  kiv::StringMap valueTypeIndex_;
  kiv::StringMap templateIndex_;
  std::vector<std::shared_ptr<ValueType>> valueTypes_;
  std::vector<std::unique_ptr<EntityTemplate>> templates_;
  Registry<DataEntity> entities_;
  DefaultEntityFactory defaultFactory_;
  EntityFactory* factory_ = &defaultFactory_;
  std::uint32_t idCounter_ = 0;
};

}  // namespace mirel
