#pragma once
// MissionInfoPanel: the widgets that describe a story mission (its number and caption, name,
// description, location and level kind), bound to a panel of the owner's own scene. The mission
// information pop-up, the pause menu and the result screen each keep one; the panel holds no game
// state and the owner fills it from the mission's level definition. The location label is bound
// for the owner to write.
#include <cstdint>
#include <memory>

class LabelWidget;
class TextAreaWidget;
class WidgetContainer;

class MissionInfoPanel {
 public:
  // Level kinds of a mission's level.
  enum LevelKind : std::int32_t { kFinite = 0, kLooped = 1, kInfinite = 2, kBoss = 3, kTutorial = 4 };

  // Stores the root; a null root changes nothing else. Otherwise finds the caption, second caption,
  // location and description under it, and the level name labels and level-type containers under
  // "mc_level_info" (kept as they were when the scene has none).
  void Bind(const std::shared_ptr<WidgetContainer>& panel);
  // The caption(s) from "STR_FORMAT_MISSION_NUMBER", the mission's name and its description.
  void FillMissionTitle(std::int32_t missionNumber);
  // Shows the level kind's mark and text and hides the others; a looped level shows its laps.
  void FillLevelKind(std::int32_t kind, std::int32_t laps);

  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<LabelWidget> location, caption, caption2, levelName, levelName2;
  std::shared_ptr<TextAreaWidget> description;
  std::shared_ptr<WidgetContainer> levelType, levelTypeText;
};
