#pragma once
// CharacterEffects: the main character's attached effect entities and ribbon trails. Abilities,
// boosters and buddies attach their effect when they start and detach it when they stop; they start
// and stop their trails here too. Trails form a stack of which only the front entry draws: a trail
// started at the front silences the others until it stops, and the one then at the front starts
// again from the emitter's current position.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/KivString.h"

class Character;
class GameEntity;
class TraiDef;
class Trail;
struct TrailSettings;

// A rotation quaternion (x, y, z, w) as angles about x, then y, then z (radians); at the poles of y
// the z angle is 0.
void RotationAnglesXYZ(const float q[4], float out[3]);
// A trail taken from the pool gets a trail definition's look and timing.
void CopyTrailSettings(const TrailSettings& settings, Trail& trail);

class CharacterEffects {
 public:
  // The flags of an effect that follows its node's position, rotation and scale.
  static constexpr std::uint32_t kAttachFlags = 46;

  struct TrailRequest {
    TraiDef* definition = nullptr;
    float releaseDelay = 0.0f;  // seconds
    float countdown = 0.0f;
    bool front = false;
    kiv::String startSound;
  };
  struct TrailEntry {
    Trail* trail = nullptr;
    TraiDef* definition = nullptr;
    bool hasEmitter = false;
    float halfWidth = 0.0f;
    float lastPoint[3] = {0, 0, 0};
    bool held = false;
    float releaseDelay = 0.0f;
    float countdown = 0.0f;
    kiv::String startSound;
  };

  explicit CharacterEffects(Character& owner) : owner_(owner) {}
  // The trails go back to the pool.
  virtual ~CharacterEffects();
  CharacterEffects(const CharacterEffects&) = delete;
  CharacterEffects& operator=(const CharacterEffects&) = delete;

  // Attaches the effect to the character at the node (the entity itself without a name), places it at
  // the offset turned against the character's rotation, and activates it.
  void AttachEffect(GameEntity* effect, const float offset[3], const kiv::String& nodeName,
                    std::uint32_t flags = kAttachFlags);
  // Detaches and deactivates the effect unless it is in the keep list.
  void DetachEffect(GameEntity* effect);

  void StartTrail(const TrailRequest& request);
  // A held entry, or none, is left alone.
  void StopTrail(TraiDef* definition);
  void SetTrailHold(TraiDef* definition, bool held);
  void ClearTrails();
  // Once per frame: the front trail emits a segment once its node moved more than "SegmentSize".
  void UpdateTrails();

  const std::deque<TrailEntry>& Trails() const { return trails_; }
  Character& Owner() const { return owner_; }

  // Effects DetachEffect leaves attached (edited by the running ability around a terrain ride).
  std::vector<GameEntity*> keepList;

 private:
  TrailEntry* Find(TraiDef* definition);
  void SetUpFront();
  static void GiveBack(TrailEntry& entry);

 protected:
  // The world position of the trail's emitter node ("AttachToDummy") in the character's model;
  // false when the model lacks it.
  virtual bool EmitterPosition(const TraiDef& definition, float out[3]) const;

 private:
  Character& owner_;
  std::deque<TrailEntry> trails_;
};
