/*
 * Keeps four key tracks and one clock, and turns them into the content's transform and colour on
 * each draw. Update counts the elapsed time upwards whatever the direction and decides whether a
 * run wraps or ends, while SequenceTime mirrors that time when reversed. Render samples the tracks
 * before the base class draws, so the drawing uses values for the current sequence time.
 */
#include "WickLoader/Widgets/SequenceContainer.h"

#include <algorithm>
#include <limits>

#include "core/EaseCurve.h"

namespace {

template <class Value>
void Append(SequenceContainer::Track<Value>& track, std::uint32_t time, const Value& value, std::uint32_t easing) {
  track.keys.push_back({time, value, easing});
  // Sorting waits until the track is next sampled, so adding many keys in a row costs one sort.
  track.unsorted = true;
}

// Per component: a + (b - a) x e.
float Blend(float a, float b, float e) { return a + (b - a) * e; }
Vec2 Blend(Vec2 a, Vec2 b, float e) { return {Blend(a.x, b.x, e), Blend(a.y, b.y, e)}; }
SequenceContainer::Colour Blend(const SequenceContainer::Colour& a, const SequenceContainer::Colour& b, float e) {
  return {Blend(a[0], b[0], e), Blend(a[1], b[1], e), Blend(a[2], b[2], e), Blend(a[3], b[3], e)};
}

// A component x 255, truncated. Components outside [0, 1] (keys may hold any value) stop at the
// byte's range instead of spilling into the next channel.
std::uint32_t Byte(float component) {
  const float v = component * 255.0f;
  // NaN fails the comparison and gives 0. The limit comes before the cast because converting a
  // float that does not fit the integer type is undefined.
  return v > 0.0f ? static_cast<std::uint32_t>(std::min(v, 255.0f)) : 0u;
}

}  // namespace

void SequenceContainer::AddFactorKey(std::uint32_t time, Vec2 value, std::uint32_t easing) {
  Append(factor_, time, value, easing);
}
void SequenceContainer::AddScaleKey(std::uint32_t time, Vec2 value, std::uint32_t easing) {
  Append(scale_, time, value, easing);
}
void SequenceContainer::AddAngleKey(std::uint32_t time, float radians, std::uint32_t easing) {
  Append(angle_, time, radians, easing);
}
void SequenceContainer::AddColourKey(std::uint32_t time, const Colour& value, std::uint32_t easing) {
  Append(colour_, time, value, easing);
}

void SequenceContainer::ClearKeys() {
  factor_ = {};
  scale_ = {};
  angle_ = {};
  colour_ = {};
}

void SequenceContainer::Play() {
  elapsed_ = reverse_ ? duration_ : 0;
  paused_ = false;
}

void SequenceContainer::Stop() {
  elapsed_ = reverse_ ? duration_ : 0;
  paused_ = true;
}

void SequenceContainer::SetReverse(bool reverse) {
  if (reverse == reverse_) return;
  reverse_ = reverse;
  // Mirrors the elapsed time: 300 of 1000 ms becomes 700, and 1000 - 700 shows 300 again. The
  // minimum stops the unsigned subtraction from wrapping when the duration was set below the
  // elapsed time.
  elapsed_ = duration_ - std::min(elapsed_, duration_);
}

void SequenceContainer::Update(std::uint32_t ms) {
  // The children are updated before the pause check, so they go on running while the sequence
  // stands still.
  WidgetContainer::Update(ms);
  if (paused_) return;
  // The duration is the divisor of the modulo below. An empty sequence stays at 0 and raises no
  // event.
  if (duration_ == 0) {
    elapsed_ = 0;
    return;
  }
  const auto self = std::static_pointer_cast<SequenceContainer>(weak_from_this().lock());
  // Stops at the largest value instead of wrapping, since a wrapped sum could be small and miss
  // the end.
  elapsed_ = ms > std::numeric_limits<std::uint32_t>::max() - elapsed_ ? std::numeric_limits<std::uint32_t>::max()
                                                                       : elapsed_ + ms;
  if (elapsed_ < duration_) return;
  if (cycled_) {
    // A loop jumps back to its start; nothing eases from the end to the start.
    elapsed_ %= duration_;
    // Raised once per update, however many loops the frame spans: an elapsed time of 250 with a
    // duration of 100 leaves 50 and one event.
    OnCycle->Raise(self);
  } else {
    elapsed_ = duration_;
    // Set before the event, so a listener that calls Play is not paused again afterwards.
    paused_ = true;
    OnFinished->Raise(self);
  }
}

