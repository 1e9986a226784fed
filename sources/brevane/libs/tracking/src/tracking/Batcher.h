#pragma once
// vtotv3::Batcher: the merging of batched events. Events of a type whose descriptor entry gives a
// "batch_size" wait in the Batching queue (events that carry their own "pointcut_batch_size" in
// the Pointcut Batching queue). Each sending cycle passes over their hand-over files: events of one
// type whose identifying parameters, version, tracking session and token are equal merge into one
// representative that counts them ("count", or "count_sb" with the sums of the batching
// parameters). A representative that has counted enough, or that belongs to an earlier session
// while the game is active, is promoted to the streamed queues; the others go back to their queue
// file and keep collecting across cycles.
//
// A merge adds the merged event's own count (1 on a fresh event), so a representative written
// back earlier keeps what it had counted; counts and sums saturate at 2^32 - 1.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "tracking/EventStore.h"

namespace vtotv3 {

class Batcher {
 public:
  // Which parameters of a type the descriptor names: mode 0 every "k" of "params", mode 1 those
  // whose "batching" is "yes", mode 2 those whose "encrypt" is "yes" (exactly that text).
  static std::deque<std::string> GetEventSettings(const EventStore& store, int type, int mode);
  // The batch size of a type: its "batch_size" when that is a number of at least 2, else 1.
  static std::uint32_t BatchSize(const EventStore& store, int type);

  // One pass over the Batching (Pointcut Batching) hand-over file, which is removed afterwards. A
  // pass that promoted pushes one send trigger; the pointcut pass ends by setting keepBatchesBack.
  static void BatchingPass(EventStore& store, const LinkedTokenMap& links, const std::string& currentTemporaryToken);
  static void PointcutBatchingPass(EventStore& store, const LinkedTokenMap& links,
                                   const std::string& currentTemporaryToken);

  // The text whose SHA-1 names an event's group.
  static std::string GroupKey(const Event& event, bool pointcut);

 private:
  static void Pass(EventStore& store, bool pointcut, const LinkedTokenMap& links,
                   const std::string& currentTemporaryToken);
  // Adds the event's counts (and batching sums) to the representative's.
  static void Merge(Event& representative, const Event& event, bool pointcut);
};

}  // namespace vtotv3
