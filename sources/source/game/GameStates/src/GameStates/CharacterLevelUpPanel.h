#pragma once
// CharacterLevelUpPanel: the panel beside the team screen's centred character ("mc_char_data")
// that tells what the player can do with it: nothing yet (a text says when it will be unlocked),
// buy it (the price on the buy button), level it up (the price on the level-up button, its level
// and the duration line) or nothing more (its maximum level). Until the buddy-use tutorial chapter
// is completed both buttons show but are disabled.
#include <cstdint>
#include <memory>

class ButtonContainer;
class LabelWidget;
class Widget;
class WidgetContainer;

class CharacterLevelUpPanel {
 public:
  enum State : std::int32_t { kLocked = 0, kBuy = 1, kLevelUp = 2, kMaxLevel = 3 };
  // The duration every level-up line shows, in seconds.
  static constexpr float kDurationS = 2.5f;

  // The root and its widgets; ends with the button lock. Nothing but the lock for an empty root.
  void Bind(const std::shared_ptr<Widget>& rootWidget);
  // The state of the character and its texts.
  void SetCharacter(std::int32_t character);
  // Hides every part, then shows those of the state (the unlock text filled with the number).
  void SetState(std::int32_t newState, std::int32_t unlockNumber);
  // Both buttons enabled exactly when the buddy-use chapter is completed.
  void UpdateButtonLock();

  std::shared_ptr<Widget> root;
  std::shared_ptr<WidgetContainer> buyBox;
  std::shared_ptr<ButtonContainer> btnBuy;
  std::shared_ptr<WidgetContainer> levelUpBox;
  std::shared_ptr<WidgetContainer> background;
  std::shared_ptr<ButtonContainer> btnLevelUp;
  std::shared_ptr<LabelWidget> levelText;
  std::shared_ptr<LabelWidget> durationText;
  std::shared_ptr<LabelWidget> unlockText;
  std::shared_ptr<WidgetContainer> maxLevel;
  std::int32_t state = kLocked;
};
