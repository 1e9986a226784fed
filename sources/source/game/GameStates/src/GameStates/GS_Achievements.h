#pragma once
// GS_Achievements: the top-bar screen of the achievements (state id 36, scene
// "achievements/default"): one card (AchieveSlot) per family 0 to 10 in the grid "gc_achievements"
// of "main", the first built on the grid's "gc_item", the others on clones of it. Every card is
// refreshed when the profile completes an achievement or its achievements' count changes, when a
// card is claimed, and when the language changes. Shown, it looks through the menu world's camera
// (priority level 8) and fires the "achievements" and "video_promo" sections' pointcuts. No menu world is updated or
// drawn behind it; the back key and the bar's back close it.
#include <cstdint>
#include <map>
#include <memory>

#include "GameStates/AchieveSlot.h"
#include "GameStates/GS_TopBar.h"
#include "Profile/ProfileManager.h"

class GS_Achievements : public GS_TopBar,
                        public AchievementListener,
                        public AchievementCountListener,
                        public AchieveSlotListener {
 public:
  static constexpr std::int32_t kStateId = 36;
  static constexpr std::int32_t kTrackingScreen = 4;  // the tracking hub's screen id
  static constexpr const char* kScene = "achievements/default";
  static constexpr const char* kTitle = "$STR_ACHIEVEMENTS_TITLE";

  GS_Achievements();
  ~GS_Achievements() override;

  // Joins the profile's achievement listeners, loads the scene and builds the eleven cards.
  void OnEnter(std::int32_t covered) override;
  // Leaves the profile's and the cards' listener lists.
  void OnExit() override;
  void OnActivate(std::int32_t uncovered) override;
  bool HandleEvent(EventRecord& event) override;
  // The bar, then the achievements completed meanwhile are announced.
  void Update(std::uint32_t ms) override;
  // The bar's buttons, then each card's claim button.
  void BindButtons() override;
  void Close(const kiv::String& argument) override;
  void OnCreditsButton() override;
  void OnLocaleChanged() override;
  void Show() override;

  void OnAchievementCompleted(const Achievement&) override { RefreshCards(); }
  void OnAchievementCountChanged() override { RefreshCards(); }
  void OnAchieveSlotClaimed() override { RefreshCards(); }
  void RefreshCards();

  std::map<std::int32_t, std::shared_ptr<AchieveSlot>> cards;
  // How often the cards were refreshed (every card each time).
  std::int32_t refreshes = 0;

 private:
  void LeaveLists();
  bool joinedProfile_ = false;
};
