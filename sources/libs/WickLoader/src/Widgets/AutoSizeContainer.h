#pragma once
// AutoSizeContainer: a row or column whose children keep their natural length along the axis.
// Each layout turns the children's natural lengths (their width for the container's height, or
// height for its width) into their stretch factors, so each takes a share proportional to it, and
// puts the length they leave unused into percent margins by the undersize mode: centred, at the
// end (AlignTopLeft), at the start (AlignBottomRight), or shared by the children (Distribute).
// The margins are rewritten by every layout at a positive cross size.
#include <cstdint>

#include "WickLoader/Widgets/HVContainer.h"

class AutoSizeContainer : public HVContainer {
  DECLARE_TYPE_IDENTITY(AutoSizeContainer, "AutoSizeContainer", HVContainer)

 public:
  enum UndersizeMode : std::uint32_t { AlignCenter = 0, AlignTopLeft = 1, AlignBottomRight = 2, Distribute = 3 };

  AutoSizeContainer() = default;

  // Stores the direction; a change asks for layout.
  void SetDirection(std::int32_t direction);
  // Stored as given; used from the next layout on.
  void SetUndersizeMode(std::uint32_t mode) { undersizeMode_ = mode; }
  std::uint32_t GetUndersizeMode() const { return undersizeMode_; }

  // A row: the sum of the children's widths for the height; a column: the container's generic
  // measure. No margins or spacing are added to the sum.
  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;
  std::shared_ptr<Widget> Clone() const override;
  void Layout() override;
  // Does nothing: the minimum is the one Layout derives from the natural lengths.
  void SetChildrenMinSize(Vec2 size) override;

 private:
  std::uint32_t undersizeMode_ = AlignCenter;
};
