#pragma once
// CoverFlowContainer: a carousel. Its children are items of one size (a share of the inner cross
// size by the column count, the other side by the item height ratio) placed one after another
// along the direction with a gap of SpacingFactor x the container's length. Dragging scrolls them
// with inertia, a pull-back past the ends and a constant pull towards the nearest item, so the
// carousel always comes to rest with one item centred. Items grow towards the centre (up to
// 1 + ItemMainScale), the larger ones drawn on top, and fade with their distance from it (from
// FadeBeginFactor to FadeEndFactor of half the length, down to the FadeFloorFactor opacity,
// through the painter's colour multiplier).
//
// OnScroll is raised by physics steps that move the content; OnSettled once each time the
// carousel comes to rest. SetCenteredItem centres an item at once or over an eased animation.
// Taps reach the items as in the scroll container.
#include <cstdint>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/ForwardedTouch.h"
#include "WickLoader/Widgets/WidgetContainer.h"

class CoverFlowContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(CoverFlowContainer, "CoverFlowContainer", WidgetContainer)

 public:
  using Event = WidgetEvent<std::shared_ptr<CoverFlowContainer>>;

  CoverFlowContainer() = default;

  // Each stores a changed value and marks the layout stale. A direction other than 0 is vertical.
  virtual void SetDirection(std::int32_t direction);
  virtual void SetSpacingFactor(float factor);
  // One 10 ms physics step.
  virtual void Step();
  // The slot (item offset) nearest to the offset; slot 0 without children.
  virtual Vec2 GetSnapTarget();
  // 0 counts as 1.
  void SetColumnCount(std::uint32_t count);
  void SetItemMainScale(float scale);
  // Item height / item width; a 0 gives items of no length (and no scaling but the centred one's).
  void SetItemHeightRatio(float ratio);

  // The item whose slot is nearest to the offset (the first of equals); -1 without children.
  std::int32_t GetCenteredItem() const;
  // Centres the item (stepping at most to the child count): at once for 0 ms, else over an eased
  // animation. Nothing when it is centred already. A scroll range of 0 centres at offset 0.
  void SetCenteredItem(std::int32_t index, std::uint32_t ms);

  std::int32_t GetDirection() const { return direction_; }
  float GetSpacingFactor() const { return spacingFactor_; }
  std::uint32_t GetColumnCount() const { return columnCount_; }
  float GetItemMainScale() const { return itemMainScale_; }
  float GetItemHeightRatio() const { return itemHeightRatio_; }
  Vec2 GetItemSize() const { return itemSize_; }
  Vec2 GetScrollRange() const { return scrollRange_; }
  Vec2 GetOffset() const { return offset_; }
  Vec2 GetVelocity() const { return velocity_; }
  Vec2 GetScrollFraction() const { return fraction_; }
  // The offset at which item i is centred.
  Vec2 Slot(std::uint32_t i) const;
  bool IsCentring() const { return centring_.active; }
  bool IsDragging() const { return touch_.dragging; }

  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  // Scales and places the items around their slots, ranks them by size as render layers, and
  // draws them faded by their distance from the centre.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // Every setting; new events, no motion.
  std::shared_ptr<Widget> Clone() const override;
  // Has no effect: the gap comes from the spacing factor.
  void SetSpacing(float spacing) override;
  void Layout() override;
  // Records the scroll range and passes it on with its component along the axis 0.
  void SetChildrenMinSize(Vec2 size) override;
  // Shifted by the offset.
  Vec2 GetChildOrigin() const override;

  const std::shared_ptr<Event> OnScroll = std::make_shared<Event>();
  const std::shared_ptr<Event> OnSettled = std::make_shared<Event>();

  // Fractions of half the container's length (a file's percentage / 100); the floor is the
  // opacity that far items keep.
  float fadeBegin = 0.0f;  // "FadeBeginFactor"
  float fadeEnd = 1.0f;    // "FadeEndFactor"
  float fadeFloor = 0.0f;  // "FadeFloorFactor"

 private:
  struct Centring {
    bool active = false;
    float start = 0.0f, target = 0.0f;
    std::uint32_t elapsed = 0, duration = 0;
  };

  std::shared_ptr<CoverFlowContainer> Self();
  template <class T>
  void Store(T& field, T value);
  // The opacity of an item whose centre is `distance` from the container's centre along the axis.
  float Opacity(float distance) const;

  ForwardedTouch touch_;
  std::int32_t direction_ = 0;
  std::uint32_t columnCount_ = 5;
  float itemMainScale_ = 1.0f;
  float itemHeightRatio_ = 0.2f;
  float spacingFactor_ = 0.0f;
  Vec2 scrollRange_;
  Vec2 itemSize_;
  // The distance between two items' slots at the last layout (0 before the first).
  float pitch_ = 0.0f;
  std::uint32_t stepAccumulator_ = 0;
  bool moving_ = false;
  Vec2 drag_;
  Vec2 offset_;
  Vec2 velocity_;
  Vec2 fraction_;
  Centring centring_;
};
