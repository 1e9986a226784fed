/*
 * Touch handling and drawing meet in the flags pressed_ and toggled_: the pointer handler changes
 * them and raises the events at once, and the next Update turns them into a visual state and hands
 * that state's background, icon and text style to the label. A touch held by another widget is
 * ignored; one held by this button is followed wherever it goes, until it slides out. The
 * per-state setters change the label only when their state is the one showing.
 */
#include "WickLoader/Widgets/ButtonWidget.h"

#include "WickLoader/Widgets/SensorWidget.h"
#include "video/Driver/Driver.h"

namespace {

bool IsSet(const SpriteDesc& sprite) { return sprite.bank != nullptr; }
// Only the font name counts: a style with other settings but no font name is treated as unset and
// gives way to the fallback.
bool IsSet(const TextStyle& style) { return style.HasFontName(); }

// The state's own entry; Toggled falls back to Pressed and Pressed to Toggled, then everything to
// Default (set or not).
template <class Entry>
const Entry& VisualOf(const std::array<Entry, ButtonWidget::kStateCount>& entries, std::uint32_t state) {
  // The state must be below kStateCount; the setters check this and Update picks from the four
  // states. Disabled has no partner and goes straight to Default.
  if (IsSet(entries[state])) return entries[state];
  if (state == ButtonWidget::Toggled && IsSet(entries[ButtonWidget::Pressed])) return entries[ButtonWidget::Pressed];
  if (state == ButtonWidget::Pressed && IsSet(entries[ButtonWidget::Toggled])) return entries[ButtonWidget::Toggled];
  return entries[ButtonWidget::Default];
}

}  // namespace

ButtonWidget::ButtonWidget(const kiv::String& text) : LabelWidget(text) {}

std::shared_ptr<ButtonWidget> ButtonWidget::Self() {
  return std::static_pointer_cast<ButtonWidget>(weak_from_this().lock());
}

void ButtonWidget::SetStateBackground(std::uint32_t state, const SpriteDesc& background) {
  if (state >= kStateCount) return;
  backgrounds_[state] = background;
  // Looked up again rather than passed on directly, because an unset entry has to show its
  // substitute.
  if (state == state_) SetBackground(VisualOf(backgrounds_, state_));
}

void ButtonWidget::SetStateIcon(std::uint32_t state, const SpriteDesc& icon) {
  if (state >= kStateCount) return;
  icons_[state] = icon;
  if (state == state_) SetIcon(VisualOf(icons_, state_));
}

void ButtonWidget::SetStateTextStyle(std::uint32_t state, const TextStyle& style) {
  if (state >= kStateCount) return;
  textStyles_[state] = style;
  if (state == state_) SetTextStyle(VisualOf(textStyles_, state_));
}

void ButtonWidget::SetToggled(bool toggled) {
  if (toggled == toggled_) return;
  // Stored before the event, so listeners read the new value; the look follows at the next Update.
  toggled_ = toggled;
  const std::shared_ptr<ButtonWidget> self = Self();
  OnToggled->Raise(self);
}

void ButtonWidget::SetToggleable(bool toggleable) { toggleable_ = toggleable; }

void ButtonWidget::GetTouchArea(Vec2& position, Vec2& size) const {
  position = GetGlobalPosition();
  size = size_;
  SensorWidget::GrowTouchArea(touchGrow, position, size);
}

void ButtonWidget::Capture(PointerEvent& event) {
  event.capture = weak_from_this();
  if (!multiTouch) event.exclusive = 1;
}

void ButtonWidget::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  const std::shared_ptr<Widget> holder = event.capture.lock();
  if (holder && holder.get() != this) return;
  const auto phase = static_cast<std::int32_t>(event.phase);
  if (phase < 0 || phase > 3) return;
  // Held while the events run: a listener may take the button out of its tree.
  const std::shared_ptr<ButtonWidget> self = Self();
  Vec2 corner, size;
  GetTouchArea(corner, size);
  const Vec2 p = event.Position();
  if (!holder) {
    // The right and bottom edges are outside here but inside in the Move test below: with x from
    // 100 and a width of 50, a touch at 150 cannot press the button, yet a held one may rest there
    // without cancelling.
    const bool inside = corner.x <= p.x && p.x < corner.x + size.x && corner.y <= p.y && p.y < corner.y + size.y;
    if (event.phase == PointerPhase::Down && inside) {
      Capture(event);
    } else if (eventPolicy == Autopress && event.phase == PointerPhase::Move && inside) {
      pressed_ = true;
      OnPressed->Raise(self);
      Capture(event);
      return;
    } else {
      return;
    }
  }
  switch (event.phase) {
    case PointerPhase::Down:
      pressed_ = true;
      OnPressed->Raise(self);
      break;
    case PointerPhase::Move:
      if (corner.x <= p.x && p.x <= corner.x + size.x && corner.y <= p.y && p.y <= corner.y + size.y) break;
      pressed_ = false;
      // Letting go of the touch frees it for other widgets. With Autopress it can press this
      // button again by sliding back in; otherwise a new Down is needed.
      event.capture.reset();
      event.exclusive = 0;
      OnCancelled->Raise(self);
      break;
    case PointerPhase::Up: {
      pressed_ = false;
      // Toggling comes before OnClicked, so a click listener already sees the new toggle state.
      if (toggleable_) SetToggled(!toggled_);
      // At most one click per frame, however many touches are lifted in it.
      const std::uint32_t frame = kiv::video::Driver::CurrentFrameNumber();
      if (frame != lastClickFrame_) {
        lastClickFrame_ = frame;
        OnClicked->Raise(self);
      }
      break;
    }
    case PointerPhase::Cancel:
      pressed_ = false;
      OnCancelled->Raise(self);
      break;
  }
}

void ButtonWidget::Update(std::uint32_t ms) {
  LabelWidget::Update(ms);
  std::uint32_t next = Default;
  // The order sets the priority: a disabled button looks disabled even while pressed, and a
  // toggled one looks pressed while it is held.
  if (!IsEnabled()) {
    next = Disabled;
  } else if (pressed_) {
    next = Pressed;
  } else if (toggled_) {
    next = Toggled;
  }
  // The label is touched only on a change of state, so a background set directly on it stays until
  // then.
  if (next == state_) return;
  SetBackground(VisualOf(backgrounds_, next));
  SetIcon(VisualOf(icons_, next));
  SetTextStyle(VisualOf(textStyles_, next));
  state_ = next;
}

void ButtonWidget::Render(kiv::video::Painter& painter, std::uint32_t ms) {
  for (std::uint32_t s = 0; s < kStateCount; ++s) {
    backgrounds_[s].Advance(ms);
    icons_[s].Advance(ms);
  }
  LabelWidget::Render(painter, ms);
}

std::shared_ptr<Widget> ButtonWidget::Clone() const {
  auto copy = std::make_shared<ButtonWidget>(GetText());
  copy->CopyLabel(*this);
  copy->backgrounds_ = backgrounds_;
  copy->icons_ = icons_;
  copy->textStyles_ = textStyles_;
  copy->touchGrow = touchGrow;
  copy->eventPolicy = eventPolicy;
  copy->toggleable_ = toggleable_;
  copy->multiTouch = multiTouch;
  return copy;
}
