/*
 * Turns a completed achievement into a filled widget tree and hands it to a pop-up queue owned
 * elsewhere, which must outlive this service. Missing labels are skipped one by one, while a
 * missing layout drops the whole announcement with a warning. The counts are read from the
 * managers on each call and nothing is cached here.
 */
#include "GameStates/PopUps/AchievementNotification.h"

#include <string>

#include "Achievements/AchievementsDB.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/CharactersManager.h"
#include "GameStates/PopUps/PopUpContainer.h"
#include "Profile/PlayerProfile.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/Log.h"
#include "mirel/Path.h"

namespace {

mirel::Path PathOf(std::string_view text) {
  mirel::Path path;
  // The size is passed along because a string_view need not end in a zero byte.
  path.Parse(text.data(), static_cast<std::uint32_t>(text.size()));
  return path;
}

LabelWidget* LabelIn(const WidgetContainer& root, const char* name) {
  return kiv::Cast<LabelWidget>(root.FindDescendant(kiv::String(name)).get());
}

}  // namespace

void AchievementNotificationService::ShowAchievementNotification(const Achievement& achievement) {
  GUIManager* gui = GUIManager::Instance();
  const std::shared_ptr<Widget> tree = gui ? gui->loader.FindWidget(PathOf(kLayout)) : nullptr;
  const auto* root = kiv::Cast<WidgetContainer>(tree.get());
  if (!root) {
    KIV_LOG(kiv::kLogWarning, "[Achievements] no layout '%s': '%s' is not announced", kLayout, achievement.name.CStr());
    return;
  }
  tree->SetName(achievement.name);
  if (LabelWidget* caption = LabelIn(*root, "caption"))
    caption->SetText(AchievementsDB::FormatDescription(achievement, true, true, false));
  if (LabelWidget* description = LabelIn(*root, "txt_description"))
    description->SetText(AchievementsDB::FormatDescription(achievement, false, true, false));
  if (LabelWidget* icon = LabelIn(*root, "icon")) {
    // The icon is asked for one above the stored level: level 0 asks for star icon 1, level 2 for
    // 3. An empty sprite name leaves the icon label untouched.
    const kiv::String sprite = AchievementsDB::FormatStarIcon(achievement, achievement.level + 1);
    if (!sprite.IsEmpty()) icon->SetIcon(gui->loader.GetSprite(PathOf(sprite.View())));
  }
  QueuedPopUpDesc desc(tree, 0.0f, 100.0f, 0.0f, 0.0f, 100.0f, 0.0f);
  desc.showDirection = 1;
  desc.hideDirection = 1;
  queue_.Enqueue(desc, PlayerProfile::kNotificationHoldMs, PlayerProfile::kNotificationShowMs,
                 PlayerProfile::kNotificationHideMs);
}

std::int32_t AchievementNotificationService::CountOwnedCharacters(std::int32_t first, std::int32_t count) const {
  const CharactersManager* characters = CharactersManager::Instance();
  if (!characters) return 0;
  std::int32_t owned = 0;
  // The range excludes its end: first 3 and count 2 check ids 3 and 4. A count of zero or less
  // gives 0.
  for (std::int32_t id = first; id < first + count; ++id)
    if (characters->IsCharacterOwned(id)) ++owned;
  return owned;
}

std::int32_t AchievementNotificationService::CountOwnedBuddies() const {
  const BuddiesManager* buddies = BuddiesManager::Instance();
  // Without a buddies manager the count reads as 0, the same as owning none.
  return buddies ? static_cast<std::int32_t>(buddies->GetOwnedBuddies().size()) : 0;
}
