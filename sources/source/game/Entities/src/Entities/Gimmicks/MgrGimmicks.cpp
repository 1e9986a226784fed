/*
 * Counts down to a checkpoint post, then asks the chunks for one every frame until a chunk agrees.
 * The timer and the pending byte carry this between calls of Update.
 */
#include "Entities/Gimmicks/MgrGimmicks.h"

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/LevelFrameState.h"

namespace {
MgrGimmicks* g_instance = nullptr;

// Asks the current chunk, or else the loaded chunk after it, for its next checkpoint post.
bool ActivateNextCheckpole() {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  if (!chunks) return false;
  if (ChunkGridNode* current = chunks->GetCurrentChunk(); current && current->ActivateNextCheckpole()) return true;
  const MgrGridNodeChunks::Track& track = chunks->CurrentTrack();
  const std::int32_t next = track.currentIndex + 1;
  // A negative index is refused because -1 would give next 0, a valid slot. With five chunks
  // loaded, index 4 gives 5, past the end.
  if (track.currentIndex < 0 || next >= static_cast<std::int32_t>(track.loaded.size())) return false;
  ChunkGridNode* following = track.loaded[static_cast<std::size_t>(next)];
  return following && following->ActivateNextCheckpole();
}

}  // namespace

MgrGimmicks::MgrGimmicks() : LevelManagerBase(kFlags) { g_instance = this; }

MgrGimmicks::~MgrGimmicks() {
  if (g_instance == this) g_instance = nullptr;
}

MgrGimmicks* MgrGimmicks::Instance() { return g_instance; }

void MgrGimmicks::Update(std::uint32_t) {
  if (checkpoleTimer >= 0.0f) {
    checkpoleTimer -= LevelFrameState::Instance().frameTimeS;
    // Happens once per start, as the timer then stays negative: 0.01 left less a 0.02 frame gives
    // -0.01.
    if (checkpoleTimer < 0.0f) checkpolePending = 1;
  }
  if (checkpolePending && ActivateNextCheckpole()) checkpolePending = 0;
}
