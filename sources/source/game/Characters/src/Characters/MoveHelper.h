#pragma once
// Movement helpers: a course the main character follows for a fixed time (spring and cannon
// launches, the revive flight). A helper knows where the character must be at each moment given a
// start, a target and a duration; the owning ability steps its clock each frame and the step makes the
// character's next physics step move exactly there. When the clock reaches the duration the
// character keeps the helper's average velocity, so the move flows into free motion.
//
// A helper of duration 0 has no course: its velocity and axis speed are 0, its position is the
// target, and its step does nothing.
#include <cstdint>

#include "core/TypeIdentity.h"

class Character;

class MoveHelper {
  DECLARE_ROOT_TYPE_IDENTITY(MoveHelper, "MoveHelper")
 public:
  virtual ~MoveHelper() = default;

  // The position at the current elapsed time (the character is not used by any kind).
  virtual void GetPosition(const Character& character, float out[3]) const = 0;
  // One frame: the clock advances by the scaled frame time in whole milliseconds and the character
  // is sent to the new position; at the end it takes the helper's velocity.
  void Step(Character& character);

  // min(elapsed / duration, 1); 1 for a duration of 0.
  float Progress() const;
  bool IsFinished() const { return Progress() >= 1.0f; }

  std::uint32_t duration = 0;  // milliseconds
  std::uint32_t elapsed = 0;   // milliseconds
  float velocity[3] = {0, 0, 0};
  float start[3] = {0, 0, 0};
  float target[3] = {0, 0, 0};

 protected:
  MoveHelper(const float from[3], const float to[3], std::uint32_t durationMs);
  // x and y on the straight line at progress t.
  void LineXY(float t, float out[3]) const;
};

class LineMoveHelper : public MoveHelper {
  DECLARE_TYPE_IDENTITY(LineMoveHelper, "LineMoveHelper", MoveHelper)
 public:
  LineMoveHelper(const float from[3], const float to[3], std::uint32_t durationMs) : MoveHelper(from, to, durationMs) {}
  void GetPosition(const Character& character, float out[3]) const override;
  // The speed along x (forward) or z, units per second.
  float GetAxisSpeed(bool forward) const;
};

class ParabolaMoveHelper : public LineMoveHelper {
  DECLARE_TYPE_IDENTITY(ParabolaMoveHelper, "ParabolaMoveHelper", LineMoveHelper)
 public:
  using LineMoveHelper::LineMoveHelper;
  // The line plus arcOffset x 4t(1 - t): the full offset half-way, none at the ends.
  void GetPosition(const Character& character, float out[3]) const override;

  float arcOffset[3] = {0, 0, 0};
};

class InterpolatedPathZMoveHelper : public MoveHelper {
  DECLARE_TYPE_IDENTITY(InterpolatedPathZMoveHelper, "InterpolatedPathZMoveHelper", MoveHelper)
 public:
  InterpolatedPathZMoveHelper(const float from[3], const float to[3], std::uint32_t durationMs, float height)
      : MoveHelper(from, to, durationMs), heightOffset(height) {}
  // x and y on the line; z the current chunk's ground at that point plus the height offset.
  void GetPosition(const Character& character, float out[3]) const override;

  float heightOffset = 0.0f;
};