template <class Value>
Value SequenceContainer::SampleTrack(Track<Value>& track, std::uint32_t t, const Value& none) const {
  const auto n = static_cast<std::int32_t>(track.keys.size());
  if (n == 0) return none;
  if (track.unsorted) {
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Key<Value>& a, const Key<Value>& b) { return a.time < b.time; });
    track.unsorted = false;
  }
  // Walk from the last key found to the last key at or before t (key 0 when t is before all).
  std::int32_t i = std::min(n - 1, std::max(track.cached, 0));
  for (;;) {
    const std::uint32_t at = track.keys[static_cast<std::size_t>(i)].time;
    if (at == t) break;
    if (at < t) {
      // With keys at 0, 100 and 200 and t = 150, a search from key 0 moves on to key 1 and stops
      // there, because 150 is before 200.
      if (i + 1 == n || t < track.keys[static_cast<std::size_t>(i + 1)].time) break;
      ++i;
    } else {
      if (--i < 0) {
        i = 0;
        break;
      }
    }
  }
  track.cached = i;
  const Key<Value>& key = track.keys[static_cast<std::size_t>(i)];
  const Key<Value>* next = &key;
  std::uint32_t span = 0;
  if (i + 1 < n) {
    next = &track.keys[static_cast<std::size_t>(i + 1)];
    span = next->time - key.time;
  } else {
    // The last key's segment runs to the end of the sequence. Without cycling, next is still the
    // key itself, so the blend is constant. With cycling, a last key at 800 of 1000 ms is at
    // fraction 0.5 towards key 0 when t is 900.
    span = duration_ - key.time;
    if (cycled_) next = &track.keys[0];
  }
  // Both times become floats before the subtraction because t may lie before key 0, where an
  // unsigned difference would wrap: t = 50 with keys at 100 and 200 gives -0.5.
  const float frac =
      span == 0 ? 0.0f : (static_cast<float>(t) - static_cast<float>(key.time)) / static_cast<float>(span);
  return Blend(key.value, next->value, EaseCurve_Evaluate(key.easing, frac));
}

void SequenceContainer::Sample() {
  const std::uint32_t t = SequenceTime();
  contentFactor = SampleTrack(factor_, t, Vec2{});
  contentScale = SampleTrack(scale_, t, Vec2{1.0f, 1.0f});
  contentAngle = SampleTrack(angle_, t, 0.0f);
  const Colour c = SampleTrack(colour_, t, Colour{1.0f, 1.0f, 1.0f, 1.0f});
  // Component 3 takes the top byte, followed by 0, 1 and 2: {1, 0.5, 0, 1} gives 0xFFFF7F00.
  contentColour = (Byte(c[0]) << 16) | (Byte(c[1]) << 8) | Byte(c[2]) | (Byte(c[3]) << 24);
}

void SequenceContainer::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  Sample();
  TransformContainer2::Render(painter, ms);
}

void SequenceContainer::HandlePointerEvent(PointerEvent& event) {
  if (paused_ || (!cycled_ && elapsed_ == duration_)) StackContainer::HandlePointerEvent(event);
}

std::shared_ptr<Widget> SequenceContainer::Clone() const {
  auto copy = std::make_shared<SequenceContainer>();
  copy->TransformContainer2::CopyFrom(*this);
  copy->factor_ = factor_;
  copy->scale_ = scale_;
  copy->angle_ = angle_;
  copy->colour_ = colour_;
  for (auto* cached : {&copy->factor_.cached, &copy->scale_.cached, &copy->angle_.cached, &copy->colour_.cached}) {
    *cached = 0;
  }
  copy->duration_ = duration_;
  copy->paused_ = paused_;
  copy->cycled_ = cycled_;
  copy->reverse_ = reverse_;
  return copy;
}
