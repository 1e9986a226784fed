/*
 * Lays a run's track out of the chunk names in the level's sequence and keeps it extending ahead
 * of the runner. Names come from a stack of sequence slots, each with a cursor; braced entries are
 * functions, collected around the chunks and run through LevelSequenceFunctions, and they may
 * change the slots or the loop state. Update finds the current chunk, adds or recycles chunks
 * ahead, tears passed ones down and spawns waiting ones, the slow parts under time budgets. The
 * main track (0) and the bonus track (1) keep separate state, and most methods work on the
 * selected one, so SelectTrack has to come first.
 */
#include "Entities/Chunks/MgrGridNodeChunks.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/EntityGenerator.h"
#include "Entities/Runner.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/LevelGameMode.h"
#include "GameLevel/RunRecords.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "mirel/Project.h"
#include "utils/LevelSequenceFunctions.h"
#include "utils/LevelSequenceLabel.h"

namespace {

// The manager constructed last. The destructor clears it when it still points at itself, so an old
// manager going away does not hide a newer one.
MgrGridNodeChunks* g_instance = nullptr;

// The current level's run records; null between levels.
RunRecords* LevelRecords() {
  GameLevel* level = GameLevel::Current();
  return level ? &level->Records() : nullptr;
}

const LevelDefinition* CurrentLevelDefinition() {
  const RunRecords* records = LevelRecords();
  return records ? records->CurrentLevelDefinition() : nullptr;
}

// The loop markers are written with braces too, so the cursor code treats them as function items;
// ComputeTotals and PlanPools look for them by name.
bool IsFunctionItem(const kiv::String& entry) { return !entry.IsNull() && utils::HasBracedParams(entry.View()); }

// The loop markers, compared letter by letter without regard to ASCII case and at their exact length.
bool IsMarker(const kiv::String& entry, const char* marker) { return !entry.IsNull() && entry == kiv::String(marker); }

// Uses the chunk's own points, so it works on templates that have no place in the world. With
// entry 2 and exit 42 the length is 40; placed at x 100, the chunk's world exit is 142.
float RunLength(const ChunkGridNode* chunk) { return chunk->exitPoint[0] - chunk->entryPoint[0]; }
float WorldExitX(const ChunkGridNode* chunk) { return chunk->GetPosition()[0] + chunk->exitPoint[0]; }
float WorldEntryX(const ChunkGridNode* chunk) { return chunk->GetPosition()[0] + chunk->entryPoint[0]; }

// Gives the log calls a valid text for %s when the name is null.
const char* Text(const kiv::String& text) { return text.IsNull() ? "" : text.CStr(); }

}  // namespace

MgrGridNodeChunks::MgrGridNodeChunks() : LevelManagerBase(kFlags) { g_instance = this; }

MgrGridNodeChunks::~MgrGridNodeChunks() {
  for (Track& track : tracks_) {
    while (!track.loaded.empty()) {
      ChunkGridNode* chunk = track.loaded.back();
      // Taken off the list before Unlink, so nothing that runs in there can find the chunk as
      // loaded.
      track.loaded.pop_back();
      chunk->Unlink();
    }
    // These chunks are in the loaded list as well and have just been unlinked, so the pointers are
    // simply dropped.
    track.toBuild.clear();
  }
  building_ = nullptr;
  if (g_instance == this) g_instance = nullptr;
}

MgrGridNodeChunks* MgrGridNodeChunks::Instance() { return g_instance; }

// The top of the slot stack, or null when it is empty. Do not keep the pointer across PushSequence
// or PopSequence.
MgrGridNodeChunks::SequenceSlot* MgrGridNodeChunks::CurrentSlot() {
  Track& track = CurrentTrack();
  return track.slots.empty() ? nullptr : &track.slots.back();
}

