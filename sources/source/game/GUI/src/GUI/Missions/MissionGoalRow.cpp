/*
 * Turns a star goal into a line of labels with inline icons inside a scene's objective container.
 * Bind collects the labels and copies the sprites out of the template's icon movies; SetGoal then
 * empties the container and appends just the labels the goal needs, in reading order. Bind has to
 * run first, because SetGoal does nothing without the container and removes the movies the sprites
 * come from. Labels stay alive between goals through the row's shared handles.
 */
#include "GUI/Missions/MissionGoalRow.h"

#include "GUI/HUD/HudText.h"
#include "GUI/HUD/HudWidgets.h"
#include "GUI/Missions/MissionGoalHooks.h"
#include "GameLevel/LevelDefinition.h"
#include "WickLoader/GUIManager.h"
#include "WickLoader/TextStyle.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "mirel/Path.h"
#include "text/SafeFormat.h"

const char* const MissionGoalRow::kIconNames[kIconCount] = {"icon_distance",    "icon_ring",        "icon_enemy",
                                                            "icon_finish",      "icon_boss",        "icon_timer",
                                                            "icon_perfect_run", "icon_perfect_boss"};

namespace {

// A goal with this character id names no single character; its character type decides instead.
constexpr std::int32_t kAnyCharacter = 10;
// Together with kAnyCharacter this means the goal accepts any runner, so SetGoal leaves the "goal
// using" label out.
constexpr std::int32_t kAnyType = 4;

void Append(ScrollContainer& objective, const std::shared_ptr<LabelWidget>& label) {
  if (label) objective.AddChild(label);
}

SpriteDesc LoadSprite(const kiv::String& path) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return SpriteDesc();
  mirel::Path parsed;
  parsed.Parse(path.CStr(), static_cast<std::uint32_t>(path.Length()));
  return gui->loader.GetSprite(parsed);
}

}  // namespace

kiv::String MissionGoalRow::RunnerIconPath(const StarGoal& goal) {
  if (goal.characterId == kAnyCharacter) {
    static const char* const kTypes[] = {"speed", "fly", "power"};  // lower case in sprite names
    // Only types 0 to 2 have an icon name; another value gives a path that ends in the underscore.
    const char* name = goal.characterType >= 0 && goal.characterType <= 2 ? kTypes[goal.characterType] : "";
    return kiv::SafeFormat("Sprites/ui_main_color_02/mov_icon_type_%s", name);
  }
  const char* name = goal.characterId >= 0 && goal.characterId < static_cast<std::int32_t>(kCharacterNames.size())
                         ? kCharacterNames[static_cast<std::size_t>(goal.characterId)]
                         : "";
  return kiv::SafeFormat("Sprites/ui_main_color_02/mov_icon_profile_%s", name);
}

void MissionGoalRow::Bind(const std::shared_ptr<WidgetContainer>& container, std::int32_t index) {
  // Find accepts a null container, so a scene without "ref_item" simply leaves the handles below
  // it null.
  item = hud::Find<WidgetContainer>(container.get(), "ref_item");
  indexBox = hud::Find<WidgetContainer>(item.get(), "mc_index");
  indexText = hud::Find<LabelWidget>(indexBox.get(), "txt_index");
  starMark = hud::Find<MovieWidget>(item.get(), "bg_star");
  completedMark = hud::Find<MovieWidget>(item.get(), "bg_completed");
  if (item) {
    hud::SetText(indexText.get(), kiv::SafeFormat("%d", index));
    hud::Show(completedMark.get(), false);
  }
  objective = hud::Find<ScrollContainer>(item.get(), "mc_objective");
  // Labels found once stay the row's, also after SetGoal took them out of the container.
  const std::pair<std::shared_ptr<LabelWidget>*, const char*> labels[] = {
      {&goalLabel, "Goal"},      {&valueLabel, "value"},          {&meterLabel, "meter"},     {&forLabel, "goal for"},
      {&timeLabel, "goal time"}, {&secondsLabel, "goal seconds"}, {&usingLabel, "goal using"}};
  // Binding again to a different item keeps the first item's labels, and SetGoal then puts those
  // into the new objective container.
  for (const auto& [slot, name] : labels)
    if (!*slot) *slot = hud::Find<LabelWidget>(objective.get(), name);
  for (std::uint32_t i = 0; i < kIconCount; ++i) {
    // On a later Bind of the same item after SetGoal the movies are gone; Find gives null and the
    // sprites captured earlier stay.
    const std::shared_ptr<MovieWidget> movie = hud::Find<MovieWidget>(objective.get(), kIconNames[i]);
    CaptureIcon(static_cast<Icon>(i), movie.get());
  }
}

void MissionGoalRow::CaptureIcon(Icon slot, const MovieWidget* movie) {
  if (movie && slot < kIconCount) icons[slot] = movie->GetMovie();
}

