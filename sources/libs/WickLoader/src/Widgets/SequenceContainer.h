#pragma once
// SequenceContainer: a TransformContainer2 that plays a timed animation of its own content
// factor, scale, angle and colour. Four key tracks are sampled at the sequence time whenever the
// container is drawn; each key eases towards the next one (the last one holds, or eases towards
// the first when cycled). The sequence plays once, pauses, loops or runs backwards, and raises
// OnFinished when a run ends and OnCycle each time a loop wraps.
//
// A container starts paused. The content takes touches only while the sequence is paused or has
// finished. Keys that share one time keep the order they were added in.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/WidgetEvent.h"
#include "WickLoader/Widgets/TransformContainer2.h"

class SequenceContainer : public TransformContainer2 {
  DECLARE_TYPE_IDENTITY(SequenceContainer, "SequenceContainer", TransformContainer2)

 public:
  using Event = WidgetEvent<std::shared_ptr<SequenceContainer>>;
  // Colour keys: the four components in [0, 1] in the order GUI files give a colour.
  using Colour = std::array<float, 4>;

  template <class Value>
  struct Key {
    std::uint32_t time = 0;  // ms
    Value value{};
    std::uint32_t easing = 1;  // EaseCurve_Evaluate's kind
  };
  template <class Value>
  struct Track {
    std::vector<Key<Value>> keys;
    bool unsorted = false;
    std::int32_t cached = -1;  // the last key found: a search hint only
  };

  SequenceContainer() = default;

  void AddFactorKey(std::uint32_t time, Vec2 value, std::uint32_t easing);
  void AddScaleKey(std::uint32_t time, Vec2 value, std::uint32_t easing);
  void AddAngleKey(std::uint32_t time, float radians, std::uint32_t easing);
  void AddColourKey(std::uint32_t time, const Colour& value, std::uint32_t easing);
  // Empties the four key tracks.
  void ClearKeys();
  const std::vector<Key<Vec2>>& FactorKeys() const { return factor_.keys; }
  const std::vector<Key<Colour>>& ColourKeys() const { return colour_.keys; }

  // From the start of the sequence (its end when reversed), running.
  void Play();
  // Rewound as by Play, paused.
  void Stop();
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsPaused() const { return paused_; }
  void SetCycled(bool cycled) { cycled_ = cycled; }
  bool IsCycled() const { return cycled_; }
  // Turns the direction of travel and keeps the sequence time shown.
  void SetReverse(bool reverse);
  bool IsReversed() const { return reverse_; }
  void SetDuration(std::uint32_t ms) { duration_ = ms; }
  std::uint32_t GetDuration() const { return duration_; }
  std::uint32_t GetElapsed() const { return elapsed_; }
  // Places the sequence in its direction of travel (capped at the duration); paused or not as it was.
  void SetElapsed(std::uint32_t ms) { elapsed_ = ms < duration_ ? ms : duration_; }
  // The time the tracks are sampled at: the elapsed time, or what is left of it when reversed.
  std::uint32_t SequenceTime() const { return reverse_ ? duration_ - elapsed_ : elapsed_; }
  // Sets content factor, scale, angle and colour from the tracks at the sequence time.
  void Sample();

  // Only while paused or finished.
  void HandlePointerEvent(PointerEvent& event) override;
  void Update(std::uint32_t ms) override;
  // Samples the tracks, then draws as a TransformContainer2.
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  // The transform settings, the tracks, the duration and the flags; elapsed 0, new events.
  std::shared_ptr<Widget> Clone() const override;

  const std::shared_ptr<Event> OnFinished = std::make_shared<Event>();
  const std::shared_ptr<Event> OnCycle = std::make_shared<Event>();

 private:
  template <class Value>
  Value SampleTrack(Track<Value>& track, std::uint32_t t, const Value& none) const;

  Track<Vec2> factor_;
  Track<Vec2> scale_;
  Track<float> angle_;
  Track<Colour> colour_;
  std::uint32_t duration_ = 0;
  std::uint32_t elapsed_ = 0;
  bool paused_ = true;
  bool cycled_ = false;
  bool reverse_ = false;
};
