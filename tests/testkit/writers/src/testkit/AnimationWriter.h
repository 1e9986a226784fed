#pragma once
// Builds ".anim" files in memory: the header of node tracks and texture-coordinate entries, then the
// key data (optionally quantised per track, optionally one LZ4 block). Values are given as floats;
// the writer encodes them as the file stores them.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Keys of one channel: times in 8 ms ticks (bit 15 = hold) and components floats per key. No times:
// the constant is written instead.
struct AnimChannel {
  std::vector<std::uint16_t> times;
  std::vector<float> values;
  float constant[4] = {0, 0, 0, 0};
  // Positions and scales: 0 floats, 1 int16, 2 signed bytes (with a per-track scale and offset).
  std::uint8_t kind = 0;
};

struct AnimTrack {
  std::string name;
  bool compressedRotations = false;
  AnimChannel position;                           // 3 components
  AnimChannel rotation{{}, {}, {0, 0, 0, 1}, 0};  // quaternions x, y, z, w (w >= 0 when compressed)
  AnimChannel scale{{}, {}, {1, 1, 1, 0}, 0};     // 3 components
};

struct AnimLayer {
  AnimChannel offset;                          // 2 components
  AnimChannel rotation;                        // 1 component
  AnimChannel scale{{}, {}, {1, 1, 0, 0}, 0};  // 2 components
};

struct AnimUVEntry {
  std::string name;
  std::vector<AnimLayer> layers;
};

struct AnimFile {
  std::uint32_t headerWord = 0x414E494D;
  std::vector<AnimTrack> tracks;
  std::vector<AnimUVEntry> uvEntries;
  bool quantised = false;  // data flag bit 0: positions carry a kind, scale and offset
  bool packed = false;     // data flag bit 1: the key data is one LZ4 block
};

std::string WriteAnimation(const AnimFile& file);

// Quantises a rotation component as the file stores it (value x 32767, rounded).
std::int16_t QuantiseUnit(float value);

}  // namespace testkit
