/*
 * Packs rectangles into a page by cutting up its free space. An insertion walks down from the
 * given node: a split node tries its second child by recursion and then goes on into the first,
 * while a leaf places the rectangle at the top left of area A, or is split first so that one child
 * can take it. A failed insertion leaves the tree as it was.
 */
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
      // Copies, since split resets the optionals they come from. A and B share the lower right
      // corner: the area that takes the rectangle keeps it and the other is cut back.
      const PreRenderRect a = *n.freeA, b = *n.freeB;
      // Cuts the node into two leaves and goes on in the one that takes the rectangle.
      auto split = [&](const PreRenderRect& first, const PreRenderRect& second, bool intoSecond) {
        n.first = PreRenderTreeNode::Leaf(first);
        n.second = PreRenderTreeNode::Leaf(second);
        n.freeA.reset();
        n.freeB.reset();
        at = intoSecond ? n.second.get() : n.first.get();
      };
      if (b.Holds(w, h)) {
        split(PreRenderRect{a.x0, a.y0, a.x1, b.y0}, b, true);
      } else if (a.Holds(w, h)) {
        split(a, PreRenderRect{b.x0, b.y0, a.x0, b.y1}, false);
      } else {
        return std::nullopt;
      }
      continue;
    }
    PreRenderRect& a = *n.freeA;
    if (!a.Holds(w, h)) return std::nullopt;
    const PreRenderRect placed{a.x0, a.y0, a.x0 + w, a.y0 + h};
    const bool fullWidth = w == n.rect.Width(), fullHeight = h == n.rect.Height();
    if (fullWidth && fullHeight) {
      n.freeA.reset();
    } else if (fullWidth) {
      a.y0 += h;
    } else if (fullHeight) {
      a.x0 += w;
    } else {
      n.freeB = PreRenderRect{a.x0, a.y0 + h, a.x1, a.y1};
      a.x0 += w;
    }
    return placed;
  }
}

// The node's own free areas are not restored, so one that had been split takes nothing more.
void PreRenderTree_Free(PreRenderTreeNode& node) {
  node.first.reset();
  node.second.reset();
}
