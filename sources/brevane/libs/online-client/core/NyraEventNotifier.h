#pragma once
// The client's events: listeners register a function and a user pointer per event id; a raise
// calls every active listener of the event, in the order they were added, on the raising thread.
// Event 0 (argument 1): the player's credentials changed (a credential was added, or added and
// switched to).
//
// The table has a lock, held only while it is read or changed: a raise takes a snapshot of the
// event's listeners and calls them unlocked, so a listener added during a raise is not called by
// it, and a listener may raise or add listeners itself.
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class NyraEventNotifier {
 public:
  using Callback = void (*)(void* userData, std::uintptr_t argument);

  struct Listener {
    Callback callback = nullptr;
    void* userData = nullptr;
    bool active = true;
  };

  // The process-wide notifier while one exists (the client makes it at set-up), else null.
  static NyraEventNotifier* GetInstance();

  NyraEventNotifier();
  virtual ~NyraEventNotifier();
  NyraEventNotifier(const NyraEventNotifier&) = delete;
  NyraEventNotifier& operator=(const NyraEventNotifier&) = delete;

  virtual void Raise(std::int32_t eventId, std::uintptr_t argument);
  // A null callback is ignored; the same callback and user data again make the existing entry
  // active instead of adding one.
  void AddListener(std::int32_t eventId, Callback callback, void* userData);
  // The listeners of an event (a copy).
  std::vector<Listener> GetListeners(std::int32_t eventId);
  bool HasEvent(std::int32_t eventId);

 private:
  std::mutex mutex_;
  std::map<std::int32_t, std::vector<Listener>> table_;
};
