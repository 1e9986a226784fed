/*
 * Searches, links and walks a binary tree whose nodes carry parent pointers, so neither iteration
 * nor rebalancing needs a stack. Set goes through FindSlot, and on a miss hands the empty link to
 * Link, which hangs a red node there and lets FixAfterInsert restore the colour rules: no red node
 * has a red child, and every path down passes equally many black nodes. This keeps searches
 * logarithmic.
 */
#include "core/StringMap.h"

#include <vector>

namespace kiv {

// Descends by link address rather than by node, so an insertion writes the root link and a child
// link the same way.
StringMapNode** StringMap::FindSlot(StringMap& map, StringMapNode*& parent, const String& key) {
  parent = nullptr;
  StringMapNode** slot = &map.root_;
  while (*slot) {
    const int c = String::Compare(key, (*slot)->key);
    if (c == 0) return slot;
    parent = *slot;
    slot = c < 0 ? &(*slot)->left : &(*slot)->right;
  }
  return slot;
}

void StringMap::FreeTree(StringMap& map, StringMapNode* root) {
  if (!root) return;
  // Detach the subtree from its parent (or the map) first.
  if (root->parent) {
    (root->parent->left == root ? root->parent->left : root->parent->right) = nullptr;
  } else if (map.root_ == root) {
    map.root_ = nullptr;
  }
  // Iterative post-order: children before their parent, no recursion depth from data.
  std::vector<StringMapNode*> stack{root};
  while (!stack.empty()) {
    StringMapNode* n = stack.back();
    // Each link is cleared as its child is pushed, so the node looks childless when it is back on
    // top and can be deleted.
    if (n->left) {
      stack.push_back(n->left);
      n->left = nullptr;
      continue;
    }
    if (n->right) {
      stack.push_back(n->right);
      n->right = nullptr;
      continue;
    }
    stack.pop_back();
    delete n;
    --map.size_;
  }
}

// The slot must be used before any other insertion, because rotations change which link holds
// which node. The nodes themselves stay put, so the returned pointer outlasts later insertions.
StringMapNode* StringMap::Link(StringMapNode** slot, StringMapNode* parent, const String& key, std::int32_t value) {
  auto* node = new StringMapNode;
  node->key = key;
  node->value = value;
  node->parent = parent;
  *slot = node;
  ++size_;
  FixAfterInsert(node);
  return node;
}

void StringMap::Set(const String& key, std::int32_t value) {
  StringMapNode* parent;
  StringMapNode** slot = FindSlot(*this, parent, key);
  if (*slot)
    (*slot)->value = value;
  else
    Link(slot, parent, key, value);
}

StringMapNode* StringMap::Find(const String& key) {
  StringMapNode* parent;
  return *FindSlot(*this, parent, key);
}

StringMapNode* StringMap::First() const {
  StringMapNode* n = root_;
  while (n && n->left) n = n->left;
  return n;
}

StringMapNode* StringMap::Next(StringMapNode* node) {
  if (node->right) {
    node = node->right;
    while (node->left) node = node->left;
    return node;
  }
  while (node->parent && node->parent->right == node) node = node->parent;
  // The climb ended at a left child or the root, so this is the next larger key, or null after the
  // last.
  return node->parent;
}

void StringMap::RotateLeft(StringMapNode* x) {
  StringMapNode* y = x->right;
  x->right = y->left;
  if (y->left) y->left->parent = x;
  y->parent = x->parent;
  if (!x->parent)
    root_ = y;
  else if (x == x->parent->left)
    x->parent->left = y;
  else
    x->parent->right = y;
  y->left = x;
  x->parent = y;
}

void StringMap::RotateRight(StringMapNode* x) {
  StringMapNode* y = x->left;
  x->left = y->right;
  if (y->right) y->right->parent = x;
  y->parent = x->parent;
  if (!x->parent)
    root_ = y;
  else if (x == x->parent->right)
    x->parent->right = y;
  else
    x->parent->left = y;
  y->right = x;
  x->parent = y;
}

void StringMap::FixAfterInsert(StringMapNode* z) {
  while (z->parent && z->parent->red) {
    StringMapNode* p = z->parent;
    StringMapNode* g = p->parent;  // exists: a red node is never the root
    if (p == g->left) {
      StringMapNode* u = g->right;
      if (u && u->red) {
        p->red = u->red = false;
        g->red = true;
        z = g;
        continue;
      }
      // An inner grandchild is turned outward first; rotating g alone would leave the two red
      // nodes adjacent.
      if (z == p->right) {
        z = p;
        RotateLeft(z);
        p = z->parent;
      }
      p->red = false;
      g->red = true;
      RotateRight(g);
    } else {
      StringMapNode* u = g->left;
      if (u && u->red) {
        p->red = u->red = false;
        g->red = true;
        z = g;
        continue;
      }
      if (z == p->left) {
        z = p;
        RotateRight(z);
        p = z->parent;
      }
      // Inserting a, b, c in order ends here: b turns black, a turns red, and the rotation puts b
      // above both.
      p->red = false;
      g->red = true;
      RotateLeft(g);
    }
  }
  root_->red = false;
}

}  // namespace kiv
