#pragma once
// ScrollContainer: a viewport over a row or column of children (the box layout along the
// direction). When the children are longer than the viewport the content is drawn shifted by the
// scroll offset, and the container lets the user move it:
//
// - Touches go to the children (through the container's own copy, see ForwardedTouch) until the
//   finger has moved more than 4 units along the axis; then the children get a Cancel and the
//   content follows the finger.
// - Physics runs in steps of 10 ms (the remainder of a frame carries over): inertia after
//   release, a rubber band past either end that pulls back by 10 % a step, and with
//   SnapAtChildren a pull towards the nearest child.
// - WrapContent repeats the content endlessly, one spacing between its end and its start.
// - Auto-scroll: after AutoScrollDelay without a touch the content moves by itself, to the far end
//   and back, in an endless loop (Continuous with wrap), or item by item (PauseAtItem with wrap),
//   at AutoScrollSpeed units a second with AutoScrollAccelTime to speed up and slow down.
// - ScrollToChild and ScrollToFraction move the content with an eased animation, or at once.
// - A scroll bar of two sprites fades in while the content moves and out after BarDisplayTime.
//
// The settings stored without a new layout are plain fields. Every event is raised with the
// container, which it holds meanwhile. Lengths are layout units, speeds units a second, times ms.
#include <cstdint>
#include <memory>

#include "WickLoader/SpriteDesc.h"
#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/ForwardedTouch.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/SmoothValue.h"

class ScrollContainer : public WidgetContainer {
  DECLARE_TYPE_IDENTITY(ScrollContainer, "ScrollContainer", WidgetContainer)

 public:
  using Event = WidgetEvent<std::shared_ptr<ScrollContainer>>;
  enum AutoScrollMode : std::uint32_t { Continuous = 0, PauseAtStart = 1, PauseAtItem = 2 };
  // How long the bar takes to fade in or out.
  static constexpr std::int32_t kBarFadeMs = 500;

  ScrollContainer();

  // 0 horizontal, any other value vertical; stored without a new layout.
  virtual void SetDirection(std::int32_t direction);
  // Non-zero: rest on the nearest child.
  virtual void SetSnapAtChildren(std::uint32_t value);
  // One 10 ms physics step.
  virtual void Step();
  // The offset to snap to: the nearest child (or grandchild through a container child) along the
  // axis; the current offset without snapping or children.
  virtual Vec2 GetSnapTarget();
  // Brings the child's top-left corner to the viewport's top-left corner: at once (unclamped, the
  // pull-back then brings the offset into range) or eased over `ms` (clamped to the scrollable
  // range unless the content wraps).
  void ScrollToChild(const std::shared_ptr<Widget>& child, std::uint32_t ms);
  // Scrolls to fraction x the scrollable range, as ScrollToChild.
  void ScrollToFraction(std::uint32_t ms, float fraction);

  std::int32_t GetDirection() const { return direction_; }
  std::uint32_t GetSnapAtChildren() const { return snapAtChildren_; }
  Vec2 GetOffset() const { return offset_; }
  Vec2 GetVelocity() const { return velocity_; }
  Vec2 GetContentSize() const { return contentSize_; }
  // The offset as a fraction of the scrollable range along the axis ([0, 1]); 0 across it.
  Vec2 GetScrollFraction() const { return fraction_; }
  // max(content - size, 0) per component.
  Vec2 GetScrollRange() const;
  bool IsPressed() const { return touch_.pressed; }
  bool IsDragging() const { return touch_.dragging; }
  bool IsAnimating() const { return elapsed_ < AnimationTotal(); }
  bool HasAutoScrollStarted() const { return autoScrollStarted_; }
  // The scroll bar's opacity, 0 to 1.
  float GetBarOpacity() const { return barFade_.current; }

  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // Every setting, the bar sprites and times and the content size; no motion, no touch, no
  // animation, the countdown at AutoScrollDelay, new events.
  std::shared_ptr<Widget> Clone() const override;
  // A change while auto-scroll runs restarts the wait.
  void SetSpacing(float spacing) override;
  void SetLocalizeLayout(bool on) override;
  // The box layout along the direction.
  void Layout() override;
  // Records the content size (one spacing longer when it wraps) and passes the size on with its
  // component along the axis 0: the viewport follows its content across the axis only.
  void SetChildrenMinSize(Vec2 size) override;
  // Shifted by the offset.
  Vec2 GetChildOrigin() const override;

  const std::shared_ptr<Event> OnTouchBegin = std::make_shared<Event>();
  const std::shared_ptr<Event> OnTouchCancel = std::make_shared<Event>();
  const std::shared_ptr<Event> OnTouchEnd = std::make_shared<Event>();
  const std::shared_ptr<Event> OnScroll = std::make_shared<Event>();
  const std::shared_ptr<Event> OnScrollStop = std::make_shared<Event>();

  bool wrapContent = false;                    // "WrapContent"
  bool autoScrollEnabled = false;              // "AutoScrollEnabled"
  std::uint32_t autoScrollMode = PauseAtItem;  // "AutoScrollMode"
  float autoScrollSpeed = 0.0f;                // "AutoScrollSpeed", units a second; 0 or less: none
  std::uint16_t autoScrollDelay = 0;           // "AutoScrollDelay", ms
  std::uint16_t autoScrollAccelTime = 0;       // "AutoScrollAccelTime", ms
  bool barVisible = false;                     // "BarVisible"
  float barWidth = 1.0f;                       // "BarWidth"
  std::uint32_t barDisplayTime = 1000;         // "BarDisplayTime", ms; 0: always shown
  SpriteDesc barBackground;                    // "BarBackground"
  SpriteDesc barKnob;                          // "BarKnob"

 private:
  std::shared_ptr<ScrollContainer> Self();
  std::uint32_t AnimationTotal() const { return linearTime_ + accelTime_ + decelTime_; }
  bool VelocityStill() const;
  bool IsScrollable() const;
  bool IsRightToLeft() const;
  // Takes the touch into the children's copy, maps a position past the first copy of wrapped
  // content back into it, and delivers it.
  void Forward(const PointerEvent& event);
  // Brings the offset back into one content length.
  void WrapOffset();
  // Starts an animation from the offset to `target` at the auto-scroll speed with `accel` and
  // `decel` ms of easing; nothing without a positive speed.
  void AnimateTo(Vec2 target, std::uint32_t accel, std::uint32_t decel);
  // An eased move to t along the axis over ms, or a jump.
  void ScrollTo(Vec2 t, std::uint32_t ms);
  void StartAutoScroll();
  void StepToNextItem(bool rightToLeft);
  // Draws the children that overlap the viewport.
  void RenderChildren(kiv::video::Painter& painter, std::uint32_t ms);
  void RenderBar(kiv::video::Painter& painter);

  ForwardedTouch touch_;
  float progress_ = 0.0f;
  std::uint32_t elapsed_ = 0;
  std::uint32_t linearTime_ = 0;
  std::uint32_t accelTime_ = 0;
  std::uint32_t decelTime_ = 0;
  SmoothValue barFade_{0.0f, kBarFadeMs};
  std::uint32_t barRemaining_ = 0;
  Vec2 contentSize_;
  Vec2 drag_;
  Vec2 offset_;
  Vec2 velocity_;
  Vec2 fraction_;
  Vec2 animationStart_;
  Vec2 animationTarget_;
  std::int32_t direction_ = 0;
  std::uint32_t snapAtChildren_ = 0;
  std::uint16_t stepAccumulator_ = 0;
  std::uint16_t countdown_ = 0;
  bool autoScrollStarted_ = false;
};
