#include "Profile/AppTrackingManager.h"

namespace {
AppTrackingManager* g_instance = nullptr;
}  // namespace

AppTrackingManager::AppTrackingManager() { g_instance = this; }

AppTrackingManager::~AppTrackingManager() {
  if (g_instance == this) g_instance = nullptr;
}

AppTrackingManager* AppTrackingManager::Instance() { return g_instance; }
