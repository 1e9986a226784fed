#pragma once
// ActorState: the runtime form of one state record of an animation state set: its label, playback
// speed, clip frame range and loop segment, blend time and the sound events of its clip; or, for a
// random-choice state, the choices it draws from. States are built once per set and shared by
// every actor that uses the set.
//
// Meaning of the record fields: the state's "StateLabel" (default 1) and "AnimSpeed" (percent,
// default 100) parameters; of its first clip, start and frameCount give the frame range,
// extraValue the blend time (signed; negative: no blend), hasSubRange the loop-segment flag,
// subStart and subLength the segment and subValue its loop count. A branching state is a
// random-choice state: each branch is a choice whose value is its weight.
#include <cstdint>
#include <memory>
#include <vector>

#include "Anim/StateSet.h"
#include "core/KivString.h"

class ActorStateSet;

// A sound event of a state: the sound named by a marker of the clip's event track, played when
// the clip passes the marker's frame.
struct ActorStateEvent {
  std::int32_t frame = 0;
  kiv::String name;
  std::int32_t track = 0;
  // Whether the sound stops when the state is left (false for markers marked " NoStop").
  bool stop = true;
};

class ActorState : public StateBase {
  DECLARE_TYPE_IDENTITY(ActorState, "ActorState", StateBase)
 public:
  // The label every state carries unless its data says otherwise, and the animator's fallback.
  static constexpr std::uint8_t kIdleLabel = 1;
  // Track kinds read from the first clip.
  static constexpr std::uint8_t kInputWindowTrack = 3;
  static constexpr std::uint8_t kEventTrack = 8;

  // Reads the record at that index of the set; the input windows found in the clip's tracks go
  // to the set's transitions.
  ActorState(const StateRecord* record, std::int16_t index, ActorStateSet& set);
  ~ActorState() override;

  // Rebinds the state to another record (nothing is read again).
  virtual void SetRecord(const StateRecord* newRecord) { record = newRecord; }
  // The animation of the first clip (the index is ignored); empty when the state has none.
  virtual kiv::String GetClipName(std::int32_t clipIndex) const;

  // The value of the record's label of that name, or the default when the record has none.
  static std::int32_t FindLabelIndex(const StateRecord& stateRecord, const kiv::String& labelName,
                                     std::int32_t fallback);

  bool IsRandomChoice() const { return record && !record->branches.empty(); }
  // A choice drawn from the game's random generator by weight among the choices not excluded;
  // none when their weights add up to 0 or less.
  ActorState* PickSubState(ActorStateSet& set) const;
  // The target of one of the transitions without trigger codes and conditions, drawn from the
  // game's random generator; -1 when there is none.
  std::int32_t PickRandomTransition(const ActorStateSet& set) const;

  const StateRecord* record = nullptr;
  std::int16_t index = 0;
  std::uint8_t label = kIdleLabel;
  float speed = 0.0f;
  std::int16_t firstFrame = 0;
  std::int16_t endFrame = 0;
  bool loops = false;
  std::int16_t loopStart = 0;
  std::int16_t loopEnd = 0;
  std::int16_t loopCount = 0;
  std::int16_t blendTime = 0;
  std::vector<std::unique_ptr<ActorStateEvent>> events;
  std::uint32_t excluded = 0;

 private:
  void ReadClip(const StateClipRecord& clip, ActorStateSet& set);
};
