#include "Entities/LevelDef.h"

namespace {
LevelDef* g_instance = nullptr;
}  // namespace

const kiv::String LevelDef::kRecordType("leveldef");

LevelDef::LevelDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  g_instance = this;
}

LevelDef::~LevelDef() {
  if (g_instance == this) g_instance = nullptr;
}

LevelDef* LevelDef::Instance() { return g_instance; }
