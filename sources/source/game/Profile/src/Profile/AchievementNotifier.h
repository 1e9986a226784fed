#pragma once
// AchievementNotifier: announces achievements once they are reached. For now the least of it: the
// achievements' progress and target as the achievements set them, and the queue of completion
// notifications that the pop-ups will show. One instance, reachable process-wide while it exists.
#include <cstdint>
#include <deque>
#include <map>

class AchievementNotifier {
 public:
  struct Progress {
    std::int32_t progress = 0;
    std::int32_t target = 1;
    bool announced = false;
  };

  AchievementNotifier();
  ~AchievementNotifier();
  AchievementNotifier(const AchievementNotifier&) = delete;
  AchievementNotifier& operator=(const AchievementNotifier&) = delete;
  static AchievementNotifier* Instance();

  // Every achievement not yet announced whose progress reached its target is marked announced and
  // its completion notification queued (in id order).
  void CheckNewlyCompleted();

  std::map<std::int32_t, Progress> achievements;
  std::deque<std::int32_t> notifications;
};
