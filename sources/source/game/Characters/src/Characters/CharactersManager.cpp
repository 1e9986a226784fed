#include "Characters/CharactersManager.h"

namespace {
CharactersManager* g_instance = nullptr;
}  // namespace

CharactersManager::CharactersManager() { g_instance = this; }

CharactersManager::~CharactersManager() {
  if (g_instance == this) g_instance = nullptr;
}

CharactersManager* CharactersManager::Instance() { return g_instance; }