ChunkGridNode* MgrGridNodeChunks::GetCurrentChunk() const {
  const Track& track = CurrentTrack();
  // The index can be out of range, for instance before a first chunk exists or after the current
  // chunk was torn down from the front.
  if (track.currentIndex < 0 || track.currentIndex >= static_cast<std::int32_t>(track.loaded.size())) return nullptr;
  return track.loaded[static_cast<std::size_t>(track.currentIndex)];
}

ChunkGridNode* MgrGridNodeChunks::FindTemplate(const kiv::String& name) const {
  mirel::Project* project = mirel::Project::Instance();
  // A missing project, a null name, an unknown name and an entity of another class all end in the
  // same log line and a null.
  ChunkGridNode* chunk = project && !name.IsNull() ? kiv::Cast<ChunkGridNode>(project->FindRootEntity(name)) : nullptr;
  if (!chunk) KIV_LOG(kiv::kLogError, "[%s] Can't find chunk template - '%s'", "MgrGridNodeChunks", Text(name));
  return chunk;
}

// Decides which chunk is current and when the track needs extending, while RunnerX decides which
// chunks count as passed.
float MgrGridNodeChunks::ReferenceX() const {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetTrackedX() : 0.0f;
}

float MgrGridNodeChunks::RunnerX() const {
  float x = 0.0f;
  // The runner may exist without having a position to give; the tracked x stands in then.
  if (const Runner* runner = LevelRunner(); runner && runner->X(x)) return x;
  return ReferenceX();
}

bool MgrGridNodeChunks::IsLooped() const {
  const LevelDefinition* definition = CurrentLevelDefinition();
  return definition && definition->levelType == LevelDefinition::kLooped;
}

std::int32_t MgrGridNodeChunks::GetLevelLoopsCount() const {
  // The bonus track does not repeat, whatever the level's definition says.
  if (currentTrack_ == 1) return 0;
  const LevelDefinition* definition = CurrentLevelDefinition();
  return definition ? definition->loopsCount : 0;
}

void MgrGridNodeChunks::PushSequence(const std::vector<kiv::String>& names) {
  SequenceSlot slot;
  slot.names = names;
  CurrentTrack().slots.push_back(std::move(slot));
  // The functions are queued, not run: the caller decides when to call RunPendingFunctions.
  QueueLeadingFunctions();
}

void MgrGridNodeChunks::PopSequence() {
  Track& track = CurrentTrack();
  if (track.slots.empty()) return;
  track.slots.pop_back();
  // The sequence that comes back to the top starts again from its first entry, not from where it
  // was interrupted.
  if (!track.slots.empty()) track.slots.back().cursor = 0;
}

// Moves the cursor to the first chunk name and collects the functions before it: two function
// items followed by a chunk leave the cursor at 2 with both items pending.
void MgrGridNodeChunks::QueueLeadingFunctions() {
  SequenceSlot* slot = CurrentSlot();
  if (!slot || slot->names.empty()) return;
  // One pass at most: a list of function items alone has no chunk to stop at.
  for (std::size_t passed = 0; passed < slot->names.size(); ++passed) {
    if (slot->cursor < 0 || slot->cursor >= static_cast<std::int32_t>(slot->names.size())) slot->cursor = 0;
    const kiv::String& entry = slot->names[static_cast<std::size_t>(slot->cursor)];
    if (!IsFunctionItem(entry)) return;
    slot->pendingFunctions.push_back(entry);
    slot->cursor = slot->cursor + 1 >= static_cast<std::int32_t>(slot->names.size()) ? 0 : slot->cursor + 1;
  }
}

void MgrGridNodeChunks::RunPendingFunctions() {
  SequenceSlot* slot = CurrentSlot();
  if (!slot) return;
  // A function may push or pop a sequence: run a copy, then clear the slot that was current.
  const std::vector<kiv::String> pending = std::move(slot->pendingFunctions);
  // The move leaves the vector's contents unspecified, so it is emptied before functions run that
  // may queue new items.
  slot->pendingFunctions.clear();
  LevelSequenceFunctions* functions = LevelSequenceFunctions::Current();
  for (const kiv::String& item : pending) {
    // Without a LevelSequenceFunctions instance the items are dropped, not kept for later.
    if (functions) functions->Execute(utils::ParseBracedParams(item.View()));
  }
}

