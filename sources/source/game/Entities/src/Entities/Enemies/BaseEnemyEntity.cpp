#include "Entities/Enemies/BaseEnemyEntity.h"

void BaseEnemyEntity::GetWorldCollisionBoxes(std::vector<Aabb>& out) const { out.push_back(GetWorldBounds()); }

void BaseEnemyEntity::OnRunnerContact() {}

void EnemyEntity::SetConverted(bool) {}
