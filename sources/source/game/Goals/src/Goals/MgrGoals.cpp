#include "Goals/MgrGoals.h"

namespace {
MgrGoals* g_instance = nullptr;
}  // namespace

MgrGoals::MgrGoals() : LevelManagerBase(kFlags) { g_instance = this; }

MgrGoals::~MgrGoals() {
  if (g_instance == this) g_instance = nullptr;
}

MgrGoals* MgrGoals::Instance() { return g_instance; }
