#pragma once
// Reading a PNG back in tests (a frame the program wrote, bytes a writer made): RGBA rows from the
// top, whatever the file's own channels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes; empty when the decode failed
  std::string error;               // the decoder's reason when it failed

  bool Empty() const { return rgba.empty(); }
  // The pixel at (x, y) as 0xAABBGGRR (red in the low byte).
  std::uint32_t At(int x, int y) const;
};

RgbaPicture DecodePng(const void* bytes, std::size_t size);
RgbaPicture ReadPngFile(const std::string& path);

}  // namespace testkit
