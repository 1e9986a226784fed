#pragma once
// MissionGoalRow: one star goal of a story mission shown as a line of labels with inline icons
// (the goal's text, its number, a time limit and the character or character type it asks for). The
// owner binds it to a goal item of its own scene ("ref_item" with its index box, star marks and the
// objective container "mc_objective") and fills it with a goal; the in-run HUD keeps one per
// objective row and shows it without its marks.
//
// The objective container of the scene's template holds the seven labels and eight icon movies
// ("icon_distance" ... "icon_perfect_boss"). The row keeps the labels it finds first and copies of
// the movies' sprites, and rebuilds the container's children for each goal, so the first SetGoal
// drops the icon movies from the container for good.
#include <array>
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "core/KivString.h"

class LabelWidget;
class MovieWidget;
class ScrollContainer;
class WidgetContainer;
struct StarGoal;

class MissionGoalRow {
 public:
  // The icon slots, in the order the template's movies are captured.
  enum Icon : std::uint32_t {
    kDistanceIcon,
    kRingIcon,
    kEnemyIcon,
    kFinishIcon,
    kBossIcon,
    kTimerIcon,
    kPerfectRunIcon,
    kPerfectBossIcon,
    kIconCount
  };
  static const char* const kIconNames[kIconCount];  // "icon_distance" ... "icon_perfect_boss"

  // Binds the goal item "ref_item" of container, numbered index (from 1): its index text shows the
  // number and its completed mark is hidden; labels already bound are kept; the icons are captured.
  void Bind(const std::shared_ptr<WidgetContainer>& container, std::int32_t index);
  // The objective line rebuilt for the goal; nothing while unbound.
  void SetGoal(const StarGoal& goal);
  // The star mark, the completed mark and the index text shown or hidden (the HUD hides them).
  void SetMarksVisible(bool visible);
  // The movie's current sprite copied into the icon slot (nothing when the movie is missing).
  void CaptureIcon(Icon slot, const MovieWidget* movie);
  // The sprite path of a goal's required runner: the type's icon for any character of a type
  // ("mov_icon_type_fly"), else the character's profile icon ("mov_icon_profile_Umbrax"); an
  // unknown id gives the empty name.
  static kiv::String RunnerIconPath(const StarGoal& goal);
  // The label sized to its text: exactly (text width + 0.7, font height + 1.0).
  static void FitLabel(LabelWidget& label);

  std::shared_ptr<WidgetContainer> item;
  std::shared_ptr<WidgetContainer> indexBox;
  std::shared_ptr<LabelWidget> indexText;
  std::shared_ptr<MovieWidget> starMark;
  std::shared_ptr<MovieWidget> completedMark;
  std::shared_ptr<ScrollContainer> objective;
  std::shared_ptr<LabelWidget> goalLabel, valueLabel, meterLabel, forLabel, timeLabel, secondsLabel, usingLabel;
  std::array<SpriteDesc, kIconCount> icons;
};
