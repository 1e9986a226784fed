#pragma once
// MgrGridNodeChunks: the chunk streaming that builds the course ahead of the runner. It turns the
// level's chunk list into chunks placed end to end, keeps about 80 units of chunks ahead of the
// reference point, tears down chunks that fell more than 10 units behind the runner, spreads the
// building and the teardown over frames within the game's microsecond budgets (the level's frame
// state, measured on its budget clock), runs the function items of the list (loop markers and the
// sequence functions), repeats a marked stretch by recycling the same chunk objects, and plans the
// largest number of pooled entities the course needs. Track 0 is the level, track 1 the flying
// bonus level.
//
// The reference point is the level's tracked x (what the side-view camera follows, else the main
// character); the runner is the main character (Runner::X).
//
// Lists that cannot be built stop with an error line instead of looping or building on nothing: a
// level without level data or sequence is refused at level start, a list without a chunk name
// stops after one pass over it, and a name that names no chunk template is skipped.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Entities/EntityContainer.h"
#include "GameLevel/LevelDefinition.h"
#include "GameLevel/LevelManagerBase.h"
#include "core/KivString.h"
#include "core/Signal.h"

class ChunkGridNode;

class MgrGridNodeChunks : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrGridNodeChunks, "MgrGridNodeChunks", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x46;
  static constexpr float kAheadDistance = 80.0f;
  static constexpr float kPassedDistance = 10.0f;
  static constexpr float kPlanningWindow = 90.0f;

  // One list being walked: the cursor (the next entry), the names, the function items passed and
  // not run yet.
  struct SequenceSlot {
    std::int32_t cursor = 0;
    std::vector<kiv::String> names;
    std::vector<kiv::String> pendingFunctions;
  };
  struct Track {
    std::deque<ChunkGridNode*> loaded;
    std::deque<ChunkGridNode*> toBuild;
    std::int32_t currentIndex = -1;
    float startPosition[3] = {0, 0, 0};
    std::uint8_t loopFlag = 0;
    std::int32_t loopPassNumber = 0;
    std::int32_t remainingLoops = 0;
    std::int32_t loopStartIndex = -1;
    ChunkGridNode* loopLastChunk = nullptr;
    ChunkGridNode* loopFirstChunk = nullptr;
    std::int32_t loopRestartCursor = 0;
    std::uint8_t offsetDirty = 1;
    float offsetCache = 0.0f;
    std::uint8_t teardownEnabled = 1;
    float levelLength = 0.0f;
    std::int32_t ringsScoreTotal = 0;
    std::int32_t ringsCollectibleTotal = 0;
    std::vector<SequenceSlot> slots;
    // Entries created since a chunk was last built: a list without chunk names ends its walk here.
    std::int32_t entriesWithoutChunk = 0;
  };

  // Sets the flags and becomes the process-wide manager.
  MgrGridNodeChunks();
  // Unlinks every chunk still held by the tracks; clears the process-wide pointer.
  ~MgrGridNodeChunks() override;
  MgrGridNodeChunks(const MgrGridNodeChunks&) = delete;
  MgrGridNodeChunks& operator=(const MgrGridNodeChunks&) = delete;

  // The manager of the current level, or null.
  static MgrGridNodeChunks* Instance();

  void OnLevelStart() override { BuildLevelFromSequence(); }
  void Update(std::uint32_t elapsedMs) override;

  // Level start: the level data's sequence on track 0, the pool planning, the first chunk built
  // and activated at once, the main character placed. The loading step that fills the pools comes
  // after the level start: the first chunk's pooled entities are made on the spot, unannounced.
  // False (an error line, nothing built) for a level without level data or sequence.
  bool BuildLevelFromSequence();
  void PushSequence(const std::vector<kiv::String>& names);
  // Removes the current track's last slot; the slot that is last then walks again from its start.
  void PopSequence();
  void QueueLeadingFunctions();
  void RunPendingFunctions();
  void ComputeTotals(std::uint32_t track);
  // Builds, places and queues the chunk at the cursor (spawned at once and activated unless
  // deferred), then moves the cursor. False when nothing could be built.
  bool CreateNextChunk(bool deferred);
  void SetCurrentChunk(std::int32_t index);
  void PublishBreakablesFlag();
  void SelectTrack(std::uint32_t index);
  std::int32_t ChunkIndexAt(float x) const;
  bool FrontChunkPassed() const;
  float GetCurrentChunkOffset(float x);
  // The chunk whose children are being (or were last) spawned: the one most recently created or
  // given spawning time; null before the first and once it is torn down.
  ChunkGridNode* GetBuildingChunk() const { return building_; }
  std::int32_t GetLevelLoopsCount() const;
  void StartBonusTrack(const float position[3]);
  void RecycleAheadChunks();
  void UpdateChunkActivity(float minX, float maxX);
  // What the sequence functions "StartLoop" and "Loop" do on the current track: a loop starts at the
  // cursor (pass 0); the remaining loops become the level's loops count.
  void StartLoop();
  void Loop();
  void SetGeneratorsActive(bool active);
  // Fills the pools from position on; with a budget above 0 ms stops once it is spent. True (the
  // list emptied) when the list is done.
  bool PreloadPools(std::size_t& position, std::int32_t budgetMs);

  Track& CurrentTrack() { return tracks_[currentTrack_]; }
  const Track& CurrentTrack() const { return tracks_[currentTrack_]; }
  Track& GetTrack(std::uint32_t index) { return tracks_[index < 2 ? index : 0]; }
  std::uint32_t GetCurrentTrackIndex() const { return currentTrack_; }
  ChunkGridNode* GetCurrentChunk() const;
  // The pooled templates and the largest number of each the course needs.
  std::vector<std::pair<GameEntity*, std::int32_t>>& PoolPreloadList() { return poolPreload_; }

  kiv::Signal<ChunkGridNode*, ChunkGridNode*> currentChunkChanged;
  kiv::Signal<ChunkGridNode*> chunkRecycled;
  kiv::Signal<ChunkGridNode*> chunkRemoved;
  std::uint8_t bonusStatPosted = 0;
  std::uint8_t activityUpdates = 1;

 private:
  SequenceSlot* CurrentSlot();
  // The chunk template of a name, or null (logged).
  ChunkGridNode* FindTemplate(const kiv::String& name) const;
  // Advances the cursor past one entry (wrapping as the list says) and queues the function items
  // found there.
  void AdvanceCursor(Track& track, SequenceSlot& slot);
  void PlanPools(const std::vector<const std::vector<kiv::String>*>& lists);
  // One step of tearing down the track's front chunk within the budget (the chunk-removed signal
  // when it starts, with signals); true once the chunk is unlinked and gone.
  bool TearDownFront(Track& track, std::int64_t& budget, bool signals);
  float ReferenceX() const;
  float RunnerX() const;
  bool IsLooped() const;

  std::uint32_t currentTrack_ = 0;
  Track tracks_[2];
  ChunkGridNode* tearingDown_ = nullptr;
  ChunkGridNode* building_ = nullptr;
  std::vector<std::pair<GameEntity*, std::int32_t>> poolPreload_;
};
