#pragma once
// TransformContainer: a stack whose whole content slides in from, or out to, one edge of the
// screen. It works through a queue of timed steps (tweens of a value from 0, content just off the
// screen on the transition's side, to 1, content at rest; holds; idle steps that leave the offset
// alone) and raises OnFinished when the last step completes. While any step is queued the content
// takes no touches.
//
// One step completes per update at most: the time left over when a step ends is not carried into
// the next one, which starts at 0. A step of duration 0 never ends; it shows progress 0 until time
// has passed in it, then 1.
#include <cstdint>
#include <deque>
#include <memory>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/StackContainer.h"

// The side a TransformContainer slides from or to ("TransitionType" in GUI files).
enum TransitionType : std::int32_t {
  kTransitionNone = 0,    // "None", and every unknown name
  kTransitionTop = 1,     // "Top": above the top edge of the screen
  kTransitionBottom = 2,  // "Bottom"
  kTransitionLeft = 3,    // "Left"
  kTransitionRight = 4,   // "Right"
};

// One queued step of a TransformContainer.
struct TweenStep {
  enum Kind : std::int32_t { Hold = 0, Tween = 1, Idle = 2 };

  std::int32_t kind = Tween;
  std::int32_t transition = kTransitionNone;
  std::uint32_t easing = 1;    // EaseCurve_Evaluate's kind
  std::uint32_t duration = 0;  // ms; 0 never ends
  float from = 0.0f;
  float to = 0.0f;
};

class TransformContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(TransformContainer, "TransformContainer", StackContainer)

 public:
  using Event = WidgetEvent<std::shared_ptr<TransformContainer>>;

  TransformContainer() = default;

  // Queues a tween of the value from `from` to `to`.
  void AddTween(std::int32_t transition, std::uint32_t easing, std::uint32_t ms, float from, float to);
  // Queues a hold: the content stays at `value` for the duration.
  void AddUniformTween(std::int32_t transition, std::uint32_t easing, std::uint32_t ms, float value);
  // The queued steps, the current one included.
  std::uint32_t GetStepCount() const { return static_cast<std::uint32_t>(steps_.size()); }
  // Drops the current step (the next starts at 0); nothing when none is queued.
  void SkipStep();

  // The content's current displacement, layout units.
  Vec2 GetOffset() const { return offset_; }
  float GetProgress() const { return progress_; }
  std::uint32_t GetElapsed() const { return elapsed_; }

  // No touches while steps are queued; otherwise the children in child order.
  void HandlePointerEvent(PointerEvent& event) override;
  // Layout and the children, then the queue.
  void Update(std::uint32_t ms) override;
  // The container and the queued steps; no time, progress or offset, a new event.
  std::shared_ptr<Widget> Clone() const override;
  // Shifted by the offset; the container's own rectangle stays where it is.
  Vec2 GetChildOrigin() const override;

  const std::shared_ptr<Event> OnFinished = std::make_shared<Event>();

 private:
  // Sets the offset from the front step at the current progress.
  void ApplyFront();

  std::uint32_t elapsed_ = 0;
  float progress_ = 0.0f;
  Vec2 offset_;
  std::deque<TweenStep> steps_;
};
