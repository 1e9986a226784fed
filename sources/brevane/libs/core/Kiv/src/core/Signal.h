#pragma once
// Signal: a one-to-many notification. Callbacks connect to it and are called in connection order by
// Emit. Connections are value objects (ScopedConnection) holding a weak reference to the signal's
// shared state, so they can be disconnected or dropped safely after the signal is gone. Dropping a
// connection without disconnecting leaves the callback connected for the signal's whole life.
//
// Slots live in an array that never shrinks; a connection handle packs index + 1 (bits 0-9) and the
// slot's generation (bits 10-21), so a handle kept past a disconnect never matches a reused slot.
//
// Changes during an emission: a callback removed while the signal is emitting is not called
// afterwards (its slot is freed when the outermost emission ends, so a callback may disconnect
// itself); a callback connected during an emission is called in that same emission. A signal that
// dies during its own emission finishes that emission first.
//
// No lock: the users of one signal serialise connect, disconnect and emit.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kiv {
namespace signal_detail {

constexpr std::uint32_t kNone = 0x3ff;
constexpr std::uint32_t kEmptyLists = 0x000fffff;
constexpr std::uint32_t kMaxSlots = 1022;

// The argument-independent part: the two intrusive lists over the slot links, and the disconnect
// interface every signal shares.
class SignalCore {
 public:
  SignalCore() = default;
  SignalCore(const SignalCore&) = delete;
  SignalCore& operator=(const SignalCore&) = delete;
  virtual ~SignalCore() = default;

  // True when the handle named a live connection, which is then removed.
  virtual bool Disconnect(std::uint32_t handle);
  // Removes every connection; answers how many there were.
  virtual std::uint32_t DisconnectAll();

  std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(links_.size()); }
  std::uint32_t ConnectionCount() const { return live_; }

 protected:
  static std::uint32_t Next(std::uint32_t link) { return link & 0x3ff; }
  static std::uint32_t Prev(std::uint32_t link) { return (link >> 10) & 0x3ff; }
  static std::uint32_t Generation(std::uint32_t link) { return link >> 20; }
  static std::uint32_t First(std::uint32_t list) { return list & 0x3ff; }
  static std::uint32_t Last(std::uint32_t list) { return (list >> 10) & 0x3ff; }
  // Bits 0-9 and 10-19 of a link word (next, previous) or a list word (first, last).
  static void SetLow(std::uint32_t& word, std::uint32_t i) { word = (word & ~0x3ffu) | i; }
  static void SetHigh(std::uint32_t& word, std::uint32_t i) { word = (word & ~(0x3ffu << 10)) | (i << 10); }

  // Takes a free slot (growing the array when none is free) and appends it to the used list.
  // Answers the slot index, or kNone when the signal is full.
  std::uint32_t Acquire();
  // Moves a live slot to the head of the used list (a connection made at the front).
  void MoveToFront(std::uint32_t index);
  static std::uint32_t MakeHandle(std::uint32_t index, std::uint32_t link) {
    return (index + 1) | (Generation(link) << 10);
  }

  // Runs fn(index) for every live slot in connection order, including slots connected meanwhile.
  template <typename Fn>
  void Walk(Fn&& fn) {
    ++emitting_;
    for (std::uint32_t i = First(used_); i != kNone; i = Next(links_[i])) {
      if (state_[i] == kLive) fn(i);
    }
    if (--emitting_ == 0 && pending_) Sweep();
  }

  virtual void GrowSlots() = 0;                     // appends one empty callback
  virtual void ResetSlot(std::uint32_t index) = 0;  // destroys the slot's callback

  std::vector<std::uint32_t> links_;
  enum SlotState : std::uint8_t { kFree, kLive, kDead };  // dead: removed while emitting, not freed yet
  std::vector<std::uint8_t> state_;
  std::uint32_t used_ = kEmptyLists;
  std::uint32_t free_ = kEmptyLists;
  std::uint32_t live_ = 0;
  std::uint32_t emitting_ = 0;
  bool pending_ = false;

 private:
  // Unlinks a slot from the used list and frees it (raising its generation when asked); answers its
  // link word as it was when unlinked.
  std::uint32_t Remove(std::uint32_t index, bool raiseGeneration);
  // Called to end a live connection: at once outside emissions, deferred during them.
  void Kill(std::uint32_t index);
  void Sweep();
};

