#include "GameServices/GameServices.h"

#include "Online/SaveGame/SaveGameManager.h"
#include "core/Log.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"

namespace {
GameServices* g_services = nullptr;
}  // namespace

GameServices::GameServices() {
  KIV_LOG(kiv::kLogInfo72, "[GameServices] create `SaveGameManager`");
  saveGameManager_ = SaveGameManager::Create(Nyra::GetInstance(), PlatformLayer::GetInstance());
}

GameServices::~GameServices() {
  // Released after the social events manager and before the store catalogue; its destruction waits
  // for its running workers.
  saveGameManager_.reset();
}

GameServices* GameServices::Create() {
  if (!g_services) g_services = new GameServices();
  return g_services;
}

void GameServices::Destroy() {
  delete g_services;
  g_services = nullptr;
}

GameServices* GameServices::Instance() { return g_services; }
