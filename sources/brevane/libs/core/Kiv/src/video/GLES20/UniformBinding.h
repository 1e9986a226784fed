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

// Sends `count` elements of a parameter type to a uniform location of the current program. Every
// upload goes through here (a variant's first values as well as later changes), so each type is
// sent the same way wherever it is sent.
void SendUniform(std::uint8_t type, std::int32_t location, std::int32_t count, const void* value);

}  // namespace kiv::video
