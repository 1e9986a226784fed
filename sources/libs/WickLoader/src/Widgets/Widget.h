#pragma once
// Widget: the abstract base of every element of the GUI tree. It holds what all elements share
// (name, rectangle in layout units, size limits, box-layout stretch factor, render layer, the
// visible and enabled flags and a non-owning link to the parent container) and the virtual
// interface through which containers lay out, update, draw and pass touches to their children.
//
// Widgets are created and held through shared pointers (std::make_shared), which fills the weak
// reference to self; containers own their children, a child only points back at its parent.
// Setters compare before storing and only then ask for layout; they report nothing, so a refused
// or clamped value leaves no trace.
#include <cstdint>
#include <memory>

#include "WickLoader/PointerEvent.h"
#include "WickLoader/Vec2.h"
#include "core/FloatCompare.h"
#include "core/KivString.h"
#include "core/TypeIdentity.h"

namespace kiv::video {
class Painter;
}

class WidgetContainer;

class Widget : public std::enable_shared_from_this<Widget> {
  DECLARE_ROOT_TYPE_IDENTITY(Widget, "Widget")

 public:
  // The largest float: the default upper size limit.
  static constexpr float kMaxExtent = 3.4028235e38f;

  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  virtual void SetVisible(bool visible);
  virtual void SetPosition(Vec2 position);
  // The parent's child origin plus the position; the position alone without a parent.
  virtual Vec2 GetGlobalPosition() const;
  // Clamps to the limits (the maximum wins when they cross) and stores when it differs.
  virtual void SetSize(Vec2 size);
  virtual void SetMinSize(Vec2 size);
  virtual void SetMaxSize(Vec2 size);
  // Both limits become the (clamped) size.
  virtual void SetFixedSize(Vec2 size);
  virtual float GetWidthForHeight(float height);
  virtual float GetHeightForWidth(float width);
  // Raised to 0 when negative; a change asks the parent for layout.
  virtual void SetStretchFactor(float factor);
  virtual float GetStretchFactor() const;
  // The own minimum, raised to the content's minimum.
  virtual Vec2 GetMinSize() const;
  virtual Vec2 GetMaxSize() const;
  // The natural minimum of the content (text, images); (0, 0) here.
  virtual Vec2 GetContentMinSize() const;
  // Refused silently when a sibling already has the name (names ignore ASCII case).
  virtual void SetName(const kiv::String& name);
  virtual void HandlePointerEvent(PointerEvent& event);
  virtual void OnNotify(void* message);
  // Left and top edges inside, right and bottom edges outside.
  virtual bool HitTest(Vec2 point) const;
  virtual void UpdateAndRender(kiv::video::Painter& painter, std::uint32_t ms);
  virtual void Update(std::uint32_t ms) = 0;
  virtual void Render(kiv::video::Painter& painter, std::uint32_t ms) = 0;
  // The rectangle veiled, with the minimum size outlined in blue and the maximum in red.
  virtual void DebugRender(kiv::video::Painter& painter);
  virtual bool IsEnabled() const;
  virtual void SetEnabled(bool enabled);
  // A detached copy of the same class.
  virtual std::shared_ptr<Widget> Clone() const = 0;
  // Nothing here. A container asks only the children whose hasLayout_ is set, so a class that
  // gives this a body sets that flag in its constructor (WidgetContainer does).
  virtual void UpdateLayout(bool force);

 protected:
  // Called only by containers.
  virtual void SetParent(WidgetContainer* parent);

 public:
  // Forwards to the parent; nothing without a parent.
  virtual void RequestLayout();
  // Re-clamps the size to the new limits, then asks for layout.
  virtual void OnSizeLimitsChanged();

  // Whether the rectangle overlaps the GUI manager's visible rectangle (touching is not enough).
  bool IsOnScreen() const;
  // IsOnScreen with the global position already known: a container works out its child origin
  // once for all its children instead of once a child.
  bool IsOnScreenAt(Vec2 globalPosition) const;
  // Whether a global point lies in the global rectangle, all four edges included.
  bool ContainsClosed(Vec2 point) const;
  // Whether the two global rectangles overlap or touch.
  bool OverlapsClosed(const Widget& other) const;
  // The parent as a shared pointer; null without a parent or while the parent is being destroyed.
  std::shared_ptr<WidgetContainer> GetParent() const;
  WidgetContainer* GetParentPointer() const { return parent_; }
  // Draw order among siblings (lower first); no layout is requested.
  void SetRenderLayer(std::uint32_t layer);
  std::uint32_t GetRenderLayer() const { return renderLayer_; }

  const kiv::String& GetName() const { return name_; }
  Vec2 GetPosition() const { return position_; }
  Vec2 GetSize() const { return size_; }
  bool IsVisible() const { return visible_ != 0; }
  // The stored enabled flag. Dispatch tests this rather than IsEnabled, which widgets may answer
  // with a state of their own (a switch that is off still takes the touch that turns it on).
  bool GetEnabledFlag() const { return enabled_ != 0; }
  std::uint64_t GetUserValue() const { return userValue_; }
  void SetUserValue(std::uint64_t value) { userValue_ = value; }

  // Copies name, user value, geometry, limits, render layer, stretch factor and flags; the parent
  // stays as it is (null for a fresh clone).
  void CopyBase(const Widget& other);

 protected:
  Widget() = default;

  // SetSize's clamping and storing; answers whether the stored size changed.
  bool StoreClampedSize(Vec2 size);
  // The GUI manager's layout-to-pixel scale (its default while no manager exists).
  static float PixelScale();
  // Pushes the rectangle from p0 to p1 (pixels) onto the painter's clip stack and turns clipping
  // on; answers the clipping flag from before, which PopClip restores after popping the outline.
  static std::uint8_t PushClip(kiv::video::Painter& painter, Vec2 p0, Vec2 p1);
  static void PopClip(kiv::video::Painter& painter, std::uint8_t before);

  kiv::String name_;
  std::uint64_t userValue_ = 0;
  Vec2 position_;
  Vec2 size_;
  Vec2 minSize_;
  Vec2 maxSize_{kMaxExtent, kMaxExtent};
  WidgetContainer* parent_ = nullptr;
  std::uint32_t renderLayer_ = 0;
  float stretchFactor_ = 2.0f;
  std::uint8_t visible_ = 1;
  std::uint8_t enabled_ = 1;
  // Whether UpdateLayout does anything for this class: a container's layout passes skip the call
  // (and the hold on the child around it) for the many leaves that have no layout of their own.
  std::uint8_t hasLayout_ = 0;

  friend class WidgetContainer;
};

// Two sizes count as equal when both components are equal within the relative float tolerance
// (inline: layout passes compare every child's size).
inline bool NearlyEqualSize(Vec2 a, Vec2 b) { return kiv::NearlyEqual(a.x, b.x) && kiv::NearlyEqual(a.y, b.y); }
