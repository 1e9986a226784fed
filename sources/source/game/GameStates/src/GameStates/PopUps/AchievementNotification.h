#pragma once
// AchievementNotificationService: the game's side of the profile's achievement operations. A
// completed achievement's notification is the layout "popups/notification_achievement", named after
// the achievement, with its title ("caption"), description ("txt_description") and the star icon of
// its level ("icon"), queued on a pop-up queue (the Game's layer 13) to slide in from the top, stay
// 3000 ms and slide out, 500 ms each way. The owned counts come from the roster and the buddies.
#include <cstdint>

#include "Profile/ProfileRoles.h"

class PopUpContainer;

class AchievementNotificationService final : public ProfileAchievementHost {
 public:
  static constexpr const char* kLayout = "popups/notification_achievement";

  explicit AchievementNotificationService(PopUpContainer& queue) : queue_(queue) {}

  void ShowAchievementNotification(const Achievement& achievement) override;
  std::int32_t CountOwnedCharacters(std::int32_t first, std::int32_t count) const override;
  std::int32_t CountOwnedBuddies() const override;

 private:
  PopUpContainer& queue_;
};
