#pragma once
// Builds the device's rendering switches. The application calls TogglesManager() once at start,
// after the remote game options have chosen the device's quality profile and before it creates
// the display, and keeps a copy of the record.
#include <string>

#include "GO/DeviceSpecs/DeviceSpecs.h"
#include "GO/GameOptions/OptionTable.h"
#include "TogglesManager/RenderToggles.h"

// Everything the switches are computed from.
struct TogglesInputs {
  // The quality profile's option values: integer switches from the int values, settings from the
  // float values. Null reads as a profile without keys.
  const OptionTable* options = nullptr;
  // Screen width and height in pixels (device specs "W" and "H").
  SpecValue width;
  SpecValue height;
  // Screen diagonal in inches of the device model.
  float diagonalInches = 0.0f;
  // The whole text of the resolution profiles file; empty when it could not be read.
  std::string resolutionProfiles;
};

// Name of the resolution profiles file, opened through the stream registry.
inline constexpr const char* kResolutionProfilesFile = "gameprofiles_res.json";
// The profile used when no profile's range holds the screen.
inline constexpr const char* kFallbackResolutionProfile = "RES_2";

// The switches of this device: the remote game options' current profile and device specs
// ("W", "H", "MODEL"), the diagonal of the model's screen and "gameprofiles_res.json".
RenderToggles TogglesManager();
// The switches computed from explicit inputs.
RenderToggles TogglesManager(const TogglesInputs& inputs);
