#pragma once
// The linear ramp behind every timed change of the engine (group volume and pitch, emitter gain,
// play level and pitch).
namespace pell {

struct Fade {
  float from = 0.0f;
  float to = 1.0f;
  float elapsed = 0.0f;
  float duration = 0.0f;
  bool done = true;

  // The finished fade: its value is 1.
  Fade() = default;
  Fade(float fromValue, float toValue, float durationSeconds)
      : from(fromValue), to(toValue), elapsed(0.0f), duration(durationSeconds), done(false) {}

  // Follows the ramp; `to` once elapsed reaches the duration (at once for a duration of 0 or less).
  float Value() const { return elapsed < duration ? from + (to - from) * elapsed / duration : to; }
  // Moves along the ramp; the advance that finds it complete marks it done, so done turns true on
  // the advance after the one that completed it.
  void Advance(float dt) {
    if (elapsed < duration) {
      elapsed += dt;
    } else {
      done = true;
    }
  }
  float Remaining() const { return duration - elapsed; }
  // A new ramp from the current value, so an interrupted change continues from where it was.
  void Retarget(float toValue, float durationSeconds) { *this = Fade(Value(), toValue, durationSeconds); }
};

}  // namespace pell
