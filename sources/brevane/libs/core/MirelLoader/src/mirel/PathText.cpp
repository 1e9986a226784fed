/*
 * Turns a length-prefixed text into a Path, checking the announced length against the remaining
 * data before any of the text is copied.
 */
#include "mirel/PathText.h"

#include <cstdint>
#include <memory>

namespace mirel {

bool ReadPath(kiv::scene::CheckedReader& reader, Path& path) {
  constexpr std::uint32_t kInlineRoom = 2048;
  std::uint16_t length = 0;
  if (!reader.U16(length) || !reader.Has(length)) return false;
  char inlineRoom[kInlineRoom];
  std::unique_ptr<char[]> heap;
  char* text = inlineRoom;
  // Length 2048 already goes to the heap, because the terminator needs one more byte.
  if (length >= kInlineRoom) {
    heap = std::make_unique<char[]>(length + 1u);
    text = heap.get();
  }
  if (!reader.Bytes(text, length)) return false;
  text[length] = 0;
  path.Parse(text, length);
  return true;
}

}  // namespace mirel
