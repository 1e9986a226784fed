#pragma once
// The guillotine packer of the icon pages. A node covers a rectangle; a leaf keeps up to two free
// areas (A, and B below a placed rectangle); a node split for an insertion has two children and no
// free areas.
#include <cstdint>
#include <memory>
#include <optional>

struct PreRenderRect {
  std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  std::uint32_t Width() const { return x1 - x0; }
  std::uint32_t Height() const { return y1 - y0; }
  // Whether a w x h rectangle fits inside.
  bool Holds(std::uint32_t w, std::uint32_t h) const { return Width() >= w && Height() >= h; }
  bool operator==(const PreRenderRect&) const = default;
};

struct PreRenderTreeNode {
  PreRenderRect rect;
  std::unique_ptr<PreRenderTreeNode> first, second;  // both or neither
  std::optional<PreRenderRect> freeA, freeB;

  // A leaf over the rectangle with A = the rectangle.
  static std::unique_ptr<PreRenderTreeNode> Leaf(const PreRenderRect& rect);
};

// Places a w x h rectangle in the tree below `node`; nothing when it does not fit.
std::optional<PreRenderRect> PreRenderTree_Insert(PreRenderTreeNode& node, std::uint32_t w, std::uint32_t h);
// Drops the children of a node (the whole tree below it).
void PreRenderTree_Free(PreRenderTreeNode& node);
