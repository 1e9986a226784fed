#pragma once
// The queue of function items that level sequences meet while they are walked ("Loop{0}",
// "BonusItemSpawnTime{10,20}" ...), and the object that runs them. The base runs nothing; the game
// publishes its own interpreter as the current one, and LevelSequence::Advance hands function items
// to whatever is current. Main thread only.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/TypeIdentity.h"

class LevelSequence;

class LevelSequenceFunctions {
  DECLARE_ROOT_TYPE_IDENTITY(LevelSequenceFunctions, "LevelSequenceFunctions")

 public:
  LevelSequenceFunctions() = default;
  LevelSequenceFunctions(const LevelSequenceFunctions&) = delete;
  LevelSequenceFunctions& operator=(const LevelSequenceFunctions&) = delete;
  virtual ~LevelSequenceFunctions();

  // Queues a function item (not owned: it belongs to a sequence tree that outlives the queue).
  virtual void Enqueue(LevelSequence* item);
  // Executes the queued items in order with their texts, each leaving the queue as it runs.
  virtual void RunQueued();
  // Drops the queue.
  virtual void Clear();
  // Runs one function item given as its texts (name, then arguments); true when it was run. The
  // base runs nothing and answers true.
  virtual bool Execute(const std::vector<std::string>& texts);

  std::size_t QueuedCount() const { return queue_.size(); }

  // The process-wide current sequence functions (null when none is published).
  static LevelSequenceFunctions* Current();
  static void SetCurrent(LevelSequenceFunctions* functions);

 private:
  std::deque<LevelSequence*> queue_;
};
