/*
 * Keeps a signal's slots on two doubly linked lists, one of slots in use in calling order and one
 * of free slots, with links packed as indices into 32-bit words. A connection takes the head of
 * the free list and joins the tail of the used list. A removal moves the slot back at once, or,
 * while a walk is running, only marks it for Sweep. Connection objects reach this state through a
 * weak pointer and a handle whose generation must match the slot's.
 */
#include "core/Signal.h"

namespace kiv {
namespace signal_detail {

std::uint32_t SignalCore::Acquire() {
  if (First(free_) == kNone) {
    const auto n = static_cast<std::uint32_t>(links_.size());
    if (n >= kMaxSlots) return kNone;
    links_.push_back(kEmptyLists);
    state_.push_back(kFree);
    GrowSlots();
    // The new slot is both first and last of the free list, so the code below takes it like a
    // reused one.
    free_ = n | (n << 10);
  }
  const std::uint32_t i = First(free_);
  const std::uint32_t next = Next(links_[i]);
  SetLow(free_, next);
  if (next == kNone) {
    SetHigh(free_, Prev(links_[i]));
  } else {
    SetHigh(links_[next], Prev(links_[i]));
  }
  SetLow(links_[i], kNone);
  SetHigh(links_[i], Last(used_));
  if (First(used_) == kNone) {
    SetLow(used_, i);
  } else {
    SetLow(links_[Last(used_)], i);
  }
  SetHigh(used_, i);
  state_[i] = kLive;
  ++live_;
  return i;
}

void SignalCore::MoveToFront(std::uint32_t i) {
  const std::uint32_t next = Next(links_[i]);
  const std::uint32_t prev = Prev(links_[i]);
  if (prev == kNone) return;  // already first
  SetLow(links_[prev], next);
  if (next != kNone) {
    SetHigh(links_[next], prev);
  } else {
    SetHigh(used_, prev);
  }
  const std::uint32_t first = First(used_);
  SetLow(links_[i], first);
  SetHigh(links_[i], kNone);
  SetHigh(links_[first], i);
  SetLow(used_, i);
}

std::uint32_t SignalCore::Remove(std::uint32_t i, bool raiseGeneration) {
  const std::uint32_t next = Next(links_[i]);
  const std::uint32_t prev = Prev(links_[i]);
  if (next != kNone) {
    SetHigh(links_[next], prev);
  } else {
    SetHigh(used_, prev);
  }
  if (prev != kNone) {
    SetLow(links_[prev], next);
  } else {
    SetLow(used_, next);
  }
  const std::uint32_t unlinked = links_[i];
  SetLow(links_[i], kNone);
  // Freed slots join the tail while Acquire takes the head, so reuse rotates through the free
  // slots and a generation takes longer to repeat.
  SetHigh(links_[i], Last(free_));
  if (Last(free_) == kNone) {
    SetLow(free_, i);
  } else {
    SetLow(links_[Last(free_)], i);
  }
  SetHigh(free_, i);
  state_[i] = kFree;
  ResetSlot(i);
  if (raiseGeneration) links_[i] += 0x100000;  // 12-bit generation, wraps from 4095 to 0
  return unlinked;
}

void SignalCore::Kill(std::uint32_t i) {
  --live_;
  if (emitting_ == 0) {
    Remove(i, true);
    return;
  }
  // The emission walks this slot's links; keep it linked and its callback alive until it ends, but
  // make its handle stale now.
  state_[i] = kDead;
  links_[i] += 0x100000;
  pending_ = true;
}

void SignalCore::Sweep() {
  pending_ = false;
  std::uint32_t i = First(used_);
  while (i != kNone) {
    // Remove rewrites the slot's links for the free list, so the next index is read first.
    const std::uint32_t next = Next(links_[i]);
    if (state_[i] == kDead) Remove(i, false);
    i = next;
  }
}

bool SignalCore::Disconnect(std::uint32_t handle) {
  if (handle == 0) return false;
  // Handle 2053 is slot 4 at generation 2: its low ten bits hold 5, less 1. An index part of 0
  // wraps to the largest value and fails the size check.
  const std::uint32_t i = (handle & 0x3ff) - 1;
  if (i >= links_.size()) return false;
  if (((handle >> 10) & 0xfff) != Generation(links_[i])) return false;
  // After 4096 reuses a generation repeats: only a live slot can be disconnected.
  if (state_[i] != kLive) return false;
  Kill(i);
  return true;
}

std::uint32_t SignalCore::DisconnectAll() {
  std::uint32_t count = 0;
  std::uint32_t i = First(used_);
  while (i != kNone) {
    const std::uint32_t next = Next(links_[i]);
    if (state_[i] == kLive) {
      Kill(i);
      ++count;
    }
    i = next;
  }
  return count;
}

}  // namespace signal_detail

void ScopedConnection::Disconnect() {
  // The locked pointer keeps the state alive through the call.
  if (std::shared_ptr<signal_detail::SignalCore> state = state_.lock()) state->Disconnect(handle_);
  signal_ = nullptr;
  state_.reset();
  handle_ = 0;
}

void ScopedConnectionList::DisconnectAll() {
  for (ScopedConnection& c : connections_) c.Disconnect();
  std::vector<ScopedConnection>().swap(connections_);
}

}  // namespace kiv
