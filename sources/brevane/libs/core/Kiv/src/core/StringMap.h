#pragma once
// An ordered map from kiv::String to int32, kept as a red-black tree. Keys are ordered byte by byte
// with A-Z folded to a-z, and keys that share one canonical string entry (they differ only in ASCII
// case) are equal.
//
// The two-step form (FindSlot, then Link at the slot) lets a caller look a key up and insert it
// without searching twice:
//
//   kiv::StringMapNode* parent;
//   kiv::StringMapNode** slot = kiv::StringMap::FindSlot(map, parent, key);
//   if (*slot) (*slot)->value = index; else map.Link(slot, parent, key, index);
#include <cstddef>
#include <cstdint>

#include "core/KivString.h"

namespace kiv {

struct StringMapNode {
  StringMapNode* left = nullptr;
  StringMapNode* right = nullptr;
  StringMapNode* parent = nullptr;
  bool red = true;
  String key;
  std::int32_t value = 0;
};

class StringMap {
 public:
  StringMap() = default;
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;
  ~StringMap() { Clear(); }

  // The child-link slot where the key's node is (non-null *slot) or would be linked; the node that
  // owns the slot comes back through parent (null for the root slot).
  static StringMapNode** FindSlot(StringMap& map, StringMapNode*& parent, const String& key);
  // Frees every node below and including root, children first. Freeing the map's own root empties it.
  static void FreeTree(StringMap& map, StringMapNode* root);

  // Links a new node at a slot found by FindSlot (which must be empty) and rebalances.
  StringMapNode* Link(StringMapNode** slot, StringMapNode* parent, const String& key, std::int32_t value);
  // Sets the key's value, inserting it when absent.
  void Set(const String& key, std::int32_t value);
  // The key's node, or null.
  StringMapNode* Find(const String& key);
  void Clear() { FreeTree(*this, root_); }

  std::size_t Size() const { return size_; }
  StringMapNode* Root() const { return root_; }
  // In-order walk.
  StringMapNode* First() const;
  static StringMapNode* Next(StringMapNode* node);

 private:
  void RotateLeft(StringMapNode* x);
  void RotateRight(StringMapNode* x);
  void FixAfterInsert(StringMapNode* z);

  StringMapNode* root_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kiv