void MissionGoalRow::SetMarksVisible(bool visible) {
  if (!item) return;
  hud::Show(starMark.get(), visible);
  hud::Show(completedMark.get(), visible);
  hud::Show(indexText.get(), visible);
}

void MissionGoalRow::FitLabel(LabelWidget& label) {
  label.Update(0);
  TextStyle own = label.GetTextStyle();
  const TextStyle* style = TextStyle::OwnOrDefault(own);
  const float h = style ? style->GetFontHeight() : 0.0f;
  const float w = label.GetWidthForHeight(h);
  const Vec2 size{w + 0.7f, h + 1.0f};
  // Equal minimum and maximum pin the size: a text 40 wide at font height 20 gives 40.7 by 21.
  label.SetMinSize(size);
  label.SetMaxSize(size);
}

void MissionGoalRow::SetGoal(const StarGoal& goal) {
  // Without the objective container there is no line to build.
  if (!item || !objective) return;
  ScrollContainer& line = *objective;
  line.RemoveAllChildren();
  Append(line, goalLabel);
  // A goal with n of 0, such as finishing the level, shows no number.
  const bool counted = goal.n != 0;
  if (counted) {
    Append(line, valueLabel);
    if (valueLabel) {
      valueLabel->SetText(hud_text::Number(goal.n));
      // The label is reused for each goal, so an enemy icon from a kill goal would otherwise
      // remain beside a distance goal's number.
      valueLabel->SetIcon(SpriteDesc());
    }
  }

  // The goal's text, and the icon of its kind on one of the labels.
  struct Kind {
    const char* key;
    Icon icon;
    std::shared_ptr<LabelWidget> MissionGoalRow::*label;  // null: no icon
  };
  // Indexed by goal.type, so the order of the rows is the numbering of the types: type 3 is the
  // distance goal, with its icon on the meter label.
  static const Kind kKinds[] = {
      {"STR_GOAL_COLLECT", kRingIcon, &MissionGoalRow::valueLabel},
      {"STR_GOAL_PERFECT_RUN", kPerfectRunIcon, &MissionGoalRow::goalLabel},
      {"STR_GOAL_BOSS_NO_DAMAGE", kPerfectBossIcon, &MissionGoalRow::goalLabel},
      {"STR_GOAL_DISTANCE", kDistanceIcon, &MissionGoalRow::meterLabel},
      {"STR_GOAL_FINISH_LEVEL", kFinishIcon, &MissionGoalRow::goalLabel},
      {"STR_GOAL_KILL", kEnemyIcon, &MissionGoalRow::valueLabel},
      {"STR_GOAL_TRIGGER_BONUS_LEVEL", kIconCount, nullptr},
      {"STR_GOAL_COLLECT_ALL", kRingIcon, &MissionGoalRow::goalLabel},
      {"STR_GOAL_KILL_BOSS", kBossIcon, &MissionGoalRow::goalLabel},
  };
  constexpr std::int32_t kDistance = 3;
  if (goal.type >= 0 && goal.type < static_cast<std::int32_t>(std::size(kKinds))) {
    const Kind& kind = kKinds[goal.type];
    if (goalLabel) goalLabel->SetText(hud_text::Lookup(kind.key));
    if (goal.type == kDistance) {
      Append(line, meterLabel);
      if (meterLabel) FitLabel(*meterLabel);
    }
    // The null test also keeps the bonus-level row's kIconCount from being used as an index past
    // the end of icons.
    if (kind.label && this->*kind.label) (this->*kind.label)->SetIcon(icons[kind.icon]);
  }
  // Fitting waits until here because the text and the icon of these two labels were only just set.
  if (goalLabel) FitLabel(*goalLabel);
  if (counted && valueLabel) FitLabel(*valueLabel);

  if (goal.timeS != 0) {
    Append(line, forLabel);
    if (forLabel) FitLabel(*forLabel);
    Append(line, timeLabel);
    if (timeLabel) {
      timeLabel->SetText(kiv::SafeFormat("%d", goal.timeS));
      FitLabel(*timeLabel);
    }
    Append(line, secondsLabel);
    if (secondsLabel) {
      secondsLabel->SetIcon(icons[kTimerIcon]);
      FitLabel(*secondsLabel);
    }
    MissionGoalHooks::Get().OnTimedGoalShown();
  }
  // Either field alone is enough: id 10 with type 1 asks for any flying character and shows
  // "mov_icon_type_fly".
  if (goal.characterId != kAnyCharacter || goal.characterType != kAnyType) {
    Append(line, usingLabel);
    if (usingLabel) {
      usingLabel->SetIcon(LoadSprite(RunnerIconPath(goal)));
      FitLabel(*usingLabel);
    }
  }
  // A fresh one-space label closes the line, so the container holds one child more than the labels
  // appended above.
  line.AddChild(std::make_shared<LabelWidget>(kiv::String(" ")));
  line.Update(0);
}
