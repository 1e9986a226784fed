/*
 * A button built from a sensor child, which takes the pointer events, and state children, which
 * are found by name and shown one at a time. The child operations keep stateChildren_ in step with
 * the children and protect the first sensor from removal and replacement. Update reads the
 * sensors, derives state_ from them and switches the visible child, so a press shows up at the
 * next Update and not in HandlePointerEvent.
 */
#include "WickLoader/Widgets/ButtonContainer.h"

#include <algorithm>

namespace {

const kiv::String kStateNames[ButtonContainer::kStateCount] = {kiv::String("Default"), kiv::String("Pressed"),
                                                               kiv::String("Checked"), kiv::String("Disabled")};

}  // namespace

const kiv::String& ButtonContainer::SensorName() {
  static const kiv::String name("_sensor");
  return name;
}

ButtonContainer::ButtonContainer() {
  auto sensor = std::make_shared<SensorWidget>();
  // The name is set before AddChild because InsertChild reads it to choose a state slot; this one
  // matches no state.
  sensor->SetName(SensorName());
  sensors_.push_back(sensor);
  AddChild(sensor);
}

std::int32_t ButtonContainer::StateOfName(const kiv::String& name) {
  for (std::uint32_t s = 0; s < kStateCount; ++s) {
    if (name == kStateNames[s]) return static_cast<std::int32_t>(s);
  }
  return -1;
}

void ButtonContainer::ClearSlotOf(const Widget* child) {
  for (std::shared_ptr<Widget>& slot : stateChildren_) {
    if (slot.get() == child) slot.reset();
  }
}

std::int32_t ButtonContainer::AddChild(std::shared_ptr<Widget> child) {
  return InsertChild(std::move(child), GetChildCount(), InsertAfter);
}

std::int32_t ButtonContainer::InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) {
  // A replaced child leaves its state slot.
  const std::shared_ptr<Widget> replaced = mode == Replace ? GetChildAt(index) : nullptr;
  // Pointer events go to the first sensor, so replacing it is refused before anything changes.
  if (replaced && !sensors_.empty() && replaced == sensors_.front()) return -1;
  const std::int32_t result = StackContainer::InsertChild(child, index, mode);
  if (result < 0) return result;
  // Done only after the insertion succeeded, so a refused one leaves the state slots as they were.
  if (replaced) ClearSlotOf(replaced.get());
  const std::int32_t state = StateOfName(child->GetName());
  // A later child of the same name takes the slot over; the earlier one stays a child, but Update
  // no longer switches it.
  if (state >= 0) stateChildren_[static_cast<std::size_t>(state)] = child;
  return result;
}

void ButtonContainer::RemoveChild(const std::shared_ptr<Widget>& child) {
  const std::int32_t index = child ? IndexOfChild(child) : -1;
  if (index >= 0) RemoveChildAt(static_cast<std::uint32_t>(index));
}

void ButtonContainer::RemoveChildAt(std::uint32_t index) {
  const std::shared_ptr<Widget> child = GetChildAt(index);
  if (!child) return;
  if (!sensors_.empty() && child == sensors_.front()) return;
  ClearSlotOf(child.get());
  StackContainer::RemoveChildAt(index);
}

void ButtonContainer::RemoveAllChildren() {
  for (std::shared_ptr<Widget>& slot : stateChildren_) slot.reset();
  StackContainer::RemoveAllChildren();
  // The base call removes the sensor with the other children; sensors_ still holds it, so the same
  // object goes back in.
  if (!sensors_.empty()) StackContainer::InsertChild(sensors_.front(), 0, InsertAfter);
}

void ButtonContainer::OnChildRenamed(const std::shared_ptr<Widget>& child) {
  if (!child) return;
  // Cleared first, since a child renamed from Pressed to Checked would otherwise occupy both
  // slots.
  ClearSlotOf(child.get());
  const std::int32_t state = StateOfName(child->GetName());
  if (state >= 0) stateChildren_[static_cast<std::size_t>(state)] = child;
}

void ButtonContainer::HandlePointerEvent(PointerEvent& event) {
  if (ignoreTouches || sensors_.empty()) return;
  // The local pointer keeps the sensor alive even if a listener changes sensors_ during the event.
  const std::shared_ptr<SensorWidget> sensor = sensors_.front();
  sensor->HandlePointerEvent(event);
}

void ButtonContainer::Update(std::uint32_t ms) {
  StackContainer::Update(ms);
  // The list may change while the sensors' listeners run.
  const std::vector<std::shared_ptr<SensorWidget>> sensors = sensors_;
  std::uint32_t highest = SensorWidget::Idle;
  for (const std::shared_ptr<SensorWidget>& sensor : sensors) {
    sensor->SetEnabled(IsEnabled());
    sensor->Update(ms);
    // The comparison is numeric, so with several sensors the outcome depends on the order of
    // SensorWidget's state values.
    highest = std::max(highest, sensor->GetState());
  }
  if (highest == SensorWidget::Disabled) {
    state_ = Disabled;
  } else if (highest == SensorWidget::Pressed) {
    state_ = Pressed;
  } else {
    // Checked comes from the first sensor alone and ranks below Pressed: a checked button that is
    // held down counts as Pressed.
    state_ = !sensors.empty() && sensors.front()->GetChecked() ? Checked : Default;
  }
  // With keepVisuals set, state_ is still brought up to date and just the visibility is left
  // alone.
  if (keepVisuals) return;
  for (const std::shared_ptr<Widget>& child : stateChildren_) {
    if (child) child->SetVisible(false);
  }
  std::shared_ptr<Widget> shown = stateChildren_[state_];
  // Pressed and Checked stand in for each other before Default does. With Default and Pressed
  // children only, a checked button shows Pressed and a disabled one shows Default.
  if (!shown && state_ == Checked) shown = stateChildren_[Pressed];
  if (!shown && state_ == Pressed) shown = stateChildren_[Checked];
  if (!shown) shown = stateChildren_[Default];
  if (shown) shown->SetVisible(true);
}

std::shared_ptr<Widget> ButtonContainer::Clone() const {
  auto copy = std::make_shared<ButtonContainer>();
  // The copied children bring their own sensor.
  copy->sensors_.clear();
  // While sensors_ is empty, the child operations neither protect nor put back the sensor made by
  // the constructor.
  copy->CopyFrom(*this);
  // The copy of this button's sensor, found where it lies among the children: a screen may have
  // renamed it (its click target named after an index).
  std::shared_ptr<Widget> sensor;
  // An index is comparable only when both have equally many children; otherwise the search goes by
  // name.
  if (!sensors_.empty() && GetChildCount() == copy->GetChildCount())
    for (std::uint32_t i = 0; i < GetChildCount() && !sensor; ++i)
      if (GetChildAt(i) == sensors_.front()) sensor = copy->GetChildAt(i);
  if (!sensor) sensor = copy->FindChild(SensorName());
  // The type is checked before the static cast because any widget may carry the sensor's name.
  if (sensor && kiv::Cast<SensorWidget>(sensor.get())) {
    copy->sensors_.push_back(std::static_pointer_cast<SensorWidget>(sensor));
  } else {
    auto fresh = std::make_shared<SensorWidget>();
    fresh->SetName(SensorName());
    copy->sensors_.push_back(fresh);
    copy->AddChild(fresh);
  }
  return copy;
}
