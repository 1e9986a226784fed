#include "Entities/Chunks/MgrGridNodeChunks.h"

namespace {
MgrGridNodeChunks* g_instance = nullptr;
}  // namespace

MgrGridNodeChunks::MgrGridNodeChunks() : LevelManagerBase(kFlags) { g_instance = this; }

MgrGridNodeChunks::~MgrGridNodeChunks() {
  if (g_instance == this) g_instance = nullptr;
}

MgrGridNodeChunks* MgrGridNodeChunks::Instance() { return g_instance; }