// With a warm-up chunk of 50, a chunk of 100, a loop of 30 and 20, a chunk of 40 and 3 loops, the
// length is 100 + 3 * 50 + 40 = 290. The loop count comes from the selected track, so index has to
// be that track.
void MgrGridNodeChunks::ComputeTotals(std::uint32_t index) {
  Track& track = GetTrack(index);
  track.levelLength = 0.0f;
  track.ringsScoreTotal = 0;
  track.ringsCollectibleTotal = 0;
  float sum = 0.0f;
  bool inLoop = false, started = false;
  const std::int32_t loops = GetLevelLoopsCount();
  if (!track.slots.empty()) {
    for (const kiv::String& entry : track.slots.back().names) {
      if (IsMarker(entry, "StartLoop{0}")) {
        inLoop = true;
        sum = 0.0f;
      } else if (IsMarker(entry, "Loop{0}")) {
        // The loop's length is added when its end marker is met; chunks after a start marker with
        // no end add nothing.
        track.levelLength += sum * static_cast<float>(loops);
        inLoop = false;
        sum = 0.0f;
      } else if (!IsFunctionItem(entry)) {
        ChunkGridNode* chunk = FindTemplate(entry);
        if (!chunk) continue;
        const float length = RunLength(chunk);
        if (inLoop) {
          // Chunks inside a loop do not set started, so a warm-up chunk after the loop is still
          // left out if no counted chunk came before.
          sum += length;
        } else if (!chunk->isWarmUp || started) {
          track.levelLength += length;
          started = true;
        }
        // Rings count once for each entry in the list: loop passes do not multiply them, and
        // warm-up chunks are included.
        track.ringsScoreTotal += static_cast<std::int32_t>(chunk->ringsScore);
        track.ringsCollectibleTotal += static_cast<std::int32_t>(chunk->ringsCollectible);
      }
    }
  }
  // Lets Update post the new ring total again.
  bonusStatPosted = 0;
}

// Estimates how many copies of each prototype are in use at once. For each chunk it adds the
// counts of the earlier chunks still near, then keeps the highest sum. With counts 3, 4 and 2
// where the third chunk is out of reach of the first, the sums are 3, 7 and 6, so 7 are planned.
void MgrGridNodeChunks::PlanPools(const std::vector<const std::vector<kiv::String>*>& lists) {
  struct Record {
    float start, end;
    bool inLoop;
    PooledCounts counts;
  };
  std::map<GameEntity*, std::int32_t> need;
  for (const std::vector<kiv::String>* list : lists) {
    // Fresh for each list, so the lists are not added together; the larger need wins.
    std::vector<Record> records;
    bool inLoop = false;
    float distance = 0.0f;
    for (const kiv::String& entry : *list) {
      if (IsMarker(entry, "StartLoop{0}")) {
        inLoop = true;
      } else if (IsMarker(entry, "Loop{0}")) {
        inLoop = false;
      } else if (!IsFunctionItem(entry)) {
        ChunkGridNode* chunk = FindTemplate(entry);
        if (!chunk) continue;
        Record record;
        record.start = distance;
        record.end = distance + RunLength(chunk);
        record.inLoop = inLoop;
        chunk->CountPooledEntities(record.counts);
        distance = record.end;
        records.push_back(std::move(record));
      }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      PooledCounts counts = records[i].counts;
      // The test comes before the decrement, so j runs from i - 1 down to 0 and the body is
      // skipped for i = 0, with no unsigned wrap inside it.
      for (std::size_t j = i; j-- > 0;) {
        // Distances grow going back, so the scan can stop at the first far chunk. Chunks of a loop
        // do not stop it, because they are kept and reused for further passes.
        if (!records[j].inLoop && records[j].end < records[i].start - kPlanningWindow) break;
        for (const auto& [entity, count] : records[j].counts) counts[entity] += count;
      }
      for (const auto& [entity, count] : counts) need[entity] = std::max(need[entity], count);
    }
  }
  // Appends, so the caller has to empty poolPreload_ beforehand.
  for (const auto& [entity, count] : need) poolPreload_.emplace_back(entity, count);
}