template <typename... Args>
class SlotTable final : public SignalCore {
 public:
  using Callback = std::function<void(Args...)>;

  ~SlotTable() override {
    for (std::size_t i = callbacks_.size(); i-- > 0;) callbacks_[i] = nullptr;
  }

  std::uint32_t Connect(Callback callback, bool atFront = false) {
    const std::uint32_t i = Acquire();
    if (i == kNone) return 0;
    callbacks_[i] = std::move(callback);
    if (atFront) MoveToFront(i);
    return MakeHandle(i, links_[i]);
  }

  template <typename... CallArgs>
  void Emit(CallArgs&&... args) {
    // The deque keeps every callback in place while connections made during the emission grow it,
    // and removed callbacks are only destroyed once the emission is over.
    Walk([&](std::uint32_t i) {
      if (callbacks_[i]) callbacks_[i](args...);
    });
  }

 private:
  void GrowSlots() override { callbacks_.emplace_back(); }
  void ResetSlot(std::uint32_t index) override { callbacks_[index] = nullptr; }

  std::deque<Callback> callbacks_;
};

}  // namespace signal_detail

// A connection: the signal (not owned), a weak reference to its shared state and the handle.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(signal_detail::SignalCore* signal, std::weak_ptr<signal_detail::SignalCore> state,
                   std::uint32_t handle)
      : signal_(signal), state_(std::move(state)), handle_(handle) {}

  // Disconnects when the signal still lives; in every case the connection is cleared afterwards.
  void Disconnect();
  bool IsConnected() const { return handle_ != 0 && !state_.expired(); }
  std::uint32_t Handle() const { return handle_; }

 private:
  signal_detail::SignalCore* signal_ = nullptr;
  std::weak_ptr<signal_detail::SignalCore> state_;
  std::uint32_t handle_ = 0;
};

// The connections of one listener, disconnected together (by DisconnectAll or by destruction).
class ScopedConnectionList {
 public:
  ScopedConnectionList() = default;
  ScopedConnectionList(const ScopedConnectionList&) = delete;
  ScopedConnectionList& operator=(const ScopedConnectionList&) = delete;
  ~ScopedConnectionList() { DisconnectAll(); }

  void Add(const ScopedConnection& connection) { connections_.push_back(connection); }
  ScopedConnectionList& operator+=(const ScopedConnection& connection) {
    Add(connection);
    return *this;
  }
  // Disconnects every connection in order, then frees the array.
  void DisconnectAll();
  std::size_t Size() const { return connections_.size(); }

 private:
  std::vector<ScopedConnection> connections_;
};

// The signal an owner publishes. Its slot table is held through a shared owner so connections can
// refer to it weakly; the signal itself is an ordinary member of its owner.
template <typename... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  Signal() : table_(std::make_shared<signal_detail::SlotTable<Args...>>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Adds a callback; the handle of the connection is 0 when the signal is full (1022 connections).
  ScopedConnection Connect(Callback callback) {
    const std::uint32_t handle = table_->Connect(std::move(callback));
    return ScopedConnection(table_.get(), table_, handle);
  }
  // Adds a callback that runs before every callback connected so far. Connected during an
  // emission, it is not called in that emission.
  ScopedConnection ConnectFront(Callback callback) {
    const std::uint32_t handle = table_->Connect(std::move(callback), true);
    return ScopedConnection(table_.get(), table_, handle);
  }
  // Calls every connected callback in connection order.
  template <typename... CallArgs>
  void Emit(CallArgs&&... args) const {
    std::shared_ptr<signal_detail::SlotTable<Args...>> keep = table_;  // survives its owner's death
    keep->Emit(std::forward<CallArgs>(args)...);
  }
  bool Disconnect(std::uint32_t handle) { return table_->Disconnect(handle); }
  std::uint32_t DisconnectAll() { return table_->DisconnectAll(); }
  std::uint32_t ConnectionCount() const { return table_->ConnectionCount(); }
  std::uint32_t SlotCount() const { return table_->SlotCount(); }

 private:
  std::shared_ptr<signal_detail::SlotTable<Args...>> table_;
};

}  // namespace kiv
