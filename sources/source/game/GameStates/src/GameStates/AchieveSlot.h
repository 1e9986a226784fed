#pragma once
// AchieveSlot: one card of the achievements screen, for one achievement family (kind 0 to 10) with
// its three levels. A level is achieved when the profile holds it completed and claimed, claimable
// when completed and not claimed, open otherwise. The card shows the family's title, the
// description and reward of its first claimable level (else its first open one) with a claim button
// or a progress bar ("current out of goal"; the goal first in Arabic), the emblem of the first open
// level (the plain icon once all are done), the three level marks, sparkles from the second level
// on and a glow when every level is completed. Claiming pays the level's reward in soft currency
// (reason 12), marks it claimed and tells the card's listeners.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Listeners/ListenerList.h"
#include "WickLoader/SpriteDesc.h"
#include "core/TypeIdentity.h"

struct Achievement;
class ButtonContainer;
class GridContainer;
class LabelWidget;
class MovieWidget;
class Widget;
class WidgetContainer;

// Told after a card's claim.
class AchieveSlotListener : public Listener {
 public:
  virtual void OnAchieveSlotClaimed() {}
};

class AchieveSlot : public ListenerList<AchieveSlotListener> {
  DECLARE_ROOT_TYPE_IDENTITY(AchieveSlot, "AchieveSlot")
 public:
  static constexpr std::int32_t kLevels = 3;
  static constexpr std::int32_t kClaimReason = 12;
  static constexpr std::int32_t kSoftCurrency = 0;

  // The card whose root is the grid's "gc_item".
  explicit AchieveSlot(std::shared_ptr<GridContainer> grid);
  // A card over another root (a clone of the first card's).
  AchieveSlot(std::shared_ptr<GridContainer> grid, std::shared_ptr<WidgetContainer> root);
  virtual ~AchieveSlot() = default;

  // Finds the card's widgets under its root.
  void Bind();
  // The family: its emblems, the root's name ("gc_item<kind>"), the titles, then Refresh.
  void Setup(std::int32_t kind);
  void SetTitles();
  void Refresh();
  // Pays the claimable level and tells the tracking hub of the reward (its kind, level and amount);
  // nothing when no level is claimable.
  void OnClaim();

  // The definition of a level of the family (null when the database has none).
  const Achievement* Definition(std::int32_t level) const;

  std::int32_t kind = 0;
  const Achievement* claimable = nullptr;
  const Achievement* target = nullptr;
  std::shared_ptr<GridContainer> parent;
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<Widget> glow, sparkles;
  std::shared_ptr<LabelWidget> titleNormal, titleAchieved, body, rewardCountLtr, rewardCountRtl, progressText;
  std::vector<SpriteDesc> levelIcons;
  std::shared_ptr<MovieWidget> logo;
  std::array<std::shared_ptr<Widget>, kLevels> levelNormal, levelAchieved;
  std::shared_ptr<WidgetContainer> rewardInfo, rowLtr, rowRtl, progressPanel, claimPanel;
  std::shared_ptr<ButtonContainer> claimButton;
  std::shared_ptr<Widget> progressLeft, progressRight;
  // The index of the emblem shown (0 to 2 the first open level, 3 all done).
  std::int32_t shownIcon = 0;
  // The share of the bar that is filled (0 to 1).
  float progressShare = 0.0f;
};
