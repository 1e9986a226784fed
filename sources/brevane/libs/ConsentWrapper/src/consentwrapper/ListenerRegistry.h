#pragma once
// consentwrapper::ListenerRegistry: the process-wide list through which the consent service's
// events reach the wrapper's listeners. It remembers that the service became ready and the last
// error, and tells a listener that registers later of both inside Add (ready first).
//
// Every operation holds the registry's mutex for its whole run, listener calls included, so events
// reach listeners one at a time, in registration order, on the thread that notifies. The mutex is
// not recursive: a listener that calls back into the registry from inside a notification is a
// programming error that debug builds catch with an assertion; it is never re-entered.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "consentwrapper/EventListener.h"

namespace consentwrapper {

class ListenerRegistry {
 public:
  // The process's registry, the one the wrapper and its binding use.
  static ListenerRegistry& Instance();

  ListenerRegistry() = default;
  ListenerRegistry(const ListenerRegistry&) = delete;
  ListenerRegistry& operator=(const ListenerRegistry&) = delete;

  // A listener already registered is not added twice (and hears nothing again); null is ignored.
  void Add(EventListener* listener);
  // Removes every occurrence; the others keep their order.
  void Remove(EventListener* listener);
  // Empties the list and forgets ready and the last error.
  void Clear();

  void NotifyReady();
  void NotifyError(const std::string& message);
  void NotifyConsentChanged();
  void NotifyShowNotice();
  void NotifyHideNotice();
  void NotifyShowPreferences();
  void NotifyHidePreferences();
  void NotifyPreferencesClickSaveChoices();
  void NotifyPreferencesClickAgreeToAll();
  void NotifyPreferencesClickDisagreeToAll();
  void NotifyNoticeClickAgree();
  void NotifyNoticeClickMoreInfo();
  void NotifyNoticeClickDisagree();

  // How many listeners are registered (tests).
  std::size_t Count() const;

 private:
  // Holds the mutex and marks the calling thread as inside the registry for the scope.
  class Scope;
  template <typename Call>
  void NotifyAll(Call call);

  mutable std::mutex mutex_;
  std::vector<EventListener*> listeners_;
  bool readySeen_ = false;
  bool errorSeen_ = false;
  std::string lastError_;
  // The thread inside an operation, so that a listener calling back in is caught.
  mutable std::atomic<std::thread::id> inside_;
};

}  // namespace consentwrapper
