/*
 * Times and draws a beam between two entities. Fire stores the points and the start time and
 * enters the shooting state; Update moves the state on to hanging and then done, while Render
 * builds the quad anew from the current positions. Progress, taken from the level clock, drives
 * both: it ends the shooting and scales the drawn length. The effects find the beam's ends through
 * GetNodeTransform, so the points have to be set before an effect is played.
 */
#include "Entities/Laser.h"

#include <algorithm>
#include <cmath>

#include "Entities/LaserDef.h"
#include "Entities/MaterialEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "mirel/Project.h"
#include "video/Painter.h"

const kiv::String Laser::kRecordType = "Laser";
const kiv::String Laser::kStartPointEffect = "StartPointEffect";
const kiv::String Laser::kEndPointEffect = "EndPointEffect";

namespace {

const kiv::String kLaserDef = "LaserDef";
constexpr float kEpsilon = 1.1920929e-7f;  // 2^-23
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint8_t kVertexFlags = 3;

// For values up to 1 in size the tolerance is kEpsilon itself; larger values never pass.
bool NearlyZero(float value) { return std::fabs(value) <= kEpsilon * std::max(1.0f, std::fabs(value)); }

// Scales v to unit length unless it is too short to have a direction.
void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length <= kEpsilon) return;
  for (int i = 0; i < 3; ++i) v[i] /= length;
}

kiv::video::PainterVertex Vertex(const float at[3], float u, float v) {
  kiv::video::PainterVertex vertex;
  vertex.x = at[0];
  vertex.y = at[1];
  vertex.z = at[2];
  vertex.u = u;
  vertex.v = v;
  vertex.colour = kWhite;
  vertex.flags = kVertexFlags;
  return vertex;
}

}  // namespace

Laser::Laser(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  startTime = LevelFrameState::Instance().clockMs;
}

void Laser::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  mirel::Path path;
  if (GetPath(kLaserDef, &path) && !path.components.Empty()) {
    mirel::Project* project = mirel::Project::Instance();
    if (project) definition = kiv::Cast<LaserDef>(project->FindEntity(path));
  }
  // Emptied first, so that reading the record again does not pile up effects of the former
  // definition.
  effects.Clear();
  if (definition) EffectContainer::ReadEventEffects(effects, this, *definition);
}

// Only the position is written; the rotation argument is left as the caller passed it.
bool Laser::GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float[4]) {
  if (nodeName.IsNull()) return false;
  Entity* point = nullptr;
  if (kiv::StringEqualsNoCase(nodeName, "StartPoint")) {
    point = startPoint;
  } else if (kiv::StringEqualsNoCase(nodeName, "EndPoint")) {
    point = endPoint;
  }
  if (!point) return false;
  const float* position = point->GetPosition();
  std::copy(position, position + 3, outPosition);
  return true;
}

void Laser::CopyFrom(Laser* prototype) {
  if (!prototype) return;
  GameEntity::InitFromRecord(prototype);
  definition = prototype->definition;
}

void Laser::InitFrom(Laser* prototype) {
  CopyFrom(prototype);
  SyncTransformFromNode();
}

void Laser::Fire(Entity* start, Entity* end, float shootSeconds, float hangSeconds) {
  startPoint = start;
  endPoint = end;
  // The shoot time is kept in milliseconds to match the clock, so 0.5 s becomes 500; the hang time
  // stays in seconds because Update subtracts the frame time in seconds.
  shootDurationMs = shootSeconds * 1000.0f;
  hangDuration = hangSeconds;
  startTime = LevelFrameState::Instance().clockMs;
  state = kShooting;
  effects.PlayEffect(kStartPointEffect);
  Activate();
}

float Laser::Progress() const {
  if (NearlyZero(shootDurationMs)) return 1.0f;
  // With a shoot time of 500 ms, 250 ms after firing gives 0.5. A clock behind the start time
  // counts as no time elapsed.
  const std::int64_t elapsed = std::max<std::int64_t>(LevelFrameState::Instance().clockMs - startTime, 0);
  return std::clamp(static_cast<float>(elapsed) / shootDurationMs, 0.0f, 1.0f);
}

void Laser::Update() {
  if (!startPoint || !endPoint) return;
  if (state == kShooting) {
    if (NearlyZero(Progress() - 1.0f)) {
      effects.PlayEffect(kEndPointEffect);
      const float* start = startPoint->GetPosition();
      const float* end = endPoint->GetPosition();
      // Stored relative to the start point, so a hanging beam keeps its length and direction and
      // moves along if the start point does.
      for (int i = 0; i < 3; ++i) endOffset[i] = end[i] - start[i];
      state = kHanging;
    }
    OnTransformChanged(0);
  }
  // Not an else branch: the frame that reaches the end already uses up hang time, and a hang time
  // of 0 goes from shooting to done in one update.
  if (state == kHanging) {
    hangDuration -= LevelFrameState::Instance().frameTimeS;
    if (hangDuration <= 0.0f) state = kDone;
    OnTransformChanged(0);
  }
}

void Laser::Render() {
  kiv::video::Painter* painter = LevelFrameState::Instance().painter2D;
  GameLevel* level = GameLevel::Current();
  if (!definition || !painter || !level || !startPoint || !endPoint || definition->materials.empty()) return;
  MaterialEntity* material = definition->materials.front().second;
  if (!material) return;
  material->Apply();
  painter->SetMaterial(material->material);
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  painter->SetTransform(kIdentity);

  const float* s = startPoint->GetPosition();
  float d[3];
  // Only the hanging state uses the stored offset; in the other states, done included, the far end
  // follows the end point's current position.
  if (state == kHanging) {
    std::copy(endOffset, endOffset + 3, d);
  } else {
    const float* e = endPoint->GetPosition();
    for (int i = 0; i < 3; ++i) d[i] = e[i] - s[i];
  }
  const float progress = Progress();
  for (float& value : d) value *= progress;

  const float* eye = level->GetMainCamera().position;
  float v[3] = {eye[0] - s[0], eye[1] - s[1], eye[2] - s[2]};
  Normalise(v);
  // The cross product of beam and view direction lies across the beam and square to the line of
  // sight. A beam of (10, 0, 0) seen along (0, -1, 0) gives (0, 0, -10), normalised to (0, 0, -1);
  // with a width of 0.4 the edges lie 0.2 to either side. Normalising removes the beam's length,
  // so the width stays constant while it grows. A beam aimed straight at the camera gives no
  // direction and the quad collapses.
  float w[3] = {d[1] * v[2] - d[2] * v[1], d[2] * v[0] - d[0] * v[2], d[0] * v[1] - d[1] * v[0]};
  Normalise(w);
  const float halfWidth = definition->width * 0.5f;
  for (float& value : w) value *= halfWidth;

  float farPlus[3], farMinus[3], nearMinus[3], nearPlus[3];
  for (int i = 0; i < 3; ++i) {
    farPlus[i] = s[i] + d[i] + w[i];
    farMinus[i] = s[i] + d[i] - w[i];
    nearMinus[i] = s[i] - w[i];
    nearPlus[i] = s[i] + w[i];
  }
  painter->DrawQuad(Vertex(farPlus, 0, 1), Vertex(farMinus, 0, 0), Vertex(nearMinus, 1, 0), Vertex(nearPlus, 1, 1));
}
