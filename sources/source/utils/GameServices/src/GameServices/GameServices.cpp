#include "GameServices/GameServices.h"

namespace {
GameServices* g_services = nullptr;
}  // namespace

GameServices* GameServices::Create() {
  if (!g_services) g_services = new GameServices();
  return g_services;
}

void GameServices::Destroy() {
  delete g_services;
  g_services = nullptr;
}

GameServices* GameServices::Instance() { return g_services; }
