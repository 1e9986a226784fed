#pragma once
// What the movement abilities share: an effect group of a definition shown on the character, the
// stopwatch of the jump's take-off, the chunk's run speed with the two forward-speed operations, and
// the visual's state label and model offset.
#include <cstdint>

#include "Characters/Ability.h"
#include "Characters/NewAbilityDef.h"

class AbilitySub;
class BreakableEntity;
class Character;
class GameEntity;

// The record of an obstacle's contact (event 1): the breakable the character's ray touched (not
// owned). The entity library's touch hands its breakable over in it.
class ObstacleContactParameters : public AbilityParameters {
  DECLARE_TYPE_IDENTITY(ObstacleContactParameters, "Parameters", AbilityParameters)
 public:
  explicit ObstacleContactParameters(BreakableEntity* breakable = nullptr) : breakable(breakable) {}
  BreakableEntity* breakable;
};

// The entity a contact request names: a bounce record's enemy or an obstacle record's breakable;
// null for any other record or none.
GameEntity* ContactEntity(const AbilityParameters* parameters);
// Whether the buddies' shield takes the contact the request names (false without one).
bool TryBuddiesShield(Character& character, const AbilityParameters* parameters);
// The obstacle record's breakable breaks under the character; false without one.
bool BreakObstacle(Character& character, const AbilityParameters* parameters);

// An effect group of an ability's definition ("PSSlot", "2ndPSSlot"), shown: attached to the
// character (at the character definition's "FXDummy" node with the dummy flag, else to the character
// itself) with the flags, placed at the offset and activated. Nothing without an effect.
void ShowSlotEffect(Character& character, const NewAbilityDef::EffectSlot& slot, std::uint32_t flags);
// Hidden: deactivated and attached to nothing.
void HideSlotEffect(const NewAbilityDef::EffectSlot& slot);

// Milliseconds since the last restart, on the application clock (or the system clock when asked).
struct Stopwatch {
  std::int64_t Now() const;
  // Never below 0; the paused value while paused.
  std::int64_t Elapsed() const;
  void Restart();

  bool useSystemClock = false;
  std::int64_t start = 0;
  bool paused = false;
  std::int64_t pausedValue = 0;
};

// The take-off of a jump or of a stumble's hop: its phase, and the stopwatch that bounds how long a
// take-off may stay on the ground.
struct TakeOff {
  enum Phase : std::int32_t { kTakingOff = 0, kAirborne = 1, kStopped = 2 };
  // How long the character may stay on the ground after the start before the take-off gives up.
  static constexpr std::int64_t kTakeOffMs = 200;

  // One transition check. True when the jump is over and lands in a run: airborne and on the ground
  // again, or taking off and still on the ground after kTakeOffMs. Taking off and off the ground
  // within that time, it becomes airborne.
  bool Ended(bool grounded);

  Stopwatch stopwatch;
  std::int32_t phase = kStopped;
};

// Whether a press may hand over to the character's super ability (the second ability of the list):
// without one the request would find nothing and leave the character with no active ability, or
// find one of the character's forced abilities that moved up to second place.
bool HasSuperAbility(const AbilitySub& ability);

// The current chunk's run speed along x; 0 past the last chunk.
float ChunkRunSpeed();
// The current chunk's ground (its guide line) at run position x; 0 past the last chunk.
float ChunkGroundAt(float x);
// The current chunk's place across the run (y); none past the last chunk.
bool ChunkLateralPosition(float& y);

// An effect slot's particle system: its emission starts over, every emitter is told to finish, and
// its emission stops; whether it is done (no effect, a looping one, or one with a finished
// emitter). Nothing without an effect or a system.
void RestartSlotEffect(const NewAbilityDef::EffectSlot& slot);
void FinishSlotEmitters(const NewAbilityDef::EffectSlot& slot);
void StopSlotEmission(const NewAbilityDef::EffectSlot& slot);
bool IsSlotEffectDone(const NewAbilityDef::EffectSlot& slot);
// Moves the character's forward speed toward target by rate x the frame's scaled seconds, never past
// it; a speed already equal to the target within single-precision rounding is left alone.
void ApproachForwardSpeed(AbilitySub& ability, float target, float rate);
// The character's forward speed becomes the chunk's run speed.
void RestoreChunkSpeed(AbilitySub& ability);

// The character visual's state label ("jump" 3, "fall" 6...) and model offset, when it has a visual.
void SetVisualStateLabel(Character& character, std::int32_t label);
void SetVisualModelOffset(Character& character, const float offset[3]);

// Plays a sound by name through the game's sound manager, when there is one.
void PlayAbilitySound(const char* name);
