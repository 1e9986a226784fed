#pragma once
// The render-target description of technique files (`rendertargets/target`): name, format, size
// or screen ratio, clear switches and clear colour.
#include <cstdint>

namespace pugi {
class xml_node;
}

namespace kiv::video {

class RenderTarget;
class Driver;

struct RenderTargetDesc {
  // Version rule, then Parse: answers 100 when the element was read, else its version.
  static std::int32_t Load(RenderTarget& target, const pugi::xml_node& element, Driver* driver);
  // Reads the attributes, sets the clear switches and colour, then creates the target.
  static void Parse(RenderTarget& target, const pugi::xml_node& element, Driver* driver);
};

}  // namespace kiv::video
