/*
 * Turns an AnimFile into bytes: a header with names, layer counts and flags, then the key data.
 * The keys are grouped by channel type and not by track, so positions of all tracks come before
 * the rotations, and those before the scales and texture-coordinate layers. They are gathered in a
 * buffer of their own because a packed file stores their compressed and plain sizes ahead of the
 * block.
 */
#include "testkit/AnimationWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testkit/LittleEndian.h"
#include "testkit/ModelWriter.h"

namespace testkit {

namespace {

// The count is written even when it is zero, which is what marks a channel that holds a constant.
void PutTimes(std::string& out, const AnimChannel& channel) {
  Put16(out, static_cast<std::uint32_t>(channel.times.size()));
  for (std::uint16_t t : channel.times) Put16(out, t);
}

void PutFloatChannel(std::string& out, const AnimChannel& channel, int components) {
  PutTimes(out, channel);
  if (channel.times.empty()) {
    for (int c = 0; c < components; ++c) PutFloat(out, channel.constant[c]);
    return;
  }
  for (float v : channel.values) PutFloat(out, v);
}

// Kind, scale and offset, then the values quantised around the middle of their range.
void PutQuantised(std::string& out, const AnimChannel& channel) {
  PutTimes(out, channel);
  // A constant channel ends here, without the kind, scale and offset that a keyed one has.
  if (channel.times.empty()) {
    for (int c = 0; c < 3; ++c) PutFloat(out, channel.constant[c]);
    return;
  }
  float lo[3], hi[3];
  // Values are interleaved x, y, z, so a channel with times needs at least three of them.
  for (int c = 0; c < 3; ++c) lo[c] = hi[c] = channel.values[c];
  for (std::size_t i = 0; i < channel.values.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], channel.values[i]);
    hi[i % 3] = std::max(hi[i % 3], channel.values[i]);
  }
  float scale[3], offset[3];
  // A component running from 2 to 6 gets offset 4 and scale 2, so 5 becomes 0.5 of the range:
  // 16384 as int16 or 64 as a byte. A component that never changes gets scale 1, which avoids a
  // division by zero and stores 0.
  for (int c = 0; c < 3; ++c) {
    offset[c] = (lo[c] + hi[c]) / 2;
    scale[c] = hi[c] > lo[c] ? (hi[c] - lo[c]) / 2 : 1.0f;
  }
  out.push_back(static_cast<char>(channel.kind));
  for (int c = 0; c < 3; ++c) PutFloat(out, scale[c]);
  for (int c = 0; c < 3; ++c) PutFloat(out, offset[c]);
  const float range = channel.kind == 1 ? 32767.0f : 127.0f;
  for (std::size_t i = 0; i < channel.values.size(); ++i) {
    const float v = channel.values[i];
    // Other kinds keep their plain floats; the scale and offset written above are not applied to
    // them.
    if (channel.kind != 1 && channel.kind != 2) {
      PutFloat(out, v);
      continue;
    }
    const long q = std::lround((v - offset[i % 3]) / scale[i % 3] * range);
    if (channel.kind == 1)
      Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    else
      out.push_back(static_cast<char>(static_cast<std::int8_t>(q)));
  }
}

void PutRotations(std::string& out, const AnimChannel& channel, bool compressed) {
  PutTimes(out, channel);
  const int stored = compressed ? 3 : 4;
  if (channel.times.empty()) {
    for (int c = 0; c < stored; ++c) Put16(out, static_cast<std::uint16_t>(QuantiseUnit(channel.constant[c])));
    return;
  }
  for (std::size_t i = 0; i < channel.values.size(); ++i) {
    // The fourth component is left out. For a unit quaternion with w not negative it follows from
    // the other three.
    if (compressed && i % 4 == 3) continue;
    Put16(out, static_cast<std::uint16_t>(QuantiseUnit(channel.values[i])));
  }
}

}  // namespace

std::int16_t QuantiseUnit(float value) {
  // The clamp keeps results within -32767 to 32767, so -32768 never appears.
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
}

std::string WriteAnimation(const AnimFile& file) {
  std::string out;
  Put32(out, file.headerWord);
  Put16(out, static_cast<std::uint32_t>(file.tracks.size()));
  for (const AnimTrack& track : file.tracks) {
    PutText(out, track.name);
    out.push_back(static_cast<char>(track.compressedRotations ? 2 : 0));
  }
  Put16(out, static_cast<std::uint32_t>(file.uvEntries.size()));
  for (const AnimUVEntry& entry : file.uvEntries) {
    PutText(out, entry.name);
    Put16(out, static_cast<std::uint32_t>(entry.layers.size()));
  }
  out.push_back(static_cast<char>((file.quantised ? 1 : 0) | (file.packed ? 2 : 0)));

  std::string keys;
  for (const AnimTrack& track : file.tracks) {
    // Without the file's flag, the position's kind is neither used nor written.
    if (file.quantised)
      PutQuantised(keys, track.position);
    else
      PutFloatChannel(keys, track.position, 3);
  }
  for (const AnimTrack& track : file.tracks) PutRotations(keys, track.rotation, track.compressedRotations);
  for (const AnimTrack& track : file.tracks) {
    // Scales choose per track through a byte of their own, whatever the file's flag says about
    // positions.
    const bool quantised = track.scale.kind != 0;
    keys.push_back(static_cast<char>(quantised ? 1 : 0));
    if (quantised)
      PutQuantised(keys, track.scale);
    else
      PutFloatChannel(keys, track.scale, 3);
  }
  // Within one entry the offsets of its layers come first, then their rotations, then their
  // scales.
  for (const AnimUVEntry& entry : file.uvEntries) {
    for (const AnimLayer& layer : entry.layers) PutFloatChannel(keys, layer.offset, 2);
    for (const AnimLayer& layer : entry.layers) PutFloatChannel(keys, layer.rotation, 1);
    for (const AnimLayer& layer : entry.layers) PutFloatChannel(keys, layer.scale, 2);
  }
  keys.push_back(0);  // trailing byte
  if (file.packed) {
    const std::string block = Lz4Pack(keys);
    Put32(out, static_cast<std::uint32_t>(block.size()));
    Put32(out, static_cast<std::uint32_t>(keys.size()));
    out += block;
  } else {
    out += keys;
  }
  return out;
}

}  // namespace testkit
