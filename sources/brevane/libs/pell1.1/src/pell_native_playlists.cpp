/*
 * Chooses which element a native playlist plays next. The manager finds a playlist by index, the
 * playlist asks its groups in turn, and a group answers with an index into the playlist's
 * elements, or -1 when it has nothing to give. Picks move the counters and save the old values for
 * one undo, while peeks change nothing. A table is built by Init, then AddPlaylist, AddGroup and
 * AddPlaylistElement; a bad entry clears sound_, and later adds leave it cleared. Cloning a
 * playlist also seeds its random groups.
 */
#include "pell_native_playlists.h"

#include <climits>

#include "pell_clock.h"

namespace pell {

namespace {

// Counters below 0 never run out; they only move while they can without wrapping.
void Decrement(std::int32_t& counter) {
  // A counter of -1 moves away from 0, the value the picks test for, so it means endless. At
  // INT32_MIN one more step would be a signed overflow.
  if (counter != INT32_MIN) --counter;
}

// The two arrays must be distinct, because `to` is emptied before `from` is read.
bool CopyArray(PellArray<WeightedElement>& to, const PellArray<WeightedElement>& from) {
  to.Clear();
  return to.Append(from.Data(), from.Size());
}

// GetCurrentElement hands out the address of this shared element when there is no current one, so
// its callers get a pointer that is not null.
const PlaylistElement kNoElement{};

}  // namespace

// ---- groups ----

PlaylistGroup::PlaylistGroup(std::int32_t kind, std::int32_t loopCount, std::int32_t pickLimit)
    : kind_(kind),
      loopCount_(loopCount),
      pickLimit_(pickLimit),
      loopsRemaining_(loopCount),
      picksRemaining_(pickLimit),
      savedLoops_(loopCount),
      savedPicks_(pickLimit) {}

// Takes the limits as well as the running counters, so a later Reset refills from the other
// group's limits.
void PlaylistGroup::AssignBase(const PlaylistGroup& other) {
  kind_ = other.kind_;
  loopCount_ = other.loopCount_;
  pickLimit_ = other.pickLimit_;
  loopsRemaining_ = other.loopsRemaining_;
  picksRemaining_ = other.picksRemaining_;
  savedLoops_ = other.savedLoops_;
  savedPicks_ = other.savedPicks_;
}

// The saved values always describe the state before the last pick, so that undoing a pick that
// did not end a loop does not give back a loop an earlier pick used up.

std::int32_t SequentialPlaylistGroup::Pick(std::int32_t) {
  // Elements {4, 7} with a loop count of 2 and no pick limit give 4, 7, 4, 7 and then -1. The
  // position wraps after each 7, and each wrap uses up one loop.
  if (picksRemaining_ == 0 || loopsRemaining_ == 0 || elements_.Empty()) return -1;
  savedPosition_ = position_;
  savedLoops_ = loopsRemaining_;
  savedPicks_ = picksRemaining_;
  const std::int32_t element = elements_[static_cast<std::size_t>(position_)];
  if (static_cast<std::size_t>(++position_) >= elements_.Size()) {
    position_ = 0;
    Decrement(loopsRemaining_);
  }
  Decrement(picksRemaining_);
  return element;
}

std::int32_t SequentialPlaylistGroup::Peek(bool nextLoop) {
  if (picksRemaining_ == 0 || elements_.Empty()) return -1;
  // Shows the first pick after a partial Reset. That reset refills the loops, so they are not
  // looked at here, but it keeps the pick count, so a spent pick limit has already answered -1
  // above.
  if (nextLoop) return elements_[0];
  if (loopsRemaining_ == 0) return -1;
  return elements_[static_cast<std::size_t>(position_)];
}

// A partial reset starts the loops over but leaves the picks, so the pick limit holds across all
// passes of the playlist. Only a full reset refills it.
void SequentialPlaylistGroup::Reset(bool partial) {
  savedPosition_ = position_;
  position_ = 0;
  savedLoops_ = loopsRemaining_;
  loopsRemaining_ = loopCount_;
  if (!partial) {
    savedPicks_ = picksRemaining_;
    picksRemaining_ = pickLimit_;
  }
}

void SequentialPlaylistGroup::UndoPick() {
  loopsRemaining_ = savedLoops_;
  picksRemaining_ = savedPicks_;
  position_ = savedPosition_;
}

bool SequentialPlaylistGroup::SaveState(PlaylistGroupState& state) const {
  state.loopsRemaining = loopsRemaining_;
  state.picksRemaining = picksRemaining_;
  state.position = position_;
  state.savedLoops = savedLoops_;
  state.savedPicks = savedPicks_;
  state.savedPosition = savedPosition_;
  return true;
}

void SequentialPlaylistGroup::LoadState(const PlaylistGroupState& state) {
  loopsRemaining_ = state.loopsRemaining;
  picksRemaining_ = state.picksRemaining;
  savedLoops_ = state.savedLoops;
  savedPicks_ = state.savedPicks;
  // A position outside this group's elements (a group of another size) starts it over.
  const auto inside = [this](std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < elements_.Size(); };
  position_ = inside(state.position) ? state.position : 0;
  savedPosition_ = inside(state.savedPosition) ? state.savedPosition : 0;
}

// Copies counters and position but not the elements, and does not compare them; the caller must
// pair groups that hold the same ones. The IsRandom test is what makes the downcast valid.
bool SequentialPlaylistGroup::CopyFrom(const PlaylistGroup& other) {
  if (other.IsRandom()) return false;
  const auto& from = static_cast<const SequentialPlaylistGroup&>(other);
  AssignBase(from);
  position_ = from.position_;
  savedPosition_ = from.savedPosition_;
  return true;
}

// The constructor only sets the limits, so the elements are appended and CopyFrom then brings the
// running position over. The caller owns the copy; null means that memory ran out.
PlaylistGroup* SequentialPlaylistGroup::Clone() const {
  auto* copy = PellNew<SequentialPlaylistGroup>(PELL_SITE("pell_native_playlists", "Clone"), loopCount_, pickLimit_);
  if (!copy) return nullptr;
  if (!copy->elements_.Append(elements_.Data(), elements_.Size())) {
    PellDelete(copy);
    return nullptr;
  }
  copy->CopyFrom(*this);
  return copy;
}

// The weight is ignored, since elements are played in the order they were added.
bool SequentialPlaylistGroup::AddElement(std::int32_t element, std::int32_t) { return elements_.PushBack(element); }

RandomPlaylistGroup::RandomPlaylistGroup(std::int32_t kind, std::int32_t loopCount, std::int32_t pickLimit,
                                         std::int32_t avoidRepeat)
    : PlaylistGroup(kind, loopCount, pickLimit), window_(avoidRepeat), avoidRepeat_(avoidRepeat) {}

std::int32_t RandomPlaylistGroup::DrawFrom(const PellArray<WeightedElement>& entries, std::int32_t weight,
                                           std::uint32_t value) {
  // The value is reduced to 0..weight - 1 and the first entry whose running sum exceeds it wins.
  // Weights {1, 3} give entry 0 for 0 and entry 1 for 1 to 3. An entry of weight 0 leaves the sum
  // as it was and is not drawn; if all weights are 0, the answer is -1.
  const std::uint32_t x = weight != 0 ? value % static_cast<std::uint32_t>(weight) : value;
  // 64 bits, because x can be any unsigned 32-bit value when the weight is 0.
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    sum += entries[i].weight;
    if (sum > static_cast<std::int64_t>(x)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void RandomPlaylistGroup::Draw() {
  // The index is drawn one pick ahead, so that Peek can show it without using up a random number.
  // randomValue_ then holds the number for the draw after this one. The index refers to the pool
  // as it is now, so callers must change the pool first.
  predrawn_ = pool_.Empty() ? -1 : DrawFrom(pool_, poolWeight_, randomValue_);
  if (!pool_.Empty()) randomValue_ = random_.Next();
}

void RandomPlaylistGroup::Seed(std::uint32_t seed) {
  random_.Seed(seed);
  // Fetched before Draw, which would otherwise use a value left over from the earlier seed.
  randomValue_ = random_.Next();
  Draw();
}

std::int32_t RandomPlaylistGroup::Pick(std::int32_t) {
  if (picksRemaining_ == 0 || loopsRemaining_ == 0 || predrawn_ < 0) return -1;
  const std::size_t at = static_cast<std::size_t>(predrawn_);
  const WeightedElement picked = pool_[at];
  // Keeps recent picks out of the draw. With a window of 1 and pool {A, B, C}, picking A leaves
  // {C, B} and recent {A}; picking B then makes the recent list too long, so A goes back and the
  // pool is {C, A}. B cannot follow itself.
  if (window_ > 0) {
    // Filling the gap with the last entry avoids shifting the rest, but it changes the pool's
    // order, so an index drawn before this is stale.
    pool_[at] = pool_.Back();
    pool_.PopBack();
    poolWeight_ -= picked.weight;
    // The pick was drawn from the pool, which had room for it, so the recent list can take it.
    recent_.PushBack(picked);
    if (recent_.Size() > static_cast<std::size_t>(window_)) {
      const WeightedElement back = recent_[0];
      recent_.Erase(0);
      pool_.PushBack(back);
      poolWeight_ += back.weight;
      returned_ = true;
    } else {
      returned_ = false;
    }
  }
  savedPicks_ = picksRemaining_;
  Decrement(picksRemaining_);
  savedCyclePicks_ = cyclePicks_;
  Decrement(cyclePicks_);
  savedLoops_ = loopsRemaining_;
  // One loop of a random group is as many picks as it has elements, whichever ones came up. The
  // value before the decrement was 1, so this pick ended the loop. The count is refilled only
  // while loops remain.
  if (savedCyclePicks_ == 1) {
    Decrement(loopsRemaining_);
    if (loopsRemaining_ != 0) cyclePicks_ = elementCount_;
  }
  // Saved before Draw replaces it; Draw must come after the pool and its weight have changed.
  savedPredrawn_ = predrawn_;
  Draw();
  return picked.element;
}

std::int32_t RandomPlaylistGroup::Peek(bool nextLoop) {
  if (picksRemaining_ == 0) return -1;
  if (nextLoop) {
    // Reset makes the pool a copy of all_ and draws with this same randomValue_, so this finds the
    // element that the first pick after a reset would give.
    const std::int32_t i = all_.Empty() ? -1 : DrawFrom(all_, totalWeight_, randomValue_);
    return i < 0 ? -1 : all_[static_cast<std::size_t>(i)].element;
  }
  if (loopsRemaining_ == 0 || predrawn_ < 0) return -1;
  return pool_[static_cast<std::size_t>(predrawn_)].element;
}

void RandomPlaylistGroup::Reset(bool partial) {
  recent_.Clear();
  CopyArray(pool_, all_);  // the pool never holds more than the all list, so it has the room
  // The weight must match the refilled pool before Draw below, which uses it as the range of the
  // draw.
  poolWeight_ = totalWeight_;
  savedLoops_ = loopsRemaining_;
  loopsRemaining_ = loopCount_;
  savedCyclePicks_ = cyclePicks_;
  // The cycle restarts in full, even if the last one was broken off midway.
  cyclePicks_ = elementCount_;
  savedPredrawn_ = predrawn_;
  Draw();
  if (!partial) {
    savedPicks_ = picksRemaining_;
    picksRemaining_ = pickLimit_;
  }
}

void RandomPlaylistGroup::UndoPick() {
  loopsRemaining_ = savedLoops_;
  picksRemaining_ = savedPicks_;
  predrawn_ = savedPredrawn_;
  cyclePicks_ = savedCyclePicks_;
  // Without a window Pick leaves the pool alone, and after a Reset the recent list is empty, so in
  // both cases the counters above are all there is to restore.
  if (window_ > 0 && !recent_.Empty()) {
    WeightedElement taken{};
    const bool hadReturned = returned_ && !pool_.Empty();
    if (hadReturned) {
      // Pick appended the returned element to the pool, so it is at the back. It must come out
      // before the undone pick is appended there.
      taken = pool_.Back();
      pool_.PopBack();
      poolWeight_ -= taken.weight;
    }
    const WeightedElement undone = recent_.Back();
    recent_.PopBack();
    pool_.PushBack(undone);
    poolWeight_ += undone.weight;
    if (hadReturned) recent_.PushBack(taken);
  }
  // A pre-drawn index that no longer names a pool entry draws nothing.
  if (predrawn_ >= 0 && static_cast<std::size_t>(predrawn_) >= pool_.Size()) predrawn_ = -1;
}

bool RandomPlaylistGroup::SaveState(PlaylistGroupState& state) const {
  state.loopsRemaining = loopsRemaining_;
  state.picksRemaining = picksRemaining_;
  // The position field carries a pool index here, but an element position in a sequential group. A
  // state must therefore be loaded into a group of the same sort, which SameShape checks for
  // TakePosition.
  state.position = predrawn_;
  state.poolWeight = poolWeight_;
  state.cyclePicks = cyclePicks_;
  state.savedLoops = savedLoops_;
  state.savedPicks = savedPicks_;
  state.savedPosition = savedPredrawn_;
  state.savedCyclePicks = savedCyclePicks_;
  return CopyArray(state.pool, pool_) && CopyArray(state.recent, recent_);
}

void RandomPlaylistGroup::LoadState(const PlaylistGroupState& state) {
  loopsRemaining_ = state.loopsRemaining;
  picksRemaining_ = state.picksRemaining;
  poolWeight_ = state.poolWeight;
  cyclePicks_ = state.cyclePicks;
  savedLoops_ = state.savedLoops;
  savedPicks_ = state.savedPicks;
  savedCyclePicks_ = state.savedCyclePicks;
  if (!CopyArray(pool_, state.pool) || !CopyArray(recent_, state.recent)) {
    // Without room for the lists the group starts its cycle over.
    Reset(true);
    return;
  }
  // The indexes are checked against the pool just copied, so this must follow the copy. One
  // outside it becomes -1, for which Pick gives nothing.
  const auto inside = [this](std::int32_t p) { return p >= 0 && static_cast<std::size_t>(p) < pool_.Size(); };
  predrawn_ = inside(state.position) ? state.position : -1;
  savedPredrawn_ = inside(state.savedPosition) ? state.savedPosition : -1;
}

bool RandomPlaylistGroup::CopyFrom(const PlaylistGroup& other) {
  if (!other.IsRandom()) return false;
  const auto& from = static_cast<const RandomPlaylistGroup&>(other);
  // The lists are the only part that can fail, so they come first; a failure leaves the counters
  // unchanged.
  if (!CopyArray(pool_, from.pool_) || !CopyArray(recent_, from.recent_)) return false;
  AssignBase(from);
  window_ = from.window_;
  avoidRepeat_ = from.avoidRepeat_;
  poolWeight_ = from.poolWeight_;
  cyclePicks_ = from.cyclePicks_;
  savedCyclePicks_ = from.savedCyclePicks_;
  // The pre-drawn index comes along but the random generator does not, so later draws follow this
  // group's own numbers.
  predrawn_ = from.predrawn_;
  savedPredrawn_ = from.savedPredrawn_;
  returned_ = from.returned_;
  return true;
}

PlaylistGroup* RandomPlaylistGroup::Clone() const {
  auto* copy = PellNew<RandomPlaylistGroup>(PELL_SITE("pell_native_playlists", "Clone"), kind_, loopCount_, pickLimit_,
                                            avoidRepeat_);
  if (!copy) return nullptr;
  // The pool and the recent list never hold more than every element, so picks never need memory.
  if (!copy->all_.Append(all_.Data(), all_.Size()) || !copy->CopyFrom(*this) || !copy->pool_.Reserve(all_.Size()) ||
      !copy->recent_.Reserve(all_.Size() + 1)) {
    PellDelete(copy);
    return nullptr;
  }
  // CopyFrom leaves these two out. Reset needs them to refill the cycle and the pool weight.
  copy->elementCount_ = elementCount_;
  copy->totalWeight_ = totalWeight_;
  // Each copy draws its own sequence, seeded from the engine's clock in milliseconds.
  copy->Seed(static_cast<std::uint32_t>(static_cast<std::int64_t>(PellGetTime() * 1000.0)));
  return copy;
}

bool RandomPlaylistGroup::AddElement(std::int32_t element, std::int32_t weight) {
  // Both lists get their room before anything is added, so a failure here changes nothing, and
  // Pick can move entries between them without allocating. The extra place covers the new element.
  if (!pool_.Reserve(all_.Size() + 1) || !recent_.Reserve(all_.Size() + 1)) return false;
  if (!all_.PushBack({element, weight})) return false;
  pool_.PushBack({element, weight});
  poolWeight_ += weight;
  totalWeight_ += weight;
  ++elementCount_;
  cyclePicks_ = elementCount_;
  // An avoidRepeat of -1 asks for the widest window. The window stays below the element count, so
  // a pick cannot leave the pool empty: with 4 elements, both -1 and 6 give 3.
  if (avoidRepeat_ == -1) {
    window_ = elementCount_ - 1;
  } else {
    window_ = avoidRepeat_ < elementCount_ ? avoidRepeat_ : elementCount_ - 1;
  }
  return true;
}

// ---- playlists ----

NativePlaylist::NativePlaylist(const PlaylistEntry& entry)
    : mode_(entry.mode), loopCount_(entry.loopCount), loopsRemaining_(entry.loopCount), savedLoops_(entry.loopCount) {}

// The playlist owns its groups.
NativePlaylist::~NativePlaylist() {
  for (PlaylistGroup* group : groups_) PellDelete(group);
}

bool NativePlaylist::AddGroup(const PlaylistGroupEntry& entry) {
  const PellSite site = PELL_SITE("pell_native_playlists", "AddGroup");
  PlaylistGroup* group = nullptr;
  if (entry.kind != 0) {
    group = PellNew<RandomPlaylistGroup>(site, static_cast<std::int32_t>(entry.kind), entry.loopCount, entry.pickLimit,
                                         entry.avoidRepeat);
  } else {
    group = PellNew<SequentialPlaylistGroup>(site, entry.loopCount, entry.pickLimit);
  }
  // A group that found no place in the list has no owner yet, so it is deleted here.
  if (!group || !groups_.PushBack(group)) {
    PellDelete(group);
    sound_ = false;
  }
  return sound_;
}

bool NativePlaylist::AddPlaylistElement(const PlaylistElementEntry& entry) {
  if (!sound_) return false;
  // Groups store element numbers that index elements_ directly, so entries must arrive numbered 0,
  // 1, 2 and so on, without gaps, and each must name a group added earlier.
  if (entry.group < 0 || static_cast<std::size_t>(entry.group) >= groups_.Size() ||
      entry.element != static_cast<std::int32_t>(elements_.Size())) {
    sound_ = false;
    return false;
  }
  if (!elements_.PushBack({entry.segment, 0, entry.preEntry, entry.postExit, entry.loopCount}) ||
      !groups_[static_cast<std::size_t>(entry.group)]->AddElement(entry.element, entry.weight)) {
    sound_ = false;
  }
  return sound_;
}

// Starts at the current group and takes the first one that still gives an element. When none does,
// the pass is over: it costs one playlist loop, and the next pass starts at group 0.
const PlaylistElement* NativePlaylist::PickNext() {
  if (loopsRemaining_ == 0 || groups_.Empty()) return nullptr;
  const std::int32_t n = static_cast<std::int32_t>(groups_.Size());
  savedLoops_ = loopsRemaining_;
  std::int32_t element = -1;
  std::int32_t from = -1;
  for (std::int32_t i = 0; i < n && element < 0; ++i) {
    const std::int32_t g = (currentGroup_ + i) % n;
    element = groups_[static_cast<std::size_t>(g)]->Pick(g);
    if (element >= 0) from = g;
  }
  if (element < 0) {
    // The pass over the groups is over.
    Decrement(loopsRemaining_);
    // Partial, so loops inside the groups start over while their pick limits go on counting across
    // passes.
    for (PlaylistGroup* group : groups_) group->Reset(true);
    // If no loop is left, the call ends without an element and these values stand.
    lastGroup_ = currentGroup_;
    currentGroup_ = 0;
    if (loopsRemaining_ != 0) {
      element = groups_[0]->Pick(0);
      from = 0;
    }
  }
  if (element < 0 || static_cast<std::size_t>(element) >= elements_.Size()) return nullptr;
  lastGroup_ = from;
  // Mode 1 moves on after each pick, so of 3 groups 0 is followed by 1, 2 and 0 again. Other modes
  // stay with a group until it has nothing more to give.
  currentGroup_ = mode_ == 1 ? (from + 1) % n : from;
  previousElement_ = currentElement_;
  currentElement_ = element;
  return &elements_[static_cast<std::size_t>(element)];
}

const PlaylistElement* NativePlaylist::PeekNext() {
  if (loopsRemaining_ == 0 || groups_.Empty()) return nullptr;
  const std::int32_t n = static_cast<std::int32_t>(groups_.Size());
  std::int32_t element = -1;
  for (std::int32_t i = 0; i < n && element < 0; ++i) {
    element = groups_[static_cast<std::size_t>((currentGroup_ + i) % n)]->Peek(false);
  }
  // Looks past the end of the pass as PickNext does, at group 0 after its reset. With one loop
  // left, ending the pass would bring the count to 0 and nothing would follow; a negative count is
  // endless.
  if (element < 0 && loopsRemaining_ != 1) element = groups_[0]->Peek(true);
  if (element < 0 || static_cast<std::size_t>(element) >= elements_.Size()) return nullptr;
  return &elements_[static_cast<std::size_t>(element)];
}

const PlaylistElement* NativePlaylist::GetCurrentElement() const {
  if (currentElement_ < 0 || static_cast<std::size_t>(currentElement_) >= elements_.Size()) return &kNoElement;
  return &elements_[static_cast<std::size_t>(currentElement_)];
}

void NativePlaylist::Reset() {
  previousElement_ = currentElement_;
  // Element 0 counts as current before the first pick, so GetCurrentElement already gives it after
  // a reset.
  currentElement_ = 0;
  loopsRemaining_ = loopCount_;
  savedLoops_ = loopCount_;
  // A full reset, which refills the pick limits too, unlike the one between passes.
  for (PlaylistGroup* group : groups_) group->Reset(false);
  lastGroup_ = currentGroup_;
  currentGroup_ = 0;
}

// Goes back one pick. Only the group that gave it is undone, and the group, element and loop count
// saved by PickNext are put back.
void NativePlaylist::UndoPick() {
  if (lastGroup_ >= 0 && static_cast<std::size_t>(lastGroup_) < groups_.Size()) {
    groups_[static_cast<std::size_t>(lastGroup_)]->UndoPick();
  }
  currentGroup_ = lastGroup_;
  currentElement_ = previousElement_;
  loopsRemaining_ = savedLoops_;
}

// The copies below pair groups by index, and their positions only make sense between groups of the
// same sort. Equal element counts keep a copied element index in range.
bool NativePlaylist::SameShape(const NativePlaylist& other) const {
  if (other.groups_.Size() != groups_.Size() || other.elements_.Size() != elements_.Size()) return false;
  for (std::size_t i = 0; i < groups_.Size(); ++i) {
    if (groups_[i]->IsRandom() != other.groups_[i]->IsRandom()) return false;
  }
  return true;
}

void NativePlaylist::CopyCounters(const NativePlaylist& other) {
  currentGroup_ = other.currentGroup_;
  currentElement_ = other.currentElement_;
  loopsRemaining_ = other.loopsRemaining_;
  lastGroup_ = other.lastGroup_;
  previousElement_ = other.previousElement_;
  savedLoops_ = other.savedLoops_;
}

bool NativePlaylist::CopyFrom(const NativePlaylist& other) {
  if (!SameShape(other)) return false;
  sound_ = other.sound_;
  CopyCounters(other);
  bool ok = true;
  // The call stands before `&& ok`, so the remaining groups are still copied after one has failed.
  for (std::size_t i = 0; i < groups_.Size(); ++i) ok = groups_[i]->CopyFrom(*other.groups_[i]) && ok;
  return ok;
}

// Unlike CopyFrom, this keeps the destination's own loop and pick limits and takes only the
// running values. Going through a saved state also checks each position against the destination
// group.
bool NativePlaylist::TakePosition(const NativePlaylist& other) {
  if (!SameShape(other)) return false;
  CopyCounters(other);
  bool ok = true;
  for (std::size_t i = 0; i < groups_.Size(); ++i) {
    PlaylistGroupState state;
    if (other.groups_[i]->SaveState(state)) {
      groups_[i]->LoadState(state);
    } else {
      ok = false;
    }
  }
  return ok;
}

NativePlaylist* NativePlaylist::Clone() const {
  NativePlaylist* copy =
      PellNew<NativePlaylist>(PELL_SITE("pell_native_playlists", "Clone"), PlaylistEntry{mode_, loopCount_});
  if (!copy) return nullptr;
  copy->sound_ = sound_;
  // Room for all groups is reserved first, so the PushBack below cannot fail and leave a cloned
  // group without an owner.
  bool ok = copy->elements_.Append(elements_.Data(), elements_.Size()) && copy->groups_.Reserve(groups_.Size());
  for (std::size_t i = 0; ok && i < groups_.Size(); ++i) {
    PlaylistGroup* group = groups_[i]->Clone();
    ok = group != nullptr;
    if (ok) copy->groups_.PushBack(group);
  }
  if (!ok) {
    // The destructor also deletes the groups already handed to the copy.
    PellDelete(copy);
    return nullptr;
  }
  copy->currentGroup_ = currentGroup_;
  copy->currentElement_ = currentElement_;
  copy->loopsRemaining_ = loopsRemaining_;
  copy->lastGroup_ = lastGroup_;
  copy->previousElement_ = previousElement_;
  copy->savedLoops_ = savedLoops_;
  return copy;
}

// ---- the manager ----

NativePlaylistsManager::NativePlaylistsManager(const NativePlaylistsManager& other) : sound_(other.sound_), count_(0) {
  if (!sound_ || !playlists_.Reserve(other.playlists_.Size())) {
    sound_ = false;
    return;
  }
  for (NativePlaylist* playlist : other.playlists_) {
    NativePlaylist* copy = playlist ? playlist->Clone() : nullptr;
    if (!copy || !copy->IsSound()) {
      PellDelete(copy);
      sound_ = false;
      return;
    }
    playlists_.PushBack(copy);
    ++count_;
  }
}

NativePlaylistsManager::~NativePlaylistsManager() {
  for (NativePlaylist* playlist : playlists_) PellDelete(playlist);
}

bool NativePlaylistsManager::Init(std::int32_t count) {
  if (count < 0 || !playlists_.Reserve(static_cast<std::size_t>(count))) {
    sound_ = false;
    return false;
  }
  // The slots start out null so that playlists can be added in any order; AddPlaylist refuses a
  // slot that is already taken.
  for (std::int32_t i = 0; i < count; ++i) playlists_.PushBack(nullptr);
  return true;
}

bool NativePlaylistsManager::AddPlaylist(std::int32_t index, const PlaylistEntry& entry) {
  if (!sound_ || index < 0 || static_cast<std::size_t>(index) >= playlists_.Size() ||
      playlists_[static_cast<std::size_t>(index)]) {
    sound_ = false;
    return false;
  }
  NativePlaylist* playlist = PellNew<NativePlaylist>(PELL_SITE("pell_native_playlists", "AddPlaylist"), entry);
  if (!playlist) {
    sound_ = false;
    return false;
  }
  playlists_[static_cast<std::size_t>(index)] = playlist;
  ++count_;
  return true;
}

NativePlaylist* NativePlaylistsManager::Playlist(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= playlists_.Size()) return nullptr;
  return playlists_[static_cast<std::size_t>(index)];
}

bool NativePlaylistsManager::AddGroup(const PlaylistGroupEntry& entry) {
  NativePlaylist* playlist = Playlist(entry.playlist);
  // Once sound_ is false the entry is no longer passed on, so one bad entry stops the building for
  // good.
  sound_ = sound_ && playlist && playlist->AddGroup(entry);
  return sound_;
}

bool NativePlaylistsManager::AddPlaylistElement(const PlaylistElementEntry& entry) {
  NativePlaylist* playlist = Playlist(entry.playlist);
  sound_ = sound_ && playlist && playlist->AddPlaylistElement(entry);
  return sound_;
}

bool NativePlaylistsManager::CopyFrom(const NativePlaylistsManager& other) {
  sound_ = other.sound_;
  if (other.playlists_.Size() != playlists_.Size()) return false;
  bool ok = true;
  for (std::size_t i = 0; i < playlists_.Size(); ++i) {
    // Slots empty on either side are skipped, and a failed copy does not keep the later ones from
    // being tried.
    if (playlists_[i] && other.playlists_[i]) ok = playlists_[i]->CopyFrom(*other.playlists_[i]) && ok;
  }
  return ok;
}

const PlaylistElement* NativePlaylistsManager::Pick(std::int32_t playlist, std::int32_t kind) {
  NativePlaylist* p = Playlist(playlist);
  if (!p) return nullptr;
  // Kind 0 moves the playlist on; any other kind gives the current element again and leaves the
  // counters alone.
  return kind == 0 ? p->PickNext() : p->GetCurrentElement();
}

const PlaylistElement* NativePlaylistsManager::PeekNext(std::int32_t playlist) {
  NativePlaylist* p = Playlist(playlist);
  return p ? p->PeekNext() : nullptr;
}

void NativePlaylistsManager::Reset(std::int32_t playlist) {
  if (NativePlaylist* p = Playlist(playlist)) p->Reset();
}

void NativePlaylistsManager::UndoPick(std::int32_t playlist) {
  if (NativePlaylist* p = Playlist(playlist)) p->UndoPick();
}

bool NativePlaylistsManager::TransferPosition(std::int32_t from, std::int32_t to) {
  // Answered before any lookup: the position is already there, and nothing is saved and loaded
  // onto itself.
  if (from == to) return true;
  NativePlaylist* source = Playlist(from);
  NativePlaylist* destination = Playlist(to);
  return source && destination && destination->TakePosition(*source);
}

}  // namespace pell
