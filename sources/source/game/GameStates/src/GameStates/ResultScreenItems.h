#pragma once
// The rows of the result screen that count a number up from 0 to its final value.
//
// UResultScreenGrindItem holds the widgets of one row ("sc_in" and "sc_idle", the row's sequences,
// and "mc_content", the part that moves between them, all direct children of the row; the value
// labels under "mc_txt"). Started, it plays its entry ("sc_in"), then moves its content into the
// idle sequence and counts its value up at a fixed rate per second of game time (the Game's scaled
// frame time), writing the number into its labels in the format of a text key: a text with "%s"
// receives the number in the locale's digit grouping, any other text the plain number ("%d"). The
// count ends exactly on the value and never shows more. States go 0 idle, 1 entering, 2 counting,
// 3 done, once.
//
// UResultScreenRewardItem is the same row with a ring icon ("icon" in "mc_icon") and three coloured
// value labels; its number shows in the orange one.
//
// The owner sets value, rate and formatKey, calls Start once and Update every frame. Missing
// widgets are skipped; a row without "mc_content" still passes through its states.
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

class LabelWidget;
class MovieWidget;
class SequenceContainer;
class WidgetContainer;

class UResultScreenGrindItem {
  DECLARE_ROOT_TYPE_IDENTITY(UResultScreenGrindItem, "UResultScreenGrindItem")
 public:
  enum State : std::int32_t { kIdle = 0, kEntering = 1, kCounting = 2, kDone = 3 };

  explicit UResultScreenGrindItem(std::shared_ptr<WidgetContainer> row);
  virtual ~UResultScreenGrindItem();
  UResultScreenGrindItem(const UResultScreenGrindItem&) = delete;
  UResultScreenGrindItem& operator=(const UResultScreenGrindItem&) = delete;

  // Entering, from 0: the labels show 0 and the entry sequence plays.
  void Start();
  // Entering: once "sc_in" (not cycled) is at its end, the content moves into "sc_idle" and the
  // count starts. Counting: the counter grows by the scaled frame time times the rate, stops on the
  // value, and the labels follow. ms is not used: the count takes its time from the Game.
  virtual void Update(std::uint32_t ms);
  // The counter, in the format of formatKey, into the value labels.
  virtual void RefreshText();
  // Moves "sc_in" to its end (the next update sees the entry as ended); the counter stays.
  void FinishEntry();
  // The content into the sequence (rewinding the entry sequence), or back into the row for none.
  void PlaySequence(const std::shared_ptr<SequenceContainer>& sequence);

  std::int32_t state = kIdle;
  kiv::String formatKey = kiv::String("%d");
  std::uint32_t value = 0;
  // Units counted per second of game time.
  std::uint32_t rate = 1;
  double counter = 0.0;
  std::shared_ptr<WidgetContainer> root;
  std::shared_ptr<SequenceContainer> inSequence;
  std::shared_ptr<SequenceContainer> idleSequence;
  std::shared_ptr<WidgetContainer> content;
  std::shared_ptr<WidgetContainer> selectedBackground;
  std::shared_ptr<WidgetContainer> iconBox;
  std::shared_ptr<LabelWidget> valueLabel;
  std::shared_ptr<LabelWidget> selectedValueLabel;

 protected:
  // The counter written with the looked-up format (the locale's grouping for "%s").
  kiv::String FormattedCounter() const;
  // "mc_txt" of the row (null without content).
  std::shared_ptr<WidgetContainer> TextBox() const;
};

class UResultScreenRewardItem : public UResultScreenGrindItem {
  DECLARE_TYPE_IDENTITY(UResultScreenRewardItem, "UResultScreenRewardItem", UResultScreenGrindItem)
 public:
  static constexpr const char* kRingSprite = "Sprites/ui_main_color_02/mov_img_ring";
  static constexpr const char* kRingBonusSprite = "Sprites/ui_main_color_02/mov_img_ring_bonus";
  static constexpr const char* kFormatKey = "STR_FORMAT_STRING_GENERIC";

  explicit UResultScreenRewardItem(std::shared_ptr<WidgetContainer> row);
  ~UResultScreenRewardItem() override;

  // The value; the orange label shown and the other two hidden; the ring or ring-bonus movie.
  void SetRingValue(std::uint32_t ringValue, bool bonus);
  // The counter into the white, orange and red labels.
  void RefreshText() override;

  std::shared_ptr<MovieWidget> icon;
  std::shared_ptr<LabelWidget> whiteLabel;
  std::shared_ptr<LabelWidget> orangeLabel;
  std::shared_ptr<LabelWidget> redLabel;
};
