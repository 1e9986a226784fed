/*
 * Keeps the one process-wide instance and turns reached targets into queued ids; setting the
 * announced flag during the scan stops a repeated check from queuing an id twice.
 */
#include "Profile/AchievementNotifier.h"

namespace {
AchievementNotifier* g_instance = nullptr;
}  // namespace

AchievementNotifier::AchievementNotifier() { g_instance = this; }

AchievementNotifier::~AchievementNotifier() {
  if (g_instance == this) g_instance = nullptr;
}

AchievementNotifier* AchievementNotifier::Instance() { return g_instance; }

void AchievementNotifier::CheckNewlyCompleted() {
  for (auto& [id, entry] : achievements) {
    if (entry.announced || entry.progress < entry.target) continue;
    entry.announced = true;
    notifications.push_back(id);
  }
}
