/*
 * Turns changes of a few flags into start and stop requests to the platform bridge. Create
 * registers a handler through which the bridge reports its sensors, and that handler writes back
 * into the same single instance. Start, SetModeAllowed and OnPause combine those sensor flags with
 * started and allowed.
 */
#include "Input/MotionInput.h"

#include <algorithm>

#include "ios/GameBridge.h"

namespace {
std::unique_ptr<MotionInput>& Holder() {
  static auto* holder = new std::unique_ptr<MotionInput>();
  return *holder;
}
}  // namespace

MotionInput* MotionInput::Instance() { return Holder().get(); }

MotionInput& MotionInput::Create() {
  if (!Holder()) {
    Holder() = std::make_unique<MotionInput>();
    // The motion manager reports its sensors at its first use.
    GameBridge::SetMotionSensorsHandler([](bool accelerometer, bool gyroscope) {
      EnableAccelerometer(accelerometer);
      EnableGyroscope(gyroscope);
    });
  }
  return *Holder();
}

void MotionInput::Destroy() {
  // The handler goes first: a sensor report after the reset would make a new instance through
  // Create.
  GameBridge::SetMotionSensorsHandler(nullptr);
  Holder().reset();
}

void MotionInput::EnableAccelerometer(bool on) {
  MotionInput& m = Create();
  m.accelerometerOn = on;
  if (!on) m.acceleration = Vector3{0, 0, -1};
}

void MotionInput::EnableGyroscope(bool on) {
  MotionInput& m = Create();
  m.gyroscopeOn = on;
  if (!on) m.attitude = Quaternion{};
}

bool MotionInput::InPortraitSet(std::int32_t code) const {
  return std::find(portraitSet.begin(), portraitSet.end(), code) != portraitSet.end();
}

void MotionInput::Start(std::int32_t currentOrientation) {
  if (!InPortraitSet(currentOrientation)) referenceAttitude = Quaternion{};
  accelerometerOn = true;
  gyroscopeOn = true;
  started = true;
  if (allowed) ApplyUpdates(true);
}

void MotionInput::SetModeAllowed(bool a) {
  // Only a change of allowed && started makes a request, so repeating the same value does not
  // restart the calibration count.
  const bool before = allowed && started;
  allowed = a;
  const bool after = a && started;
  if (before != after) ApplyUpdates(after);
}

void MotionInput::ApplyUpdates(bool run) {
  if (!accelerometerOn && !gyroscopeOn) return;
  if (run) {
    GameBridge::EnableMotion();
    calibrationFrames = kCalibrationFrames;
  } else {
    GameBridge::DisableMotion();
  }
}

void MotionInput::OnOrientationChanged(std::int32_t code) {
  if (!InPortraitSet(code)) referenceAttitude = Quaternion{};
}

void MotionInput::OnPause() {
  // Clearing allowed lets a later SetModeAllowed(true) see a change and start the updates again.
  const bool was = allowed;
  allowed = false;
  if (was && started && (accelerometerOn || gyroscopeOn)) GameBridge::DisableMotion();
}
