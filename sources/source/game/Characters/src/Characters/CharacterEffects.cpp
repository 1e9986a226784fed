/*
 * Places effect entities on the character and draws a ribbon behind a model node with trails
 * borrowed from a shared pool. Starting and stopping edit a list whose first entry alone may hold
 * a pooled trail; SetUpFront borrows it and GiveBack returns it. The per-frame update compares the
 * node's position with the last emitted point to extend that ribbon. An entry has to pass through
 * GiveBack before it is erased, because it holds the pointer to the borrowed trail.
 */
#include "Characters/CharacterEffects.h"

#include <algorithm>
#include <cmath>

#include "Characters/Character.h"
#include "Entities/TraiDef.h"
#include "GameLevel/LevelFrameState.h"
#include "Sound/SoundMgr.h"
#include "Trails/Trail.h"
#include "Trails/TrailPool.h"

namespace {

// The axis is an index from 0 to 2; slot 3 holds the cosine. Axis 2 with a quarter turn gives (0,
// 0, 0.7071, 0.7071).
void AxisQuaternion(int axis, float angle, float out[4]) {
  out[0] = out[1] = out[2] = 0.0f;
  out[axis] = std::sin(angle * 0.5f);
  out[3] = std::cos(angle * 0.5f);
}

// The product a * b turns by b first, then by a.
void Multiply(const float a[4], const float b[4], float out[4]) {
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

}  // namespace

void CopyTrailSettings(const TrailSettings& s, Trail& trail) {
  trail.colour1 = s.colour1;
  trail.colour2 = s.colour2;
  trail.endColour = s.fadeOutColour;
  trail.colourInMs = s.fadeInMs;
  trail.fadeOutMs = s.fadeOutMs;
  trail.shrinkSpeed = s.lengthReduction;
  trail.widenInMs = s.widthIncreaseMs;
  trail.narrowDelayMs = s.widthReductionDelayMs;
  trail.narrowMs = s.widthReductionMs;
  trail.colourInEnd = s.fadeInEndDistance;
  trail.fadeOutDist = s.fadeOutEndDistance;
  trail.colourInStart = s.fadeInStartDistance;
  trail.fadeOutStartDist = s.fadeOutStartDistance;
  trail.material = s.material;
  trail.colourInByDistance = s.fadeInInMeters ? 1 : 0;
  trail.fadeOutByDistance = s.fadeOutInMeters ? 1 : 0;
}

void RotationAnglesXYZ(const float q[4], float out[3]) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float s = 2.0f * (x * z + y * w);
  out[0] = out[1] = out[2] = 0.0f;
  // Within about 0.8 degrees of a pole the x and z turns share one axis, so their combined angle
  // goes into x. This also keeps asin away from rounded values beyond 1.
  if (s >= 0.9999f) {
    out[1] = 1.5707964f;
    out[0] = std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z));
  } else if (s <= -0.9999f) {
    out[1] = -1.5707964f;
    out[0] = -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z));
  } else {
    out[1] = std::asin(s);
    out[0] = std::atan2(2.0f * (x * w - y * z), 1.0f - 2.0f * (x * x + y * y));
    out[2] = std::atan2(2.0f * (z * w - x * y), 1.0f - 2.0f * (y * y + z * z));
  }
}

CharacterEffects::~CharacterEffects() { ClearTrails(); }

void CharacterEffects::AttachEffect(GameEntity* effect, const float offset[3], const kiv::String& nodeName,
                                    std::uint32_t flags) {
  if (!effect) return;
  effect->AttachToNode(&owner_, nodeName, flags);
  effect->SetPosition(offset);
  // The character's rotation as angles about x, then y, then z; the effect gets the rotation that
  // undoes the x and z turns and keeps the y turn.
  float angles[3];
  RotationAnglesXYZ(owner_.GetRotation(), angles);
  const float alpha = angles[0], beta = angles[1], gamma = angles[2];
  float qx[4], qy[4], qz[4], xy[4], rotation[4];
  // A character turned only 90 degrees about z gives the effect -90 degrees about z; one turned 30
  // degrees about y gives +30.
  AxisQuaternion(0, -alpha, qx);
  AxisQuaternion(1, beta, qy);
  AxisQuaternion(2, -gamma, qz);
  Multiply(qx, qy, xy);
  Multiply(xy, qz, rotation);
  effect->SetRotation(rotation);
  effect->Activate();
}

void CharacterEffects::DetachEffect(GameEntity* effect) {
  // A kept effect stays active as well as attached.
  if (!effect || std::find(keepList.begin(), keepList.end(), effect) != keepList.end()) return;
  effect->AttachToNode(nullptr, kiv::String(), kAttachFlags);
  effect->Deactivate();
}

CharacterEffects::TrailEntry* CharacterEffects::Find(TraiDef* definition) {
  for (TrailEntry& entry : trails_)
    if (entry.definition == definition) return &entry;
  return nullptr;
}

