#pragma once
// SocialEventsListener: told of the community events the manager adds, updates and removes. Every
// call comes on the manager's worker thread with the listener's own copy of the list; the records
// stay valid after they leave the manager.
#include <memory>
#include <vector>

class SocialEvent;

using SocialEventList = std::vector<std::shared_ptr<SocialEvent>>;

class SocialEventsListener {
 public:
  virtual ~SocialEventsListener() = default;
  // Known events whose status, version or classification changed.
  virtual void OnEventsUpdated(const SocialEventList& events) = 0;
  // Events loaded from the local store, or new events of a merge.
  virtual void OnEventsAdded(const SocialEventList& events) = 0;
  // Events a merge dropped, or a dismissed event.
  virtual void OnEventsRemoved(const SocialEventList& events) = 0;
};
