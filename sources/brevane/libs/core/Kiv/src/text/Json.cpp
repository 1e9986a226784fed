/*
 * Scans raw JSON text once, tracking string state and open brackets, and refuses documents past
 * the fixed limit without building anything from them.
 */
#include "text/Json.h"

#include "core/Log.h"

namespace kiv::json {

bool NestsDeeperThan(std::string_view text, std::size_t depth) {
  std::size_t open = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++open > depth) return true;
    } else if ((c == ']' || c == '}') && open > 0) {
      // Testing open first keeps a stray closer from wrapping the unsigned count.
      --open;
    }
  }
  return false;
}

bool RefusesNesting(std::string_view text, const char* what) {
  if (!NestsDeeperThan(text, kMaxDepth)) return false;
  KIV_LOG(kLogWarning, "[Json] %s nests arrays and objects deeper than %u levels: refused", what ? what : "a document",
          static_cast<unsigned>(kMaxDepth));
  return true;
}

}  // namespace kiv::json
