/*
 * Builds the text from the parts that are present, each bringing its own leading space, so a
 * format with depth 1 alone gives " D16".
 */
#include "core/FrameBufferFormat.h"

#include <string>

namespace kiv {

String FrameBufferFormat::ToString() const {
  std::string text;
  switch (color) {
    case 1: text += "T565"; break;
    case 2: text += "T4444"; break;
    case 4: text += "T8888"; break;
    default: break;
  }
  if (depth == 1) text += " D16";
  if (depth == 2) text += " D32";
  if (stencil == 1 || stencil == 2) text += " S8";
  static const char* const kSamples[] = {"", " A2", " A4", " A8", " A16"};
  // The range check keeps unknown values from indexing past the table.
  if (antialiasing >= 1 && antialiasing <= 4) text += kSamples[antialiasing];
  return String(std::string_view(text));
}

}  // namespace kiv
