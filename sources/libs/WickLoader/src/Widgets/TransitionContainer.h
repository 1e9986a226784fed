#pragma once
// TransitionContainer: a stack that shows and hides its content through a four-state cycle:
// hidden, appearing, shown, disappearing. The GUI layers drive it when their content changes: the
// old content is told to disappear and removed once hidden, the new one is reset and told to
// appear. Touches reach the content only while it is shown.
//
// The animation is carried by registered sequence containers (somewhere in the content, so that
// the tree's update advances them): each plays from its start to its stop time while appearing, is
// held there while shown, plays on to its end while disappearing and wraps back to its start. A
// position is counted in the sequence's own direction of travel (its elapsed time), so a sequence
// turned round by SetReversed plays the same cycle backwards. Without sequences the container
// passes through appearing and disappearing in one update each.
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/StackContainer.h"

class TransitionContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(TransitionContainer, "TransitionContainer", StackContainer)

 public:
  enum State : std::uint8_t { Hidden = 0, Appearing = 1, Shown = 2, Disappearing = 3 };

  // One registered sequence and the connection of the container's loop handler to it.
  struct SequenceRecord {
    std::shared_ptr<SequenceContainer> sequence;
    std::int32_t stopTime = 0;  // ms at which the sequence is held while shown
    std::weak_ptr<SequenceContainer::Event> loopSignal;
    std::uint32_t connection = 0;
  };

  // Hidden, with touches off.
  TransitionContainer();
  // Disconnects the loop handler from the sequences that are still alive.
  ~TransitionContainer() override;
  TransitionContainer(const TransitionContainer&) = delete;
  TransitionContainer& operator=(const TransitionContainer&) = delete;

  // Registers a sequence (null is ignored): it becomes cycled and is placed where the cycle stands
  // (hidden: start, paused; appearing: start, playing; shown: stop time, paused; disappearing:
  // stop time, playing).
  void AddSequence(const std::shared_ptr<SequenceContainer>& sequence, std::int32_t stopTime);
  // One step of the cycle, hidden -> appearing -> shown -> disappearing -> hidden; touches are on
  // only in the shown state. Appearing plays every sequence from where it is, shown holds each at
  // its stop time, disappearing plays on from there, hidden rewinds and pauses.
  void Advance();
  // Back to hidden: every sequence rewound and paused, touches off.
  void Reset();
  // Forgets every sequence (disconnecting from it), then Reset.
  void Clear();
  // Turns every registered sequence to the direction asked for, keeping the pose it shows; one
  // already going that way is left alone.
  void SetReversed(bool reversed);
  State GetState() const { return state_; }
  const std::vector<SequenceRecord>& Sequences() const { return sequences_; }

  // The container update (the sequences advance there), then: appearing holds each sequence that
  // reached its stop time and becomes shown once none is short of it; disappearing becomes hidden
  // once every sequence is paused.
  void Update(std::uint32_t ms) override;

 private:
  // A sequence wrapped past its end: held at its stop time while appearing (a frame longer than
  // the rest of the entry still ends in the shown pose), else parked at its start.
  void OnLoop(const std::shared_ptr<SequenceContainer>& sequence);
  SequenceRecord* Find(const SequenceContainer* sequence);
  static std::uint32_t StopOf(const SequenceRecord& record);

  std::vector<SequenceRecord> sequences_;
  State state_ = Hidden;
};

// Writes the standard slide into a sequence: it enters from one side during the first d ms, rests
// at d ms and leaves towards the exit side during the next d ms.
struct TransitionAnimator {
  // Directions: 0 up, 1 left, 2 right, 3 down (the sequence's own size as the unit); others stay
  // in place. The easings are EaseCurve_Evaluate's kinds. The sequence's keys are replaced, its
  // length becomes 2·d and it is cycled; stopTime receives d. A start opacity other than 1 fades
  // the content in over the entry.
  static void Start(SequenceContainer& sequence, std::int32_t& stopTime, std::int32_t d, std::int32_t entryDirection,
                    std::int32_t exitDirection, std::uint32_t entryEasing, std::uint32_t exitEasing,
                    float startOpacity);
  // The content factor of a direction.
  static Vec2 DirectionFactor(std::int32_t direction);
};
