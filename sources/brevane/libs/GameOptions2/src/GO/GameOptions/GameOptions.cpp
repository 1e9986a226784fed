#include "GO/GameOptions/GameOptions.h"

#include <utility>

namespace {
GameOptions* g_instance = nullptr;
}  // namespace

GameOptions::GameOptions() : specs_(std::make_unique<CDeviceSpecs>()) { g_instance = this; }

GameOptions::~GameOptions() {
  if (g_instance == this) g_instance = nullptr;
}

GameOptions* GameOptions::Instance() { return g_instance; }

void GameOptions::SetDeviceSpecs(std::unique_ptr<CDeviceSpecs> specs) {
  if (specs) specs_ = std::move(specs);
}
