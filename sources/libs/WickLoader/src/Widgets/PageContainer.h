#pragma once
// PageContainer: shows its children as pages of its own size, side by side along the direction,
// and lets the user swipe between them. While a finger drags, the strip of pages follows it
// through a smoothing tween and cannot be pulled past the first or last page; on release it
// animates (1000 ms, quartic ease-out) to the page a flick, a long drag or the nearest page
// chooses. OnPageScroll is raised on every update of that animation, OnPageSettled once at its
// end. Touches that move no more than 4 units along the axis are taps for the pages' children.
//
// Pages are drawn whenever they overlap the container, visible or not. The page position is the
// strip's place as a fraction of all pages (page k of N at k / N); without pages, or with a page
// length of 0, the divisions give 0.
#include <cstdint>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/ForwardedTouch.h"
#include "WickLoader/Widgets/StackContainer.h"

class PageContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(PageContainer, "PageContainer", StackContainer)

 public:
  using Event = WidgetEvent<std::shared_ptr<PageContainer>>;
  // Drag tween and page animation lengths.
  static constexpr std::int32_t kDragTweenMs = 1000;
  static constexpr std::uint32_t kPageAnimationMs = 1000;
  // A last movement longer than this flicks to the next page; a release nearer than
  // kNearestPageDistance to where the finger went down returns to the nearest page.
  static constexpr float kFlickLength = 5.0f, kNearestPageDistance = 20.0f;

  PageContainer() = default;

  // 0 horizontal, any other value vertical; a change keeps the same page shown.
  virtual void SetDirection(std::int32_t direction);
  std::int32_t GetDirection() const { return direction_; }

  // The strip position as a fraction of all pages.
  float GetPagePosition() const { return pagePosition_; }
  // Where the strip stands (0: the first page; -k x page length: page k), and the finger's
  // offset from it as the drag tween shows it.
  Vec2 GetBaseOffset() const { return baseOffset_; }
  Vec2 GetShownDragOffset() const { return tween_.current; }
  Vec2 GetStripExtent() const { return stripExtent_; }
  bool IsPageAnimating() const { return animation_.active; }
  float GetPageTarget() const { return animation_.target; }
  bool IsDragging() const { return touch_.dragging; }

  // A size change keeps the same page shown.
  void SetSize(Vec2 size) override;
  // Pages never enlarge the container: the children's minimum is left out.
  Vec2 GetMinSize() const override;
  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The container part and the direction; new events, no touch, no offsets.
  std::shared_ptr<Widget> Clone() const override;
  // The stack layout, then the pages one page length (plus spacing) apart.
  void Layout() override;
  // Shifted by the strip's base offset and the shown drag offset.
  Vec2 GetChildOrigin() const override;

  const std::shared_ptr<Event> OnPageScroll = std::make_shared<Event>();
  const std::shared_ptr<Event> OnPageSettled = std::make_shared<Event>();

 private:
  // A two-component ease-out (1 - (1 - t)^8) from start to target.
  struct DragTween {
    Vec2 start, current, target;
    std::int32_t duration = kDragTweenMs;
    std::int32_t elapsed = 0;
    bool active = false;

    void SetTarget(Vec2 value);
    void Advance(std::int32_t ms);
  };
  struct PageAnimation {
    bool active = false;
    float start = 0.0f, target = 0.0f;
    std::uint32_t elapsed = 0, duration = kPageAnimationMs;
  };

  float PageLength() const;
  // Base offset = -page position x N x page length along the axis.
  void ApplyPagePosition();
  void DragTo(const PointerEvent& event);
  void Release(const PointerEvent& event);

  ForwardedTouch touch_;
  Vec2 stripExtent_;
  Vec2 baseOffset_;
  Vec2 dragOffset_;
  float pagePosition_ = 0.0f;
  DragTween tween_;
  std::int32_t direction_ = 0;
  Vec2 lastMovement_;
  PageAnimation animation_;
};
