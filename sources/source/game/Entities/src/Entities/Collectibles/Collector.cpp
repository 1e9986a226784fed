/*
 * Runs the magnet timer and the optional magnet effect, which is switched on at the start, follows
 * the collector on each tick and is switched off at the end.
 */
#include "Entities/Collectibles/Collector.h"

#include "Entities/Base/GameEntity.h"

void Collector::OnMagnetStart() {
  magnetTimer = 0;
  if (magnetEffect) magnetEffect->Activate();
}

void Collector::OnMagnetEnd() {
  if (magnetEffect) magnetEffect->Deactivate();
}

void Collector::TickMagnet(std::int32_t elapsedMs) {
  magnetTimer += elapsedMs;
  if (!magnetEffect) return;
  float position[3];
  GetPosition(0.0f, position);
  magnetEffect->SetPosition(position);
}
