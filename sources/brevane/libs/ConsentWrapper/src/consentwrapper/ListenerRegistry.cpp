/*
 * Passes each service event to the registered listeners and replays readiness and the last error
 * to those that come late. Each operation opens a Scope, which locks the mutex and, in debug
 * builds, records the thread holding it. NotifyAll and the listener calls in Add run inside that
 * Scope, so the list cannot change while it is walked. The registry stores plain pointers and owns
 * no listener: each must stay alive until it is removed or the list is cleared.
 */
#include "consentwrapper/ListenerRegistry.h"

#include <algorithm>
#include <cassert>

namespace consentwrapper {

class ListenerRegistry::Scope {
 public:
  // The marks are relaxed: a thread only ever finds its own id there if it wrote it itself.
  explicit Scope(const ListenerRegistry& registry) : registry_(registry) {
    // Checked before locking, because a thread locking a std::mutex it already holds would
    // otherwise hang or worse.
    assert(registry_.inside_.load(std::memory_order_relaxed) != std::this_thread::get_id() &&
           "a consent listener called back into the listener registry");
    registry_.mutex_.lock();
#ifndef NDEBUG
    registry_.inside_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
  }
  ~Scope() {
#ifndef NDEBUG
    // Cleared while the mutex is still held; after the unlock it could wipe the mark of the next
    // thread to enter.
    registry_.inside_.store(std::thread::id(), std::memory_order_relaxed);
#endif
    registry_.mutex_.unlock();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  const ListenerRegistry& registry_;
};

ListenerRegistry& ListenerRegistry::Instance() {
  static ListenerRegistry registry;
  return registry;
}

void ListenerRegistry::Add(EventListener* listener) {
  if (!listener) return;
  Scope scope(*this);
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
  // Registering and replaying under one lock means no event can slip in between. After ready,
  // error "a" and error "b", a new listener hears OnReady and then OnError("b").
  if (readySeen_) listener->OnReady();
  if (errorSeen_) listener->OnError(lastError_);
}

// Waits for a running notification, so once this returns the listener gets no further calls and
// may be destroyed. An unknown pointer changes nothing.
void ListenerRegistry::Remove(EventListener* listener) {
  Scope scope(*this);
  std::erase(listeners_, listener);
}

void ListenerRegistry::Clear() {
  Scope scope(*this);
  listeners_.clear();
  readySeen_ = false;
  errorSeen_ = false;
  lastError_.clear();
}

std::size_t ListenerRegistry::Count() const {
  Scope scope(*this);
  return listeners_.size();
}

// The caller must already hold a Scope. The pointers are dereferenced unchecked, which Add makes
// possible by refusing null.
template <typename Call>
void ListenerRegistry::NotifyAll(Call call) {
  for (EventListener* listener : listeners_) {
    call(*listener);
  }
}

void ListenerRegistry::NotifyReady() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnReady(); });
  readySeen_ = true;
}

void ListenerRegistry::NotifyError(const std::string& message) {
  Scope scope(*this);
  NotifyAll([&message](EventListener& l) { l.OnError(message); });
  errorSeen_ = true;
  // Only the latest message is kept, as a copy, because the reference belongs to the caller.
  lastError_ = message;
}

// Unlike ready and error, this event and the ones below leave no trace, so a listener added later
// does not hear of them.
void ListenerRegistry::NotifyConsentChanged() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnConsentChanged(); });
}

void ListenerRegistry::NotifyShowNotice() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnShowNotice(); });
}

void ListenerRegistry::NotifyHideNotice() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnHideNotice(); });
}

void ListenerRegistry::NotifyShowPreferences() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnShowPreferences(); });
}

void ListenerRegistry::NotifyHidePreferences() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnHidePreferences(); });
}

void ListenerRegistry::NotifyPreferencesClickSaveChoices() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnPreferencesClickSaveChoices(); });
}

void ListenerRegistry::NotifyPreferencesClickAgreeToAll() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnPreferencesClickAgreeToAll(); });
}

void ListenerRegistry::NotifyPreferencesClickDisagreeToAll() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnPreferencesClickDisagreeToAll(); });
}

void ListenerRegistry::NotifyNoticeClickAgree() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnNoticeClickAgree(); });
}

void ListenerRegistry::NotifyNoticeClickMoreInfo() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnNoticeClickMoreInfo(); });
}

void ListenerRegistry::NotifyNoticeClickDisagree() {
  Scope scope(*this);
  NotifyAll([](EventListener& l) { l.OnNoticeClickDisagree(); });
}

}  // namespace consentwrapper
