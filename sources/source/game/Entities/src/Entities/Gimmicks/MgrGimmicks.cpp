#include "Entities/Gimmicks/MgrGimmicks.h"

namespace {
MgrGimmicks* g_instance = nullptr;
}  // namespace

MgrGimmicks::MgrGimmicks() : LevelManagerBase(kFlags) { g_instance = this; }

MgrGimmicks::~MgrGimmicks() {
  if (g_instance == this) g_instance = nullptr;
}

MgrGimmicks* MgrGimmicks::Instance() { return g_instance; }