bool MgrGridNodeChunks::BuildLevelFromSequence() {
  const LevelDefinition* definition = CurrentLevelDefinition();
  if (!definition || !definition->sequence || definition->sequence->empty()) {
    KIV_LOG(kiv::kLogError, "[%s] The current level has no level data or no chunk sequence: nothing is built",
            "MgrGridNodeChunks");
    return false;
  }
  Track& track = CurrentTrack();
  // Has to precede ComputeTotals, which reads the top slot.
  PushSequence(*definition->sequence);
  std::fill(track.startPosition, track.startPosition + 3, 0.0f);
  ComputeTotals(currentTrack_);

  poolPreload_.clear();
  std::vector<const std::vector<kiv::String>*> lists = {definition->sequence.get()};
  // Shares ownership of the sequence while lists holds just a raw pointer to it, so it has to
  // outlive the PlanPools call.
  std::shared_ptr<const ChunkSequence> extra;
  RunRecords* records = LevelRecords();
  if (records && records->AllMissionsCompleted()) {
    // A draw is the generator's low 31 bits; the whole word would give negative or oversized numbers.
    const std::int64_t r = kiv::GameRandom::Instance().Next() & 0x7FFFFFFF;
    char name[16];
    // The number lies between 1 and 9999 and is padded to four digits: a draw of 40000 gives 10000
    // after the shift, 1 after the remainder, and the name L_90002.
    std::snprintf(name, sizeof name, "L_9%04d", static_cast<int>(((r >> 2) % 9999) + 1));
    extra = records->FindSequence(kiv::String(name));
  }
  if (!extra || extra->empty()) extra = definition->bonusSequence;
  if (extra && !extra->empty()) lists.push_back(extra.get());
  PlanPools(lists);

  // Runs the functions at the head of the list before the first chunk, so a loop opened there
  // already includes that chunk.
  RunPendingFunctions();
  // The loading step that fills the pools comes after the level start: the first chunk's pooled
  // entities are made on the spot (into their pools) as nothing could be there yet.
  GameEntityFactory::BeginUnfilledPools();
  const bool built = CreateNextChunk(false);
  GameEntityFactory::EndUnfilledPools();
  if (!built) return false;
  // The chunk has to be current before the breakables flag is published, and placed before the
  // runner is put at the start.
  SetCurrentChunk(0);
  PublishBreakablesFlag();
  if (Runner* runner = LevelRunner()) runner->PlaceAtStart();
  return true;
}

void MgrGridNodeChunks::AdvanceCursor(Track& track, SequenceSlot& slot) {
  const auto count = static_cast<std::int32_t>(slot.names.size());
  slot.cursor += 1;
  // With 5 entries and a loop restarting at 2, the cursor goes from 4 back to 2; outside a loop it
  // goes back to 0.
  if (slot.cursor >= count) slot.cursor = track.loopFlag ? track.loopRestartCursor : 0;
  // Covers an empty list and a restart position beyond the end of the list now in use.
  if (slot.cursor < 0 || slot.cursor >= count) slot.cursor = 0;
}

