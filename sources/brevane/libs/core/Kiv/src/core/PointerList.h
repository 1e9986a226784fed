#pragma once
// kiv::PointerList: the storage rules that the engine's and the game's listener lists share.
// A pointer is in the list at most once. A removal during a pass over the list nulls the slot and
// marks the list; the outermost pass drops the null slots when it ends, so a listener may remove
// itself or another one while being called. Pointers added during a pass are not visited by it.
// Not locked: one thread adds, removes and walks.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace kiv {

template <class T>
class PointerList {
 public:
  // Appends when absent; false for null or a pointer already listed.
  bool Add(T* p) {
    if (!p || std::find(slots_.begin(), slots_.end(), p) != slots_.end()) return false;
    slots_.push_back(p);
    return true;
  }

  // False when p is not listed. During a pass the slot becomes null until the pass ends.
  bool Remove(T* p) {
    if (!p) return false;
    auto it = std::find(slots_.begin(), slots_.end(), p);
    if (it == slots_.end()) return false;
    if (iterating_) {
      *it = nullptr;
      needsCompaction_ = true;
    } else {
      slots_.erase(it);
    }
    return true;
  }

  // Calls visit(p) for every non-null pointer listed when the pass starts, in list order.
  template <class Visit>
  void ForEach(Visit&& visit) {
    // A nested pass must not compact under the outer one.
    const bool outermost = !iterating_;
    iterating_ = true;
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (T* p = slots_[i]) visit(p);
    }
    if (outermost) {
      iterating_ = false;
      Compact();
    }
  }

  // Drops the null slots left by removals during a pass.
  void Compact() {
    if (!needsCompaction_) return;
    std::erase(slots_, nullptr);
    needsCompaction_ = false;
  }

  bool Contains(const T* p) const { return p && std::find(slots_.begin(), slots_.end(), p) != slots_.end(); }
  std::size_t Size() const { return slots_.size(); }
  const std::vector<T*>& Elements() const { return slots_; }

 private:
  std::vector<T*> slots_;
  bool needsCompaction_ = false;
  bool iterating_ = false;
};

}  // namespace kiv
