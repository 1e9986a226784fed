/*
 * Gives GUI elements their default behaviour: limited sizes, positions worked out through the
 * parent, hit and visibility tests, and a debug drawing. A changed limit or stretch factor clamps
 * the size again and sends a layout request up the parent chain, whereas a new position or size is
 * stored without one. Geometry stays in layout units and is multiplied by the pixel scale only for
 * drawing.
 */
#include "WickLoader/Widgets/Widget.h"

#include <algorithm>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/FloatCompare.h"
#include "core/PolygonClipper.h"
#include "video/Painter.h"
#include "video/technique/RenderState.h"

namespace {

// Debug colours, 0xAARRGGBB.
constexpr std::uint32_t kDebugFill = 0x64000000u;     // black, alpha 100
constexpr std::uint32_t kDebugMinimum = 0xFF0000FFu;  // blue
constexpr std::uint32_t kDebugMaximum = 0xFFFF0000u;  // red
// Blend factor codes of the render state: source alpha, one minus source alpha.
constexpr std::uint8_t kBlendSrcAlpha = 6, kBlendInvSrcAlpha = 7;

}  // namespace

Widget::~Widget() = default;

float Widget::PixelScale() {
  const GUIManager* gui = GUIManager::Instance();
  return gui ? gui->pixelScale : GUIManager::kDefaultPixelScale;
}

// Returning the earlier flag lets clips nest: the inner PopClip puts back 1, the outer one
// whatever held before the first push.
std::uint8_t Widget::PushClip(kiv::video::Painter& painter, Vec2 p0, Vec2 p1) {
  const kiv::ClipPoint outline[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
  kiv::PolygonClipper::Clip(painter.clipStack, outline, 4, &painter.clipper, 1);
  const std::uint8_t before = painter.clippingEnabled;
  painter.clippingEnabled = 1;
  return before;
}

void Widget::PopClip(kiv::video::Painter& painter, std::uint8_t before) {
  if (painter.clipStack.depth != 0) painter.clipStack.Pop();
  painter.clippingEnabled = before;
}

void Widget::SetVisible(bool visible) { visible_ = visible ? 1 : 0; }

void Widget::SetPosition(Vec2 position) { position_ = position; }

// Uses the parent's child origin, not its global position, so a container that shifts its content,
// as TransformContainer2 does, takes its children along.
Vec2 Widget::GetGlobalPosition() const { return parent_ ? parent_->GetChildOrigin() + position_ : position_; }

bool Widget::StoreClampedSize(Vec2 size) {
  // The minimum is applied first and the maximum last: 50 with a minimum of 100 and a maximum of
  // 80 becomes 100, then 80.
  size = ComponentMin(ComponentMax(size, GetMinSize()), GetMaxSize());
  // A nearly equal size leaves the stored one untouched, and the false answer spares
  // WidgetContainer::SetSize from marking its layout dirty.
  if (NearlyEqualSize(size, size_)) return false;
  size_ = size;
  return true;
}

// Asks for no layout, because LayoutChildren calls this on the children it is placing and a
// request would mark that same container dirty again.
void Widget::SetSize(Vec2 size) { StoreClampedSize(size); }

void Widget::SetMinSize(Vec2 size) {
  size = ComponentMin(size, GetMaxSize());
  if (NearlyEqualSize(size, minSize_)) return;
  minSize_ = size;
  OnSizeLimitsChanged();
}

void Widget::SetMaxSize(Vec2 size) {
  size = ComponentMax(size, GetMinSize());
  if (NearlyEqualSize(size, maxSize_)) return;
  maxSize_ = size;
  OnSizeLimitsChanged();
}

void Widget::SetFixedSize(Vec2 size) {
  size = ComponentMin(ComponentMax(size, GetMinSize()), GetMaxSize());
  if (NearlyEqualSize(size, minSize_) && NearlyEqualSize(size, maxSize_)) return;
  // Both limits are stored before the call below, so the size is clamped once against the final
  // pair and one layout request goes out.
  minSize_ = size;
  maxSize_ = size;
  OnSizeLimitsChanged();
}

// Zero is neutral here: WidgetContainer takes the largest answer of its children, starting from 0.
float Widget::GetWidthForHeight(float) { return 0.0f; }

float Widget::GetHeightForWidth(float) { return 0.0f; }

void Widget::SetStretchFactor(float factor) {
  // Written so that a NaN from a file also becomes 0.
  factor = factor > 0.0f ? factor : 0.0f;
  if (factor == stretchFactor_) return;
  stretchFactor_ = factor;
  // Called for its layout request, since the factor decides how LayoutChildren shares out the
  // room.
  OnSizeLimitsChanged();
}

float Widget::GetStretchFactor() const { return stretchFactor_; }

Vec2 Widget::GetMinSize() const { return ComponentMax(minSize_, GetContentMinSize()); }

Vec2 Widget::GetMaxSize() const { return maxSize_; }

Vec2 Widget::GetContentMinSize() const { return {}; }

void Widget::SetName(const kiv::String& name) {
  if (name == name_) return;
  // Without a parent there are no siblings to compare with; a clash then shows up in InsertChild,
  // which refuses a name already taken.
  if (parent_) {
    const std::shared_ptr<Widget> holder = parent_->FindChild(name);
    if (holder && holder.get() != this) return;
  }
  name_ = name;
  if (parent_) parent_->OnChildRenamed(weak_from_this().lock());
}

void Widget::HandlePointerEvent(PointerEvent&) {}

void Widget::OnNotify(void*) {}

// The half-open test gives a shared edge to one widget: with neighbours at x 0 and 10, each 10
// wide, the point 10 belongs to the second.
bool Widget::HitTest(Vec2 point) const {
  const Vec2 g = GetGlobalPosition();
  return g.x <= point.x && point.x < g.x + size_.x && g.y <= point.y && point.y < g.y + size_.y;
}

void Widget::UpdateAndRender(kiv::video::Painter& painter, std::uint32_t ms) {
  Update(ms);
  Render(painter, ms);
}

void Widget::DebugRender(kiv::video::Painter& painter) {
  const GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  kiv::video::Material material = gui->primitiveMaterial;
  if (material.PassCount() > 0) {
    kiv::video::RenderState& state = material.passes[0].renderState;
    // The fill needs blending to act as a veil: alpha 100 of 255 lays about 39 percent black over
    // what is already drawn.
    state.flags |= kiv::video::RenderState::kBlend;
    state.srcColor = state.srcAlpha = kBlendSrcAlpha;
    state.dstColor = state.dstAlpha = kBlendInvSrcAlpha;
    material.MarkStale();
  }
  painter.SetMaterial(material);
  const float scale = gui->pixelScale;
  const Vec2 g = GetGlobalPosition() * scale;
  const auto corner = [&](Vec2 p, std::uint32_t colour) {
    return kiv::video::PainterVertex{p.x, p.y, 0, 0, 0, colour, GUIManager::kColourQuadMode};
  };
  painter.FillRect(corner(g, kDebugFill), corner(g + size_ * scale, kDebugFill));
  painter.DrawRectOutline(corner(g, kDebugMinimum), corner(g + GetMinSize() * scale, kDebugMinimum));
  painter.DrawRectOutline(corner(g, kDebugMaximum), corner(g + GetMaxSize() * scale, kDebugMaximum));
}

bool Widget::IsEnabled() const { return enabled_ != 0; }

void Widget::SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }

void Widget::UpdateLayout(bool) {}

// Sets the back link alone; the calling container keeps its child list and childrenWithLayout_ in
// step with it.
void Widget::SetParent(WidgetContainer* parent) { parent_ = parent; }

void Widget::RequestLayout() {
  if (parent_) parent_->RequestLayout();
}

void Widget::OnSizeLimitsChanged() {
  // SetSize is virtual, so a container whose size changes here also marks its own layout dirty.
  SetSize(size_);
  RequestLayout();
}

bool Widget::IsOnScreen() const { return IsOnScreenAt(GetGlobalPosition()); }

// With no manager this is false, so WidgetContainer::Render skips the child. A widget of zero size
// strictly inside the visible rectangle still counts as on screen.
bool Widget::IsOnScreenAt(Vec2 globalPosition) const {
  const GUIManager* gui = GUIManager::Instance();
  if (!gui) return false;
  const Vec2 g = globalPosition;
  const GUIManager::Rect& r = gui->visibleRect;
  return g.y < r.y1 && r.y0 < g.y + size_.y && g.x < r.x1 && r.x0 < g.x + size_.x;
}

bool Widget::ContainsClosed(Vec2 p) const {
  const Vec2 g = GetGlobalPosition();
  return g.x <= p.x && p.x <= g.x + size_.x && g.y <= p.y && p.y <= g.y + size_.y;
}

bool Widget::OverlapsClosed(const Widget& other) const {
  const Vec2 a = GetGlobalPosition(), b = other.GetGlobalPosition();
  return a.x <= b.x + other.size_.x && b.x <= a.x + size_.x && a.y <= b.y + other.size_.y && b.y <= a.y + size_.y;
}

std::shared_ptr<WidgetContainer> Widget::GetParent() const {
  if (!parent_) return nullptr;
  // The self reference is typed as Widget; the cast back needs no check because parent_ is already
  // a WidgetContainer.
  return std::static_pointer_cast<WidgetContainer>(parent_->weak_from_this().lock());
}

void Widget::SetRenderLayer(std::uint32_t layer) {
  if (layer == renderLayer_) return;
  renderLayer_ = layer;
  if (parent_) parent_->MarkSortedStale();
}

// Fields are written directly, with no clamping, name check or layout request. hasLayout_ is left
// out because the constructor sets it. The name comes along, so InsertChild refuses a clone beside
// its original until it is renamed.
void Widget::CopyBase(const Widget& other) {
  name_ = other.name_;
  userValue_ = other.userValue_;
  position_ = other.position_;
  size_ = other.size_;
  minSize_ = other.minSize_;
  maxSize_ = other.maxSize_;
  renderLayer_ = other.renderLayer_;
  stretchFactor_ = other.stretchFactor_;
  visible_ = other.visible_;
  enabled_ = other.enabled_;
}