// Builds the chunk at the cursor, joins it to the track's end, then collects and runs the
// functions up to the next chunk name. A deferred chunk gets its place now and its children later,
// from Update.
bool MgrGridNodeChunks::CreateNextChunk(bool deferred) {
  Track& track = CurrentTrack();
  SequenceSlot* slot = CurrentSlot();
  if (!slot || slot->names.empty()) {
    KIV_LOG(kiv::kLogError, "[%s] No chunk list to build from", "MgrGridNodeChunks");
    return false;
  }
  // The entry at the cursor; names of no chunk template are skipped, for one pass over the list.
  ChunkGridNode* chunkTemplate = nullptr;
  for (std::size_t tried = 0; tried < slot->names.size() && !chunkTemplate; ++tried) {
    if (slot->cursor < 0 || slot->cursor >= static_cast<std::int32_t>(slot->names.size())) slot->cursor = 0;
    const kiv::String& entry = slot->names[static_cast<std::size_t>(slot->cursor)];
    if (!IsFunctionItem(entry)) chunkTemplate = FindTemplate(entry);
    if (!chunkTemplate) AdvanceCursor(track, *slot);
  }
  if (!chunkTemplate) {
    KIV_LOG(kiv::kLogError, "[%s] The chunk list names no chunk that can be built: the list ends here",
            "MgrGridNodeChunks");
    // An emptied list makes later calls stop at the check above instead of searching for the same
    // templates again.
    slot->names.clear();
    return false;
  }

  auto* chunk = new ChunkGridNode(chunkTemplate->GetTemplate());
  building_ = chunk;
  chunk->Create(chunkTemplate);
  chunk->BeginSpawn(deferred);
  if (!track.loaded.empty()) {
    // True joins the chunk's start to the end of the given one; the calls with false put it in
    // front instead. Each use changes the loaded list to match.
    chunk->AttachTo(*track.loaded.back(), true);
  } else {
    // Subtracting the entry point puts the chunk's entry, not its origin, at the start: for a
    // start at 0 and an entry at -5 the chunk stands at 5.
    const float position[3] = {track.startPosition[0] - chunk->entryPoint[0],
                               track.startPosition[1] - chunk->entryPoint[1],
                               track.startPosition[2] - chunk->entryPoint[2]};
    chunk->SetPosition(position);
  }
  track.loaded.push_back(chunk);
  if (deferred)
    track.toBuild.push_back(chunk);
  else
    chunk->Activate();
  // The first chunk made after StartLoop marks the loop's beginning, both by index and by pointer;
  // later chunks leave the marks alone.
  if (track.loopFlag) {
    if (track.loopStartIndex < 0) track.loopStartIndex = static_cast<std::int32_t>(track.loaded.size()) - 1;
    if (!track.loopFirstChunk) track.loopFirstChunk = chunk;
  }

  // The cursor passes all the functions up to the next chunk before any of them runs, as StartLoop
  // relies on its position.
  AdvanceCursor(track, *slot);
  for (std::size_t passed = 0; passed < slot->names.size(); ++passed) {
    const kiv::String& entry = slot->names[static_cast<std::size_t>(slot->cursor)];
    if (!IsFunctionItem(entry)) break;
    slot->pendingFunctions.push_back(entry);
    AdvanceCursor(track, *slot);
  }
  RunPendingFunctions();
  // Checked after the functions have run: a Loop among them sets remainingLoops, which makes the
  // chunk just built the last one of the loop.
  if (!track.loopLastChunk && track.remainingLoops != 0) track.loopLastChunk = chunk;
  return true;
}

