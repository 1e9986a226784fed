#pragma once
// Standard uniform names: the names by which shaders reach engine state, resolved to their
// semantic ids and types.
#include <cstdint>

#include "core/KivString.h"
#include "video/Driver/StandardSemantic.h"

namespace kiv::video {

class Driver;

struct SemanticInfo {
  std::int32_t id = -1;
  std::uint8_t type = 0;
  std::uint16_t count = 0;
};

// The semantic of a standard name (letter case ignored); id -1 when the name is not standard.
// "rendertarget." names are resolved through the driver's registry; "$" globals are not handled.
SemanticInfo LookupSemantic(const String& name, const Driver& driver);

}  // namespace kiv::video
