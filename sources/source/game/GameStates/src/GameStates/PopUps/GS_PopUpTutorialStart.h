#pragma once
// GS_PopUpTutorialStart: asks whether to play a tutorial chapter (pop-up kind 11, not animated, the
// background tap does nothing). Its start button starts the chapter; its skip button and the back
// key skip it, which records it as completed. A chapter already completed when the question comes
// on screen closes it at once, unasked.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameStates/PopUps/GS_PopUpConfirmation.h"

class GS_PopUpTutorialStart : public GS_PopUpConfirmation {
 public:
  static constexpr std::int32_t kKind = 11;
  static constexpr const char* kStartLabel = "$STR_TUTORIAL_START";
  static constexpr const char* kSkipLabel = "$STR_MENU_SKIP";
  static constexpr const char* kSound = "sfx_ui_select";

  GS_PopUpTutorialStart(const kiv::String& caption, const kiv::String& message, const kiv::String& chapter);

  void OnEnter(std::int32_t covered) override;
  void OnActivate(std::int32_t uncovered) override;
  void OnAccept() override;
  void OnDecline() override;

  const kiv::String chapter;
};

// GS_PopUpRecommendedCharacter: warns that the chosen character is not one the mission recommends
// and shows those it does (kind 34, barrier flags 0, animated). Its change button (also the back key
// and a tap on the background) answers 1, its play button 2, through the shared answer slot. The
// scene's "hc_list" keeps the children of the recommended characters; the others go, and with each
// the spring before it when the character before was removed too.
class GS_PopUpRecommendedCharacter : public GS_PopUp {
 public:
  static constexpr std::int32_t kKind = 34;
  static constexpr const char* kScene = "popups/recommended_character";
  static constexpr std::int32_t kChange = 1, kPlay = 2;

  GS_PopUpRecommendedCharacter(std::vector<std::int32_t> recommended, std::shared_ptr<std::int32_t> answer);

  void OnEnter(std::int32_t covered) override;
  void OnActivate(std::int32_t uncovered) override;
  void OnBack() override { OnChange(); }
  void OnChange();
  void OnPlay();
  // Removes from the list container the characters not recommended (and the springs between removed
  // ones) and lays it out again.
  static void FilterList(WidgetContainer& list, const std::vector<std::int32_t>& recommended);

  const std::vector<std::int32_t> recommended;

 private:
  std::shared_ptr<ButtonContainer> changeButton_, playButton_;
};
