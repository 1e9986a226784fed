#pragma once
// DeferredCallbacks: calls that any thread hands to the main thread. Each entry is a callback with
// its context pointer, two integers and a text; the frame drains the queue once, running every
// entry in the order it was posted, with the lock released around each call so that a callback may
// post again (the same drain runs what it posts).
#include <cstdint>
#include <deque>
#include <string>

#include "vtwebtools/Mutex.h"

class DeferredCallbacks {
 public:
  using Callback = void (*)(std::int32_t first, const std::string& text, std::int32_t second, void* context);

  DeferredCallbacks() = default;
  DeferredCallbacks(const DeferredCallbacks&) = delete;
  DeferredCallbacks& operator=(const DeferredCallbacks&) = delete;

  // The process-wide queue, made during static initialisation and alive for the whole run.
  static DeferredCallbacks& Instance();

  // Appends an entry (any thread). A null callback is ignored.
  void Post(Callback callback, void* context, std::int32_t first, std::string text, std::int32_t second);
  // Runs every queued entry, including the ones posted while it runs (main thread).
  void Drain();
  // Entries posted and not yet run to their end.
  std::int32_t Outstanding();

 private:
  struct Entry {
    Callback callback = nullptr;
    void* context = nullptr;
    std::int32_t first = 0;
    std::string text;
    std::int32_t second = 0;
  };

  vtwebtools::Mutex mutex_;
  std::deque<Entry> queue_;
  std::int32_t outstanding_ = 0;
};
