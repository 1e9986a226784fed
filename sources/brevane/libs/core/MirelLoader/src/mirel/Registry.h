#pragma once
// A registry of the scene project: the nodes of one kind (entities, for example) in registration
// order, each with flags that say whether it can be found by its instance id, by its name or both.
// The registry never owns its nodes.
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace mirel {

enum RegistryFlags : std::uint32_t {
  RegisterById = 1,
  RegisterByName = 2,
};

template <class Node>
class Registry {
 public:
  struct Entry {
    Node* node;
    std::uint32_t flags;
  };

  // A null node is ignored.
  void Add(Node* node, std::uint32_t flags) {
    if (node) entries_.push_back(Entry{node, flags});
  }
  // Takes out the first entry of the node (later entries move up).
  void Remove(const Node* node) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->node == node) {
        entries_.erase(it);
        return;
      }
    }
  }
  void Clear() { entries_.clear(); }

  // The newest node of that name among the entries found by name; null for a null name.
  Node* FindByName(const kiv::String& name) const {
    if (name.IsNull()) return nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((it->flags & RegisterByName) && it->node->GetName() == name) return it->node;
    }
    return nullptr;
  }

  std::size_t Size() const { return entries_.size(); }
  const Entry& At(std::size_t i) const { return entries_[i]; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace mirel
