/*
 * Moves a container through its four states by placing and pausing the sequences registered with
 * it, and writes the keys of a slide that fits this cycle. Advance starts the entry and the exit,
 * while Update ends them once the base update has moved the sequences on. A sequence that wraps
 * during that base update is parked by OnLoop first, so the state check after it already sees the
 * final position and pause flag.
 */
#include "WickLoader/Widgets/TransitionContainer.h"

#include <algorithm>

TransitionContainer::TransitionContainer() { SetEnabled(false); }

TransitionContainer::~TransitionContainer() {
  // The handler holds this container: a sequence that outlives it must not call it.
  for (SequenceRecord& record : sequences_)
    if (const auto signal = record.loopSignal.lock()) signal->Disconnect(record.connection);
}

// The duration is read anew on each call, and a stop time beyond it lands on the end: 300 in a
// sequence of 200 ms gives 200.
std::uint32_t TransitionContainer::StopOf(const SequenceRecord& record) {
  // Raised to 0 before the cast: -1 would otherwise become a huge unsigned value and come out as
  // the whole duration.
  const std::uint32_t stop = static_cast<std::uint32_t>(std::max(record.stopTime, 0));
  return std::min(stop, record.sequence->GetDuration());
}

// The pointer goes into sequences_, so it holds only until that list next changes.
TransitionContainer::SequenceRecord* TransitionContainer::Find(const SequenceContainer* sequence) {
  for (SequenceRecord& record : sequences_)
    if (record.sequence.get() == sequence) return &record;
  return nullptr;
}

void TransitionContainer::AddSequence(const std::shared_ptr<SequenceContainer>& sequence, std::int32_t stopTime) {
  if (!sequence) return;
  SequenceRecord record;
  record.sequence = sequence;
  record.stopTime = stopTime;
  // The exit ends on the wrap: OnLoop pauses the sequence there, and Update waits for that pause.
  sequence->SetCycled(true);
  record.loopSignal = sequence->OnCycle;
  record.connection = sequence->OnCycle->Connect([this](std::shared_ptr<SequenceContainer> s) { OnLoop(s); });
  switch (state_) {
    case Hidden:
      sequence->SetElapsed(0);
      sequence->SetPaused(true);
      break;
    case Appearing:
      sequence->SetElapsed(0);
      sequence->SetPaused(false);
      break;
    case Shown:
      sequence->SetElapsed(StopOf(record));
      sequence->SetPaused(true);
      break;
    case Disappearing:
      sequence->SetElapsed(StopOf(record));
      sequence->SetPaused(false);
      break;
  }
  sequences_.push_back(std::move(record));
}

void TransitionContainer::Advance() {
  // The enum order is the cycle and the remainder closes it: Disappearing is 3, and (3 + 1) % 4 is
  // Hidden.
  state_ = static_cast<State>((state_ + 1) % 4);
  for (SequenceRecord& record : sequences_) {
    SequenceContainer& s = *record.sequence;
    switch (state_) {
      case Appearing:
        s.SetPaused(false);
        break;
      case Shown:
        s.SetElapsed(StopOf(record));
        s.SetPaused(true);
        break;
      case Disappearing:
        s.SetElapsed(StopOf(record));
        s.SetPaused(false);
        break;
      case Hidden:
        s.SetElapsed(0);
        s.SetPaused(true);
        break;
    }
  }
  SetEnabled(state_ == Shown);
}

void TransitionContainer::Reset() {
  for (SequenceRecord& record : sequences_) {
    record.sequence->SetElapsed(0);
    record.sequence->SetPaused(true);
  }
  SetEnabled(false);
  state_ = Hidden;
}

void TransitionContainer::Clear() {
  for (SequenceRecord& record : sequences_)
    if (const auto signal = record.loopSignal.lock()) signal->Disconnect(record.connection);
  // Emptied before Reset, so the forgotten sequences keep their position and pause flag and only
  // the container itself goes back to hidden.
  sequences_.clear();
  Reset();
}

void TransitionContainer::SetReversed(bool reversed) {
  // SequenceContainer::SetReverse keeps the pose: forward progress p of a duration D becomes the
  // reversed elapsed D - p, and turning to the direction it already has changes nothing.
  for (SequenceRecord& record : sequences_) record.sequence->SetReverse(reversed);
}

void TransitionContainer::OnLoop(const std::shared_ptr<SequenceContainer>& sequence) {
  SequenceRecord* record = Find(sequence.get());
  if (!record) return;
  // With a duration of 400 and a stop at 200, a frame that carries the entry from 190 past 400
  // ends at 200, which Update counts as arrived.
  sequence->SetElapsed(state_ == Appearing ? StopOf(*record) : 0);
  sequence->SetPaused(true);
}

void TransitionContainer::Update(std::uint32_t ms) {
  StackContainer::Update(ms);
  if (state_ == Disappearing) {
    const bool allPaused = std::all_of(sequences_.begin(), sequences_.end(),
                                       [](const SequenceRecord& r) { return r.sequence->IsPaused(); });
    if (allPaused) {
      SetEnabled(false);
      state_ = Hidden;
    }
  } else if (state_ == Appearing) {
    bool cutShort = false;
    for (SequenceRecord& record : sequences_) {
      SequenceContainer& s = *record.sequence;
      const std::uint32_t stop = StopOf(record);
      if (s.GetElapsed() >= stop) {
        if (!s.IsPaused()) {
          s.SetElapsed(stop);
          s.SetPaused(true);
        }
      } else {
        // Even one sequence paused short of its stop keeps the container appearing.
        cutShort = true;
      }
    }
    if (!cutShort) {
      SetEnabled(true);
      state_ = Shown;
    }
  }
}

Vec2 TransitionAnimator::DirectionFactor(std::int32_t direction) {
  switch (direction) {
    case 0:
      return {0.0f, -1.0f};
    case 1:
      return {-1.0f, 0.0f};
    case 2:
      return {1.0f, 0.0f};
    case 3:
      return {0.0f, 1.0f};
    default:
      return {0.0f, 0.0f};
  }
}

// The rest key sits at the stop time, so the sequence is held there without an offset. For d =
// 300, entry 1 and exit 2 the keys are (-1, 0) at 0, (0, 0) at 300 and (1, 0) at 600; a negative d
// counts as 0.
void TransitionAnimator::Start(SequenceContainer& sequence, std::int32_t& stopTime, std::int32_t d,
                               std::int32_t entryDirection, std::int32_t exitDirection, std::uint32_t entryEasing,
                               std::uint32_t exitEasing, float startOpacity) {
  const std::uint32_t half = static_cast<std::uint32_t>(std::max(d, 0));
  stopTime = static_cast<std::int32_t>(half);
  sequence.ClearKeys();
  sequence.SetDuration(2 * half);
  sequence.SetCycled(true);
  sequence.AddFactorKey(0, DirectionFactor(entryDirection), entryEasing);
  sequence.AddFactorKey(half, Vec2{0.0f, 0.0f}, exitEasing);
  if (exitDirection != entryDirection) sequence.AddFactorKey(2 * half, DirectionFactor(exitDirection), exitEasing);
  if (startOpacity != 1.0f) {
    sequence.AddColourKey(0, {1.0f, 1.0f, 1.0f, startOpacity}, entryEasing);
    sequence.AddColourKey(half, {1.0f, 1.0f, 1.0f, 1.0f}, exitEasing);
  }
}
