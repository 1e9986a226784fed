#include "PreRender/PreRenderTree.h"

std::unique_ptr<PreRenderTreeNode> PreRenderTreeNode::Leaf(const PreRenderRect& rect) {
  auto node = std::make_unique<PreRenderTreeNode>();
  node->rect = rect;
  node->freeA = rect;
  return node;
}

std::optional<PreRenderRect> PreRenderTree_Insert(PreRenderTreeNode& node, std::uint32_t w, std::uint32_t h) {
  PreRenderTreeNode* at = &node;
  // Splitting descends into one child; only a split node tries both, so recursion is needed there
  // alone.
  for (;;) {
    PreRenderTreeNode& n = *at;
    if (!n.freeA) {
      if (!n.first || !n.second) return std::nullopt;
      if (auto placed = PreRenderTree_Insert(*n.second, w, h)) return placed;
      at = n.first.get();
      continue;
    }
    if (n.freeB) {
      const PreRenderRect a = *n.freeA, b = *n.freeB;
      if (b.Holds(w, h)) {
        n.second = PreRenderTreeNode::Leaf(b);
        n.first = PreRenderTreeNode::Leaf(PreRenderRect{a.x0, a.y0, a.x1, b.y0});
        n.freeA.reset();
        n.freeB.reset();
        at = n.second.get();
        continue;
      }
      if (a.Holds(w, h)) {
        n.first = PreRenderTreeNode::Leaf(a);
        n.second = PreRenderTreeNode::Leaf(PreRenderRect{b.x0, b.y0, a.x0, b.y1});
        n.freeA.reset();
        n.freeB.reset();
        at = n.first.get();
        continue;
      }
      return std::nullopt;
    }
    PreRenderRect& a = *n.freeA;
    if (!a.Holds(w, h)) return std::nullopt;
    const PreRenderRect placed{a.x0, a.y0, a.x0 + w, a.y0 + h};
    const bool full_width = w == n.rect.Width(), full_height = h == n.rect.Height();
    if (full_width && full_height) {
      n.freeA.reset();
    } else if (full_width) {
      a.y0 += h;
    } else if (full_height) {
      a.x0 += w;
    } else {
      n.freeB = PreRenderRect{a.x0, a.y0 + h, a.x1, a.y1};
      a.x0 += w;
    }
    return placed;
  }
}

void PreRenderTree_Free(PreRenderTreeNode& node) {
  node.first.reset();
  node.second.reset();
}