void MgrGridNodeChunks::SetCurrentChunk(std::int32_t index) {
  Track& track = CurrentTrack();
  auto at = [&track](std::int32_t i) -> ChunkGridNode* {
    return i >= 0 && i < static_cast<std::int32_t>(track.loaded.size()) ? track.loaded[static_cast<std::size_t>(i)]
                                                                        : nullptr;
  };
  ChunkGridNode* previous = at(track.currentIndex);
  ChunkGridNode* current = at(index);
  // Stored before the signal, so a listener that asks for the current chunk gets the new one.
  track.currentIndex = index;
  if (Runner* runner = LevelRunner(); current && runner) runner->SetChunkWow(current->isWow != 0);
  currentChunkChanged.Emit(previous, current);

  if (track.loopFlag && current && current == track.loopLastChunk) {
    // One pass is counted on each arrival at the loop's last chunk: a count of 3 goes to 2, 1 and
    // 0, and the loop closes on the third arrival.
    if (track.remainingLoops > 0) --track.remainingLoops;
    if (track.remainingLoops == 0) {
      track.loopFlag = 0;
      track.loopPassNumber = GetLevelLoopsCount() + 1;
      track.loopFirstChunk = nullptr;
      track.loopLastChunk = nullptr;
      track.remainingLoops = 0;
      track.loopStartIndex = -1;
      // The chunks placed for another pass now lie behind the runner: they go to the front and are
      // torn down as passed.
      while (static_cast<std::int32_t>(track.loaded.size()) - 1 > track.currentIndex) {
        ChunkGridNode* moved = track.loaded.back();
        track.loaded.pop_back();
        moved->AttachTo(*track.loaded.front(), false);
        track.loaded.push_front(moved);
        // Each move to the front shifts the current chunk by one. With three chunks and index 1,
        // the last goes to the front and the index becomes 2, which ends the loop.
        ++track.currentIndex;
      }
    }
  }
  // The first arrival at the loop's first chunk starts the pass number at 1; it is 0 while the
  // runner is still on the way there.
  if (track.loopFlag && current && current == track.loopFirstChunk && track.loopPassNumber == 0)
    track.loopPassNumber = 1;
}

void MgrGridNodeChunks::PublishBreakablesFlag() {
  ChunkGridNode* current = GetCurrentChunk();
  if (Runner* runner = LevelRunner()) runner->SetChunkHasBreakables(current && current->hasBreakables != 0);
}

void MgrGridNodeChunks::SelectTrack(std::uint32_t index) {
  ChunkGridNode* previous = GetCurrentChunk();
  // An index other than 0 or 1 selects the main track.
  currentTrack_ = index < 2 ? index : 0;
  currentChunkChanged.Emit(previous, GetCurrentChunk());
}

std::int32_t MgrGridNodeChunks::ChunkIndexAt(float x) const {
  const Track& track = CurrentTrack();
  for (std::size_t i = 0; i < track.loaded.size(); ++i) {
    const ChunkGridNode* chunk = track.loaded[i];
    const float local = x - chunk->GetPosition()[0];
    // Both ends count, so at a shared seam the earlier chunk in the list wins: for 0 to 40 and 40
    // to 80, x = 40 gives index 0. An x outside them all gives 0 as well.
    if (chunk->entryPoint[0] <= local && local <= chunk->exitPoint[0]) return static_cast<std::int32_t>(i);
  }
  return 0;
}

bool MgrGridNodeChunks::FrontChunkPassed() const {
  const Track& track = CurrentTrack();
  return !track.loaded.empty() && WorldExitX(track.loaded.front()) < RunnerX() - kPassedDistance;
}

float MgrGridNodeChunks::GetCurrentChunkOffset(float x) {
  Track& track = CurrentTrack();
  // Evaluated once after each Update. Until the next one, further calls get the cached value
  // whatever x they pass.
  if (track.offsetDirty) {
    ChunkGridNode* current = GetCurrentChunk();
    track.offsetCache = current ? current->EvaluateAt(x) : 0.0f;
    track.offsetDirty = 0;
  }
  return track.offsetCache;
}

// May take several calls for one chunk; false means the budget ran out inside it. The track has to
// have a loaded chunk.
bool MgrGridNodeChunks::TearDownFront(Track& track, std::int64_t& budget, bool signals) {
  ChunkGridNode* front = track.loaded.front();
  // Remembering the chunk keeps the removed signal to one per chunk, however many calls its
  // teardown takes.
  if (front != tearingDown_) {
    if (signals) chunkRemoved.Emit(front);
    tearingDown_ = front;
  }
  if (!front->UnlinkChildrenTimeSliced(budget)) return false;
  track.loaded.pop_front();
  // The chunk may still be waiting for its children; left in the queue, it would be spawned after
  // its Unlink.
  auto queued = std::find(track.toBuild.begin(), track.toBuild.end(), front);
  if (queued != track.toBuild.end()) track.toBuild.erase(queued);
  tearingDown_ = nullptr;
  if (building_ == front) building_ = nullptr;
  front->Unlink();
  // Everything moved one place forward, so the stored indices follow. A loop start of 0 or -1
  // stays as it is.
  track.currentIndex -= 1;
  if (track.loopStartIndex > 0) track.loopStartIndex -= 1;
  return true;
}

