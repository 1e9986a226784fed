#include "Characters/MgrCharacterMain.h"

namespace {
MgrCharacterMain* g_instance = nullptr;
}  // namespace

MgrCharacterMain::MgrCharacterMain() : LevelManagerBase(kFlags) { g_instance = this; }

MgrCharacterMain::~MgrCharacterMain() {
  if (g_instance == this) g_instance = nullptr;
}

MgrCharacterMain* MgrCharacterMain::Instance() { return g_instance; }
