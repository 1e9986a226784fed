#pragma once
// ButtonContainer: a push button whose look is made of arbitrary children, one per state, found
// by their names "Default", "Pressed", "Checked" and "Disabled" (ASCII case ignored, also when a
// child is renamed). Its touches go to a sensor child of its own, "_sensor", which cannot be
// removed; each update shows the child of the sensor's state and hides the others. Listeners
// connect to the sensor's events.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/StackContainer.h"

class ButtonContainer : public StackContainer {
  DECLARE_TYPE_IDENTITY(ButtonContainer, "ButtonContainer", StackContainer)

 public:
  enum State : std::uint32_t { Default = 0, Pressed = 1, Checked = 2, Disabled = 3 };
  static constexpr std::uint32_t kStateCount = 4;
  // The name of the sensor child.
  static const kiv::String& SensorName();

  ButtonContainer();

  // To the first sensor only (nothing while ignoreTouches is set).
  void HandlePointerEvent(PointerEvent& event) override;
  // The container's update, then every sensor is enabled like the container and updated, and
  // (unless keepVisuals) the state child of the highest sensor state is shown.
  void Update(std::uint32_t ms) override;
  // The properties and clones of the children; the clone's child "_sensor" becomes its sensor.
  std::shared_ptr<Widget> Clone() const override;

  std::int32_t AddChild(std::shared_ptr<Widget> child) override;
  // A child named after a state becomes that state's child (replacing the previous one).
  std::int32_t InsertChild(std::shared_ptr<Widget> child, std::uint32_t index, InsertMode mode) override;
  void RemoveChild(const std::shared_ptr<Widget>& child) override;
  // The first sensor stays.
  void RemoveChildAt(std::uint32_t index) override;
  // Every child but the first sensor goes.
  void RemoveAllChildren() override;
  void OnChildRenamed(const std::shared_ptr<Widget>& child) override;

  const std::vector<std::shared_ptr<SensorWidget>>& GetSensors() const { return sensors_; }
  const std::shared_ptr<Widget>& GetStateChild(std::uint32_t state) const {
    return stateChildren_[state % kStateCount];
  }
  // The state the last update showed.
  std::uint32_t GetState() const { return state_; }

  // The update leaves the state children's visibility alone.
  bool keepVisuals = false;
  // No touch reaches the sensor.
  bool ignoreTouches = false;

 private:
  // The state slot of a name, or -1.
  static std::int32_t StateOfName(const kiv::String& name);
  void ClearSlotOf(const Widget* child);

  std::vector<std::shared_ptr<SensorWidget>> sensors_;
  std::array<std::shared_ptr<Widget>, kStateCount> stateChildren_;
  std::uint32_t state_ = Default;
};
