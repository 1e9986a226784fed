/*
 * Builds the short text of a surface format, adding a part only for codes it knows.
 */
#include "ios/FrameBufferFormat.h"

#include <string>

namespace kiv {

String FrameBufferFormat::ToString(const FrameBufferFormat& format) {
  std::string text;
  switch (format.colour) {
    case 1:
      text += "T565";
      break;
    case 2:
      text += "T4444";
      break;
    case 4:
      text += "T8888";
      break;
    default:
      break;
  }
  // Parts after the colour bring their own leading space, so without a known colour code the text
  // starts with a space.
  if (format.depth == 1) text += " D16";
  if (format.depth == 2) text += " D32";
  if (format.stencil == 1 || format.stencil == 2) text += " S8";
  switch (format.antialiasing) {
    case 1:
      text += " A2";
      break;
    case 2:
      text += " A4";
      break;
    case 3:
      text += " A8";
      break;
    case 4:
      text += " A16";
      break;
    default:
      break;
  }
  return String(text.c_str());
}

}  // namespace kiv
