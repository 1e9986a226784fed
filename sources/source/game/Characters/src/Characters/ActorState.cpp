/*
 * Turns one state record into the values the animator plays by, and makes the two random picks.
 * The constructor reads everything once: the label and, unless the record has branches, the speed
 * and the first clip, from which ReadClip takes the frame range, loop segment and sound events.
 * ReadClip also writes outside the object, storing input windows with the set's transitions, so
 * the set must be able to look those up before its states are built. PickSubState chooses among
 * branches by weight, PickRandomTransition among unconditional transitions by an even draw.
 */
#include "Characters/ActorState.h"

#include <string_view>

#include "Characters/ActorStateSet.h"
#include "core/GameRandom.h"

namespace {

const kiv::String kStateLabel("StateLabel");
const kiv::String kAnimSpeed("AnimSpeed");
const kiv::String kKeyInput("keyInput");

// A marker text's field that ends at ',', '|' or the end, starting at `from`.
std::string_view FieldAt(std::string_view text, std::size_t from) {
  const std::size_t end = text.find_first_of(",|", from);
  return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

// Whether an event marker asks its sound to play on after the state ends: its third comma-separated
// field (the second when the text has a single comma) is " NoStop", blank and case as written.
bool PlaysOn(std::string_view text) {
  // In "step,3, NoStop" the commas sit at 4 and 6, so the field starts at 7 and matches;
  // "step,NoStop" fails for want of the blank.
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) return false;
  const std::size_t second = text.find(',', first + 1);
  const std::size_t fieldStart = second == std::string_view::npos ? first + 1 : second + 1;
  return FieldAt(text, fieldStart) == " NoStop";
}

// The reduction of a draw that both random picks use.
std::uint64_t Reduce(std::int64_t draw) { return static_cast<std::uint64_t>((draw & 0x7fffffff) >> 2); }

}  // namespace

ActorState::ActorState(const StateRecord* stateRecord, std::int16_t stateIndex, ActorStateSet& set)
    : record(stateRecord), index(stateIndex) {
  if (!record) return;
  // Read for random-choice states too, so a label request can land on one. The cast keeps only the
  // low 8 bits.
  label = static_cast<std::uint8_t>(FindLabelIndex(*record, kStateLabel, kIdleLabel));
  if (IsRandomChoice()) {
    excluded = 0;
    return;
  }
  speed = static_cast<float>(FindLabelIndex(*record, kAnimSpeed, 100)) / 100.0f;
  if (!record->clips.empty()) ReadClip(record->clips.front(), set);
}

ActorState::~ActorState() = default;

void ActorState::ReadClip(const StateClipRecord& clip, ActorStateSet& set) {
  firstFrame = static_cast<std::int16_t>(clip.start);
  endFrame = static_cast<std::int16_t>(clip.start + clip.frameCount);
  loops = clip.hasSubRange != 0;
  if (loops) {
    loopStart = static_cast<std::int16_t>(clip.subStart);
    loopEnd = static_cast<std::int16_t>(clip.subStart + clip.subLength);
    loopCount = clip.subValue;
  } else {
    // A negative loopStart keeps the animator's Update out of its loop-segment branch.
    loopStart = loopEnd = -1;
  }
  blendTime = static_cast<std::int16_t>(clip.extraValue);

  for (std::size_t t = 0; t < clip.tracks.size(); ++t) {
    const ClipTrackRecord& track = clip.tracks[t];
    if (track.kind == kInputWindowTrack) {
      // The track's first byte picks a position in the state's transition list; data that names
      // no transition there sets nothing.
      if (track.bytes.empty() || track.bytes[0] >= record->entryIndices.size()) continue;
      // The byte is a position in this state's own list; the entry found there is the index in the
      // set's transition table.
      const std::int32_t transition = record->entryIndices[track.bytes[0]];
      if (!set.GetTransition(transition)) continue;
      // The window belongs to the transition, not to the state: when several states list the same
      // transition, the last one written stays.
      ActorStateSet::Window& window = set.TransitionWindow(transition);
      if (track.windows.empty()) {
        window = ActorStateSet::Window{};
        continue;
      }
      for (const ClipWindowRecord& marker : track.windows) {
        if (!(marker.name == kKeyInput)) continue;
        // Start 12 and length 8 give the window 12 to 20; with several keyInput markers the last
        // one counts.
        window.first = static_cast<std::int32_t>(marker.start);
        window.last = static_cast<std::int32_t>(marker.start + marker.length);
      }
    } else if (track.kind == kEventTrack) {
      for (const ClipWindowRecord& marker : track.windows) {
        const std::string_view text = marker.name.View();
        auto event = std::make_unique<ActorStateEvent>();
        event->frame = static_cast<std::int32_t>(marker.start);
        event->name = kiv::String(FieldAt(text, 0));
        event->track = static_cast<std::int32_t>(t);
        event->stop = !PlaysOn(text);
        // Events keep the order of tracks and markers, not of frames, so PlayStateSounds has to
        // test the whole list.
        events.push_back(std::move(event));
      }
    }
  }
}

kiv::String ActorState::GetClipName(std::int32_t /*clipIndex*/) const {
  if (!record || record->clips.empty()) return kiv::String();
  return record->clips.front().animation;
}

std::int32_t ActorState::FindLabelIndex(const StateRecord& stateRecord, const kiv::String& labelName,
                                        std::int32_t fallback) {
  return static_cast<std::int32_t>(stateRecord.GetParam(labelName, static_cast<std::uint32_t>(fallback)));
}

ActorState* ActorState::PickSubState(ActorStateSet& set) const {
  if (!record) return nullptr;
  const std::vector<StateBranchRecord>& choices = record->branches;
  // excluded has 32 bits: choices from index 32 on cannot be excluded, and testing i first avoids
  // a shift by 32 or more, which is undefined.
  auto included = [&](std::size_t i) { return i >= 32 || (excluded & (1u << i)) == 0; };
  std::int64_t total = 0;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (included(i)) total += static_cast<std::int32_t>(choices[i].value);
  }
  // Also guards the modulo below; no random number is drawn in this case.
  if (total <= 0) return nullptr;
  std::int64_t r =
      static_cast<std::int64_t>(Reduce(kiv::GameRandom::Instance().Next()) % static_cast<std::uint64_t>(total));
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (!included(i)) continue;
    // With weights 50, 30 and 20 and r at 65: 65 is not below 50, r becomes 15, and 15 is below
    // 30, so the second choice is taken. A weight of 0 is never picked.
    const std::int64_t weight = static_cast<std::int32_t>(choices[i].value);
    if (r < weight) return set.GetState(choices[i].targetIndex);
    r -= weight;
  }
  return nullptr;
}

std::int32_t ActorState::PickRandomTransition(const ActorStateSet& set) const {
  if (!record) return -1;
  std::vector<std::int32_t> targets;
  for (const std::uint16_t tableIndex : record->entryIndices) {
    const StateEntryRecord* transition = set.GetTransition(tableIndex);
    if (!transition || transition->entryWord1 != ActorStateSet::kUnsetTrigger ||
        transition->entryWord2 != ActorStateSet::kUnsetTrigger || !transition->elements.empty())
      continue;
    const std::int32_t target = set.TransitionTarget(*transition);
    // Transitions without a valid target take no share of the draw, while a target reached by two
    // transitions counts twice.
    if (target >= 0) targets.push_back(target);
  }
  if (targets.empty()) return -1;
  const std::uint64_t pick = Reduce(kiv::GameRandom::Instance().Next()) % targets.size();
  return targets[pick];
}
