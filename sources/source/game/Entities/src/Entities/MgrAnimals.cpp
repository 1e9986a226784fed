#include "Entities/MgrAnimals.h"

namespace {
MgrAnimals* g_instance = nullptr;
}  // namespace

MgrAnimals::MgrAnimals() : LevelManagerBase(kFlags) { g_instance = this; }

MgrAnimals::~MgrAnimals() {
  if (g_instance == this) g_instance = nullptr;
}

MgrAnimals* MgrAnimals::Instance() { return g_instance; }

void MgrAnimals::ReleaseAnimal(const float position[3]) {
  ++releaseCount;
  for (int i = 0; i < 3; ++i) lastReleasePosition[i] = position[i];
}
