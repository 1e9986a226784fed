#pragma once
// kiv::anim::Animation: a key-frame animation read from an ".anim" file: one track per named node
// (position, rotation and scale keys) and, per named material, texture-coordinate tracks per texture
// layer. The key data can be dropped (Unload) and is read again from the kept stream when next
// sampled; names, counts and the track index stay.
//
// Key times count ticks of 8 ms; bit 15 of a time holds that key's value until the next key.
#include <cstdint>
#include <memory>
#include <vector>

#include "KivSystem/Resource.h"
#include "core/KivString.h"
#include "core/Memory.h"
#include "core/StringMap.h"

namespace kiv::scene {
class CheckedReader;
}

namespace kiv::anim {

class Animation : public Resource {
 public:
  // Records of the key values as stored in the file.
  struct PosKeyFrame {
    float x, y, z;
  };
  struct RotKeyFrame {
    std::int16_t x, y, z, w;
  };
  struct CompressedRotKeyFrame {
    std::int16_t x, y, z;
  };
  struct ScaleKeyFrame {
    float x, y, z;
  };
  struct UVPosKeyFrame {
    float u, v;
  };
  struct UVRotKeyFrame {
    float angle;
  };
  struct UVScaleKeyFrame {
    float u, v;
  };

  static constexpr std::uint8_t kCompressedRotations = 2;
  static constexpr std::uint16_t kHoldFlag = 0x8000;
  static constexpr std::uint32_t kTickMs = 8;

  // The keys of one value kind: shared times and values (components floats per key; rotations are
  // kept decoded), or a constant when there are no keys.
  struct Channel {
    std::uint16_t count = 0;
    std::uint8_t components = 3;
    std::shared_ptr<const std::vector<std::uint16_t>> times;
    std::shared_ptr<const std::vector<float>> values;
    float constant[4] = {0, 0, 0, 0};
  };
  struct NodeTrack {
    String name;
    std::uint8_t flags = 0;
    Channel position, rotation, scale;
  };
  struct UVLayer {
    Channel offset, rotation, scale;
  };
  struct UVEntry {
    String name;
    std::vector<UVLayer> layers;
  };

  Animation() = default;
  explicit Animation(String animationName) : Resource(std::move(animationName)) {}
  ~Animation() override = default;

  bool AttachSource(std::unique_ptr<IStream> stream) override;
  // Keeps the stream as the source and reads the names, flags and counts. False for a null stream
  // and for a header that does not fit the file (logged).
  virtual bool ReadHeader(std::unique_ptr<IStream> stream);
  // Reads the key data from the source (nothing when already loaded). False, with a log line and no
  // key data, for a truncated or damaged file; such a file is not read again until Unload.
  bool Load() override;
  // Drops the key data; names, counts and the track index stay.
  void Unload() override;

  std::int32_t FindTrack(const String& trackName);
  std::int32_t FindUVEntry(const String& entryName) const;
  // Position and rotation of a node track at time (ms): 3 (both written); 0 for an index outside the
  // tracks (nothing written).
  std::uint32_t Sample(float position[3], float rotation[4], std::int32_t track, std::uint32_t time);
  std::uint32_t SamplePosition(float position[3], std::int32_t track, std::uint32_t time);
  std::uint32_t SampleScale(float scale[3], std::int32_t track, std::uint32_t time);
  std::uint32_t SampleUVOffset(float offset[2], std::int32_t entry, std::int32_t layer, std::uint32_t time);

  // Index of the key at or before time (ms) among count times, from the cursor when it fits,
  // otherwise by binary search; stored back into the cursor.
  static std::uint32_t FindKey(std::uint32_t time, const std::uint16_t* times, std::uint32_t count,
                               std::uint32_t* cursor);
  // Normalised linear blend of two rotations, the shorter way round; a nearly opposite pair switches
  // at f = 0.5 instead.
  static void BlendRotation(const float q1[4], const float q2[4], float f, float out[4]);

  bool IsLoaded() const { return loaded; }
  std::uint32_t GetDuration() const { return duration; }

  bool loaded = false;
  std::uint32_t headerWord = 0;
  std::uint32_t duration = 0;
  std::int32_t nodeTrackCount = 0;
  Buffer uvLayerCounts;  // uint32 per UV entry
  std::int32_t nodeTableVersion = 0;
  std::int32_t uvTableVersion = 0;
  std::uint32_t* cursors = nullptr;  // position, rotation, scale cursors of the caller, or null
  std::vector<NodeTrack> nodeTracks;
  std::vector<UVEntry> uvEntries;
  StringMap trackIndex;

 private:
  bool ReadNames(scene::CheckedReader& in, bool fillIndex);
  bool ReadKeys(scene::CheckedReader& in, bool quantised);
  // Value encodings of a channel: floats, floats or quantised integers (per-track kind, scale and
  // offset), full or compressed int16 rotations.
  enum class Encoding { kFloats, kQuantisable, kRotation, kCompressedRotation };
  bool ReadChannel(scene::CheckedReader& in, Channel& channel, std::uint32_t components, Encoding encoding);
  void SampleChannel(const Channel& channel, std::uint32_t time, std::uint32_t* cursor, float* out) const;
  void SampleRotationChannel(const Channel& channel, std::uint32_t time, std::uint32_t* cursor, float* out) const;
  // The key at or before time (null for a channel without keys) and the blend factor towards the
  // next key, -1 when the key's value stands as it is.
  const float* KeyAt(const Channel& channel, std::uint32_t time, std::uint32_t* cursor, float& f) const;
  const NodeTrack* LoadedTrack(std::int32_t track);
  std::uint32_t* Cursor(std::uint32_t kind) const;
  bool EnsureLoaded();
  bool loadFailed_ = false;
};

}  // namespace kiv::anim
