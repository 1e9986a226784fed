#include "mirel/Project.h"

#include "mirel/DataEntity.h"

namespace mirel {

namespace {

Project* g_project = nullptr;

// The list position a name index holds for name, or -1.
std::int32_t Position(kiv::StringMap& index, const kiv::String& name) {
  if (name.IsNull()) return -1;
  const kiv::StringMapNode* node = index.Find(name);
  return node ? node->value : -1;
}

}  // namespace

Project::Project() { g_project = this; }

Project::~Project() {
  if (g_project == this) g_project = nullptr;
}

Project* Project::Instance() { return g_project; }

void Project::AddValueType(std::shared_ptr<ValueType> type) {
  if (!type) return;
  if (!type->name.IsNull()) valueTypeIndex_.Set(type->name, static_cast<std::int32_t>(valueTypes_.size()));
  valueTypes_.push_back(std::move(type));
}

EntityTemplate& Project::AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate) {
  if (!entityTemplate->name.IsNull()) {
    templateIndex_.Set(entityTemplate->name, static_cast<std::int32_t>(templates_.size()));
  }
  templates_.push_back(std::move(entityTemplate));
  return *templates_.back();
}

std::shared_ptr<ValueType> Project::FindValueType(const kiv::String& name) {
  const std::int32_t at = Position(valueTypeIndex_, name);
  return at >= 0 ? valueTypes_[static_cast<std::size_t>(at)] : nullptr;
}

const EntityTemplate* Project::FindEntityTemplate(const kiv::String& name) {
  const std::int32_t at = Position(templateIndex_, name);
  return at >= 0 ? templates_[static_cast<std::size_t>(at)].get() : nullptr;
}

DataEntity* Project::FindRootEntity(const kiv::String& name) const { return entities_.FindByName(name); }

DataEntity* Project::FindEntity(const Path& path) const {
  if (path.components.Empty() || path.absolute) return nullptr;
  DataEntity* root = FindRootEntity(path.components[0]);
  if (!root || path.components.Count() == 1) return root;
  return root->FindEmbeddedEntity(StringArray::Slice(path, 1, 0));
}

}  // namespace mirel

DataEntity* DefaultEntityFactory::Create(const EntityTemplate& entityTemplate) {
  auto* entity = new DataEntity(entityTemplate);
  entity->SetStateBit6(true);
  return entity;
}
