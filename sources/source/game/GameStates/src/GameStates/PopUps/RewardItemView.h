#pragma once
// RewardItemView: one reward shown in an item widget of the reward list. The item holds the eight
// kind containers ("soft_currency", "hard_currency", "char_card", "buddy_card", "booster",
// "energy", "energy_tle", "bonus_egg_fragment" in "mc_types"), of which the reward's kind alone is
// shown, and the count label ("txt_count" in "mc_count"), shown for amounts above 1. A view bound
// to no widget does nothing.
#include <cstdint>
#include <memory>

#include "Profile/LevelRunInfo.h"

class LabelWidget;
class Widget;
class WidgetContainer;

class RewardItemView {
 public:
  // The sprite of a character card: the format filled with the character's name.
  static constexpr const char* kCharacterSprite = "Sprites/ui_main_color_02/mov_icon_mm_%s";
  static constexpr const char* kCountText = "STR_MENU_FORMAT_FREE_ITEMS_COUNT";

  RewardItemView() = default;
  // Binds the widget and shows the empty reward.
  explicit RewardItemView(const std::shared_ptr<Widget>& item);
  // Binds the other view's widget anew and shows its reward.
  RewardItemView(const RewardItemView& other);
  RewardItemView& operator=(const RewardItemView& other);

  void Bind(const std::shared_ptr<Widget>& item);
  // Only the reward's kind container, filled; every container hidden for a kind beyond 0 to 7.
  void Refresh();
  // 0 and 1 hide the count; any other shows the localized count text filled with it.
  void SetCount(std::int32_t count);

  RewardData reward;
  std::shared_ptr<WidgetContainer> root;
  // In the order of the reward kinds 0 to 7.
  std::shared_ptr<WidgetContainer> kinds[8];
  std::shared_ptr<LabelWidget> countLabel;
};
