/*
 * Turns a start, a target and a time into one displacement per frame for the character. Step
 * advances the clock, asks the subclass's GetPosition for the point at the current Progress, and
 * leaves the difference from the character's present place in forcedMove with forcedMovePending
 * set.
 */
#include "Characters/MoveHelper.h"

#include <algorithm>

#include "Characters/Character.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/LevelFrameState.h"

MoveHelper::MoveHelper(const float from[3], const float to[3], std::uint32_t durationMs) : duration(durationMs) {
  std::copy(from, from + 3, start);
  std::copy(to, to + 3, target);
  if (durationMs == 0) return;  // no course: the velocity stays 0
  // Milliseconds become seconds first: 10 units in 500 ms give an inverse of 2 and a velocity of
  // 20 units per second.
  const float inverse = 1.0f / (static_cast<float>(durationMs) * 0.001f);
  for (int i = 0; i < 3; ++i) velocity[i] = (target[i] - start[i]) * inverse;
}

float MoveHelper::Progress() const {
  if (duration == 0) return 1.0f;
  return std::min(static_cast<float>(elapsed) / static_cast<float>(duration), 1.0f);
}

void MoveHelper::LineXY(float t, float out[3]) const {
  for (int i = 0; i < 2; ++i) out[i] = start[i] * (1.0f - t) + target[i] * t;
}

void MoveHelper::Step(Character& character) {
  if (duration == 0 || Progress() >= 1.0f) return;
  // The clock may pass the duration; Progress caps at 1, so the last step still lands on the
  // target.
  elapsed += LevelFrameState::Instance().frameTimeUs / 1000u;
  float position[3];
  GetPosition(character, position);
  const float* current = character.Entity::GetPosition();
  for (int i = 0; i < 3; ++i) character.forcedMove[i] = position[i] - current[i];
  character.forcedMovePending = 1;
  // Reached once per course, because the test at the top turns away every later step.
  if (Progress() >= 1.0f) std::copy(velocity, velocity + 3, character.velocity);
}

void LineMoveHelper::GetPosition(const Character& /*character*/, float out[3]) const {
  const float t = Progress();
  LineXY(t, out);
  out[2] = (1.0f - t) * start[2] + t * target[2];
}

float LineMoveHelper::GetAxisSpeed(bool forward) const {
  if (duration == 0) return 0.0f;
  const int axis = forward ? 0 : 2;
  return (target[axis] - start[axis]) / (static_cast<float>(duration) / 1000.0f);
}

void ParabolaMoveHelper::GetPosition(const Character& character, float out[3]) const {
  LineMoveHelper::GetPosition(character, out);
  const float t = Progress();
  // t = 0.25 gives 0.75 and t = 0.5 gives 1.
  const float f = 4.0f * t * (1.0f - t);
  for (int i = 0; i < 3; ++i) out[i] += arcOffset[i] * f;
}

void InterpolatedPathZMoveHelper::GetPosition(const Character& /*character*/, float out[3]) const {
  LineXY(Progress(), out);
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  // Without a chunk the ground counts as 0, so z is heightOffset alone.
  const ChunkGridNode* chunk = chunks ? chunks->GetCurrentChunk() : nullptr;
  out[2] = (chunk ? chunk->EvaluateAt(out[0]) : 0.0f) + heightOffset;
}
