#pragma once
// FixedSizeContainer: sizes itself as a share of the screen (the GUI manager's screenSize): a
// width that is a factor of the screen width, a height that is a factor of the screen height, or
// one of them and an aspect ratio that gives the other (the other dimension = the fixed one x the
// ratio, in both directions). Each fixed dimension acts by its mode as an exact size (Fixed: both
// a minimum and a maximum), a lower bound (Min) or an upper bound (Max, the content's minimum
// deciding the lower one). All children get the same rectangle inside the margins, centred.
#include <cstdint>

#include "WickLoader/Widgets/WidgetContainer.h"

class FixedSizeContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(FixedSizeContainer, "FixedSizeContainer", WidgetContainer)

 public:
  enum Mode : std::uint32_t { Fixed = 0, Min = 1, Max = 2 };

  FixedSizeContainer() = default;

  // A changed flag or ratio marks the layout stale.
  void SetFixedWidthEnabled(bool on);
  void SetFixedHeightEnabled(bool on);
  void SetAspectRatioEnabled(bool on);
  void SetAspectRatio(float ratio);
  // Factors of the screen size (a file's percentage / 100); a change marks the layout stale only
  // while that axis is enabled.
  void SetWidthFactor(float factor);
  void SetHeightFactor(float factor);
  // A changed mode re-clamps the size and asks for layout (OnSizeLimitsChanged).
  void SetWidthMode(std::uint32_t mode);
  void SetHeightMode(std::uint32_t mode);

  float GetWidthFactor() const { return widthFactor_; }
  std::uint32_t GetHeightMode() const { return heightMode_; }

  // Whether the width (height) is set from the screen: by its own factor, or by the other's and
  // the aspect ratio.
  bool IsWidthFixed() const;
  bool IsHeightFixed() const;
  // The width the screen gives; `otherwise` when the width is not fixed.
  float FixedWidth(float otherwise) const;
  // The height the screen gives; the current height when the height is not fixed.
  float FixedHeight() const;

  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;
  std::shared_ptr<Widget> Clone() const override;
  void Layout() override;

 private:
  bool fixedWidthEnabled_ = false;
  bool fixedHeightEnabled_ = false;
  float widthFactor_ = 0.1f;
  float heightFactor_ = 0.1f;
  bool aspectRatioEnabled_ = false;
  float aspectRatio_ = 1.0f;
  std::uint32_t widthMode_ = Min;
  std::uint32_t heightMode_ = Min;
};
