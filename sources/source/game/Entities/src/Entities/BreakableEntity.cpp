#include "Entities/BreakableEntity.h"

void BreakableEntity::OnTouched(GameEntity& /*runner*/) {
  if (state != kIntact) return;
  state = kTouched;
}
