#pragma once
// Interface orientations: the engine's codes, their platform values and mask bits, the allowed
// list, and rotation notifications to the engine's orientation listeners.
//
//   engine code | orientation          | platform value | mask bit
//   0           | landscape left       | 4              | 16
//   1           | landscape right      | 3              | 8
//   2           | portrait             | 1              | 2
//   3           | portrait upside down | 2              | 4
#include <cstdint>
#include <vector>

namespace ios {

enum Orientation : std::int32_t {
  kLandscapeLeft = 0,
  kLandscapeRight = 1,
  kPortrait = 2,
  kPortraitUpsideDown = 3,
};

// Platform orientation values (1 portrait, 2 upside down, 3 landscape right, 4 landscape left).
enum PlatformOrientation : int {
  kPlatformPortrait = 1,
  kPlatformPortraitUpsideDown = 2,
  kPlatformLandscapeRight = 3,
  kPlatformLandscapeLeft = 4,
};

constexpr std::uint32_t kAllOrientationsMask = 30;

// Engine code of a platform value; values outside 1..4 give landscape right (1).
std::int32_t EngineOrientationOf(int platformValue);
// Platform value of an engine code (an unknown code gives landscape right, 3).
int PlatformOrientationOf(std::int32_t engineCode);
// Mask bit of an engine code (0 for an unknown code).
std::uint32_t OrientationMaskBit(std::int32_t engineCode);
// The mask of a list of engine codes; the empty list allows all four (30).
std::uint32_t OrientationMask(const std::vector<std::int32_t>& codes);

// What the platform tells about orientation and can be asked to do.
class OrientationProvider {
 public:
  virtual ~OrientationProvider() = default;
  // The platform value of the current interface (status-bar) orientation.
  virtual int InterfaceOrientation() = 0;
  // Rotates the interface to the device's orientation when the allowed list now permits it.
  virtual void AttemptRotationToDeviceOrientation() = 0;
  // Whether the device is a phone (a portrait screen over the engine view may rotate there).
  virtual bool IsPhone() = 0;
};

// Installs the platform's provider (null: a fixed landscape-right interface on a desktop).
void SetOrientationProvider(OrientationProvider* provider);
OrientationProvider& CurrentOrientationProvider();

// Engine code of the current interface orientation.
std::int32_t GetInterfaceOrientation();

// The allowed list (empty: all four), kept by the engine core (kiv::System::AllowedOrientations).
const std::vector<std::int32_t>& AllowedOrientations();
bool IsOrientationAllowed(std::int32_t engineCode);
// Copies the list, forces a rotation to the device orientation with notifications off, then
// tells the listeners once when the orientation changed.
void SetAllowedOrientations(const std::vector<std::int32_t>& codes);

// Rotation notifications (on from the start; off only while a rotation is forced).
bool RotationNotificationsEnabled();
// Tells the engine's orientation listeners (kiv::System::OrientationListeners) (old code, new code).
void NotifyOrientationListeners(std::int32_t oldCode, std::int32_t newCode);

}  // namespace ios
