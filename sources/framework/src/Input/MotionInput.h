#pragma once
// MotionInput: the game's holder of device-motion state and of the decision whether the platform's
// motion updates may run: only while a sensor is on, the object is started and the game allows
// motion (a menu outside a run, with the player's setting on). Starting and stopping the updates
// is the platform bridge's motion manager; its first use reports the sensors the device has (none
// on a desktop, so the flags drop and no further request is made).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "KivSystem/ObserverList.h"

class MotionInput : public kiv::Observer {
 public:
  struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
  };
  struct Vector3 {
    float x = 0, y = 0, z = 0;
  };
  static constexpr std::int32_t kCalibrationFrames = 15;

  // The instance while it exists; Create makes it (once), Destroy ends it.
  static MotionInput* Instance();
  static MotionInput& Create();
  static void Destroy();

  // Set by the platform's motion manager with the sensors it found (creating the instance if
  // needed). Off restores the resting value: acceleration (0, 0, -1), the identity attitude.
  static void EnableAccelerometer(bool on);
  static void EnableGyroscope(bool on);

  // Starts the object the way the input manager does: the portrait set, both sensors on,
  // started, the updates asked for while allowed.
  void Start(std::int32_t currentOrientation);
  void SetModeAllowed(bool allowed);
  // Asks the platform to start (run) or stop the updates; nothing when no sensor is on.
  void ApplyUpdates(bool run);
  // An engine orientation change: outside the portrait set the reference attitude is reset.
  void OnOrientationChanged(std::int32_t code);
  void OnNotify(std::uint32_t, std::uint32_t code) override { OnOrientationChanged(static_cast<std::int32_t>(code)); }
  // The pause: the permission goes, and running updates are stopped.
  void OnPause();

  bool accelerometerOn = false;
  bool gyroscopeOn = false;
  Quaternion attitude;
  Quaternion referenceAttitude;
  Vector3 acceleration{0, 0, -1};
  float accelerationWeight = 1.0f;
  Quaternion smoothedAttitude;
  Quaternion previousAttitude;
  std::array<Vector3, 6> shortSamples{};
  std::array<Vector3, 15> longSamples{};
  bool started = false;
  bool allowed = true;
  std::vector<std::int32_t> portraitSet{2, 3};
  std::int32_t calibrationFrames = 1;

  MotionInput() = default;
  ~MotionInput() override = default;

 private:
  bool InPortraitSet(std::int32_t code) const;
};