void MgrGridNodeChunks::Update(std::uint32_t) {
  const LevelFrameState& frame = LevelFrameState::Instance();
  Track& track = CurrentTrack();

  // Posted once after each ComputeTotals, which clears the mark.
  if (currentTrack_ == 0 && IsLooped() && !bonusStatPosted) {
    bonusStatPosted = 1;
    if (RunRecords* records = LevelRecords())
      records->SetRunStatistic(4, static_cast<float>(tracks_[0].ringsCollectibleTotal));
    if (GameLevel* level = GameLevel::Current())
      if (LevelGameModeGui* gui = level->GetGameModeGui()) gui->RefreshWidgets();
  }

  track.offsetDirty = 1;
  if (track.loaded.empty()) return;

  const float reference = ReferenceX();
  const std::int32_t index = ChunkIndexAt(reference);
  if (index != track.currentIndex) {
    SetCurrentChunk(index);
    PublishBreakablesFlag();
  }

  if (WorldExitX(track.loaded.back()) < reference + kAheadDistance) {
    // With no passes left the list goes on. A lone chunk also gets a new neighbour, since it can't
    // be attached behind itself.
    if (track.remainingLoops == 0 || track.loaded.size() < 2) {
      CreateNextChunk(true);
    } else if (track.loopStartIndex >= 0 && track.loopStartIndex < track.currentIndex) {
      while (FrontChunkPassed() && track.loopStartIndex < track.currentIndex) {
        ChunkGridNode* recycled = track.loaded.front();
        recycled->AttachTo(*track.loaded.back(), true);
        // The reset is left pending on the chunk rather than done here, unlike in
        // RecycleAheadChunks.
        recycled->resetPending = 1;
        recycled->resetStarted = 0;
        recycled->resetArgument = IsLooped() ? 0 : 1;
        recycled->UpdateRegistration();
        chunkRecycled.Emit(recycled);
        track.loaded.pop_front();
        track.loaded.push_back(recycled);
        // The front chunk went to the back, so the current one moved down: with three chunks and
        // index 1, the index becomes 0.
        track.currentIndex -= 1;
      }
    }
  }

  if (track.teardownEnabled) {
    std::int64_t budget = frame.chunkTeardownBudgetUs;
    const std::int32_t floor = std::max(track.loopStartIndex, 0);
    for (;;) {
      // Chunks in front of a loop may go while the loop runs. Each teardown lowers loopStartIndex,
      // and at 0 the loop's own chunks are kept until it closes. Outside a loop, the current chunk
      // has to lie beyond the first.
      if (track.loopStartIndex < 1 && (track.remainingLoops != 0 || track.loopFlag || track.currentIndex <= floor))
        break;
      if (track.loaded.empty() || !FrontChunkPassed() || budget <= 0) break;
      if (!TearDownFront(track, budget, true)) break;  // the budget ran out inside the chunk
    }
  }

  if (currentTrack_ == 0) {
    std::int64_t budget = frame.otherTrackTeardownBudgetUs;
    // Back on the main track, what is left of the bonus track is cleared wherever it lies, without
    // removal signals.
    while (!tracks_[1].loaded.empty() && budget > 0 && TearDownFront(tracks_[1], budget, false)) {
    }
  }

  std::int64_t budget = frame.chunkBuildBudgetUs;
  while (!track.toBuild.empty() && budget > 0) {
    ChunkGridNode* chunk = track.toBuild.front();
    chunk->keepChildrenActive = 0;
    building_ = chunk;
    // An unfinished chunk stays first in the queue and continues on the next Update, so chunks are
    // completed in the order they were placed.
    if (!chunk->SpawnTimeSliced(budget)) break;
    // Activated once its children are all there, not piece by piece.
    chunk->Activate();
    track.toBuild.pop_front();
  }
}

