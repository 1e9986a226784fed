#pragma once
// A registry of the scene project: the nodes of one kind (entities, folders, groups, movies or
// table nodes) in registration order, each with flags that say whether it can be found by its
// instance id, by its name or both. The registry never owns its nodes.
//
// Lookups scan the entries from the newest while the registry holds fewer than 64; from 64 on, the
// first lookup builds a hash index (by name, or by id), which is then kept up to date until the
// registry is cleared, also while the registry shrinks below 64 again (the scan is used then). An
// index is built from the entries in registration order and keeps the first node of each name;
// later additions replace the entry of their name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
  static constexpr std::size_t kIndexFrom = 64;

  // A null node is ignored.
  void Add(Node* node, std::uint32_t flags) {
    if (!node) return;
    entries_.push_back(Entry{node, flags});
    if ((flags & RegisterByName) && names_ && !node->GetName().IsNull()) (*names_)[node->GetName()] = node;
    if ((flags & RegisterById) && ids_ && node->GetInstanceId() != 0) (*ids_)[node->GetInstanceId()] = node;
  }

  // Takes out the first entry of the node (later entries move up).
  void Remove(const Node* node) { RemoveAll(std::unordered_set<const Node*>{node}); }
  // Takes out the first entry of each of the nodes, in one pass. When the name index pointed at a
  // node that goes, it then points at the newest remaining node of that name, if there is one.
  void RemoveAll(std::unordered_set<const Node*> nodes) {
    if (nodes.empty()) return;
    std::unordered_set<kiv::String> lostNames;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry entry = entries_[i];
      auto doomed = nodes.find(entry.node);
      if (doomed == nodes.end()) {
        entries_[kept++] = entry;
        continue;
      }
      nodes.erase(doomed);
      const kiv::String& name = entry.node->GetName();
      if (names_ && !name.IsNull()) {
        auto it = names_->find(name);
        if (it != names_->end() && it->second == entry.node) {
          names_->erase(it);
          lostNames.insert(name);
        }
      }
      if (ids_) {
        auto it = ids_->find(entry.node->GetInstanceId());
        if (it != ids_->end() && it->second == entry.node) ids_->erase(it);
      }
    }
    entries_.resize(kept);
    for (auto it = entries_.rbegin(); it != entries_.rend() && !lostNames.empty(); ++it) {
      if (!(it->flags & RegisterByName)) continue;
      auto lost = lostNames.find(it->node->GetName());
      if (lost == lostNames.end()) continue;
      (*names_)[*lost] = it->node;
      lostNames.erase(lost);
    }
  }

  // Empties the registry and discards both indexes.
  void Clear() {
    entries_.clear();
    names_.reset();
    ids_.reset();
  }

  // The node of that name among the entries found by name; null for a null name.
  Node* FindByName(const kiv::String& name) const {
    if (name.IsNull() || entries_.empty()) return nullptr;
    if (entries_.size() < kIndexFrom) {
      for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if ((it->flags & RegisterByName) && it->node->GetName() == name) return it->node;
      }
      return nullptr;
    }
    if (!names_) {
      names_ = std::make_unique<std::unordered_map<kiv::String, Node*>>();
      for (const Entry& entry : entries_) {
        if ((entry.flags & RegisterByName) && !entry.node->GetName().IsNull())
          names_->emplace(entry.node->GetName(), entry.node);
      }
    }
    auto it = names_->find(name);
    return it != names_->end() ? it->second : nullptr;
  }

  // The node with that instance id among the entries found by id; null for id 0.
  Node* FindById(std::uint32_t id) const {
    if (id == 0 || entries_.empty()) return nullptr;
    if (entries_.size() < kIndexFrom) {
      for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if ((it->flags & RegisterById) && it->node->GetInstanceId() == id) return it->node;
      }
      return nullptr;
    }
    if (!ids_) {
      ids_ = std::make_unique<std::unordered_map<std::uint32_t, Node*>>();
      for (const Entry& entry : entries_) {
        if ((entry.flags & RegisterById) && entry.node->GetInstanceId() != 0)
          ids_->emplace(entry.node->GetInstanceId(), entry.node);
      }
    }
    auto it = ids_->find(id);
    return it != ids_->end() ? it->second : nullptr;
  }

  std::size_t Size() const { return entries_.size(); }
  const Entry& At(std::size_t i) const { return entries_[i]; }
  bool HasNameIndex() const { return names_ != nullptr; }
  bool HasIdIndex() const { return ids_ != nullptr; }

 private:
  std::vector<Entry> entries_;
  // Built on the first lookup of their kind that finds 64 or more entries.
  mutable std::unique_ptr<std::unordered_map<kiv::String, Node*>> names_;
  mutable std::unique_ptr<std::unordered_map<std::uint32_t, Node*>> ids_;
};

}  // namespace mirel
