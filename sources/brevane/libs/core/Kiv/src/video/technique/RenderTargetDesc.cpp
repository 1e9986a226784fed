/*
 * Reads a render-target element and creates the target from it. Load checks the version and passes
 * accepted elements to Parse, which works out the size, sets the clear behaviour and finishes with
 * the target's Create call.
 */
#include "video/technique/RenderTargetDesc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <pugixml.hpp>

#include "core/KivString.h"
#include "ios/Display.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"

namespace kiv::video {

std::int32_t RenderTargetDesc::Load(RenderTarget& target, const pugi::xml_node& element, Driver* driver) {
  if (const pugi::xml_attribute version = element.attribute("version")) {
    const int value = std::atoi(version.value());
    // Nothing has been applied to the target at this point, so the caller can drop it when the
    // answer is not 100. Version text without a number answers 0.
    if (value != 100) return value;
  }
  Parse(target, element, driver);
  return 100;
}

void RenderTargetDesc::Parse(RenderTarget& target, const pugi::xml_node& element, Driver* driver) {
  const String name(element.attribute("name").value());
  const String format(element.attribute("format").value());
  auto width = static_cast<std::uint32_t>(std::strtoul(element.attribute("width").value(), nullptr, 10));
  auto height = static_cast<std::uint32_t>(std::strtoul(element.attribute("height").value(), nullptr, 10));
  const double ratio = std::strtod(element.attribute("screenRatio").value(), nullptr);
  // A ratio that is missing or zero keeps the pixel size; otherwise it replaces both width and
  // height. A ratio of 0.5 on a 1136 by 640 display gives 568 by 320.
  if (std::fabs(ratio) > 2.220446049250313e-16) {
    const Display* display = driver ? driver->GetDisplay() : nullptr;
    const SizeU32 screen = display ? display->GetSize() : SizeU32{};
    // Truncated toward zero; a negative product gives 0 rather than wrapping.
    const double w = ratio * screen.width, h = ratio * screen.height;
    width = w > 0 ? static_cast<std::uint32_t>(w) : 0;
    height = h > 0 ? static_cast<std::uint32_t>(h) : 0;
  }
  const pugi::xml_attribute clear = element.attribute("clear");
  // Without `clear` both buffers are cleared. An empty attribute clears neither, "c" only colour
  // and "cd" both.
  const bool clearColor = !clear || std::strchr(clear.value(), 'c') != nullptr;
  const bool clearDepth = !clear || std::strchr(clear.value(), 'd') != nullptr;
  // Hexadecimal with alpha in the top byte: "80FF0000" is red with alpha 128/255. Six digits leave
  // alpha at 0, and so does a missing colour.
  const auto colour = static_cast<std::uint32_t>(std::strtoul(element.attribute("color").value(), nullptr, 16));
  target.SetClearColorEnabled(clearColor);
  target.SetClearDepthEnabled(clearDepth);
  target.SetClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                       static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                       static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
  target.Create(name, format, SizeU32{width, height});
}

}  // namespace kiv::video
