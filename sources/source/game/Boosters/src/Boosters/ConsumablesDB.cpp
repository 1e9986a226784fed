#include "Boosters/ConsumablesDB.h"

namespace {
ConsumablesDB* g_instance = nullptr;
}  // namespace

ConsumablesDB::ConsumablesDB() { g_instance = this; }

ConsumablesDB::~ConsumablesDB() {
  if (g_instance == this) g_instance = nullptr;
}

ConsumablesDB* ConsumablesDB::Instance() { return g_instance; }

void ConsumablesDB::SetBooster(const Booster& booster) {
  for (Booster& existing : boosters_) {
    if (existing.type == booster.type) {
      existing = booster;
      return;
    }
  }
  boosters_.push_back(booster);
}

const ConsumablesDB::Booster* ConsumablesDB::Find(std::int32_t type) const {
  for (const Booster& booster : boosters_) {
    if (booster.type == type) return &booster;
  }
  return nullptr;
}

bool ConsumablesDB::IsManual(std::int32_t type) const {
  const Booster* booster = Find(type);
  return booster && booster->manual;
}

std::vector<std::int32_t> ConsumablesDB::SpawnList() const {
  std::vector<std::int32_t> types;
  for (const Booster& booster : boosters_) {
    if (booster.spawn) types.push_back(booster.type);
  }
  return types;
}
