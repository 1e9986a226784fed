#pragma once
// GS_StoryDialog: the screen that plays one story dialog line by line (state id 39, on layer 0 over
// the level select; the screens below are drawn but not updated). The scene "story_dialog/default"
// has a speech box on each side ("Left" and "Right", each with "dialogTitle" and "dialogBody") and
// two portraits ("mc_char1" and "mc_char2", each filled with a pre-rendered picture that a line may
// mirror). Next (and the back key, and Enter, space or up) shows the following line; skip ends the
// dialog. Closing grants the reward pack named at construction (its character cards get reveal
// pop-ups, the rest one reward pop-up), marks the dialog seen, clears the selection, saves, and,
// for a mission-start dialog, opens the mission's information pop-up.
//
// A dialog the manager does not know (or no manager at all) has no lines: the screen closes as
// soon as it is entered.
#include <cstdint>
#include <memory>

#include "GameStates/GS_Menu.h"
#include "GameStates/StoryDialogMgr.h"
#include "core/KivString.h"

class LabelWidget;
class TextAreaWidget;
class TextureWidget;
class TransformContainer2;
class WidgetContainer;

class GS_StoryDialog : public GS_Menu {
 public:
  static constexpr std::int32_t kStateId = 39;
  static constexpr const char* kScene = "story_dialog/default";
  static constexpr const char* kMissionStart = "mission_start";
  // The portraits are drawn twice their size, mirrored by a negative horizontal scale.
  static constexpr float kPortraitScale = 2.0f;
  static constexpr std::int32_t kMissionInfoPriority = 1;

  GS_StoryDialog(const kiv::String& missionKey, const kiv::String& rewardPack);
  ~GS_StoryDialog() override;

  // The back key advances by one line (unless back is off or a pop-up is queued or shown).
  bool HandleEvent(EventRecord& event) override;
  // Hides the menus' layer, builds the scene and the portraits, shows the first line.
  void OnEnter(std::int32_t previous) override;
  void OnExit() override {}
  void BindButtons() override;
  void OnLocaleChanged() override { ShowLine(); }
  void OnBack() override { OnSkip(); }
  // Enter, space and up: the next line.
  bool PressMainButton() override;

  void ShowLine();
  void OnNext();
  void OnSkip();
  void Close();

  const kiv::String missionKey;
  const kiv::String rewardPack;
  StoryDialogMgr::Lines lines;
  StoryDialogMgr::Lines::const_iterator current;
  std::shared_ptr<WidgetContainer> leftBox, rightBox;
  std::shared_ptr<LabelWidget> leftTitle, rightTitle;
  std::shared_ptr<TextAreaWidget> leftBody, rightBody;
  std::shared_ptr<TextureWidget> render1, render2;
  std::shared_ptr<TransformContainer2> frame1, frame2;

 private:
  bool closed_ = false;
};
