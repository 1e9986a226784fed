#pragma once
// The game event hub: the process-wide queue through which the game hands pop-ups and other
// handlers to be shown, highest priority first, in the order they came among equal priorities.
// Entries added while the queue is being taken wait for the next take.
#include <cstdint>
#include <memory>
#include <vector>

// What the hub queues: a pop-up or another handler that is shown when its turn comes.
class GameEventHandler {
 public:
  virtual ~GameEventHandler() = default;
};

class GameEventHub {
 public:
  struct Entry {
    std::shared_ptr<GameEventHandler> handler;
    std::int32_t priority = 0;
    std::int32_t kind = 0;
  };

  GameEventHub();
  ~GameEventHub();
  GameEventHub(const GameEventHub&) = delete;
  GameEventHub& operator=(const GameEventHub&) = delete;
  // The hub, from its construction to its destruction; null outside.
  static GameEventHub* Instance();

  // Queues a handler (null is ignored).
  void AddListener(std::shared_ptr<GameEventHandler> handler, std::int32_t priority, std::int32_t kind);
  // Takes the queued entry of highest priority (the earliest among equals); false when none waits.
  bool TakeNext(Entry& out);
  std::size_t Pending() const { return queue_.size(); }

 private:
  std::vector<Entry> queue_;
};
