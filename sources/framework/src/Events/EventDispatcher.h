#pragma once
// Game-wide notifications: small typed events delivered to listeners in order of priority until one
// marks the event handled. Listeners are held with a weak reference to their owner: a listener whose
// owner is gone is skipped and dropped at the next compaction. Dispatchers are listeners too, so
// they chain. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TouchTracker;
struct TouchPoint;

// Event types used by the framework (other parts use 8, 9, 11, 13 and 15).
enum EventType : std::int32_t {
  kEventTick = 1,          // timeMs: now; frameMs: the last frame's time
  kEventTouchChanged = 2,  // tracker
  kEventSwipe = 6,         // tracker, point, direction (0 up, 1 left, 2 down, 3 right)
};

struct EventRecord {
  static constexpr std::int32_t kTypeCount = 19;  // types 0 to 18

  std::int32_t type = 0;
  bool handled = false;
  std::uint64_t timeMs = 0;
  std::uint32_t frameMs = 0;
  TouchTracker* tracker = nullptr;
  TouchPoint* point = nullptr;
  std::int32_t direction = 0;
  // The online services' events: 8 carries a start-up position and its outcome, 9 a board's name and
  // the kind of its news.
  std::int32_t position = 0;
  bool success = false;
  std::string name;
  std::int32_t kind = 0;
};

class EventListener {
 public:
  virtual ~EventListener() = default;
  // True when the listener took the event.
  virtual bool HandleEvent(EventRecord& event) = 0;
};

class EventDispatcher : public EventListener {
 public:
  // The process-wide dispatcher (set by its owner, the game's start), or null.
  static EventDispatcher* Main();
  static void SetMain(EventDispatcher* dispatcher);

  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;
  ~EventDispatcher() override;

  // Adds a listener whose owner block is `owner` (the entry lives while it can be locked); it takes
  // part from the next compaction on, so a listener added during a dispatch waits for the next.
  void AddListener(EventListener* listener, std::weak_ptr<void> owner, std::int32_t priority);
  // Empties the listener's entries.
  void RemoveListener(const EventListener* listener);
  // Events of a muted type reach nobody.
  void SetMuted(std::int32_t type, bool muted);
  bool IsMuted(std::int32_t type) const;

  // Delivers the event; a type outside 0 to 18 is refused (logged).
  void Dispatch(EventRecord& event);
  // Dispatches and answers true.
  bool HandleEvent(EventRecord& event) override;

  // Entries that dispatch walks (as of the last compaction).
  std::int32_t LiveCount() const { return liveCount_; }
  std::size_t EntryCount() const { return entries_.size(); }

 private:
  struct Entry {
    EventListener* listener = nullptr;
    std::weak_ptr<void> owner;
    std::int32_t priority = 0;
  };
  void Compact();

  std::uint64_t muted_ = 0;
  std::vector<Entry> entries_;
  std::int32_t depth_ = 0;
  std::int32_t liveCount_ = 0;
  bool dirty_ = false;
};
