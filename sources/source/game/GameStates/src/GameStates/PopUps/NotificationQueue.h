#pragma once
// NotificationQueue: the in-level notifications waiting to be shown (an achievement reached, ...),
// oldest first. Push appends an entry made from its source: the source's widget (shared), its
// settings and four texts, and the show, fade-in and fade-out times; its state and timer start
// cleared. Every entry gets the next id of one process-wide counter (0 first).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"

class Widget;

// What a notification is made from.
struct NotificationSource {
  std::shared_ptr<Widget> widget;
  // The source's settings block, copied as it is.
  std::array<std::int32_t, 4> settings{};
  std::array<kiv::String, 4> texts;
};

struct NotificationEntry {
  std::uint32_t id = 0;
  std::shared_ptr<Widget> widget;
  std::array<std::int32_t, 4> settings{};
  std::array<kiv::String, 4> texts;
  std::uint32_t showMs = 0;
  std::uint32_t fadeInMs = 0;
  std::uint32_t fadeOutMs = 0;
  std::int32_t state = 0;
  std::uint32_t timerMs = 0;
};

class NotificationQueue {
 public:
  static void Push(NotificationQueue& queue, const NotificationSource& source, std::uint32_t showMs,
                   std::uint32_t fadeInMs, std::uint32_t fadeOutMs);

  const std::vector<NotificationEntry>& Entries() const { return entries_; }

 private:
  std::vector<NotificationEntry> entries_;
};
