#pragma once
// WidgetContainer: the widget that owns children. It keeps them in child order, finds them by name
// and path, draws them in render-layer order (optionally clipped to its rectangle), passes touches
// to them and runs the layout machinery: a stale flag, a bounded relayout loop, margins in two
// units, spacing and a box layout along one axis that shares space by stretch factors within the
// children's limits.
//
// A plain container does not move its children; the box, stack, grid, scroll, page and cover-flow
// containers place them by overriding Layout and calling the helpers here. Layout runs lazily from
// Update and Render, never inside a setter.
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/Widgets/Margins.h"
#include "WickLoader/Widgets/Widget.h"
#include "text/Locale.h"
#include "core/SmallVector.h"

class WidgetContainer : public Widget {
  DECLARE_TYPE_IDENTITY(WidgetContainer, "WidgetContainer", Widget)

 public:
  enum InsertMode : std::int32_t { InsertBefore = 0, Replace = 1, InsertAfter = 2 };
  // Normalised stretch factors; up to 512 children need no allocation.
  using WeightBuffer = kiv::video::SmallVector<float, 512>;
  // Relayout passes of one UpdateLayout at most: a container that keeps dirtying itself stops.
  static constexpr int kMaxLayoutPasses = 51;

  WidgetContainer();
  // Detaches every child.
  ~WidgetContainer() override;

