#pragma once
// EntityList: a list of object pointers that may change while it is walked. The level keeps its
// update, render, physics-client and shadow lists in it, and compound entities their children.
//
// Add puts an entry into a pending array; Remove nulls the node that holds the entry (or erases it
// from the pending array). A walk begins with a flush: null nodes are freed and the pending entries
// are linked in, each before the first node for which the order predicate (new, existing) is true,
// or at the end. During the walk null nodes are skipped, so a removal takes effect at once and an
// addition at the next walk. A walk started inside another walk of the same list neither frees
// nodes nor links pending entries (the outer walk still stands on a node); its entries wait for the
// next outermost walk.
//
// The nodes sit in one array: nothing is inserted into it during a walk, so a walk's place stays on
// its node, and a frame's walk over thousands of entries reads them in order.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

template <class T>
class EntityList {
 public:
  // (new entry, existing entry) -> link the new one before the existing one.
  using OrderPredicate = std::function<bool(const T* added, const T* existing)>;

  EntityList() = default;
  explicit EntityList(OrderPredicate predicate) : orderPredicate_(std::move(predicate)) {}
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  // Appends to the pending entries; the next walk links it in.
  void Add(T* entry) { pending_.push_back(entry); }

  // The first pending match is erased, else the first node that holds the entry is nulled. False
  // when the entry is in neither.
  bool Remove(const T* entry) {
    auto p = std::find(pending_.begin(), pending_.end(), entry);
    if (p != pending_.end()) {
      pending_.erase(p);
      return true;
    }
    if (!entry) return false;
    for (T*& slot : nodes_) {
      if (slot == entry) {
        slot = nullptr;
        dirty_ = true;
        return true;
      }
    }
    return false;
  }

  bool Contains(const T* entry) const {
    if (!entry) return false;
    return std::find(pending_.begin(), pending_.end(), entry) != pending_.end() ||
           std::find(nodes_.begin(), nodes_.end(), entry) != nodes_.end();
  }

  // Frees the null nodes and links the pending entries in (nothing inside a walk).
  void Flush() {
    if (walking_ > 0) return;
    if (dirty_) {
      std::erase(nodes_, nullptr);
      dirty_ = false;
    }
    if (pending_.empty()) return;
    if (!orderPredicate_) {
      nodes_.insert(nodes_.end(), pending_.begin(), pending_.end());
    } else {
      for (T* entry : pending_) {
        const auto at = std::find_if(nodes_.begin(), nodes_.end(),
                                     [&](const T* existing) { return orderPredicate_(entry, existing); });
        nodes_.insert(at, entry);
      }
    }
    pending_.clear();
  }

  // Flushes, then calls visit(entry) for every entry that is not null when it is reached.
  template <class Visit>
  void ForEach(Visit&& visit) {
    Flush();
    ++walking_;
    // Inside a walk the array neither grows nor moves (additions wait in the pending array, removals
    // and a Clear only null nodes), so its bounds are read once.
    T* const* const end = nodes_.data() + nodes_.size();
    for (T* const* node = nodes_.data(); node != end; ++node) {
      if (T* entry = *node) visit(entry);
    }
    --walking_;
  }

  // Empties the list, pending entries included (not during a walk: the nodes are nulled then).
  void Clear() {
    pending_.clear();
    if (walking_ > 0) {
      for (T*& slot : nodes_) slot = nullptr;
      dirty_ = !nodes_.empty();
      return;
    }
    nodes_.clear();
    dirty_ = false;
  }

  // The entries after a flush, in walk order (a copy: the list may change while the caller uses it).
  std::vector<T*> Entries() {
    Flush();
    std::vector<T*> out;
    for (T* entry : nodes_)
      if (entry) out.push_back(entry);
    return out;
  }

  // The last entry after a flush; null when the list is empty.
  T* Back() {
    Flush();
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
      if (*it) return *it;
    return nullptr;
  }

  // Nodes (null ones included) plus pending entries.
  std::size_t Count() const { return nodes_.size() + pending_.size(); }
  std::size_t PendingCount() const { return pending_.size(); }
  bool IsDirty() const { return dirty_; }
  // The entries that are neither null nor pending.
  std::size_t LiveCount() const {
    return static_cast<std::size_t>(std::count_if(nodes_.begin(), nodes_.end(), [](const T* e) { return e; }));
  }

 private:
  std::vector<T*> nodes_;
  std::vector<T*> pending_;
  OrderPredicate orderPredicate_;
  bool dirty_ = false;
  int walking_ = 0;
};