void MgrGridNodeChunks::StartBonusTrack(const float position[3]) {
  // Comes first because the calls below work on the selected track; it also makes the loop count 0
  // for the totals.
  SelectTrack(1);
  Track& track = CurrentTrack();
  std::copy(position, position + 3, track.startPosition);
  const LevelDefinition* definition = CurrentLevelDefinition();
  if (!definition || !definition->bonusSequence || definition->bonusSequence->empty()) {
    KIV_LOG(kiv::kLogError, "[%s] The current level has no bonus sequence", "MgrGridNodeChunks");
    return;
  }
  PushSequence(*definition->bonusSequence);
  QueueLeadingFunctions();
  ComputeTotals(1);
  RunPendingFunctions();
  CreateNextChunk(true);
  SetCurrentChunk(0);
}

// Moves the chunks lying well ahead to the front of the track, last one first, and resets each at
// once. One chunk has to remain as the anchor for AttachTo.
void MgrGridNodeChunks::RecycleAheadChunks() {
  Track& track = CurrentTrack();
  const float reference = ReferenceX();
  while (track.loaded.size() > 1 && WorldEntryX(track.loaded.back()) > reference + kPassedDistance) {
    ChunkGridNode* chunk = track.loaded.back();
    chunk->AttachTo(*track.loaded.front(), false);
    chunk->Reset(IsLooped() ? 0 : 1);
    chunkRecycled.Emit(chunk);
    track.loaded.pop_back();
    track.loaded.push_front(chunk);
    // The chunk put in at the front pushes the current one a place back.
    track.currentIndex += 1;
  }
}

void MgrGridNodeChunks::UpdateChunkActivity(float minX, float maxX) {
  if (!activityUpdates) return;
  for (ChunkGridNode* chunk : CurrentTrack().loaded) chunk->UpdateActivityByRange(minX, maxX);
}

void MgrGridNodeChunks::StartLoop() {
  Track& track = CurrentTrack();
  track.loopFlag = 1;
  const SequenceSlot* slot = CurrentSlot();
  // CreateNextChunk has moved the cursor past the trailing functions by the time it runs them, so
  // this is the loop's first chunk, where AdvanceCursor returns at the end of the list.
  track.loopRestartCursor = slot ? slot->cursor : 0;
  track.loopPassNumber = 0;
}

void MgrGridNodeChunks::Loop() { CurrentTrack().remainingLoops = GetLevelLoopsCount(); }

// Reaches the generators of the chunks loaded now; chunks built later are not affected by this
// call.
void MgrGridNodeChunks::SetGeneratorsActive(bool active) {
  for (ChunkGridNode* chunk : CurrentTrack().loaded) {
    for (auto* generator : chunk->generators) {
      if (active)
        generator->Activate();
      else
        generator->Deactivate();
    }
  }
}

// Fills the planned pools over several calls, with position carrying the progress between them.
// True means all are filled, which an empty plan gives at once.
bool MgrGridNodeChunks::PreloadPools(std::size_t& position, std::int32_t budgetMs) {
  const LevelFrameState& frame = LevelFrameState::Instance();
  const std::int64_t start = frame.NowUs();
  while (position < poolPreload_.size()) {
    GameEntityFactory::FillPool(poolPreload_[position].first, poolPreload_[position].second);
    ++position;
    // Tested after each fill, so a call makes progress even on a tiny budget. A budget of 5 ms is
    // compared as 5000 us, and 0 or less means no limit.
    if (budgetMs > 0 && frame.NowUs() - start >= static_cast<std::int64_t>(budgetMs) * 1000) break;
  }
  if (position < poolPreload_.size()) return false;
  // FillPool adds to a pool each time, so a plan left in place would be filled twice by another
  // round.
  poolPreload_.clear();
  position = 0;
  return true;
}
