/*
 * Displaces its children by an offset driven from the front of a step queue. Update advances the
 * clock, retires a finished step and turns the elapsed time into progress, which ApplyFront
 * converts into the offset. The offset reaches the children through GetChildOrigin, and it
 * outlives the queue: content rests where the last step left it.
 */
#include "WickLoader/Widgets/TransformContainer.h"

#include <cmath>
#include <limits>

#include "core/EaseCurve.h"

void TransformContainer::AddTween(std::int32_t transition, std::uint32_t easing, std::uint32_t ms, float from,
                                  float to) {
  steps_.push_back({TweenStep::Tween, transition, easing, ms, from, to});
}

void TransformContainer::AddUniformTween(std::int32_t transition, std::uint32_t easing, std::uint32_t ms, float value) {
  // Equal end points make the interpolation yield `value` at any progress.
  steps_.push_back({TweenStep::Hold, transition, easing, ms, value, value});
}

// OnFinished is not raised, even when this empties the queue, and the offset keeps its value until
// another step sets it.
void TransformContainer::SkipStep() {
  if (steps_.empty()) return;
  steps_.pop_front();
  elapsed_ = 0;
}

Vec2 TransformContainer::GetChildOrigin() const {
  return (parent_ ? parent_->GetChildOrigin() : Vec2{}) + position_ + offset_;
}

void TransformContainer::HandlePointerEvent(PointerEvent& event) {
  if (!steps_.empty()) return;
  WidgetContainer::HandlePointerEvent(event);
}

void TransformContainer::ApplyFront() {
  if (steps_.empty() || steps_.front().kind == TweenStep::Idle) return;
  const TweenStep& step = steps_.front();
  const std::shared_ptr<WidgetContainer> parent = GetParent();
  // Leaves out the container's own offset_, which would otherwise feed back into the distance
  // computed on the next frame.
  const Vec2 p = parent ? parent->GetGlobalPosition() + position_ : position_;
  // The screen is the topmost ancestor's rectangle.
  Vec2 screenAt, screenSize;
  if (parent) {
    std::shared_ptr<WidgetContainer> root = parent;
    while (std::shared_ptr<WidgetContainer> above = root->GetParent()) root = above;
    screenAt = root->GetGlobalPosition();
    screenSize = root->GetSize();
  }
  Vec2 full;
  // `full` is the displacement that puts the container just past the edge. At x 50 and 200 wide,
  // left gives -250, so its right edge lands on 0; right gives 750 on a screen 800 wide. Other
  // transitions use the container's own size on both axes.
  switch (step.transition) {
    case kTransitionTop:
      full = {0.0f, -size_.y - p.y};
      break;
    case kTransitionBottom:
      full = {0.0f, screenAt.y + screenSize.y - p.y};
      break;
    case kTransitionLeft:
      full = {-size_.x - p.x, 0.0f};
      break;
    case kTransitionRight:
      full = {screenAt.x + screenSize.x - p.x, 0.0f};
      break;
    default:
      full = size_;
      break;
  }
  const float e = EaseCurve_Evaluate(step.easing, progress_);
  const float v = std::fmaf(step.to - step.from, e, step.from);
  // v = 0 gives the full displacement and v = 1 none: with full.x = -250, v = 0.25 leaves -187.5.
  offset_ = {v * 0.0f + full.x * (1.0f - v), v * 0.0f + full.y * (1.0f - v)};
}

void TransformContainer::Update(std::uint32_t ms) {
  WidgetContainer::Update(ms);
  if (steps_.empty()) return;
  // Kept alive through OnFinished, whose listeners may drop the container.
  const auto self = std::static_pointer_cast<TransformContainer>(weak_from_this().lock());
  // Saturates so that a huge time step cannot wrap the clock back to the start of the step.
  elapsed_ = ms > std::numeric_limits<std::uint32_t>::max() - elapsed_ ? std::numeric_limits<std::uint32_t>::max()
                                                                       : elapsed_ + ms;
  // The front step completes once time has gone past its end; the next one starts afresh, so at
  // most one step ends per update.
  if (steps_.front().duration != 0 && elapsed_ > steps_.front().duration) {
    // Applies the exact end value before the step goes; otherwise a 300 ms slide last drawn at 290
    // ms would stop short of its end.
    progress_ = 1.0f;
    ApplyFront();
    // Removed before the event is raised, so listeners see an empty queue and a step they add
    // becomes the front one.
    steps_.pop_front();
    elapsed_ = 0;
    // Listeners may queue new steps; the first is applied below at progress 0.
    if (steps_.empty()) OnFinished->Raise(self);
  }
  if (steps_.empty()) return;
  const TweenStep& step = steps_.front();
  if (step.kind == TweenStep::Hold) {
    // Only GetProgress shows this value; the offset does not depend on a hold's progress.
    progress_ = step.from;
  } else if (step.duration == 0) {
    progress_ = elapsed_ > 0 ? 1.0f : 0.0f;
  } else {
    progress_ = static_cast<float>(elapsed_) / static_cast<float>(step.duration);
  }
  ApplyFront();
}

std::shared_ptr<Widget> TransformContainer::Clone() const {
  auto copy = std::make_shared<TransformContainer>();
  copy->CopyFrom(*this);
  copy->steps_ = steps_;
  return copy;
}