void CharacterEffects::GiveBack(TrailEntry& entry) {
  // Clearing the pointer below makes a second call harmless. A delay of 0.5 seconds reaches the
  // pool as 500.
  if (entry.trail) {
    if (TrailPool* pool = TrailPool::Instance()) pool->Release(entry.trail, entry.releaseDelay * 1000.0f);
  }
  entry.trail = nullptr;
  entry.hasEmitter = false;
}

bool CharacterEffects::EmitterPosition(const TraiDef& definition, float out[3]) const {
  // Without a node name there is no emitter, so the entry stays listed but draws nothing.
  if (definition.attachDummy.IsEmpty()) return false;
  float rotation[4];
  return owner_.GetNodeTransform(definition.attachDummy, out, rotation);
}

void CharacterEffects::StartTrail(const TrailRequest& request) {
  // A definition is listed once: a repeated start renews only the countdown and keeps the entry's
  // place, even when the request asks for the front.
  if (TrailEntry* existing = Find(request.definition)) {
    existing->countdown = request.countdown;
    return;
  }
  TrailEntry entry;
  entry.definition = request.definition;
  entry.releaseDelay = request.releaseDelay;
  entry.countdown = request.countdown;
  entry.startSound = request.startSound;
  if (request.front) {
    // The silenced entries lose their trails but stay listed, so they can draw again later.
    for (TrailEntry& other : trails_) GiveBack(other);
    trails_.push_front(entry);
  } else {
    trails_.push_back(entry);
  }
  SetUpFront();
}

void CharacterEffects::SetUpFront() {
  if (trails_.empty()) return;
  TrailEntry& front = trails_.front();
  if (front.definition) {
    float position[3];
    if (EmitterPosition(*front.definition, position)) {
      // An entry that already draws gives its trail back first, so the pool cannot run dry.
      GiveBack(front);
      front.hasEmitter = true;
      front.halfWidth = front.definition->width * 0.5f;
      std::copy(position, position + 3, front.lastPoint);
      if (TrailPool* pool = TrailPool::Instance()) front.trail = pool->Acquire();
      if (front.trail) {
        // Without settings the trail keeps the look it came with from the pool.
        if (front.definition->settings) CopyTrailSettings(*front.definition->settings, *front.trail);
        // It starts at lastPoint: its first segment comes once the node has moved on from there.
        front.trail->visible = 1;
      }
    }
  }
  // The sound needs neither an emitter nor a trail, and it plays again when the entry returns to
  // the front.
  if (!front.startSound.IsEmpty()) {
    if (SoundMgr* sound = SoundMgr::Instance()) sound->PlaySound(front.startSound, nullptr, 0.0f);
  }
}

void CharacterEffects::StopTrail(TraiDef* definition) {
  auto it = std::find_if(trails_.begin(), trails_.end(),
                         [definition](const TrailEntry& entry) { return entry.definition == definition; });
  if (it == trails_.end() || it->held) return;
  // This must be read before erase, which invalidates the iterator.
  const bool wasFront = it == trails_.begin();
  GiveBack(*it);
  trails_.erase(it);
  if (wasFront && !trails_.empty()) SetUpFront();
}

void CharacterEffects::SetTrailHold(TraiDef* definition, bool held) {
  if (TrailEntry* entry = Find(definition)) entry->held = held;
}

void CharacterEffects::ClearTrails() {
  // Held entries are cleared too; the hold only blocks StopTrail.
  for (TrailEntry& entry : trails_) GiveBack(entry);
  trails_.clear();
}

void CharacterEffects::UpdateTrails() {
  const float dt = LevelFrameState::Instance().frameTimeS;
  // Silenced entries count down as well, and reaching 0 does not remove an entry here.
  for (TrailEntry& entry : trails_)
    if (entry.countdown != 0.0f) entry.countdown = std::max(0.0f, entry.countdown - dt);
  if (trails_.empty() || !trails_.front().trail || !trails_.front().definition) return;
  TrailEntry& front = trails_.front();
  float position[3];
  if (!EmitterPosition(*front.definition, position)) return;
  const float d[3] = {position[0] - front.lastPoint[0], position[1] - front.lastPoint[1],
                      position[2] - front.lastPoint[2]};
  const float m = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // lastPoint stays put on this return, so short moves add up: with a segment size of 0.5 and
  // steps of 0.3 in a straight line, the second frame emits at 0.6. A long move still gives one
  // segment.
  if (!(m > front.definition->segmentSize)) return;
  const float scale = m > 1.1920929e-7f ? 1.0f / m : 1.0f;
  const float dir[3] = {d[0] * scale, d[1] * scale, d[2] * scale};
  std::copy(position, position + 3, front.lastPoint);
  // side = (0, -1, 0) x dir, times the half width.
  const float side[3] = {-dir[2] * front.halfWidth, 0.0f, dir[0] * front.halfWidth};
  // Moving along x with a half width of 0.2 puts the two edges 0.2 above and below the node.
  // Movement along y adds nothing to the side vector, so it narrows the ribbon.
  const float a[3] = {position[0] + side[0], position[1] + side[1], position[2] + side[2]};
  const float b[3] = {position[0] - side[0], position[1] - side[1], position[2] - side[2]};
  front.trail->AddSegment(a, b, 1.0f);
}
