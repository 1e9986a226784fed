/*
 * Copies a source and its three times into a new entry at the back of the given queue.
 */
#include "GameStates/PopUps/NotificationQueue.h"

namespace {
std::uint32_t g_nextId = 0;
}  // namespace

void NotificationQueue::Push(NotificationQueue& queue, const NotificationSource& source, std::uint32_t showMs,
                             std::uint32_t fadeInMs, std::uint32_t fadeOutMs) {
  NotificationEntry entry;
  // The counter is unsigned, so after 4294967295 it wraps to 0 instead of overflowing.
  entry.id = g_nextId++;
  entry.widget = source.widget;
  entry.settings = source.settings;
  entry.texts = source.texts;
  entry.showMs = showMs;
  entry.fadeInMs = fadeInMs;
  entry.fadeOutMs = fadeOutMs;
  queue.entries_.push_back(std::move(entry));
}
