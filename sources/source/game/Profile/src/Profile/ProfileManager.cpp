#include "Profile/ProfileManager.h"

namespace {
ProfileManager* g_profiles = nullptr;
}  // namespace

ProfileManager::ProfileManager() { g_profiles = this; }

ProfileManager::~ProfileManager() {
  if (g_profiles == this) g_profiles = nullptr;
}

ProfileManager* ProfileManager::Instance() { return g_profiles; }