  virtual void SetMargins(const Margins& margins);
  virtual void SetSpacing(float spacing);
  virtual void SetLocalizeLayout(bool on);
  virtual Vec2 GetChildrenMinSize() const;
  virtual std::uint32_t GetChildCount() const;
  // Null for an index at or past the count.
  virtual std::shared_ptr<Widget> GetChildAt(std::uint32_t index) const;
  // Index of that very object, -1 when absent.
  virtual std::int32_t IndexOfChild(const std::shared_ptr<Widget>& child) const;
  // Index of the first child with the name (ASCII case ignored), -1 when absent.
  virtual std::int32_t IndexOfChildByName(const kiv::String& name) const;
  virtual std::shared_ptr<Widget> FindChild(const kiv::String& name) const;
  // Depth first, pre-order: a child of the name, else the descendants of each container child.
  virtual std::shared_ptr<Widget> FindDescendant(const kiv::String& name) const;
  // Child by child through containers; null when a component is missing or a non-container stands
  // before the last component, and for an empty path.
  virtual std::shared_ptr<Widget> FindByPath(const std::vector<kiv::String>& components) const;
  // Appends; see InsertChild.
  virtual std::int32_t AddChild(std::shared_ptr<Widget> child);
  // Inserts and answers the child's new index, or -1 when refused (a null child, a name a child
  // already has, an index out of range for InsertBefore or Replace, the container itself or one of
  // its ancestors, or a child whose container will not give it up). A refused insert changes
  // nothing. A child of another container moves here.
  virtual std::int32_t InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode);
  virtual void RemoveChild(const std::shared_ptr<Widget>& child);
  // Nothing for an index at or past the count.
  virtual void RemoveChildAt(std::uint32_t index);
  virtual void RemoveAllChildren();
  virtual void SetClipChildrenEvents(bool on);
  virtual bool GetClipChildrenEvents() const;
  virtual void OnChildRenamed(const std::shared_ptr<Widget>& child);
  // Clears the stale flag; a plain container places nothing.
  virtual void Layout();
  // The box layout along y (vertical) or x. It places nothing again when it settled last time and
  // nothing it reads has changed since, beyond a child's minimum that no share ever came down to:
  // a new layout would then make the very same sizes and positions.
  virtual void LayoutChildren(bool vertical);
  // Clamped to the maximum; a change re-clamps the size and asks for layout.
  virtual void SetChildrenMinSize(Vec2 size);
  virtual void SetLayoutDirty();
  // Where the children's positions start, in global layout units.
  virtual Vec2 GetChildOrigin() const;

  void SetSize(Vec2 size) override;
  float GetWidthForHeight(float height) override;
  float GetHeightForWidth(float width) override;
  Vec2 GetMinSize() const override;
  void HandlePointerEvent(PointerEvent& event) override;
  void OnNotify(void* message) override;
  void Update(std::uint32_t ms) override;
  void Render(kiv::video::Painter& painter, std::uint32_t ms) override;
  void DebugRender(kiv::video::Painter& painter) override;
  std::shared_ptr<Widget> Clone() const override;
  void UpdateLayout(bool force) override;
  void RequestLayout() override;

  // Copies the base fields and the container settings, then replaces the children by clones of the
  // other container's children. The remembered locale is not copied.
  void CopyFrom(const WidgetContainer& other);
  // The children ordered by render layer (rebuilt when stale; equal layers in no fixed order).
  const std::vector<std::shared_ptr<Widget>>& GetSortedChildren();
  void MarkSortedStale() { sortedStale_ = 1; }
  float SumStretchFactors() const;
  // Fills `weights` with the children's stretch factors divided by their sum (left as they are
  // when the sum is not positive) and answers the sum.
  float NormalizeWeights(WeightBuffer& weights) const;

  const Margins& GetMargins() const { return margins_; }
  float GetSpacing() const { return spacing_; }
  bool GetLocalizeLayout() const { return localizeLayout_ != 0; }
  bool IsLayoutDirty() const { return layoutDirty_ != 0; }

  // Clip the children's drawing to the container's rectangle (written directly by the loader).
  std::uint8_t clipRender = 0;

 protected:
  // The containers' touch dispatch: the event passes the gate below and goes to the enabled,
  // visible children (first to last, or last to first) until one captures it.
  void DispatchToChildren(PointerEvent& event, bool clip, bool lastFirst);
  // Whether the children may see the event: not when this container is to be skipped, when
  // another live widget holds the event, or (with `clip`) when its position lies outside the
  // rectangle, edges included.
  bool PassesToChildren(const PointerEvent& event, bool clip) const;
  // Calls `visit` (child) on each child in child order or its reverse while it answers true. The
  // count is taken once; children removed meanwhile are passed over, and the container and the
  // visited child stay alive during the call.
  template <class Visit>
  void VisitChildren(bool lastFirst, Visit visit) {
    const std::shared_ptr<Widget> self = weak_from_this().lock();
    const std::size_t count = children_.size();
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t i = lastFirst ? count - 1 - k : k;
      if (i >= children_.size()) continue;
      const std::shared_ptr<Widget> child = children_[i];
      if (!visit(*child)) return;
    }
  }
  // The content size with the margins of Margins::ForMinimum around it.
  Vec2 AddMinimumMargins(Vec2 content) const;
  // With clipRender, pushes the global rectangle (in pixels) as the painter's clip and answers the
  // clipping flag from before in `before`. False when the rectangle is smaller than 0.01 square
  // pixels: then nothing of the container may be drawn and nothing was pushed.
  bool PushRenderClip(kiv::video::Painter& painter, std::uint8_t& before);
  void PopRenderClip(kiv::video::Painter& painter, std::uint8_t before);
  // The component-wise largest minimum size of the children; (0, 0) without children.
  Vec2 LargestChildMinSize() const;
  // Hands a container's own copy of a touch to its children (see ForwardedTouch): to the widget
  // holding the copy or, when none does or the holder lets go, to the enabled, visible children in
  // child order (the former holder skipped). There is no position test: the container took the
  // touch already.
  void DeliverForwarded(PointerEvent& copy);
  // Stores a child's stretch factor without the change notification of SetStretchFactor: for
  // layouts that derive their children's factors themselves.
  static void StoreStretchFactor(Widget& child, float factor) { child.stretchFactor_ = factor; }

  std::uint8_t clipChildrenEvents_ = 1;
  std::uint8_t localizeLayout_ = 0;
  Margins margins_;
  float spacing_ = 0.0f;
  std::vector<std::shared_ptr<Widget>> children_;
  std::uint8_t sortedStale_ = 1;
  std::vector<std::shared_ptr<Widget>> sortedChildren_;
  std::uint8_t layoutDirty_ = 1;
  float lastPixelScale_ = 0.0f;
  kiv::Locale layoutLocale_;
  Vec2 childrenMinSize_;

  // The scrolling containers' shared touch handling delivers through DeliverForwarded.
  friend class ForwardedTouch;

 private:
  // One child while the box layout shares the room: its limits, its weight and the size it would
  // hold, stored the way `Widget::StoreClampedSize` stores one; and what the layout read from the
  // child and left it, so that the next layout can tell whether it would come out the same.
  struct ShareSlot {
    Vec2 lo, hi, size;
    float weight = 0.0f;
    // The lowest value offered along each component: a minimum at or below it never bit.
    Vec2 lowest;
    const Widget* child = nullptr;
    float factor = 0.0f;
    // The first share clamped, and what the first store kept of it.
    Vec2 firstShare, firstKept;
    // The child's size and position once the layout was done.
    Vec2 left, at;

    Vec2 Clamp(Vec2 v) const { return ComponentMin(ComponentMax(v, lo), hi); }
    void Keep(Vec2 v) {
      if (!NearlyEqualSize(v, size)) size = v;
    }
    void Store(Vec2 v) {
      lowest = ComponentMin(lowest, v);
      Keep(Clamp(v));
    }
  };
  // What the last box layout worked from beside its children. `settled` says that laying the box
  // out again from what it left, with the same inputs, would change nothing.
  struct BoxLaidOut {
    bool settled = false;
    bool vertical = false;
    bool mirrored = false;
    Vec2 box;
    Margins inner;
    float spacing = 0.0f;
  };

  // Marks the sorted list stale and empties it.
  void ChildrenChanged();
  bool IsSelfOrAncestor(const Widget* widget) const;
  // Whether the box layout may keep what it left last time as far as the box goes: the box, its
  // margins, spacing and direction are the same (the children are compared while they are read).
  bool KeepsLastBoxLayout(bool vertical, bool mirrored, Vec2 box, const Margins& inner) const;
  // Notes what a full box layout worked from (the slots hold what it left each child), and
  // whether it settled.
  void RecordBoxLayout(const std::vector<ShareSlot>& slots, bool vertical, bool mirrored, Vec2 box,
                       const Margins& inner);

  // The box layout's working slots, kept from layout to layout so that a long box allocates them
  // once and the next layout can compare its inputs with theirs.
  std::vector<ShareSlot> shareSlots_;
  BoxLaidOut boxLaidOut_;
  // How many children have a layout of their own: the layout passes walk the children only then.
  std::uint32_t childrenWithLayout_ = 0;
};
